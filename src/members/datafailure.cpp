/*
 * Sends the error's own text to standard error and a general or given message to the operator.
 */
#include "members/datafailure.h"

#include "widgets/uiservices.h"

#include <cstdio>

void datafailure::report(const AppError &error, QWidget *parent, const QString &text)
{
    std::fprintf(stderr, "database: %s\n", error.what());
    ui::showMessage(text.isEmpty() ? QStringLiteral("数据处理失败！") : text, QString(), parent);
}
