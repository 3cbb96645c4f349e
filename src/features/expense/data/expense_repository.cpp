/*
 * Records a shop's expenses in the sync queue, sends them later as multipart forms, and reads the
 * lists and history with a stored copy as fallback. recordExpense only stores; flushPending runs
 * the pass that hands each queued operation to sendToBackend. Reads try the server first when
 * there is a connection, save the raw answer, and otherwise decode the last snapshot. Edits,
 * cancellations and receipt photos bypass both queue and snapshots, and pass through requireOnline
 * first.
 */
#include "features/expense/data/expense_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/ecriture_serveur.h"
#include "core/network/reponse_serveur.h"
#include "core/network/requete_api.h"
#include "core/sharing/picked_image.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/tour_d_envoi.h"
#include "features/expense/domain/attendance.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QUuid>

namespace {

QString expensesPath(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/expenses");
}

// The key names the shop and no dates, because only the unfiltered history is stored under it.
QString historyKey(const QString& shopId)
{
    return QStringLiteral("expenses_combined_history:") + shopId;
}

template <typename T> QList<T> decodeAll(const QJsonArray& array)
{
    return listeDe<T>(QJsonValue(array), [](const QJsonObject& record) { return T::fromJson(record); });
}

} // namespace

// m_queue points either to the caller's queue, which must outlive this repository, or to
// m_ownQueue, which is released with it.
ExpenseRepository::ExpenseRepository(ApiClient& api, SyncQueueService* queue, Clock& clock)
    : m_api(api), m_queue(queue), m_clock(clock), m_snapshots(DatabaseHelper::instance(), clock)
{
    if (!m_queue) {
        m_ownQueue = std::make_unique<SyncQueueService>(DatabaseHelper::instance(), clock);
        m_queue = m_ownQueue.get();
    }
}

// Defined here because the header only forward-declares SyncQueueService, and destroying the
// unique_ptr needs the full type.
ExpenseRepository::~ExpenseRepository() = default;

QCoro::Task<PendingOperation> ExpenseRepository::recordExpense(QString shopId, QString category, double amount,
    QString paymentMethod, std::optional<QString> note, std::optional<QByteArray> photo,
    std::optional<QString> photoContentType)
{
    // Checked before the payload is built, so a refused photo leaves nothing in the queue.
    if (photo && !estUneImageReduite(*photo, largeurDuRecu))
        throw StateError(QStringLiteral("La photo du reçu n'est pas une image lisible : choisissez une photo JPEG, "
                                        "PNG ou WEBP."));
    ExpensePayload payload;
    // The identifier is made once, at recording time, and stored with the payload. Each sending
    // attempt therefore carries the same value, which lets the server recognize a repeat.
    payload.clientExpenseId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    payload.category = category;
    payload.amount = amount;
    payload.paymentMethod = paymentMethod;
    payload.note = note;
    // Base64 turns the bytes into text for the payload, at a cost of four characters for three
    // bytes: a 300,000-byte photo takes 400,000 characters in the queue.
    if (photo)
        payload.receiptPhotoBase64 = QString::fromLatin1(photo->toBase64());
    payload.receiptPhotoContentType = photoContentType;
    auto storing = m_queue->enqueue(expensePayload, payload, shopId);
    co_return co_await std::move(storing);
}

// The pass is limited to operationType because sendToBackend reads whatever it receives as an
// expense payload, while the queue may hold other kinds of operations.
QCoro::Task<> ExpenseRepository::flushPending()
{
    return m_pass.lancer([this] {
        return tourDEnvoi(m_connectivity, *m_queue, { operationType },
            [this](PendingOperation operation) { return sendToBackend(operation); });
    });
}

