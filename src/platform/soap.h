// A small document-style SOAP 1.1 client over the HTTP layer: the envelope of one operation
// with its parameters named in0, in1 … in the service's namespace, posted as UTF-8 with an
// empty SOAP action, and the result element `out` read back from the answer.
#pragma once
#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

namespace soap {

// One parameter: a text, an integer, or an array of texts (the service's ArrayOfString,
// one <string> element per text).
using Value = std::variant<QString, qint64, QStringList>;

// The request body of `operation` with `parameters` as in0, in1 … in namespace `ns`.
QByteArray envelope(const QString &ns, const QString &operation, const QList<Value> &parameters);

// What came back: the text of the result element `out` (of `<operation>Response`), or a
// fault with its code and text.
struct Answer {
    bool fault = false;
    QString faultCode;
    QString faultString;
    bool hasOut = false;
    QString out;
};
// Reads an answer body; false when it is no SOAP envelope.
bool readAnswer(const QByteArray &body, const QString &operation, Answer &answer);

// A call that did not give a result: no connection, a status other than 2xx (a fault
// answered with 500 included), a fault, or an answer that is no envelope.
class Error : public AppError {
public:
    using AppError::AppError;
};

// Posts the envelope to `url` and returns the text of `out`. Blocks for at most the
// time-outs; throws Error.
QString call(const QString &url, const QString &ns, const QString &operation, const QList<Value> &parameters,
             int timeoutMs = 30000);

}
