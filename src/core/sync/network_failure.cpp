/*
 * Each function that takes an exception_ptr rethrows it and picks its answer from the catch clause
 * that matches, so callers can hold a failure as a value and question it several times.
 * classerLEchec gives the retry class, isTransientNetworkFailure tests that class, and
 * delaiAvantNouvelEssai turns a count of failures into a wait. describeSyncFailure produces the
 * text for people; the prefix it puts before the server's own words is what
 * messagePourLeCommercant later looks for.
 */
#include "core/sync/network_failure.h"

#include "core/network/http_error.h"
#include "core/sync/identifiant_du_serveur.h"
#include "platform/errors/app_errors.h"

#include <QDebug>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString serverPrefix = QStringLiteral("serveur: ");

QString unreachable(const QString& reason)
{
    const QString why = reason.trimmed();
    return QStringLiteral("Le serveur est injoignable pour le moment")
        + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
}

} // namespace

// Only a text that opens with a request line changes. "GET /x : timeout" becomes the unreachable
// sentence with "(timeout)", while "POST /x : HTTP 500" becomes "HTTP 500". Neither result matches
// the pattern again, so converting a text twice is harmless.
std::optional<QString> inShopWords(const std::optional<QString>& lastError)
{
    if (!lastError)
        return lastError;
    // As earlier versions stored it: the request line before the reason.
    static const QRegularExpression requestLine(QStringLiteral("^(?:GET|POST|PUT|PATCH|DELETE|HEAD) /\\S* : (.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = requestLine.match(*lastError);
    if (!match.hasMatch())
        return lastError;
    const QString reason = match.captured(1);
    return reason.startsWith(QLatin1String("HTTP ")) ? reason : unreachable(reason);
}

QString describeSyncFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        // The server's own message wins over the status. One that is absent, blank or not a string
        // falls through to the reason below.
        if (http.body().isObject()) {
            const QJsonValue message = http.body().toObject().value(QStringLiteral("message"));
            if (message.isString() && !message.toString().trimmed().isEmpty())
                return serverPrefix + message.toString().trimmed();
        }
        // The request line goes to the log; the shop owner reads what happened.
        qDebug().noquote() << QStringLiteral("Envoi en échec : ") + QString::fromUtf8(http.what());
        if (!http.hasResponse())
            return unreachable(http.reason());
        return http.reason();
    } catch (const AppError& app) {
        return app.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}

SortDeLOperation classerLEchec(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        const int status = http.status();
        // Examples: no response, 503 and 429 are transient; 422 is an invalid payload; 404 and 409
        // fall to the state conflict at the end.
        if (!http.hasResponse() || status == 0 || status >= 500 || status == 408 || status == 429)
            return SortDeLOperation::transitoire;
        if (status == 400 || status == 413 || status == 422)
            return SortDeLOperation::chargeUtileInvalide;
        return SortDeLOperation::conflitDEtat;
    } catch (...) {
        // Anything but an HttpError is classed with the invalid payloads, so it is not taken for
        // an outage.
        return SortDeLOperation::chargeUtileInvalide;
    }
}

bool accepteeParLeServeur(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        return http.acceptedByServer();
    } catch (...) {
        return false;
    }
}

bool refusDefinitif(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& http) {
        // 400 and 422 share the class of 413 in classerLEchec, but only 413 is final here.
        return http.hasResponse() && http.status() == 413;
    } catch (const UnreadableServerId&) {
        // The server has the record already: sent again on its own, it would be created twice.
        return true;
    } catch (...) {
        return false;
    }
}

bool isTransientNetworkFailure(const std::exception_ptr& error)
{
    return classerLEchec(error) == SortDeLOperation::transitoire;
}

int delaiAvantNouvelEssai(int attempts)
{
    constexpr int base = 30;
    constexpr int ceiling = 3600;
    if (attempts <= 0)
        return base;
    // This bound also keeps the shift small: at 30 attempts the value is 30 << 29, which still
    // fits in 64 bits.
    if (attempts > 30)
        return ceiling;
    // 1 attempt gives 30, 2 give 60, 7 give 1920; 8 give 3840, which is cut to 3600.
    const qint64 delay = qint64(base) << (attempts - 1);
    return delay > ceiling ? ceiling : int(delay);
}

std::optional<QString> messagePourLeCommercant(const std::optional<QString>& lastError)
{
    if (!lastError || !lastError->startsWith(serverPrefix))
        return std::nullopt;
    const QString rest = lastError->mid(serverPrefix.size()).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}
