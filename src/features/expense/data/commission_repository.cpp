/*
 * Reads a month of commissions and sets an employee's rate. Both month reads build their key with
 * cleDuCache, so moisEnCache looks for the copy under the same key as mois. Fetching and falling
 * back are left to moisLuOuGarde, while the final decoding into MoisDeCommissions happens here.
 */
#include "features/expense/data/commission_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"

CommissionRepository::CommissionRepository(
    ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database)
    : LecteurDuPersonnel(api, session, clock, database)
{
}

// For shop S1 and cle "2024-05", the shop view uses "commissions:S1:2024-05:all" and the own view
// starts from "commissions:S1:2024-05:mine:", so the two views never share a copy.
QCoro::Task<std::optional<QString>> CommissionRepository::cleDuCache(QString shopId, QString cle, bool mine)
{
    const QString base = QStringLiteral("commissions:") + shopId + QLatin1Char(':') + cle;
    return cleDeCopie(mine, base + QStringLiteral(":all"), base + QStringLiteral(":mine:"));
}

QCoro::Task<MoisDeCommissions> CommissionRepository::mois(
    bool mine, QString cle, QString organizationId, QString shopId)
{
    const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle, mine);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("month"), cle);
    // The own route already carries the shop in its path; the organization route needs it in the
    // query.
    if (!mine)
        query.addQueryItem(QStringLiteral("shopId"), shopId);
    const auto chemin = [mine, shopId, organizationId]() -> QString {
        return mine ? apiPath(u"shops", shopId) + QStringLiteral("/commissions/mine")
                    : apiPath(u"organizations", organizationId) + QStringLiteral("/commissions");
    };
    // The lambda drops the month it decodes: it matters only if fromJson throws.
    auto reading
        = moisLuOuGarde(cleCache, chemin, query, [](const QJsonObject& mois) { MoisDeCommissions::fromJson(mois); });
    const QJsonObject reponse = co_await std::move(reading);
    co_return MoisDeCommissions::fromJson(reponse);
}

QCoro::Task<std::optional<MoisDeCommissions>> CommissionRepository::moisEnCache(QString shopId, QString cle, bool mine)
{
    try {
        const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle, mine);
        const std::optional<QJsonObject> garde = co_await moisGarde(cleCache);
        if (!garde)
            co_return std::nullopt;
        // Decoding stays inside the try, so an unreadable copy gives none, like a missing one.
        co_return MoisDeCommissions::fromJson(*garde);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> CommissionRepository::changerLeTaux(QString employeeId, QString organizationId, double rate)
{
    const QString horsLigne = QStringLiteral("Impossible de régler un taux sans connexion.");
    // Awaited before the request is built: when it throws, no PUT is sent.
    co_await exigerLaConnexion(horsLigne);
    const QString path = apiPath(u"organizations", organizationId) + QStringLiteral("/employees/")
        + apiSegment(employeeId) + QStringLiteral("/commission-rate");
    const QJsonObject corps { { QStringLiteral("rate"), rate } };
    const QJsonValue envoye(corps);
    co_await m_api.put(path, envoye);
}
