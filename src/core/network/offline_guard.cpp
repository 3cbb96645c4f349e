/*
 * Guards online-only actions and turns failures into sentences for the user. requireConnection
 * throws a StateError whose message messageOuRepli later returns as it is; other errors go on to
 * serverMessageOr, which draws on an HttpError's answer. The exception_ptr overloads rethrow the
 * error and hand it to the reference overloads, so both forms follow the same rules.
 */
#include "core/network/offline_guard.h"

#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "platform/errors/app_errors.h"

#include <QJsonObject>

QString messageHorsLigne(const QString& action)
{
    static const QString elided = QStringLiteral("aeéèêëiîïoôuûh");
    // "ouvrir" gives "impossible d'ouvrir", "payer" gives "impossible de payer". The empty test
    // comes first because at(0) needs a character.
    const bool elision = !action.isEmpty() && elided.contains(action.at(0).toLower());
    return QStringLiteral("Hors ligne : impossible ") + (elision ? QStringLiteral("d'") : QStringLiteral("de "))
        + action + QLatin1Char('.');
}

QCoro::Task<> requireConnection(ConnectivityService& connectivity, QString action)
{
    auto online = connectivity.hasConnection();
    if (!co_await std::move(online))
        throw StateError(messageHorsLigne(action));
}

QString serverMessageOr(const std::exception& error, const QString& fallback)
{
    const auto* http = dynamic_cast<const HttpError*>(&error);
    if (!http || !http->hasResponse())
        return fallback;
    if (http->answerRefused())
        return http->reason();
    // A body that is not an object reads as an empty one, so it simply yields no message.
    const QJsonValue message = http->body().toObject().value(QStringLiteral("message"));
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return message.toString();
    // For other statuses the reason is just "HTTP 500" or the like, so the caller's fallback is
    // used instead.
    return http->status() == 413 ? http->reason() : fallback;
}

QString messageOuRepli(const std::exception& error, const QString& fallback)
{
    if (const auto* state = dynamic_cast<const StateError*>(&error)) {
        if (!state->message().trimmed().isEmpty())
            return state->message();
    }
    return serverMessageOr(error, fallback);
}

namespace {

template <typename Picker> QString pickFrom(const std::exception_ptr& error, const QString& fallback, Picker pick)
{
    // rethrow_exception must not be given a null pointer.
    if (!error)
        return fallback;
    try {
        // Rethrowing gives access to the object behind the pointer; the picked text is returned by
        // value, so it outlives the exception.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return pick(e, fallback);
    } catch (...) {
        return fallback;
    }
}

} // namespace

QString serverMessageOr(const std::exception_ptr& error, const QString& fallback)
{
    return pickFrom(error, fallback, [](const std::exception& e, const QString& f) { return serverMessageOr(e, f); });
}

QString messageOuRepli(const std::exception_ptr& error, const QString& fallback)
{
    return pickFrom(error, fallback, [](const std::exception& e, const QString& f) { return messageOuRepli(e, f); });
}
