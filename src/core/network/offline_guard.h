#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

class ConnectivityService;

// "Hors ligne : impossible d'…" / "de …", for an action written as a lower-case infinitive phrase.
QString messageHorsLigne(const QString& action);

// Completes when online; otherwise throws a StateError with messageHorsLigne(action).
QCoro::Task<> requireConnection(ConnectivityService& connectivity, QString action);

// The server's non-blank "message" carried by an HttpError, else the fallback; the French reason of an
// answer the device refused, or of a 413 the server gave without a message.
QString serverMessageOr(const std::exception_ptr& error, const QString& fallback);
QString serverMessageOr(const std::exception& error, const QString& fallback);

// A StateError's non-blank message, else serverMessageOr.
QString messageOuRepli(const std::exception_ptr& error, const QString& fallback);
QString messageOuRepli(const std::exception& error, const QString& fallback);
