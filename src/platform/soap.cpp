/*
 * Makes one blocking request per call() and returns the result's text or throws Error. envelope()
 * writes the request, http::send() carries it, and readAnswer() goes once forward through the
 * reply, filling an Answer that call() then judges. The order of those checks decides which error
 * the caller sees. envelope() and readAnswer() do no network work, so each can be used alone.
 */
#include "platform/soap.h"

#include "platform/http.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

}

// The parameters "A", 5 and {"x", "y"} become in0 with A, in1 with 5, and in2 holding two <string>
// elements. The stream writer escapes markup characters in the texts.
QByteArray soap::envelope(const QString &ns, const QString &operation, const QList<Value> &parameters)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Both prefixes are declared before the first element opens, so they land on Envelope and
    // serve everything inside it.
    w.writeNamespace(EnvelopeNs, QStringLiteral("soap"));
    w.writeNamespace(ns, QStringLiteral("ns"));
    w.writeStartElement(EnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(EnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(ns, operation);
    for (int i = 0; i < parameters.size(); ++i) {
        const QString name = QStringLiteral("in") + QString::number(i);
        const Value &v = parameters[i];
        if (const auto *text = std::get_if<QString>(&v)) {
            w.writeTextElement(ns, name, *text);
        } else if (const auto *number = std::get_if<qint64>(&v)) {
            w.writeTextElement(ns, name, QString::number(*number));
        } else {
            // An empty list still writes its element, without children, so the later parameters
            // keep their numbers.
            w.writeStartElement(ns, name);
            for (const QString &s : std::get<QStringList>(v))
                w.writeTextElement(ns, QStringLiteral("string"), s);
            w.writeEndElement();
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The flags record how far the reader has come and are never cleared, so each start element is
// judged by what was seen before it. `answer` is reset first and may be partly filled even when
// false is returned.
bool soap::readAnswer(const QByteArray &body, const QString &operation, Answer &answer)
{
    answer = {};
    QXmlStreamReader r(body);
    bool envelope = false, inBody = false, inResponse = false, inFault = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView name = r.name();
            if (!envelope) {
                // The root element decides: an HTML error page, for instance, is turned down here
                // at once.
                if (name != QLatin1String("Envelope") || r.namespaceUri() != EnvelopeNs)
                    return false;
                envelope = true;
            } else if (!inBody) {
                // Elements ahead of Body, such as a Header, are passed over.
                if (name == QLatin1String("Body") && r.namespaceUri() == EnvelopeNs)
                    inBody = true;
            } else if (inFault) {
                // SOAP 1.1 leaves a fault's children without a namespace, so only their local
                // names are compared.
                if (name == QLatin1String("faultcode"))
                    answer.faultCode = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                else if (name == QLatin1String("faultstring"))
                    answer.faultString = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (name == QLatin1String("Fault") && r.namespaceUri() == EnvelopeNs) {
                inFault = true;
                answer.fault = true;
            } else if (!inResponse && name == QString(operation + QStringLiteral("Response"))) {
                // The wrapper is matched by local name alone, for example sendSMSResponse,
                // whatever its namespace.
                inResponse = true;
            } else if (inResponse && name == QLatin1String("out") && !answer.hasOut) {
                // Only the first `out` counts. An empty one still sets hasOut, which tells an
                // empty result from a missing one.
                answer.hasOut = true;
                answer.out = r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
    }
    // Broken or cut-off XML gives false too, even when a result was read before the error.
    return envelope && !r.hasError();
}

QString soap::call(const QString &url, const QString &ns, const QString &operation, const QList<Value> &parameters,
                   int timeoutMs)
{
    http::Request request;
    request.method = "POST";
    request.url = url;
    request.body = envelope(ns, operation, parameters);
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"\""}};
    request.readTimeoutMs = timeoutMs;
    const http::Reply reply = http::send(request);
    // A transport failure is reported first, before the body or the status is looked at.
    if (reply.failure != http::Failure::None)
        throw Error(QStringLiteral("%1: %2").arg(operation, reply.error));
    Answer answer;
    // The body is read before the status is checked, so a fault sent with status 500 is reported
    // by its fault code and not merely as HTTP 500.
    const bool read = readAnswer(reply.body, operation, answer);
    if (read && answer.fault)
        // The fault's code only: its text may echo what was sent (the account, the key).
        throw Error(QStringLiteral("%1: fault %2").arg(operation, answer.faultCode));
    // A 404 with an HTML page ends here: it could not be read as an envelope, but the status says
    // more.
    if (reply.status < 200 || reply.status > 299)
        throw Error(QStringLiteral("%1: HTTP status %2").arg(operation).arg(reply.status));
    if (!read || !answer.hasOut)
        throw Error(QStringLiteral("%1: the answer holds no result").arg(operation));
    return answer.out;
}
