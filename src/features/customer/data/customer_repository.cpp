/*
 * Keeps a shop's customers, their credit and their reminders usable with or without a connection,
 * between the server, a local table, kept JSON snapshots and an operation queue. Creations,
 * repayments and reminders can wait in the queue, while edits, activation changes and photo
 * uploads need the server at once. Receivables, due reminders and a customer's file share one read
 * path, which tries the server, then the snapshot, then a rebuild from the customers table.
 * Snapshots hold the server's own figures; queued repayments are taken off balances as they are
 * read. A customer created here starts under a device id that the server may replace, so direct
 * edits first settle the creation.
 */
#include "features/customer/data/customer_repository.h"

#include "core/local_db/fresh_copy.h"
#include "core/local_db/lignes_decodees.h"
#include "core/local_db/local_time_text.h"
#include "core/local_db/recherche_pliee.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/autres_boutiques.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/network_failure.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/reponse_acceptee.h"
#include "core/sync/tour_d_envoi.h"
#include "features/customer/domain/pending_repayments.h"
#include "features/shop/data/devise_gardee.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonArray>
#include <QPromise>
#include <QUuid>
#include <algorithm>

namespace {

const QString customersTable = QStringLiteral("customers");
const QString photosTable = QStringLiteral("customer_photos");

// The tail is appended as it is, so it starts with its own "/" and any id inside it must already
// be escaped, as customerPath does. Customer c1 with the tail "/photo" ends in
// "/customers/c1/photo".
QString customersPath(const QString& shopId, const QString& tail = QString())
{
    return apiPath(u"shops", shopId) + QStringLiteral("/customers") + tail;
}

QString customerPath(const QString& shopId, const QString& customerId, const QString& tail = QString())
{
    return customersPath(shopId, QLatin1Char('/') + apiSegment(customerId) + tail);
}

QString saleRepaymentPath(const QString& shopId, const QString& saleId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/sales/") + apiSegment(saleId)
        + QStringLiteral("/credit-repayments");
}

// A row at pending_sync = 0 is one the server knows. applyRemoteCustomers deletes such rows before
// writing the new list, so the flag must be set on whatever comes from an answer and must not be
// set on an unsent customer.
QVariantMap serverRow(const Customer& customer)
{
    QVariantMap row = customer.toRow();
    row.insert(QStringLiteral("pending_sync"), 0);
    return row;
}

// The clientOperationId is drawn once per repayment and also goes into the queued payload. A
// direct post whose answer was lost and its later resend thus carry the same id, which gives the
// server the means to see one repayment.
QJsonObject corpsDeRemboursement(const QString& method, double amount, const QString& clientOperationId)
{
    return { { QStringLiteral("method"), method }, { QStringLiteral("amount"), amount },
        { QStringLiteral("clientOperationId"), clientOperationId } };
}

// An operation that has not failed, or failed in a transient way, is still expected to reach the
// server. One with another failure class is not, so its amount no longer lowers the debt shown.
bool compteEncore(const PendingOperation& operation)
{
    return !operation.failureClass || *operation.failureClass == SortDeLOperation::transitoire;
}

// An unsent repayment that still counts, with the customer its payload names (none for a sale's repayment
// recorded without one).
struct RemboursementQuiCompte
{
    std::optional<QString> customerId;
    PendingRepayment repayment;
};

// Turns queued operations into the amounts that may be subtracted from a debt. Unreadable payloads
// are skipped, and the test is written as !(amount > 0) so that a NaN is dropped along with zero
// and negative amounts.
QList<RemboursementQuiCompte> remboursementsQuiComptent(const QList<PendingOperation>& operations)
{
    QList<RemboursementQuiCompte> counted;
    for (const PendingOperation& op : operations) {
        const std::optional<CreditRepaymentPayload> repayment = creditRepaymentPayload.tryRead(op);
        if (!compteEncore(op) || !repayment || !(repayment->amount > 0))
            continue;
        RemboursementQuiCompte r;
        r.customerId = repayment->customerId;
        r.repayment.amount = repayment->amount;
        // A repayment over every debt keeps the default saleId, so it is not added to the total of
        // one particular sale.
        if (repayment->ofASale())
            r.repayment.saleId = repayment->saleId.value_or(QString());
        r.repayment.createdAt = op.createdAt;
        counted.append(r);
    }
    return counted;
}

void journaliser(const QString& what, const std::exception_ptr& failure)
{
    qDebug().noquote() << what + describeSyncFailure(failure);
}

// Fire and forget: a pass started without waiting logs its failure instead of losing it.
QCoro::Task<> sansAttendre(QCoro::Task<> task, QString what)
{
    // Both parameters are taken by value because nobody awaits this coroutine: it may go on after
    // its caller has returned, when a reference would dangle.
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        journaliser(what, failure);
}

} // namespace

