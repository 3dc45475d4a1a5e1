/*
 * Returns one fixed list, ending in the generic Sans Serif as last resort.
 */
#include "platform/printfont.h"

QStringList printfont::families()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("Droid Sans Fallback"), QStringLiteral("Sans Serif")};
}
