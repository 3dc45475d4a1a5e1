// A statement the database refused, told to the operator in the shop's words: the
// database's own text goes to standard error only.
#pragma once
#include "platform/errors.h"

#include <QString>

class QWidget;

namespace datafailure {

// Shows `text` (by default "数据处理失败！") and writes the database's detail to stderr.
void report(const AppError &error, QWidget *parent = nullptr, const QString &text = QString());

// Runs `step`; a database error is reported and gives false.
template <typename F>
bool run(F &&step, QWidget *parent = nullptr)
{
    try {
        step();
        return true;
    } catch (const DbError &e) {
        report(e, parent);
        return false;
    }
}

}