// Snapshots, queue and photos all sit on the same database as the customers table. createCustomer
// relies on this to write a row and its queued operation in one transaction.
CustomerRepository::CustomerRepository(ApiClient& api, DatabaseHelper& database, Clock& clock, SessionStore* session)
    : m_api(api),
      m_database(database),
      m_clock(clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_snapshots(database, clock),
      m_queue(database, clock, session),
      m_photos(database, clock, photosTable, QStringLiteral("customer_id"))
{
}

// Defined here, where ConnectivityService is a complete type, which destroying the held object
// requires.
CustomerRepository::~CustomerRepository() = default;

QString CustomerRepository::receivablesCacheKey(const QString& shopId)
{
    return QStringLiteral("receivables:") + shopId;
}

QString CustomerRepository::dueRemindersCacheKey(const QString& shopId)
{
    return QStringLiteral("due_reminders:") + shopId;
}

// The key holds the customer's id alone, without the shop, which lets cachedCustomerDetail find
// the copy when it is given no shop.
QString CustomerRepository::customerDetailCacheKey(const QString& customerId)
{
    return QStringLiteral("customer_detail:") + customerId;
}

QCoro::Task<bool> CustomerRepository::online()
{
    auto asking = m_connectivity->hasConnection();
    co_return co_await std::move(asking);
}

QCoro::Task<LocalDatabase*> CustomerRepository::db()
{
    auto opening = m_database.database();
    co_return co_await std::move(opening);
}

// ---------------------------------------------------------------- Customers

QCoro::Task<QList<Customer>> CustomerRepository::localCustomers(
    QString shopId, bool includeInactive, std::optional<QString> search)
{
    // Conditions and arguments must grow in step, since placeholders are filled by position. With
    // a search, the arguments are the shop's id and then the folded text four times, once per
    // column.
    QStringList conditions { QStringLiteral("shop_id = ?") };
    QVariantList arguments { shopId };
    if (!includeInactive)
        conditions.append(QStringLiteral("active = 1"));
    // The search is trimmed and folded before it is tested, so blanks alone add no condition and
    // the whole list comes back.
    if (const QString q = plierPourRecherche(search.value_or(QString()).trimmed()); !q.isEmpty()) {
        QStringList ou;
        for (const char* colonne : { "name", "nickname", "phone", "secondary_phone" }) {
            ou.append(sqlContientLaRecherche(QLatin1String(colonne)));
            arguments << q;
        }
        // The parentheses keep the shop's condition over the whole search: AND binds tighter than
        // OR, so without them a match on the phone would bring in customers of other shops.
        conditions.append(QLatin1Char('(') + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    auto reading = lignesDecodees<Customer>(
        m_database, customersTable, conditions.join(QStringLiteral(" AND ")), arguments, QStringLiteral("name ASC"));
    const QList<Customer> customers = co_await std::move(reading);
    // The table keeps the balances as they were received; queued repayments are taken off the list
    // handed back, not off the rows.
    auto netting = netted(shopId, customers);
    co_return co_await std::move(netting);
}

// Gives the row as stored: not netted of queued repayments and not limited to a shop or to active
// customers. detailDepuisLaListe adds the shop check and the netting itself.
QCoro::Task<std::optional<Customer>> CustomerRepository::localCustomerById(QString customerId)
{
    auto opening = db();
    LocalDatabase* database = co_await std::move(opening);
    QueryOptions options;
    options.where = QStringLiteral("id = ?");
    options.whereArgs = { customerId };
    auto reading = database->query(customersTable, options);
    const SqlRows rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return Customer::fromRow(rows.first());
}

// Offline, this is simply the local list. Online, a failed request or write is thrown to the
// caller rather than hidden behind the old list.
QCoro::Task<QList<Customer>> CustomerRepository::refreshFromBackend(QString shopId)
{
    auto asking = online();
    if (co_await std::move(asking)) {
        QUrlQuery query;
        // Inactive customers are asked for too, because the answer replaces the synced rows: left
        // out, they would vanish from the table, and recentlyDeactivated reads them there when
        // offline. The list returned below still hides them by default.
        query.addQueryItem(QStringLiteral("includeInactive"), QStringLiteral("true"));
        auto reading = m_api.get(customersPath(shopId), query);
        const ApiResponse response = co_await std::move(reading);
        auto applying = applyRemoteCustomers(shopId, listeDe<Customer>(response.data, &Customer::fromJson));
        co_await std::move(applying);
    }
    auto local = localCustomers(shopId);
    co_return co_await std::move(local);
}

QCoro::Task<> CustomerRepository::applyRemoteCustomers(QString shopId, QList<Customer> customers)
{
    // Rows are prepared before the transaction starts, so that it holds nothing but the delete and
    // the inserts.
    QList<QVariantMap> rows;
    for (const Customer& customer : customers)
        rows.append(serverRow(customer));
    auto opening = db();
    LocalDatabase* database = co_await std::move(opening);
    auto writing = database->transaction([shopId, rows](SqlExecutor& sql) {
        // Deleting first is what removes customers the server no longer lists; an empty answer
        // therefore clears the shop's synced rows. Rows at pending_sync = 1 stay, since the server
        // may not know them yet. Replace lets an incoming row take the place of one with the same
        // key.
        sql.remove(customersTable, QStringLiteral("shop_id = ? AND pending_sync = 0"), { shopId });
        for (const QVariantMap& row : rows)
            sql.insert(customersTable, row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

// Works offline: the customer gets a device-made id, is stored and queued, and is returned without
// waiting for the server. The caller holds the device's id, which a later pass may replace;
// customerOnServer leads from one to the other.
QCoro::Task<Customer> CustomerRepository::createCustomer(QString shopId, CustomerCreatedPayload form)
{
    Customer customer;
    customer.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    customer.shopId = shopId;
    customer.name = form.name;
    customer.phone = form.phone;
    customer.creditLimit = form.creditLimit;
    customer.createdAt = m_clock.now().toLocalTime();
    customer.nickname = form.nickname;
    customer.secondaryPhone = form.secondaryPhone;
    customer.addressLandmark = form.addressLandmark;
    customer.notes = form.notes;
    customer.type = form.type;
    customer.taxId = form.taxId;

    CustomerCreatedPayload payload = form;
    // The payload carries the same id as the row, which is how sendCreationToBackend finds the row
    // again once the server has answered.
    payload.id = customer.id;
    QVariantMap row = customer.toRow();
    row.insert(QStringLiteral("pending_sync"), 1);

    auto opening = db();
    LocalDatabase* database = co_await std::move(opening);
    SyncQueueService* queue = &m_queue;
    auto writing = database->transaction([row, payload, shopId, queue](SqlExecutor& sql) {
        // The row and its queued operation are written together. Apart, an interruption could
        // leave a customer that is never sent, or an operation for a customer the table does not
        // have.
        sql.insert(customersTable, row, ConflictRule::Replace);
        queue->enqueue(sql, customerCreatedPayload, payload, shopId);
    });
    co_await std::move(writing);
    // Started after the write has finished, so the pass can find the new operation. Its failure is
    // only logged: the customer is already stored here, and creation succeeds for the caller
    // either way.
    sansAttendre(flushCreations(), QStringLiteral("Envoi des nouveaux clients interrompu : "));
    co_return customer;
}

// Makes a separate customer in this shop, with its own id, through the ordinary creation path. The
// credit limit and the notes are not carried over and stay at the form's defaults.
QCoro::Task<Customer> CustomerRepository::ajouterDepuis(QString shopId, ClientAutreBoutique other)
{
    CustomerCreatedPayload fiche;
    fiche.name = other.name;
    fiche.phone = other.phone;
    fiche.nickname = other.nickname;
    fiche.secondaryPhone = other.secondaryPhone;
    fiche.addressLandmark = other.addressLandmark;
    fiche.type = other.type;
    fiche.taxId = other.taxId;
    auto creating = createCustomer(shopId, fiche);
    co_return co_await std::move(creating);
}

// A pass may be asked for by createCustomer and by the sync step at about the same time; both go
// through m_creationPass rather than calling doFlushCreations directly.
QCoro::Task<> CustomerRepository::flushCreations()
{
    std::function<QCoro::Task<>()> tour = [this] { return doFlushCreations(); };
    auto flight = m_creationPass.lancer(tour);
    co_await std::move(flight);
}

QCoro::Task<> CustomerRepository::doFlushCreations()
{
    return tourDEnvoi(*m_connectivity, m_queue, { creationType },
        [this](PendingOperation operation) { return sendCreationToBackend(operation); });
}

// A failed post throws before anything local changes. After an accepted one, two ways of recording
// it are prepared: garder stores the customer the server sent back, and repli settles for the
// device's own row.
QCoro::Task<> CustomerRepository::sendCreationToBackend(PendingOperation operation)
{
    // Posted as queued.
    const QString deviceId = customerCreatedPayload.read(operation).id;
    auto posting = m_api.post(customersPath(operation.shopId), QJsonValue(operation.payload));
    const ApiResponse response = co_await std::move(posting);
    std::function<QCoro::Task<>()> garder
        = [this, deviceId, operationId = operation.id, data = response.data]() -> QCoro::Task<> {
        const Customer created = Customer::fromJson(objetDe(data));
        const QVariantMap row = serverRow(created);
        auto opening = db();
        LocalDatabase* database = co_await std::move(opening);
        // A server that gave its own id: what was queued or kept for the device's id follows the customer.
        auto writing = database->transaction([row, deviceId, createdId = created.id, operationId](SqlExecutor& sql) {
            // The id is switched before the row is written, in the same transaction. The row that
            // follows carries the server's id, the server's fields and pending_sync = 0.
            remplacerLIdentifiant(sql, SorteDEnregistrement::client, deviceId, createdId, operationId);
            sql.insert(customersTable, row, ConflictRule::Replace);
        });
        co_await std::move(writing);
    };
    // Without the server's customer, the device's one is the one the server accepted, under the id the
    // answer gives when it gives one.
    std::function<QCoro::Task<>()> repli = [this, deviceId, operationId = operation.id, data = response.data] {
        return keepServerIdFromAnswer(m_database, SorteDEnregistrement::client, deviceId, data, operationId,
            [deviceId](SqlExecutor& sql, const std::optional<QString>&) {
                // Only the flag is cleared; the fields stay as they were typed. Left at 1, the row
                // would outlive each list refresh as though it had not been sent.
                sql.update(
                    customersTable, { { QStringLiteral("pending_sync"), 0 } }, QStringLiteral("id = ?"), { deviceId });
            });
    };
    auto keeping = garderLaReponse(QStringLiteral("Nouveau client"), std::move(garder), std::move(repli));
    co_await std::move(keeping);
}

// Has this customer's queued creation sent first, then gives the id now in use, which may differ
// from the one passed in. Callers must build their path from the returned id: the server may not
// know the device's one.
QCoro::Task<QString> CustomerRepository::customerOnServer(QString customerId)
{
    auto creating = m_queue.sendCreationsFirst({ Enregistrement::client + customerId });
    co_await std::move(creating);
    co_return currentId(customerId);
}

// Stores the customer found in an answer and returns it with the server's figures, before queued
// repayments are taken off. The row is written only after the answer has been decoded, so a
// decoding that throws leaves the old row in place.
QCoro::Task<Customer> CustomerRepository::writeServerCustomer(QJsonValue answer)
{
    const Customer customer = Customer::fromJson(objetDe(answer));
    auto opening = db();
    LocalDatabase* database = co_await std::move(opening);
    auto writing = database->insert(customersTable, serverRow(customer), ConflictRule::Replace);
    co_await std::move(writing);
    co_return customer;
}

QCoro::Task<Customer> CustomerRepository::updateCustomer(
    QString shopId, QString customerId, CustomerCreatedPayload form)
{
    // Edits are not queued, so the connection is required before the creation or the edit itself
    // is sent.
    auto check = requireConnection(*m_connectivity, QStringLiteral("modifier cette fiche client"));
    co_await std::move(check);
    auto creating = customerOnServer(customerId);
    customerId = co_await std::move(creating);
    QJsonObject body = form.formBody();
    // The tax id is set on each edit, as an empty string when the form has none, so that the body
    // states its absence instead of leaving the field out.
    body.insert(QStringLiteral("taxId"), form.taxId.value_or(QString()));
    auto sending = m_api.put(customerPath(shopId, customerId), QJsonValue(body));
    const ApiResponse response = co_await std::move(sending);
    auto writing = writeServerCustomer(response.data);
    co_return co_await std::move(writing);
}

QCoro::Task<Customer> CustomerRepository::deactivateCustomer(QString customerId, QString shopId)
{
    auto changing = setActive(customerId, shopId, false);
    co_return co_await std::move(changing);
}

QCoro::Task<Customer> CustomerRepository::reactivateCustomer(QString customerId, QString shopId)
{
    auto changing = setActive(customerId, shopId, true);
    co_return co_await std::move(changing);
}

// Both directions share this code and differ only in the end of the path and the offline message.
// The local row is not touched until the server has answered, so the state and its date are the
// server's.
QCoro::Task<Customer> CustomerRepository::setActive(QString customerId, QString shopId, bool active)
{
    auto asking = online();
    if (!co_await std::move(asking))
        throw StateError(active ? QStringLiteral("Hors ligne : impossible de réactiver cette fiche.")
                                : QStringLiteral("Hors ligne : impossible de désactiver cette fiche."));
    auto creating = customerOnServer(customerId);
    customerId = co_await std::move(creating);
    const QString tail = active ? QStringLiteral("/reactivate") : QStringLiteral("/deactivate");
    auto posting = m_api.post(customerPath(shopId, customerId, tail));
    const ApiResponse response = co_await std::move(posting);
    auto writing = writeServerCustomer(response.data);
    co_return co_await std::move(writing);
}

QCoro::Task<QList<Customer>> CustomerRepository::recentlyDeactivated(QString shopId)
{
    // The optional separates two cases: an empty list from the server is a real answer and is
    // returned, while no value means offline or failed and leads to the local search.
    std::optional<QList<Customer>> fromServer;
    auto asking = online();
    if (co_await std::move(asking)) {
        try {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("withinDays"), QStringLiteral("30"));
            auto reading = m_api.get(customersPath(shopId, QStringLiteral("/deactivated")), query);
            const ApiResponse response = co_await std::move(reading);
            fromServer = listeDe<Customer>(response.data, &Customer::fromJson);
        } catch (...) {
        }
    }
    if (fromServer)
        co_return *fromServer;
    auto local = localCustomers(shopId, true);
    const QList<Customer> all = co_await std::move(local);
    // The same 30 days as asked of the server, that is 2,592,000 seconds back from now.
    const QDateTime since = m_clock.now().addSecs(-30LL * 24 * 3600);
    QList<Customer> recent;
    for (const Customer& c : all) {
        // A row without a deactivation date is left out here, and the sort below relies on it: it
        // dereferences both dates without testing them.
        if (!c.active && c.deactivatedAt && *c.deactivatedAt > since)
            recent.append(c);
    }
    std::stable_sort(recent.begin(), recent.end(),
        [](const Customer& a, const Customer& b) { return *a.deactivatedAt > *b.deactivatedAt; });
    co_return recent;
}

QCoro::Task<QList<ClientAutreBoutique>> CustomerRepository::autresBoutiques(QString shopId, QString query)
{
    // These matches are only an aid, so any failure ends in an empty list instead of an error.
    try {
        auto finding = trouveesDansLesAutresBoutiques<ClientAutreBoutique>(
            m_api, *m_connectivity, customersPath(shopId, QStringLiteral("/other-shops")), query);
        const QList<ClientAutreBoutique> found = co_await std::move(finding);
        if (found.isEmpty())
            co_return found;
        // Inactive customers are included, so that someone deactivated in this shop is not offered
        // again as unknown.
        auto local = localCustomers(shopId, true);
        const QList<Customer> known = co_await std::move(local);
        QSet<QString> phones;
        for (const Customer& c : known) {
            phones.insert(c.phone);
            if (c.secondaryPhone)
                phones.insert(*c.secondaryPhone);
        }
        QList<ClientAutreBoutique> kept;
        for (const ClientAutreBoutique& other : found) {
            // Main and secondary numbers are compared across each other: a person whose main
            // number is the secondary one of a customer here is dropped. One shared number is
            // enough.
            if (phones.contains(other.phone) || (other.secondaryPhone && phones.contains(*other.secondaryPhone)))
                continue;
            kept.append(other);
        }
        co_return kept;
    } catch (...) {
    }
    co_return QList<ClientAutreBoutique> {};
}

// ---------------------------------------------------------------- Photos

QCoro::Task<std::optional<QByteArray>> CustomerRepository::customerPhoto(QString customerId, QString shopId)
{
    // The photo store receives callbacks instead of results, so the connection is asked about and
    // the bytes are fetched only if it calls them.
    auto reading = m_photos.keptOrDownloaded(
        customerId, shopId, [this] { return online(); },
        [this, shopId, customerId] {
            return m_api.getBytes(customerPath(shopId, customerId, QStringLiteral("/photo")));
        });
    co_return co_await std::move(reading);
}

QCoro::Task<Customer> CustomerRepository::uploadCustomerPhoto(
    QByteArray bytes, QString contentType, QString customerId, QString shopId)
{
    auto asking = online();
    if (!co_await std::move(asking))
        throw StateError(QStringLiteral("Hors ligne : impossible d'envoyer la photo du client."));
    // The creation is settled first because the id is used twice below: in the path and as the key
    // under which the photo is kept.
    auto creating = customerOnServer(customerId);
    customerId = co_await std::move(creating);
    auto sending = m_photos.uploadAndKeep<Customer>(m_api, customerPath(shopId, customerId, QStringLiteral("/photo")),
        QStringLiteral("client.jpg"), contentType, customerId, shopId, bytes, customersTable, &Customer::fromJson);
    co_return co_await std::move(sending);
}

QCoro::Task<> CustomerRepository::clearPhotoCache()
{
    auto clearing = m_photos.clear();
    co_await std::move(clearing);
}

// ---------------------------------------------------------------- Repayments

QCoro::Task<bool> CustomerRepository::directementPossible(CreditRepaymentPayload repayment)
{
    auto asking = online();
    if (!co_await std::move(asking))
        co_return false;
    // An earlier repayment or credit sale of this customer still queued goes first: this one joins the queue.
    auto checking = m_queue.attendrait(repaymentType, creditRepaymentPayload.write(repayment));
    co_return !co_await std::move(checking);
}

// An answer means the server took the repayment; no value means it was queued. A failure that is
// not a transient network one is rethrown and nothing is queued, so a refused repayment does not
// come back later by itself.
QCoro::Task<std::optional<ApiResponse>> CustomerRepository::envoyerOuMettreEnFile(
    QString shopId, CreditRepaymentPayload payload, QString path, QJsonObject body)
{
    // Its author as it is sent: another may have signed in by the time the server has answered.
    auto reading = m_queue.authorNow();
    const GestureAuthor author = co_await std::move(reading);
    auto asking = directementPossible(payload);
    if (co_await std::move(asking)) {
        std::exception_ptr failure;
        try {
            auto posting = m_api.post(path, QJsonValue(body));
            co_return co_await std::move(posting);
        } catch (...) {
            // Kept for after the handler, because C++ does not allow co_await inside a catch block
            // and the queueing below needs it.
            failure = std::current_exception();
        }
        if (!isTransientNetworkFailure(failure))
            std::rethrow_exception(failure);
    }
    // Reached when a direct post was not possible or broke off on the network. The payload holds
    // the same operation id as the body, and the author is the one read at the start.
    auto queuing = m_queue.enqueue(creditRepaymentPayload, payload, shopId, author);
    co_await std::move(queuing);
    co_return std::nullopt;
}

// Returns true when the repayment was queued and false when the server has already taken it.
QCoro::Task<bool> CustomerRepository::recordSaleCreditRepayment(
    QString shopId, QString saleId, std::optional<QString> customerId, QString method, double amount)
{
    const QString operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const CreditRepaymentPayload payload { QStringLiteral("SALE"), saleId, customerId, method, amount, operationId };
    auto sending = envoyerOuMettreEnFile(
        shopId, payload, saleRepaymentPath(shopId, saleId), corpsDeRemboursement(method, amount, operationId));
    const std::optional<ApiResponse> answer = co_await std::move(sending);
    co_return !answer;
}

// Sent at once, the result is the server's own. Queued, it is an estimate from the balance the
// caller shows, stopped at zero: 5,000 shown less 2,000 gives 3,000, and less 6,000 gives 0.
// Earlier queued repayments count only if shownBalance already has them off.
QCoro::Task<GlobalRepaymentResult> CustomerRepository::recordGlobalCreditRepayment(
    QString shopId, QString customerId, QString method, double amount, QString currency, double shownBalance)
{
    const QString operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const CreditRepaymentPayload payload { QStringLiteral("GLOBAL"), std::nullopt, customerId, method, amount,
        operationId };
    auto sending
        = envoyerOuMettreEnFile(shopId, payload, customerPath(shopId, customerId, QStringLiteral("/credit-repayments")),
            corpsDeRemboursement(method, amount, operationId));
    const std::optional<ApiResponse> answer = co_await std::move(sending);
    if (answer)
        co_return GlobalRepaymentResult::fromJson(objetDe(answer->data));
    GlobalRepaymentResult result;
    result.amountPaid = amount;
    result.remainingBalance = std::max(0.0, shownBalance - amount);
    result.currency = currency;
    result.queued = true;
    co_return result;
}

// Adds up the queued repayments made on this one sale; those over every debt are left to
// resteAPayerSurLaVente. If the queue cannot be read the total is 0, which leaves the server's
// amount unchanged.
QCoro::Task<double> CustomerRepository::remboursementEnAttentePourLaVente(QString shopId, QString saleId)
{
    double total = 0;
    try {
        auto reading = m_queue.pendingOperations(shopId, QStringList { repaymentType });
        const QList<PendingOperation> operations = co_await std::move(reading);
        for (const RemboursementQuiCompte& r : remboursementsQuiComptent(operations))
            if (r.repayment.saleId == saleId)
                total += r.repayment.amount;
    } catch (...) {
        total = 0;
    }
    co_return total;
}

// Works in two steps: the sale's own queued repayments come off first, then the customer's other
// ones are spread over the sales of the kept file and what is left on this sale is read back.
// Without a customer id only the first step has anything to subtract.
QCoro::Task<double> CustomerRepository::resteAPayerSurLaVente(
    QString shopId, std::optional<QString> customerId, CreditSaleSummary sale)
{
    auto ownReading = remboursementEnAttentePourLaVente(shopId, sale.saleId);
    const double own = co_await std::move(ownReading);
    // The customer's other repayments: those of other sales, and those over every debt, which may reach this one.
    QList<PendingRepayment> others;
    if (customerId) {
        try {
            auto reading = m_queue.pendingOperations(shopId, QStringList { repaymentType });
            const QList<PendingOperation> operations = co_await std::move(reading);
            // Repayments of this very sale are excluded, since they are already in own and would
            // otherwise be taken off twice.
            for (const RemboursementQuiCompte& r : remboursementsQuiComptent(operations))
                if (r.customerId == customerId && r.repayment.saleId != sale.saleId)
                    others.append(r.repayment);
        } catch (...) {
            others.clear();
        }
    }
    // With nothing queued the amount is returned as received, without opening the kept file.
    if (own <= 0 && others.isEmpty())
        co_return sale.amountDue;
    // A repayment over every debt pays the oldest due dates first: the other sales of the file come first.
    QList<CreditSaleSummary> history;
    if (customerId) {
        try {
            // The snapshot is read directly rather than through cachedCustomerDetail, whose result
            // is already netted: the queued repayments applied below would be counted a second
            // time.
            auto reading = m_snapshots.read(customerDetailCacheKey(*customerId));
            const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
            if (snapshot)
                history = CustomerDetail::fromJson(snapshot->payload).creditHistory;
        } catch (...) {
            history.clear();
        }
    }
    // A sale missing from the kept file is added at its end, so that it takes its share of the
    // repayments like the others.
    auto known = std::find_if(
        history.begin(), history.end(), [&sale](const CreditSaleSummary& s) { return s.saleId == sale.saleId; });
    if (known == history.end())
        known = history.insert(history.end(), sale);
    // Two reads of the same debt: the lower amount due is the later one, a debt only goes down.
    known->amountDue = std::max(0.0, std::min(known->amountDue, sale.amountDue) - own);
    // Already net of the sale's own repayments. With 10,000 due in the sale received, 8,000 in the
    // kept file and 3,000 queued on it, 5,000 is left. This is the result when the netted history
    // does not hold the sale.
    const double left = known->amountDue;
    for (const CreditSaleSummary& s : applyPendingRepayments(history, others).history)
        if (s.saleId == sale.saleId)
            co_return s.amountDue;
    co_return left;
}

// Groups the repayments that still count by customer, for the balances shown. Those that name no
// customer are skipped, and an unreadable queue gives an empty map, so balances then appear as the
// server gave them.
QCoro::Task<QHash<QString, QList<PendingRepayment>>> CustomerRepository::remboursementsEnAttente(QString shopId)
{
    QHash<QString, QList<PendingRepayment>> byCustomer;
    try {
        auto reading = m_queue.pendingOperations(shopId, QStringList { repaymentType });
        const QList<PendingOperation> operations = co_await std::move(reading);
        for (const RemboursementQuiCompte& r : remboursementsQuiComptent(operations))
            if (r.customerId)
                byCustomer[*r.customerId].append(r.repayment);
    } catch (...) {
        byCustomer.clear();
    }
    co_return byCustomer;
}

QCoro::Task<QList<Customer>> CustomerRepository::netted(QString shopId, QList<Customer> customers)
{
    if (customers.isEmpty())
        co_return customers;
    auto reading = remboursementsEnAttente(shopId);
    const auto pending = co_await std::move(reading);
    co_return clientsNetsDesRemboursements(customers, pending);
}

// Reduces each customer's queued repayments to one total before they are taken off the
// receivables. The queue is read anew at each call, so the result follows what has been sent
// since.
QCoro::Task<Receivables> CustomerRepository::creancesNettes(QString shopId, Receivables receivables)
{
    auto reading = remboursementsEnAttente(shopId);
    const auto pending = co_await std::move(reading);
    QHash<QString, double> totals;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        totals.insert(it.key(), totalEnAttente(it.value()));
    co_return receivables.avecRemboursementsEnAttente(totals, m_clock.now());
}

// The shop comes from the file itself and not from a parameter, because cachedCustomerDetail has
// none to give. A customer with nothing queued gets an empty list.
QCoro::Task<CustomerDetail> CustomerRepository::detailNet(CustomerDetail detail)
{
    auto reading = remboursementsEnAttente(detail.customer.shopId);
    const auto pending = co_await std::move(reading);
    co_return detailAvecRemboursementsEnAttente(detail, pending.value(detail.customer.id));
}

QCoro::Task<> CustomerRepository::flushPending()
{
    std::function<QCoro::Task<>()> tour = [this] { return doFlush(); };
    auto flight = m_pendingPass.lancer(tour);
    co_await std::move(flight);
}

QCoro::Task<> CustomerRepository::doFlush()
{
    return tourDEnvoi(*m_connectivity, m_queue, { reminderType, repaymentType },
        [this](PendingOperation operation) { return sendToBackend(operation); });
}

// doFlush asks for two operation types, so whatever is not a repayment is a reminder. A third type
// added there needs its own branch here.
QCoro::Task<> CustomerRepository::sendToBackend(PendingOperation operation)
{
    if (operation.operationType == repaymentType) {
        auto sending = sendRepaymentToBackend(operation);
        co_await std::move(sending);
    } else {
        auto sending = sendReminderToBackend(operation);
        co_await std::move(sending);
    }
}

// Posts the repayment, then refreshes the kept copies. Once the operation has left the queue its
// amount is no longer subtracted, so the old figures would show the debt as it was before the
// repayment.
QCoro::Task<> CustomerRepository::sendRepaymentToBackend(PendingOperation operation)
{
    const CreditRepaymentPayload repayment = creditRepaymentPayload.read(operation);
    QJsonObject body = corpsDeRemboursement(repayment.method, repayment.amount, QString());
    // The helper writes the id whatever it is. It is taken out and put back only if the payload
    // has one, so an operation queued without an id is sent without the field rather than with an
    // empty one.
    body.remove(QStringLiteral("clientOperationId"));
    if (repayment.clientOperationId)
        body.insert(QStringLiteral("clientOperationId"), *repayment.clientOperationId);
    // Tells the server how long the repayment waited here, as a duration and not as a date.
    body.insert(QStringLiteral("queuedSeconds"), double(operation.queuedSeconds(m_clock)));
    const QString path = repayment.ofASale() ? saleRepaymentPath(operation.shopId, repayment.saleId.value_or(QString()))
                                             : customerPath(operation.shopId, repayment.customerId.value_or(QString()),
                                                 QStringLiteral("/credit-repayments"));
    auto posting = m_api.post(path, QJsonValue(body));
    co_await std::move(posting);
    // Both refreshes swallow their own failures. An exception escaping from here would make a
    // repayment the server has accepted look like one that failed to go.
    auto fiche = rafraichirLaFicheApresRemboursement(operation.shopId, repayment.customerId);
    co_await std::move(fiche);
    auto creances = rafraichirArgentDehors(operation.shopId);
    co_await std::move(creances);
}

QCoro::Task<> CustomerRepository::rafraichirLaFicheApresRemboursement(QString shopId, std::optional<QString> customerId)
{
    if (!customerId)
        co_return;
    try {
        // Refreshes the two places the customer's balance is read from: the snapshot of the file
        // and the row in the customers table. The row comes from the same answer, so the two
        // agree.
        auto reading = readAndKeep<CustomerDetail>(m_api, m_snapshots, m_clock, customerDetailCacheKey(*customerId),
            customerPath(shopId, *customerId), {}, &CustomerDetail::fromJson);
        const CachedResult<CustomerDetail> detail = co_await std::move(reading);
        auto opening = db();
        LocalDatabase* database = co_await std::move(opening);
        auto writing = database->insert(customersTable, serverRow(detail.data.customer), ConflictRule::Replace);
        co_await std::move(writing);
    } catch (...) {
    }
}

QCoro::Task<> CustomerRepository::rafraichirArgentDehors(QString shopId)
{
    try {
        // Only the saving matters here; the decoded value is dropped, and netting is left to the
        // next read.
        auto reading = chercherEtGarder(lectureDesCreances(shopId));
        co_await std::move(reading);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- Receivables, reminders, the file

template <typename T> QCoro::Task<T> CustomerRepository::chercherEtGarder(Lecture<T> lecture)
{
    const QString path = lecture.chemin();
    auto reading = m_api.get(path);
    const ApiResponse response = co_await std::move(reading);
    // Read before it is kept: a malformed answer never replaces the last good copy.
    const T decoded = lecture.decoder(response.data);
    // A snapshot is a JSON object. With an envelope name the answer is stored under that key,
    // which lets a list be kept as well; without one the object is stored as it is. What is saved
    // is the raw answer, not a netted one, so a repayment is not taken off twice.
    const QJsonObject kept
        = lecture.enveloppe.isEmpty() ? objetDe(response.data) : QJsonObject { { lecture.enveloppe, response.data } };
    auto saving = m_snapshots.save(lecture.cle, kept);
    co_await std::move(saving);
    co_return decoded;
}

// Unwraps the snapshot by the same envelope rule that chercherEtGarder used to store it, then nets
// it against today's queue. The result bears the date of the copy and is marked as coming from the
// cache.
template <typename T> QCoro::Task<std::optional<CachedResult<T>>> CustomerRepository::copieGardee(Lecture<T> lecture)
{
    auto reading = m_snapshots.read(lecture.cle);
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    if (!snapshot)
        co_return std::nullopt;
    const T decoded = lecture.decoder(
        lecture.enveloppe.isEmpty() ? QJsonValue(snapshot->payload) : snapshot->payload.value(lecture.enveloppe));
    auto netting = lecture.net(decoded);
    const T net = co_await std::move(netting);
    co_return CachedResult<T> { net, snapshot->syncedAt, true };
}

// Looks at the kept copy alone, without asking for the connection. No copy and a failed read look
// the same to the caller: no value.
template <typename T> QCoro::Task<std::optional<T>> CustomerRepository::copieSansEchec(Lecture<T> lecture)
{
    try {
        auto reading = copieGardee(std::move(lecture));
        const std::optional<CachedResult<T>> kept = co_await std::move(reading);
        if (kept)
            co_return kept->data;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Tries three sources in turn: the server, the kept copy, then a rebuild from the customers table.
// A failed fetch is logged and the search goes on, so being online with a failing server ends like
// being offline. When none has anything, the lecture's own offline message is thrown.
template <typename T> QCoro::Task<CachedResult<T>> CustomerRepository::lire(Lecture<T> lecture)
{
    auto asking = online();
    if (co_await std::move(asking)) {
        std::optional<T> fresh;
        try {
            auto fetching = chercherEtGarder(lecture);
            fresh = co_await std::move(fetching);
        } catch (...) {
            journaliser(lecture.journal, std::current_exception());
        }
        // Netting is done outside the try, so that a failure there is not logged as a failed
        // fetch.
        if (fresh) {
            auto netting = lecture.net(*fresh);
            const T net = co_await std::move(netting);
            co_return CachedResult<T> { net, m_clock.now(), false };
        }
    }
    auto reading = copieGardee(lecture);
    const std::optional<CachedResult<T>> kept = co_await std::move(reading);
    if (kept)
        co_return *kept;
    // The rebuild is not passed through the lecture's netting: it starts from local rows whose
    // repayments have already been taken off.
    auto building = lecture.depuisLaListe();
    const std::optional<T> local = co_await std::move(building);
    if (!local)
        throw StateError(lecture.horsLigne);
    co_return CachedResult<T> { *local, m_clock.now(), true };
}

// Fields are filled by position: cache key, path, envelope, decoder, netting, rebuild, log prefix,
// offline error. The last two are both plain text, so swapping them would still compile.
CustomerRepository::Lecture<Receivables> CustomerRepository::lectureDesCreances(const QString& shopId)
{
    return { receivablesCacheKey(shopId),
        [shopId]() -> QString { return customersPath(shopId, QStringLiteral("/receivables")); },
        QStringLiteral("receivables"), [](const QJsonValue& v) { return Receivables::fromJson(objetDe(v)); },
        [this, shopId](Receivables r) { return creancesNettes(shopId, std::move(r)); },
        [this, shopId] { return argentDehorsDepuisLaListe(shopId); }, QStringLiteral("Argent dehors lu hors ligne : "),
        QStringLiteral("Hors ligne : aucune donnée d'argent dehors en cache pour cette boutique.") };
}

QCoro::Task<CachedResult<Receivables>> CustomerRepository::getReceivables(QString shopId)
{
    return lire(lectureDesCreances(shopId));
}

QCoro::Task<std::optional<Receivables>> CustomerRepository::receivablesEnCache(QString shopId)
{
    return copieSansEchec(lectureDesCreances(shopId));
}

QCoro::Task<QString> CustomerRepository::deviseDeLaBoutique(QString shopId)
{
    return deviseGardeeDeLaBoutique(m_database, shopId);
}

// Rebuilds the receivables from the shop's active customers, already net of queued repayments. No
// customers at all gives no value, meaning nothing is known; customers without debts give a real
// result with zero totals.
QCoro::Task<std::optional<Receivables>> CustomerRepository::argentDehorsDepuisLaListe(QString shopId)
{
    auto reading = localCustomers(shopId);
    const QList<Customer> customers = co_await std::move(reading);
    if (customers.isEmpty())
        co_return std::nullopt;
    QList<ReceivableDebtor> debtors;
    std::optional<QString> currency;
    for (const Customer& c : customers) {
        // The first currency found is kept, and it is looked for before the balance test so that a
        // customer who owes nothing can still supply it.
        if (!currency && c.balanceCurrency)
            currency = c.balanceCurrency;
        if (c.balanceOrZero() <= 0)
            continue;
        ReceivableDebtor d;
        d.customerId = c.id;
        d.name = c.name;
        d.phone = c.phone;
        d.balance = c.balanceOrZero();
        d.overdue = c.overdueOrZero();
        // Only two levels are given here: an amount overdue makes it medium, otherwise low.
        d.risk = d.overdue > 0 ? DebtRisk::medium : DebtRisk::low;
        debtors.append(d);
    }
    // Largest overdue first, then largest balance. As overdue and balance, (0, 900), (200, 300)
    // and (200, 500) come out as (200, 500), (200, 300), (0, 900).
    std::stable_sort(debtors.begin(), debtors.end(), [](const ReceivableDebtor& a, const ReceivableDebtor& b) {
        return a.overdue != b.overdue ? a.overdue > b.overdue : a.balance > b.balance;
    });
    if (!currency) {
        auto asking = deviseDeLaBoutique(shopId);
        currency = co_await std::move(asking);
    }
    Receivables r;
    r.currency = *currency;
    // For those three debtors the totals are 1,700 owed and 400 overdue, with two customers
    // overdue out of three owing.
    for (const ReceivableDebtor& d : debtors) {
        r.totalOwed += d.balance;
        r.overdue += d.overdue;
        if (d.overdue > 0)
            r.customersOverdue += 1;
    }
    r.customersOwing = int(debtors.size());
    r.customers = debtors;
    r.depuisLeTelephone = true;
    co_return r;
}

// The answer is kept under an envelope key, and the netting step hands the list back unchanged.
CustomerRepository::Lecture<QList<DueReminder>> CustomerRepository::lectureDesRelances(const QString& shopId)
{
    return { dueRemindersCacheKey(shopId),
        [shopId]() -> QString { return customersPath(shopId, QStringLiteral("/due-reminders")); },
        QStringLiteral("dueReminders"),
        [](const QJsonValue& v) { return listeDe<DueReminder>(v, &DueReminder::fromJson); },
        [](QList<DueReminder> r) -> QCoro::Task<QList<DueReminder>> { co_return r; },
        [this, shopId] { return relancesDepuisLaListe(shopId); }, QStringLiteral("Relances lues hors ligne : "),
        QStringLiteral("Hors ligne : aucune relance en cache pour cette boutique.") };
}

QCoro::Task<CachedResult<QList<DueReminder>>> CustomerRepository::listDueReminders(QString shopId)
{
    return lire(lectureDesRelances(shopId));
}

QCoro::Task<std::optional<QList<DueReminder>>> CustomerRepository::relancesEnCache(QString shopId)
{
    return copieSansEchec(lectureDesRelances(shopId));
}

// Builds one reminder per active customer with an overdue amount, largest first, from rows already
// net of queued repayments.
QCoro::Task<std::optional<QList<DueReminder>>> CustomerRepository::relancesDepuisLaListe(QString shopId)
{
    auto reading = localCustomers(shopId);
    QList<Customer> customers = co_await std::move(reading);
    if (customers.isEmpty())
        co_return std::nullopt;
    auto asking = deviseDeLaBoutique(shopId);
    const QString fallbackCurrency = co_await std::move(asking);
    // Filtering comes after the test for an empty table: a shop whose customers are all up to date
    // gives an empty list, which is an answer, and not the missing value that makes lire throw.
    customers.removeIf([](const Customer& c) { return c.overdueOrZero() <= 0; });
    std::stable_sort(customers.begin(), customers.end(),
        [](const Customer& a, const Customer& b) { return a.overdueOrZero() > b.overdueOrZero(); });
    QList<DueReminder> reminders;
    for (const Customer& c : customers) {
        DueReminder r;
        r.customerId = c.id;
        r.customerName = c.name;
        r.customerPhone = c.phone;
        // The overdue part alone, not the whole balance: 900 owed with 200 overdue asks for 200.
        r.amountDue = c.overdueOrZero();
        r.currency = c.balanceCurrency.value_or(fallbackCurrency);
        r.overdue = true;
        reminders.append(r);
    }
    co_return reminders;
}

// No envelope here: the file is kept as the object the server sent. resteAPayerSurLaVente decodes
// the snapshot directly under the same key, so wrapping it would break that read.
CustomerRepository::Lecture<CustomerDetail> CustomerRepository::lectureDeLaFiche(
    const QString& shopId, const QString& customerId)
{
    return { customerDetailCacheKey(customerId),
        [shopId, customerId]() -> QString { return customerPath(shopId, customerId); }, QString(),
        [](const QJsonValue& v) { return CustomerDetail::fromJson(objetDe(v)); },
        [this](CustomerDetail d) { return detailNet(std::move(d)); },
        [this, shopId, customerId] { return detailDepuisLaListe(shopId, customerId); },
        QStringLiteral("Fiche client lue hors ligne : "),
        QStringLiteral("Hors ligne : aucune donnée en cache pour la fiche de ce client.") };
}

QCoro::Task<CachedResult<CustomerDetail>> CustomerRepository::getCustomerDetail(QString customerId, QString shopId)
{
    return lire(lectureDeLaFiche(shopId, customerId));
}

// The shop can be left out because this path uses only the key, the envelope, the decoder and the
// netting. The request path and the rebuild, which do need it, are not called.
QCoro::Task<std::optional<CustomerDetail>> CustomerRepository::cachedCustomerDetail(QString customerId)
{
    return copieSansEchec(lectureDeLaFiche(QString(), customerId));
}

QCoro::Task<std::optional<CustomerDetail>> CustomerRepository::detailDepuisLaListe(QString shopId, QString customerId)
{
    auto reading = localCustomerById(customerId);
    const std::optional<Customer> kept = co_await std::move(reading);
    // The row was looked up by id alone, so one belonging to another shop is treated as not found.
    if (!kept || kept->shopId != shopId)
        co_return std::nullopt;
    const Customer& customer = *kept;
    auto pendingReading = remboursementsEnAttente(shopId);
    const auto pending = co_await std::move(pendingReading);
    const Customer net = clientAvecRemboursementsEnAttente(customer, totalEnAttente(pending.value(customerId)));
    QString currency;
    if (customer.balanceCurrency)
        currency = *customer.balanceCurrency;
    else {
        auto asking = deviseDeLaBoutique(shopId);
        currency = co_await std::move(asking);
    }
    CustomerDetail detail;
    detail.customer = net;
    detail.balance = net.balanceOrZero();
    detail.balanceCurrency = currency;
    // Measures how far the balance really moved, not the sum queued. If 7,000 is queued against
    // 5,000 and the net balance stops at 0, this gives 5,000.
    detail.pendingRepaymentTotal = std::max(0.0, customer.balanceOrZero() - net.balanceOrZero());
    // Marks a file pieced together from the customer's row, in which the fields not set above keep
    // their defaults.
    detail.depuisLeTelephone = true;
    co_return detail;
}

QCoro::Task<> CustomerRepository::recordReminder(
    QString channel, QString customerId, std::optional<QString> saleId, QString shopId)
{
    // The moment is fixed in UTC when the reminder is recorded, however late it is sent. Reminders
    // go through the queue even when online, and no pass is started here.
    const CustomerReminderPayload payload { customerId, channel, m_clock.now().toUTC().toString(Qt::ISODateWithMs),
        saleId };
    auto queuing = m_queue.enqueue(customerReminderPayload, payload, shopId);
    co_await std::move(queuing);
}

// Nothing is refreshed after the post, unlike for a repayment: no amount is sent that would change
// a kept balance.
QCoro::Task<> CustomerRepository::sendReminderToBackend(PendingOperation operation)
{
    const CustomerReminderPayload reminder = customerReminderPayload.read(operation);
    const QJsonObject body = reminder.sentBody();
    const QString path = customerPath(operation.shopId, reminder.customerId, QStringLiteral("/reminders"));
    auto posting = m_api.post(path, QJsonValue(body));
    co_await std::move(posting);
}
