/*
 * Pads, centres and cuts receipt text by its GBK byte count, so that columns line up when Chinese
 * and Latin characters are mixed. The shaping functions measure through width() and return
 * QString; gbk() encodes the finished line.
 */
#include "checkout/receipttext.h"

#include <QStringEncoder>

QByteArray receipttext::gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

int receipttext::width(const QString &text) { return int(gbk(text).size()); }

QString receipttext::centred(const QString &text, int w)
{
    const int spaces = (w - width(text)) / 2;
    return spaces > 0 ? QString(spaces, QLatin1Char(' ')) + text : text;
}

QString receipttext::padRight(const QString &text, int w)
{
    const int n = w - width(text);
    return n > 0 ? text + QString(n, QLatin1Char(' ')) : text;
}

QString receipttext::padLeft(const QString &text, int w)
{
    const int n = w - width(text);
    return n > 0 ? QString(n, QLatin1Char(' ')) + text : text;
}

QString receipttext::leading(const QString &text, int maxBytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one step, so a cut cannot fall between its halves.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, n);
        const int w = width(one);
        if (used + w > maxBytes)
            break;
        out += one;
        used += w;
        i += n;
    }
    return out;
}

QString receipttext::goodsNameField(const QString &name, int w)
{
    const int length = width(name);
    if (length <= w)
        return padRight(name, w);
    // With w 10, an 11-byte name of one letter and five Chinese characters is cut to 9 bytes, then
    // padded with one space.
    return padRight(leading(name, length % 2 == 0 ? w : w - 1), w);
}
