#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of the application's own exceptions: a message meant for the user or the log.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An operation that cannot be done in the current state; the message is a finished French sentence.
class StateError : public AppError
{
public:
    using AppError::AppError;
};

// Input that a function or a document writer cannot accept.
class ArgumentError : public AppError
{
public:
    using AppError::AppError;
};
