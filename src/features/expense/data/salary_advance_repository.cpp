/*
 * Records salary advances through a queue on the device and shows them a month at a time, from the
 * server or from the kept copy. An advance is stored with an id made on the device, sent later by
 * envoyer, and then filed in the shop's kept month. Until the server's month lists that id,
 * superposer draws the queued advance into the shop's view, so it shows once whether or not it has
 * been sent. The signed-in user's own view skips that step, and cancelling bypasses the queue
 * altogether.
 */
#include "features/expense/data/salary_advance_repository.h"

#include "core/local_db/local_time_text.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "features/expense/domain/attendance.h"
#include "features/expense/domain/expense_payloads.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QSet>
#include <QUuid>
#include <algorithm>

const QString SalaryAdvanceRepository::typeVersee = salaryAdvancePayload.operationType();

namespace {

QString cheminDesAvances(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/salary-advances");
}

} // namespace

SalaryAdvanceRepository::SalaryAdvanceRepository(ApiClient& api, SessionStore& session,
    std::function<void()> prevenirLesEcrans, SyncQueueService* queue, Clock& clock, DatabaseHelper& database)
    : DepotDuPersonnel(api, session, std::move(prevenirLesEcrans), queue, clock, database)
{
}

// Builds one key per shop, month and view: for shop "s1" and "2025-03", cleDeCopie receives
// "salary-advances:s1:2025-03:all" and the beginning "salary-advances:s1:2025-03:mine:". The
// result may be empty, so callers pass the optional on as it is.
QCoro::Task<std::optional<QString>> SalaryAdvanceRepository::cleDuCache(QString shopId, QString cle, bool mine)
{
    const QString base = QStringLiteral("salary-advances:") + shopId + QLatin1Char(':') + cle;
    return cleDeCopie(mine, base + QStringLiteral(":all"), base + QStringLiteral(":mine:"));
}

QCoro::Task<MoisDAvances> SalaryAdvanceRepository::mois(QString shopId, QString cle, bool mine)
{
    const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle, mine);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("month"), cle);
    const auto chemin = [shopId, mine]() -> QString {
        return cheminDesAvances(shopId) + (mine ? QStringLiteral("/mine") : QString());
    };
    auto reading
        = moisLuOuGarde(cleCache, chemin, query, [](const QJsonObject& mois) { MoisDAvances::fromJson(mois); });
    // The raw answer is kept beside the decoded month because superposer needs the "clientId"
    // values as the server wrote them.
    const QJsonObject reponse = co_await std::move(reading);
    MoisDAvances lu = MoisDAvances::fromJson(reponse);
    if (mine)
        co_return lu;
    co_return co_await superposer(shopId, reponse, std::move(lu));
}

