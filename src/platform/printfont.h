// The font families printed pages use, in the order they are tried.
#pragma once
#include <QStringList>

namespace printfont {

// WenQuanYi Micro Hei first: each of its glyphs stands for one character, so a PDF's text
// copies and searches as it was printed. (Fonts that share one glyph between a character
// and its radical, such as the Noto CJK fonts, make PDF readers return the radical, e.g.
// "⼀" for "一".) The others follow for the characters it lacks.
QStringList families();

}
