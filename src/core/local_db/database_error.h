#pragma once

#include "platform/errors/app_errors.h"

#include <exception>

// A failure of the local database: a French sentence for the user, the engine's own text for the log.
class DatabaseError : public StateError
{
public:
    DatabaseError(QString message, QString detail, QString nativeCode = QString());

    // The engine's text and the statement, never the bound values.
    const QString& detail() const { return m_detail; }
    // SQLite's result code as text ("26" for a file that is not a database).
    const QString& nativeCode() const { return m_nativeCode; }
    // The file is damaged or is not a SQLite database at all.
    bool isCorruptFile() const;

private:
    QString m_detail;
    QString m_nativeCode;
};

// A failure as a debug line shows it: a database failure with the engine's text, any other by its message.
QString texteDeJournal(const std::exception_ptr& failure);