QCoro::Task<std::optional<MoisDAvances>> SalaryAdvanceRepository::moisEnCache(QString shopId, QString cle, bool mine)
{
    // The try block covers the key, the decoding and the reading of the queue, so a failure in one
    // of them reads as no kept month.
    try {
        const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle, mine);
        const std::optional<QJsonObject> garde = co_await moisGarde(cleCache);
        if (!garde)
            co_return std::nullopt;
        MoisDAvances lu = MoisDAvances::fromJson(*garde);
        if (mine)
            co_return lu;
        co_return co_await superposer(shopId, *garde, std::move(lu));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<MoisDAvances> SalaryAdvanceRepository::superposer(QString shopId, QJsonObject brut, MoisDAvances mois)
{
    // Client ids the server already lists. An operation can still be in the queue after its
    // advance was recorded, and without this set that advance would appear twice.
    QSet<QString> connus;
    for (const QJsonValue& avance : brut.value(QStringLiteral("advances")).toArray()) {
        const QJsonValue clientId = avance.toObject().value(QStringLiteral("clientId"));
        if (clientId.isString())
            connus.insert(clientId.toString());
    }
    const QList<PendingOperation> operations = co_await m_queue.activePendingOperations(shopId);
    QList<AvanceSurSalaire> enAttente;
    for (const PendingOperation& operation : operations) {
        const std::optional<SalaryAdvancePayload> p = salaryAdvancePayload.tryRead(operation);
        if (!p || p->clientId.isEmpty() || connus.contains(p->clientId))
            continue;
        // A queued advance belongs to the month in which it was created, in local time: one queued
        // on 31 March at 23:50 shows in "2025-03" even if it is sent in April.
        const QDateTime creation = operation.createdAt.toLocalTime();
        if (moisDe(creation) != mois.month)
            continue;
        AvanceSurSalaire avance;
        // The client id serves as the id while the advance waits, and the currency comes from the
        // month because the payload fields used here hold none.
        avance.id = p->clientId;
        avance.employeeId = p->employeeId;
        avance.employeeName = p->employeeName;
        avance.amount = p->amount;
        avance.currency = mois.currency;
        if (!p->paymentMethod.isEmpty())
            avance.paymentMethod = p->paymentMethod;
        avance.note = p->note;
        avance.recordedAt = creation;
        avance.enAttente = true;
        enAttente.append(avance);
    }
    // With nothing waiting, the month goes back untouched, in the order it came in.
    if (enAttente.isEmpty())
        co_return mois;
    // Newest first. The queued advances are put in front and the sort is stable, so at an equal
    // instant a queued one stays above a recorded one.
    QList<AvanceSurSalaire> toutes = enAttente + mois.advances;
    std::stable_sort(toutes.begin(), toutes.end(),
        [](const AvanceSurSalaire& a, const AvanceSurSalaire& b) { return a.recordedAt > b.recordedAt; });
    co_return mois.avecAvances(toutes);
}

QCoro::Task<> SalaryAdvanceRepository::verser(QString shopId, QString employeeId, QString employeeName, double amount,
    QString paymentMethod, std::optional<QString> note)
{
    const std::optional<QString> nette = noteNettoyee(note);
    // The id is drawn once and stored with the operation, so each sending attempt reads the same
    // one and superposer can match it against the server's list.
    const SalaryAdvancePayload payload { QUuid::createUuid().toString(QUuid::WithoutBraces), employeeId, employeeName,
        amount, paymentMethod, nette };
    co_await m_queue.enqueue(salaryAdvancePayload, payload, shopId);
    // Started only after the enqueue has completed, so the pass can find the new operation.
    envoyerSansAttendre();
}

QStringList SalaryAdvanceRepository::typesEnvoyes() const
{
    return { typeVersee };
}

QCoro::Task<> SalaryAdvanceRepository::envoyer(PendingOperation operation)
{
    QJsonObject corps = salaryAdvancePayload.read(operation).sentBody();
    // Computed at each attempt rather than stored, since the wait grows for as long as the
    // operation stays queued.
    corps.insert(QStringLiteral("queuedSeconds"), operation.queuedSeconds(m_clock));
    const ApiResponse answer = co_await m_api.post(cheminDesAvances(operation.shopId), corps);
    // The server has accepted the advance by now. A failure to update the kept month is swallowed,
    // because letting it out would make an accepted advance look like a failed sending. Errors
    // from the post itself lie outside the try and do reach the caller.
    try {
        if (answer.data.isObject())
            co_await memoriserLAvanceAcceptee(operation.shopId, answer.data.toObject());
    } catch (...) {
    }
}

// Files the advance in the shop's view of the month it was recorded in; the user's own view is
// left alone. Without a month from "recordedAt" there is no key to file under, so nothing is kept.
QCoro::Task<> SalaryAdvanceRepository::memoriserLAvanceAcceptee(QString shopId, QJsonObject avance)
{
    const std::optional<QString> mois = moisDeLInstant(avance, QStringLiteral("recordedAt"));
    if (!mois)
        co_return;
    const std::optional<QString> cle = co_await cleDuCache(shopId, *mois, false);
    co_await rangerDansLeMois(cle, QStringLiteral("advances"), avance, false);
}

QCoro::Task<> SalaryAdvanceRepository::annuler(QString shopId, QString advanceId)
{
    const QString horsLigne = QStringLiteral("Impossible d’annuler une avance sans connexion.");
    // Awaited before the post because a cancellation is never queued: it happens now or fails with
    // this message.
    co_await exigerLaConnexion(horsLigne);
    const QString path
        = cheminDesAvances(shopId) + QLatin1Char('/') + apiSegment(advanceId) + QStringLiteral("/cancel");
    co_await m_api.post(path);
}
