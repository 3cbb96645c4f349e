/*
 * Keeps till sessions in a local table and exchanges them with the server. Opening and closing
 * write the row and a queued operation together, without touching the network; a later sending
 * pass posts what is queued. Server answers come back through one merge, which matches rows by the
 * client session identifier and protects a close made here that the server does not show yet. When
 * the server reports no current session, the locally open one is looked up there, unless its
 * opening is still queued.
 */
#include "features/sales/data/cash_session_repository.h"

#include "core/formatting/date_format.h"
#include "core/local_db/lignes_decodees.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/tour_d_envoi.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QPromise>
#include <QUuid>

namespace {

const QString table = QStringLiteral("cash_sessions");

// The server's identifier and, unless the device's close must win, the server's close.
QVariantMap mergedColumns(const CashSession& session, bool localCloseWins)
{
    const QVariantMap row = session.toRow();
    QVariantMap changes;
    changes.insert(QStringLiteral("server_id"), row.value(QStringLiteral("server_id")));
    // The three close columns travel together, nulls included: a session open on the server writes
    // them as null, which would reopen a row closed here. In that case the caller holds them back
    // and merges the identifier alone.
    if (!localCloseWins)
        for (const char* column : { "closed_at", "counted_cash", "closing_note" })
            changes.insert(QLatin1String(column), row.value(QLatin1String(column)));
    return changes;
}

} // namespace

CashSessionRepository::CashSessionRepository(
    ApiClient& api, SyncQueueService& queue, DatabaseHelper& database, Clock& clock)
    : m_api(api), m_queue(queue), m_database(database), m_clock(clock)
{
}

CashSessionRepository::~CashSessionRepository() = default;

QString CashSessionRepository::path(const QString& shopId, const QString& rest)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/cash-sessions") + rest;
}

QCoro::Task<CashSession> CashSessionRepository::openSession(QString currency, QString shopId, double openingFloat)
{
    CashSession session;
    session.clientSessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.shopId = shopId;
    session.openingFloat = openingFloat;
    session.currency = currency;
    session.openedAt = m_clock.now().toLocalTime();
    const CashSessionOpenedPayload payload { session.clientSessionId, openingFloat, utcIsoText(session.openedAt) };
    LocalDatabase* db = co_await m_database.database();
    SyncQueueService* queue = &m_queue;
    const QVariantMap row = session.toRow();
    // The check and the opening are one transaction: two openings started together (the counter's banner
    // and the till screen) cannot both find the drawer closed.
    auto writing = db->transaction([=](SqlExecutor& sql) {
        const SqlRows open = sql.rawQuery(
            QStringLiteral("SELECT 1 FROM cash_sessions WHERE shop_id = ? AND closed_at IS NULL LIMIT 1"), { shopId });
        if (!open.isEmpty())
            return false;
        sql.insert(table, row);
        // Queued through the transaction's own executor, so a failure here also undoes the row
        // just inserted, and a committed row has its opening waiting to be sent.
        queue->enqueue(sql, cashSessionOpenedPayload, payload, shopId);
        return true;
    });
    const bool opened = co_await std::move(writing);
    if (!opened)
        throw StateError(QStringLiteral("Une caisse est déjà ouverte sur cet appareil."));
    co_return session;
}

QCoro::Task<CashSession> CashSessionRepository::closeSession(
    QString clientSessionId, std::optional<QString> closingNote, QString shopId, double countedCash)
{
    const std::optional<CashSession> local = co_await localSession(clientSessionId);
    if (!local)
        throw StateError(QStringLiteral("Cette caisse est introuvable sur cet appareil."));
    if (!local->isOpen())
        throw StateError(QStringLiteral("Cette caisse est déjà clôturée."));
    // The same instant is written twice below: as UTC text in the payload for the server, and as
    // local text in the row.
    const QDateTime closedAt = m_clock.now().toLocalTime();
    std::optional<QString> note;
    // A blank note counts as none: "  " is stored as null, and " ok " as "ok".
    if (closingNote && !closingNote->trimmed().isEmpty())
        note = closingNote->trimmed();
    const CashSessionClosedPayload payload { clientSessionId, countedCash, utcIsoText(closedAt), note };
    const QVariantMap changes { { QStringLiteral("closed_at"), localIsoText(closedAt) },
        { QStringLiteral("counted_cash"), countedCash },
        { QStringLiteral("closing_note"), note ? QVariant(*note) : QVariant() } };
    LocalDatabase* db = co_await m_database.database();
    SyncQueueService* queue = &m_queue;
    auto writing = db->transaction([=](SqlExecutor& sql) {
        sql.update(table, changes, QStringLiteral("client_session_id = ?"), { clientSessionId });
        queue->enqueue(sql, cashSessionClosedPayload, payload, shopId);
    });
    co_await std::move(writing);
    // Read back rather than assembled, so the caller receives what the table now holds, including
    // columns this method did not set.
    const std::optional<CashSession> closed = co_await localSession(clientSessionId);
    if (!closed)
        throw StateError(QStringLiteral("Cette caisse est introuvable sur cet appareil."));
    co_return *closed;
}

