// Errors raised by the program's own layers; the handler guard shows their text.
#pragma once
#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A statement the database refused: the text says what the database said.
class DbError : public AppError {
public:
    using AppError::AppError;
};