// Rebuilds the form from the stored payload alone. Nothing is caught here, so a decoding or upload
// failure reaches the pass that called it.
QCoro::Task<> ExpenseRepository::sendToBackend(PendingOperation operation)
{
    const ExpensePayload expense = expensePayload.read(operation);
    MultipartForm form;
    // Optional values are left out of the form rather than sent empty; a payload without an
    // identifier is still sent.
    if (!expense.clientExpenseId.isEmpty())
        form.fields.append({ QStringLiteral("clientExpenseId"), expense.clientExpenseId });
    form.fields.append({ QStringLiteral("category"), expense.category });
    form.fields.append({ QStringLiteral("amount"), texteDecimal(expense.amount) });
    if (expense.paymentMethod)
        form.fields.append({ QStringLiteral("paymentMethod"), *expense.paymentMethod });
    if (expense.note)
        form.fields.append({ QStringLiteral("note"), *expense.note });
    // Worked out at each attempt from the current clock, not stored at recording time, so a retry
    // sends its own waiting time.
    form.fields.append({ QStringLiteral("queuedSeconds"), QString::number(operation.queuedSeconds(m_clock)) });
    if (expense.receiptPhotoBase64) {
        // One content type decides both the file name's extension and the type of the part; a
        // payload that has none is sent as JPEG.
        const QString contentType = expense.receiptPhotoContentType.value_or(QStringLiteral("image/jpeg"));
        // Without the abort option, Qt skips invalid characters and returns bytes anyway, and a
        // damaged picture would be uploaded. With it, the result tests false and the throw below
        // comes before any request.
        const auto decoded = QByteArray::fromBase64Encoding(
            expense.receiptPhotoBase64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw ArgumentError(QStringLiteral("La photo du reçu ne se décode pas."));
        form.files.append({ QStringLiteral("receiptPhoto"), QStringLiteral("receipt.") + extensionDImage(contentType),
            contentType, *decoded });
    }
    auto uploading = m_api.upload(QStringLiteral("POST"), expensesPath(operation.shopId), form);
    co_await std::move(uploading);
}

QCoro::Task<int> ExpenseRepository::pendingExpensesCount(QString shopId)
{
    auto reading = m_queue->activePendingOperations(shopId);
    const QList<PendingOperation> active = co_await std::move(reading);
    // The queue returns the shop's active operations of all types, so the expenses are picked out
    // here.
    co_return static_cast<int>(std::count_if(
        active.cbegin(), active.cend(), [](const PendingOperation& o) { return o.operationType == operationType; }));
}

// Gives the server's list when it can be read and saved, else the stored one with its own date.
// The last member of the result is false for a server answer and true for a stored copy.
QCoro::Task<CachedResult<QList<Expense>>> ExpenseRepository::listExpenses(QString shopId)
{
    const QString key = QStringLiteral("expenses:") + shopId;
    auto online = m_connectivity.hasConnection();
    if (co_await std::move(online)) {
        // Stays empty if the request, the decoding or the save throws. The fallback sits after the
        // try because C++ does not allow co_await inside a catch handler.
        std::optional<QList<Expense>> fresh;
        try {
            auto fetching = m_api.get(expensesPath(shopId));
            const ApiResponse response = co_await std::move(fetching);
            const QJsonArray array = tableauDe(response.data);
            // Decoded first: a malformed answer never replaces the last good copy.
            QList<Expense> decoded = decodeAll<Expense>(array);
            // The raw array is kept, not the decoded objects, so the fallback below goes through
            // the same decodeAll as a server answer.
            auto saving = m_snapshots.save(key, QJsonObject { { QStringLiteral("expenses"), array } });
            co_await std::move(saving);
            fresh = std::move(decoded);
        } catch (...) {
        }
        if (fresh)
            co_return CachedResult<QList<Expense>> { *fresh, m_clock.now(), false };
    }
    auto reading = m_snapshots.read(key);
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    if (!snapshot)
        throw StateError(QStringLiteral("Hors ligne : aucune dépense en cache pour cette boutique."));
    co_return CachedResult<QList<Expense>> {
        decodeAll<Expense>(tableauDe(snapshot->payload.value(QStringLiteral("expenses")))), snapshot->syncedAt, true
    };
}

QCoro::Task<CachedResult<QList<CombinedHistoryEntry>>> ExpenseRepository::combinedHistory(
    QString shopId, std::optional<QDate> from, std::optional<QDate> to)
{
    // One bound is enough to make a search: with from set to 1 March and no to, this is false. The
    // result is then not saved, since a partial list would replace the full history that
    // cachedCombinedHistory and the offline read rely on.
    const bool unfiltered = !from && !to;
    auto online = m_connectivity.hasConnection();
    if (co_await std::move(online)) {
        std::optional<QList<CombinedHistoryEntry>> fresh;
        try {
            QUrlQuery query;
            if (from)
                query.addQueryItem(QStringLiteral("from"), jourDe(*from));
            if (to)
                query.addQueryItem(QStringLiteral("to"), jourDe(*to));
            auto fetching = m_api.get(expensesPath(shopId) + QStringLiteral("/combined-history"), query);
            const ApiResponse response = co_await std::move(fetching);
            const QJsonArray array = tableauDe(response.data);
            // Decoded first: a malformed answer never replaces the last good copy.
            QList<CombinedHistoryEntry> decoded = decodeAll<CombinedHistoryEntry>(array);
            if (unfiltered) {
                auto saving
                    = m_snapshots.save(historyKey(shopId), QJsonObject { { QStringLiteral("entries"), array } });
                co_await std::move(saving);
            }
            fresh = std::move(decoded);
        } catch (...) {
        }
        if (fresh)
            co_return CachedResult<QList<CombinedHistoryEntry>> { *fresh, m_clock.now(), false };
    }
    // The stored copy is not filtered locally, so a search that gets no server answer ends here
    // with an error.
    if (!unfiltered)
        throw StateError(QStringLiteral("Hors ligne : impossible de charger cette recherche dans l'historique."));
    auto reading = m_snapshots.read(historyKey(shopId));
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    if (!snapshot)
        throw StateError(QStringLiteral("Hors ligne : aucun historique combiné en cache pour cette boutique."));
    co_return CachedResult<QList<CombinedHistoryEntry>> { decodeAll<CombinedHistoryEntry>(tableauDe(
                                                              snapshot->payload.value(QStringLiteral("entries")))),
        snapshot->syncedAt, true };
}

// Reads the snapshot without asking for the connection or the server, under the key that
// combinedHistory writes.
QCoro::Task<std::optional<QList<CombinedHistoryEntry>>> ExpenseRepository::cachedCombinedHistory(QString shopId)
{
    auto reading = m_snapshots.copieDecodee(historyKey(shopId), [](const CachedSnapshot& snapshot) {
        return decodeAll<CombinedHistoryEntry>(tableauDe(snapshot.payload.value(QStringLiteral("entries"))));
    });
    co_return co_await std::move(reading);
}

// Throws the caller's message when there is no connection. Callers await it first, so that no
// request goes out after a refusal.
QCoro::Task<> ExpenseRepository::requireOnline(QString offlineMessage)
{
    auto asking = m_connectivity.hasConnection();
    if (!co_await std::move(asking))
        throw StateError(offlineMessage);
}

// The bytes are returned without being kept, so each call downloads them again.
QCoro::Task<QByteArray> ExpenseRepository::getReceiptPhoto(QString shopId, QString expenseId)
{
    co_await requireOnline(QStringLiteral("Hors ligne : impossible de charger la photo du reçu."));
    auto fetching = m_api.getBytes(
        expensesPath(shopId) + QLatin1Char('/') + apiSegment(expenseId) + QStringLiteral("/receipt-photo"));
    co_return co_await std::move(fetching);
}

// Sends all four editable fields on every call, so the caller must pass the unchanged ones too.
// The returned expense is decoded from the server's answer; the stored list is rewritten only by
// listExpenses.
QCoro::Task<Expense> ExpenseRepository::updateExpense(QString shopId, QString expenseId, QString category,
    double amount, std::optional<QString> note, QString paymentMethod)
{
    co_await requireOnline(QStringLiteral("Hors ligne : impossible de modifier cette dépense."));
    const QJsonObject body {
        { QStringLiteral("category"), category },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("note"), texteOuNul(note) },
        { QStringLiteral("paymentMethod"), paymentMethod },
    };
    auto sending = m_api.patch(expensesPath(shopId) + QLatin1Char('/') + apiSegment(expenseId), QJsonValue(body));
    const ApiResponse response = co_await std::move(sending);
    co_return Expense::fromJson(objetDe(response.data));
}

// Cancelling is a POST without a body on the expense's own path, and the answer is decoded as the
// expense in its new state.
QCoro::Task<Expense> ExpenseRepository::cancelExpense(QString shopId, QString expenseId)
{
    co_await requireOnline(QStringLiteral("Hors ligne : impossible d'annuler cette dépense."));
    auto sending
        = m_api.post(expensesPath(shopId) + QLatin1Char('/') + apiSegment(expenseId) + QStringLiteral("/cancel"));
    const ApiResponse response = co_await std::move(sending);
    co_return Expense::fromJson(objetDe(response.data));
}
