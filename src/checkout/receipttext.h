// Text for receipt printers and the customer display: GBK bytes, with widths counted in
// bytes (a Chinese character takes two columns) and never a character cut in two. The
// shaping functions work on texts; gbk() gives the bytes that go out.
#pragma once
#include <QByteArray>
#include <QString>

namespace receipttext {

QByteArray gbk(const QString &text);
// The width of a text in GBK bytes.
int width(const QString &text);

// The text with (width − its byte length) div 2 spaces before it; none when it is as wide
// as the width or wider.
QString centred(const QString &text, int width);
// Left-aligned and padded with spaces on the right to the width (%-Ns); a longer text whole.
QString padRight(const QString &text, int width);
// Right-aligned in the width; a longer text whole.
QString padLeft(const QString &text, int width);
// The goods name in a column of the width: a name up to the width whole and padded; a
// longer one cut to the width when its byte length is even, to the width − 1 and a space
// when it is odd, always at a character boundary, padded with spaces to the width.
QString goodsNameField(const QString &name, int width);
// The leading characters of the text that fit in maxBytes.
QString leading(const QString &text, int maxBytes);

}