QCoro::Task<> CashSessionRepository::sendToBackend(PendingOperation operation)
{
    QString rest;
    QJsonObject body;
    // Posted as read strictly: a float or a count stored null is refused here, never sent empty.
    if (cashSessionClosedPayload.holds(operation)) {
        // An opening keeps the empty suffix and is posted to the collection itself. Neither path
        // names the session, so identifying it is left to the body.
        rest = QStringLiteral("/close");
        body = cashSessionClosedPayload.read(operation).toJson();
    } else {
        body = cashSessionOpenedPayload.read(operation).toJson();
    }
    auto posting = m_api.post(path(operation.shopId, rest), QJsonValue(body));
    co_await std::move(posting);
}

QCoro::Task<> CashSessionRepository::flushPending()
{
    std::function<QCoro::Task<>()> tour = [this] { return sendPass(); };
    auto passe = m_passe.lancer(tour);
    co_await std::move(passe);
}

QCoro::Task<> CashSessionRepository::sendPass()
{
    return tourDEnvoi(
        m_connectivity, m_queue, { openedType, closedType }, [this](PendingOperation op) { return sendToBackend(op); });
}

QCoro::Task<std::optional<CashSession>> CashSessionRepository::fetchCurrent(QString shopId, bool withReport)
{
    auto online = m_connectivity.hasConnection();
    // Being offline has to fail here: an empty result means the server has no current session, and
    // a caller could not tell the two apart.
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Hors ligne : impossible de lire le rapport de caisse."));
    QUrlQuery query;
    if (!withReport)
        query.addQueryItem(QStringLiteral("report"), QStringLiteral("false"));
    auto reading = m_api.get(path(shopId, QStringLiteral("/current")), query);
    const ApiResponse response = co_await std::move(reading);
    // A 204, or a body that is not an object, is taken as no current session. A failed request
    // throws at the await above and so does not start the reconciliation below.
    if (response.status != 204 && response.data.isObject()) {
        const CashSession session = CashSession::fromJson(response.data.toObject());
        co_await rememberServerId(session);
        co_return session;
    }
    auto reconciling = reconcilierCaisseFermeeAilleurs(shopId);
    co_await std::move(reconciling);
    co_return std::nullopt;
}

QCoro::Task<QList<CashSession>> CashSessionRepository::fetchSessions(
    QString shopId, int page, std::optional<QDate> from, std::optional<QDate> to)
{
    auto online = m_connectivity.hasConnection();
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Hors ligne : impossible de charger l'historique des caisses."));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("size"), QString::number(pageSize));
    if (from)
        query.addQueryItem(QStringLiteral("from"), texteDuJour(*from));
    if (to)
        query.addQueryItem(QStringLiteral("to"), texteDuJour(*to));
    auto reading = m_api.get(path(shopId, QString()), query);
    const ApiResponse response = co_await std::move(reading);
    // Read the whole page before merging anything, so a malformed answer changes no row.
    const QList<CashSession> sessions = listeDe<CashSession>(response.data, &CashSession::fromJson);
    for (const CashSession& session : sessions)
        co_await rememberServerId(session);
    // These are the server's versions, not the merged rows: a till closed here whose close is
    // still queued can appear open in this list.
    co_return sessions;
}

