/*
 * Reads a shop's recurring expenses through a snapshot kept on the device and sends changes to
 * them straight to the server, with no queue in between. The read and the forgetting after a
 * change both take their key from cle, so they meet on the same entry. Creating, editing, pausing
 * and resuming only build a request and hand it to ecrit, which sends it, decodes the returned
 * rule and drops the snapshot. Deleting follows the same order on its own, since it has no rule to
 * return.
 */
#include "features/expense/data/recurring_expense_repository.h"

#include "core/local_db/lire_avec_cache.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/network/requete_api.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString base(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/recurring-expenses");
}

QList<RecurringExpense> decodeList(const QJsonValue& raw)
{
    return listeDe<RecurringExpense>(raw, &RecurringExpense::fromJson);
}

// Shared by create and update. An absent payment method adds no key, and the note is trimmed
// first: "  loyer " goes out as "loyer", while a note of blanks only is left out.
QJsonObject body(const QString& category, double amount, int dayOfMonth, const std::optional<QString>& paymentMethod,
    const QString& note)
{
    QJsonObject json { { QStringLiteral("category"), category }, { QStringLiteral("amount"), amount },
        { QStringLiteral("dayOfMonth"), dayOfMonth } };
    if (paymentMethod)
        json.insert(QStringLiteral("paymentMethod"), *paymentMethod);
    if (!note.trimmed().isEmpty())
        json.insert(QStringLiteral("note"), note.trimmed());
    return json;
}

} // namespace

// The client is held by reference, so it must outlive the repository.
RecurringExpenseRepository::RecurringExpenseRepository(ApiClient& api, Clock& clock)
    : m_api(api), m_snapshots(DatabaseHelper::instance(), clock)
{
}

QString RecurringExpenseRepository::cle(const QString& shopId)
{
    return QStringLiteral("recurring-expenses:") + shopId;
}

QCoro::Task<QList<RecurringExpense>> RecurringExpenseRepository::list(QString shopId)
{
    // The path lambda holds its own copy of the shop id, since the fetch is a stored function that
    // runs later.
    std::function<QCoro::Task<QJsonValue>()> fetch
        = lectureDuServeur(m_api, [shopId]() -> QString { return base(shopId); });
    auto reading = lireAvecCache<QList<RecurringExpense>>(m_snapshots, cle(shopId), &m_connectivity, std::move(fetch),
        decodeList,
        QStringLiteral("Hors ligne : les dépenses récurrentes n’ont pas encore été chargées sur ce téléphone. "
                       "Ouvrez cet écran une fois avec du réseau."));
    co_return co_await std::move(reading);
}

// The parameters are taken by value because shopId is still needed after the coroutine has been
// suspended, when a caller's reference could already dangle.
QCoro::Task<RecurringExpense> RecurringExpenseRepository::ecrit(
    QString shopId, QString action, QString method, QString path, std::optional<QJsonValue> json)
{
    auto sending = envoyerEnLigne(m_connectivity, m_api, action, method, path, json);
    const ApiResponse response = co_await std::move(sending);
    const RecurringExpense rule = RecurringExpense::fromJson(objetDe(response.data));
    // Runs only once the answer has been decoded: an exception before this point leaves the kept
    // list as it was. Without this step a later read could fall back on a list from before the
    // change.
    auto forgetting = m_snapshots.oublier(cle(shopId));
    co_await std::move(forgetting);
    co_return rule;
}

QCoro::Task<RecurringExpense> RecurringExpenseRepository::create(
    QString shopId, QString category, double amount, int dayOfMonth, std::optional<QString> paymentMethod, QString note)
{
    auto writing = ecrit(shopId, QStringLiteral("créer cette dépense récurrente"), QStringLiteral("POST"), base(shopId),
        QJsonValue(body(category, amount, dayOfMonth, paymentMethod, note)));
    co_return co_await std::move(writing);
}

QCoro::Task<RecurringExpense> RecurringExpenseRepository::update(QString shopId, QString ruleId, QString category,
    double amount, int dayOfMonth, std::optional<QString> paymentMethod, QString note)
{
    auto writing = ecrit(shopId, QStringLiteral("modifier cette dépense récurrente"), QStringLiteral("PUT"),
        base(shopId) + QLatin1Char('/') + apiSegment(ruleId),
        QJsonValue(body(category, amount, dayOfMonth, paymentMethod, note)));
    co_return co_await std::move(writing);
}

QCoro::Task<RecurringExpense> RecurringExpenseRepository::setActive(QString shopId, QString ruleId, bool active)
{
    // Pausing and resuming are two paths that take no body: for rule "r1", true posts to
    // ".../r1/resume" and false to ".../r1/pause".
    auto writing = ecrit(shopId,
        active ? QStringLiteral("reprendre cette dépense récurrente") : QStringLiteral("mettre cette dépense en pause"),
        QStringLiteral("POST"),
        base(shopId) + QLatin1Char('/') + apiSegment(ruleId)
            + (active ? QStringLiteral("/resume") : QStringLiteral("/pause")),
        std::nullopt);
    co_return co_await std::move(writing);
}

QCoro::Task<> RecurringExpenseRepository::remove(QString shopId, QString ruleId)
{
    // The check returns nothing to test, so a refusal arrives as an exception and ends the
    // coroutine before the deletion is sent.
    co_await requireConnection(m_connectivity, QStringLiteral("supprimer cette dépense récurrente"));
    auto sending = m_api.del(base(shopId) + QLatin1Char('/') + apiSegment(ruleId));
    co_await std::move(sending);
    auto forgetting = m_snapshots.oublier(cle(shopId));
    co_await std::move(forgetting);
}
