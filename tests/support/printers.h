// Readable failure messages for Qt values and the program's amounts.
#pragma once
#include "platform/money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stay in the global
// namespace with their types, and must be declared where a test prints such a value.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << "bytes \"" << b.toStdString() << '"'; }
inline void PrintTo(const ExactAmount &a, std::ostream *os) { *os << a.toText().toStdString(); }