QCoro::Task<> CashSessionRepository::rememberServerId(CashSession session)
{
    const std::optional<CashSession> local = co_await localSession(session.clientSessionId);
    // True in one case: the row is closed here and the server still shows it open, as when the
    // close is waiting in the queue. If both are closed, the server's time, count and note replace
    // the local ones.
    const bool localCloseWins = local && !local->isOpen() && session.isOpen();
    const QVariantMap changes = mergedColumns(session, localCloseWins);
    LocalDatabase* db = co_await m_database.database();
    const QVariantList key { session.clientSessionId };
    // An existing row keeps its opening data as stored. Zero changed rows means this device has no
    // row for the session, so the whole row is inserted; Ignore covers a row added between the two
    // statements.
    const int changed = co_await db->update(table, changes, QStringLiteral("client_session_id = ?"), key);
    if (changed == 0)
        co_await db->insert(table, session.toRow(), ConflictRule::Ignore);
}

QCoro::Task<> CashSessionRepository::reconcilierCaisseFermeeAilleurs(QString shopId)
{
    const std::optional<CashSession> open = co_await localOpenSession(shopId);
    if (!open)
        co_return;
    QStringList types;
    types.append(openedType);
    const QList<PendingOperation> queued = co_await m_queue.pendingOperations(shopId, types);
    for (const PendingOperation& operation : queued) {
        // An opening still in the queue explains why the server reports nothing, so the till stays
        // open. A payload that cannot be read matches no session and is passed over.
        const std::optional<CashSessionOpenedPayload> opening = cashSessionOpenedPayload.tryRead(operation);
        if (opening && opening->clientSessionId == open->clientSessionId)
            co_return;
    }
    // Without a server identifier the session cannot be read alone, so the first page of history
    // is fetched for its side effect: if the session is on it, the merge stores its identifier and
    // any close.
    if (!open->id) {
        auto listing = fetchSessions(shopId);
        co_await std::move(listing);
        co_return;
    }
    auto reading = m_api.get(path(shopId, QStringLiteral("/") + *open->id));
    const ApiResponse response = co_await std::move(reading);
    const CashSession closedElsewhere = CashSession::fromJson(objetDe(response.data));
    // The local row was read as open, so the merge lets the server's close through; if the server
    // still shows the session open, the row stays open.
    co_await rememberServerId(closedElsewhere);
}

QCoro::Task<std::optional<CashSession>> CashSessionRepository::firstSession(QString where, QVariantList arguments)
{
    LocalDatabase* db = co_await m_database.database();
    QueryOptions options;
    options.where = where;
    options.whereArgs = arguments;
    // Should several rows match, the latest opening is the one returned.
    options.orderBy = QStringLiteral("opened_at DESC");
    options.limit = 1;
    const SqlRows rows = co_await db->query(table, options);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return CashSession::fromRow(rows.first());
}

QCoro::Task<std::optional<CashSession>> CashSessionRepository::localSession(QString clientSessionId)
{
    return firstSession(QStringLiteral("client_session_id = ?"), { clientSessionId });
}

QCoro::Task<std::optional<CashSession>> CashSessionRepository::localOpenSession(QString shopId)
{
    return firstSession(QStringLiteral("shop_id = ? AND closed_at IS NULL"), { shopId });
}

QCoro::Task<QList<CashSession>> CashSessionRepository::localSessions(QString shopId)
{
    return lignesDecodees<CashSession>(
        m_database, table, QStringLiteral("shop_id = ?"), { shopId }, QStringLiteral("opened_at DESC"));
}

QCoro::Task<> CashSessionRepository::reconcileOpenSessions()
{
    QStringList shops;
    try {
        LocalDatabase* db = co_await m_database.database();
        QueryOptions options;
        options.columns = { QStringLiteral("shop_id") };
        options.where = QStringLiteral("closed_at IS NULL");
        // Two open rows of one shop lead to a single request.
        options.distinct = true;
        for (const SqlRow& row : co_await db->query(table, options))
            shops.append(row.value(QStringLiteral("shop_id")).toString());
    } catch (...) {
        co_return;
    }
    for (const QString& shopId : shops) {
        try {
            // The answer is dropped: the call serves for the merges it performs, and false asks
            // the server to leave the report out.
            auto reading = fetchCurrent(shopId, false);
            co_await std::move(reading);
        } catch (...) {
        }
    }
}
