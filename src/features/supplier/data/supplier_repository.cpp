/*
 * Keeps the suppliers in a local table and carries queued changes to suppliers, orders and
 * invoices to the server. A supplier change builds a complete row, and mettreEnFile commits that
 * row with its operation before starting a sending pass that the caller does not wait for. The
 * pass hands operations to sendToBackend, which turns one into an HTTP request and stores the
 * answer over the local row. A refresh goes the other way and reads the same queue first, to leave
 * alone the rows that still have unsent changes. The last part reads the queue too, to summarise,
 * retry or abandon the unsent changes of one order or invoice.
 */
#include "features/supplier/data/supplier_repository.h"

#include "core/local_db/lignes_decodees.h"
#include "core/local_db/recherche_pliee.h"
#include "core/network/api_path.h"
#include "features/supplier/data/supplier_requests.h"
#include "features/supplier/domain/supplier_payloads.h"

#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/network_failure.h"
#include "core/sync/reponse_acceptee.h"
#include "core/sync/tour_d_envoi.h"
#include "platform/errors/app_errors.h"

#include <QDebug>
#include <QJsonArray>

using namespace supplier_requests;

// The server's answer for a record, kept under its client identifier.
struct SupplierRepository::ReponseAStocker
{
    // sendToBackend fills this struct by position with a braced list, so the order of the fields
    // matters.
    QString table;
    SqlRow row;
    SorteDEnregistrement sorte = SorteDEnregistrement::fournisseur;
    QString clientId;
    // Empty when the answer gave no id.
    QString serverId;
};

// A sending pass that later callers join; its failure reaches every one of them.
SupplierRepository::SupplierRepository(
    ApiClient& api, Notify notify, DatabaseHelper& database, Clock& clock, SessionStore* session)
    : m_api(api),
      m_notify(std::move(notify)),
      m_database(database),
      m_clock(clock),
      m_queue(database, clock, session),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_snapshots(database, clock)
{
}

// Defined here and not in the header because ConnectivityService is only forward-declared there,
// and destroying a unique_ptr needs the complete type.
SupplierRepository::~SupplierRepository() = default;

// These are the types a sending pass asks for. Each one needs its branch in sendToBackend, which
// throws a StateError for a type it does not handle.
const QStringList& SupplierRepository::operationTypes()
{
    // Built on the first call and then kept, so that it does not depend on the order in which
    // globals of different source files are initialised.
    static const QStringList types {
        supplierCreatedPayload.operationType(),
        supplierUpdatedPayload.operationType(),
        supplierDeactivatedPayload.operationType(),
        supplierReactivatedPayload.operationType(),
        supplierOrderCreatedPayload.operationType(),
        supplierOrderUpdatedPayload.operationType(),
        supplierOrderSentPayload.operationType(),
        supplierOrderReceivedPayload.operationType(),
        receptionPayload.operationType(),
        supplierOrderClosedPayload.operationType(),
        supplierOrderCancelledPayload.operationType(),
        supplierInvoiceCreatedPayload.operationType(),
        supplierInvoiceCancelledPayload.operationType(),
        supplierPaymentRecordedPayload.operationType(),
    };
    return types;
}

// The keys matter as much as the words: they select the operations that the summaries, the retries
// and the overtaken check read for an order. The creation of an order is not among them, so an
// order whose only unsent operation is its creation gets no summary.
const QHash<QString, QString>& SupplierRepository::gestesDesCommandes()
{
    static const QHash<QString, QString> gestes {
        { receptionPayload.operationType(), QStringLiteral("réception") },
        { supplierOrderReceivedPayload.operationType(), QStringLiteral("réception") },
        { supplierOrderSentPayload.operationType(), QStringLiteral("envoi de la commande") },
        { supplierOrderClosedPayload.operationType(), QStringLiteral("clôture") },
        { supplierOrderCancelledPayload.operationType(), QStringLiteral("annulation") },
        { supplierOrderUpdatedPayload.operationType(), QStringLiteral("modification") },
    };
    return gestes;
}

// Unlike the orders' table, this one includes the creation, so an invoice that has not been sent
// yet does get a summary and can be retried.
const QHash<QString, QString>& SupplierRepository::gestesDesFactures()
{
    static const QHash<QString, QString> gestes {
        { supplierPaymentRecordedPayload.operationType(), QStringLiteral("versement") },
        { supplierInvoiceCancelledPayload.operationType(), QStringLiteral("annulation de la facture") },
        { supplierInvoiceCreatedPayload.operationType(), QStringLiteral("création de la facture") },
    };
    return gestes;
}

// The key follows the reference exactly as given: a supplier asked for by its client identifier
// and then by its server id gives two different keys.
QString SupplierRepository::cleDeLaFiche(const QString& reference)
{
    return QStringLiteral("supplier_detail:") + reference;
}

// The pointer to member picks which identifier to collect, so one loop serves any kind of record.
// Several operations on the same record give a single entry.
QSet<QString> SupplierRepository::namedBy(
    const QList<PendingOperation>& operations, QString SupplierRecordsNamed::*reference)
{
    QSet<QString> values;
    for (const PendingOperation& operation : operations) {
        const QString value = supplierRecordsNamed(operation).*reference;
        // An operation that does not name this kind of record leaves the field empty, and an empty
        // string must not end up among the identifiers.
        if (!value.isEmpty())
            values.insert(value);
    }
    return values;
}

// ----- Suppliers

QCoro::Task<QList<Supplier>> SupplierRepository::localSuppliers(
    QString shopId, bool includeInactive, std::optional<QString> search)
{
    // Conditions and arguments grow side by side: each placeholder added to one needs its value
    // added to the other in the same order.
    QStringList conditions { QStringLiteral("shop_id = ?") };
    QVariantList arguments { shopId };
    if (!includeInactive)
        conditions << QStringLiteral("active = 1");
    // A missing search and one made of spaces both end as an empty term, which adds no filter.
    const QString term = plierPourRecherche(search.value_or(QString()).trimmed());
    if (!term.isEmpty()) {
        // The parentheses keep the OR inside the AND chain. Without them a match on the phone
        // alone would bring in rows of other shops and inactive suppliers.
        conditions << QLatin1Char('(') + sqlContientLaRecherche(QStringLiteral("name")) + QStringLiteral(" OR ")
                + sqlContientLaRecherche(QStringLiteral("phone")) + QLatin1Char(')');
        // The same term is bound twice, once for the name and once for the phone.
        arguments << term << term;
    }
    auto reading = lignesDecodees<Supplier>(
        m_database, suppliersTable, conditions.join(QStringLiteral(" AND ")), arguments, QStringLiteral("name ASC"));
    co_return co_await std::move(reading);
}

// Offline, the request is skipped and the local rows are returned as they are. Online, a failed
// request throws before the merge, so the local table is not touched.
QCoro::Task<QList<Supplier>> SupplierRepository::refreshFromBackend(QString shopId)
{
    auto asking = m_connectivity->hasConnection();
    if (co_await std::move(asking)) {
        QUrlQuery query;
        // The merge deletes local rows that the answer does not contain, so the inactive suppliers
        // must be asked for as well or they would vanish from this device.
        query.addQueryItem(QStringLiteral("includeInactive"), QStringLiteral("true"));
        auto reading = m_api.get(shopPath(shopId, QStringLiteral("/suppliers")), query);
        const ApiResponse response = co_await std::move(reading);
        const QList<Supplier> suppliers = listeDe<Supplier>(response.data, &Supplier::fromJson);
        auto merging = applyRemoteSuppliers(shopId, suppliers);
        co_await std::move(merging);
    }
    // Read after the merge and with the default arguments: the inactive suppliers just fetched are
    // stored but not returned.
    auto local = localSuppliers(shopId);
    co_return co_await std::move(local);
}

// Replaces the shop's synchronised rows with the server's list, except the suppliers named by a
// pending operation. With pending changes on "s1" and "c2", rows having either value as id or as
// client_supplier_id stay as they are, the shop's other rows with a server id are deleted, and the
// server's entries for those two suppliers are ignored.
QCoro::Task<> SupplierRepository::applyRemoteSuppliers(QString shopId, QList<Supplier> suppliers)
{
    auto pending = m_queue.pendingOperations(shopId);
    const QSet<QString> named = namedBy(co_await std::move(pending), &SupplierRecordsNamed::supplierId);
    const QVariantList namedList(named.cbegin(), named.cend());

    // A row without a server id was made here and has not been answered yet. The server's list
    // cannot contain it as known, so its absence from that list must not delete it.
    QString prune = QStringLiteral("shop_id = ? AND id IS NOT NULL");
    QVariantList pruneArguments { shopId };
    if (!named.isEmpty()) {
        // An operation may name a supplier by its server id or by its client identifier, so the
        // same list is tested against both columns.
        const QString in = placeholders(named.size());
        prune += QStringLiteral(" AND id NOT IN (") + in + QStringLiteral(") AND client_supplier_id NOT IN (") + in
            + QLatin1Char(')');
        // Bound twice, once for each NOT IN list.
        pruneArguments << namedList << namedList;
    }
    QList<SqlRow> rows;
    for (const Supplier& supplier : suppliers) {
        // The counterpart of the exclusion in the delete: without it, the Replace below would
        // write the server's older values over a change that is still waiting to be sent.
        if (named.contains(supplier.reference()) || named.contains(supplier.clientSupplierId))
            continue;
        rows.append(supplier.toRow());
    }
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // The delete has to come first, or it would remove the rows just inserted. Both run in one
    // transaction, so a failure in the middle leaves the previous list in place.
    auto writing = db->transaction([prune, pruneArguments, rows](SqlExecutor& sql) {
        sql.remove(suppliersTable, prune, pruneArguments);
        for (const SqlRow& row : rows)
            sql.insert(suppliersTable, row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

// Accepts either identifier, because callers may still hold the client one after the server has
// given its own. The shop is not part of the search.
QCoro::Task<std::optional<Supplier>> SupplierRepository::localByReference(QString reference)
{
    QueryOptions options;
    options.where = QStringLiteral("client_supplier_id = ? OR id = ?");
    options.whereArgs = { reference, reference };
    options.limit = 1;
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto reading = db->query(suppliersTable, options);
    const SqlRows rows = co_await std::move(reading);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return Supplier::fromRow(rows.first());
}

// Returns as soon as the row and its operation are stored, so the supplier handed back has no
// server id yet.
QCoro::Task<Supplier> SupplierRepository::createSupplier(
    QString shopId, QString name, QString phone, std::optional<QString> address, std::optional<QString> notes)
{
    Supplier supplier;
    // The same identifier goes into the row and into the payload; it is what later ties the
    // server's answer to this row.
    supplier.clientSupplierId = nouvelIdentifiant();
    supplier.shopId = shopId;
    supplier.name = name;
    supplier.phone = phone;
    supplier.address = address;
    supplier.notes = notes;
    supplier.createdAt = m_clock.now().toLocalTime();
    const SupplierCreatedPayload payload { supplier.clientSupplierId, name, phone, address, notes };
    // The identifier is new, so no row should carry it already. If one does, Abort fails the
    // transaction and the creation is not queued either.
    auto queuing = mettreEnFile(shopId, supplierCreatedPayload.operationType(), supplierCreatedPayload.write(payload),
        suppliersTable, supplier.toRow(), ConflictRule::Abort);
    co_await std::move(queuing);
    co_return supplier;
}

// The row is written whole, so whatever the arguments do not carry (server id, client identifier,
// creation time, active state) has to be copied from the local row. With no local row, the
// reference is taken as the client identifier and the supplier as active.
QCoro::Task<Supplier> SupplierRepository::updateSupplier(QString shopId, QString reference, QString name, QString phone,
    std::optional<QString> address, std::optional<QString> notes)
{
    auto looking = localByReference(reference);
    const std::optional<Supplier> local = co_await std::move(looking);
    Supplier supplier;
    supplier.id = local ? local->id : std::nullopt;
    supplier.clientSupplierId = local ? local->clientSupplierId : reference;
    supplier.shopId = shopId;
    supplier.name = name;
    supplier.phone = phone;
    supplier.address = address;
    supplier.notes = notes;
    supplier.createdAt = local ? local->createdAt : m_clock.now().toLocalTime();
    supplier.active = local ? local->active : true;
    supplier.deactivatedAt = local ? local->deactivatedAt : std::nullopt;
    // The operation names the supplier by the reference the caller used, which may be the client
    // identifier if the creation has not been answered yet.
    const SupplierUpdatedPayload payload { reference, name, phone, address, notes };
    auto queuing = mettreEnFile(shopId, supplierUpdatedPayload.operationType(), supplierUpdatedPayload.write(payload),
        suppliersTable, supplier.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return supplier;
}

QCoro::Task<Supplier> SupplierRepository::deactivateSupplier(QString shopId, QString reference)
{
    return setActive(false, std::move(shopId), std::move(reference));
}

QCoro::Task<Supplier> SupplierRepository::reactivateSupplier(QString shopId, QString reference)
{
    return setActive(true, std::move(shopId), std::move(reference));
}

// Shared by deactivation and reactivation, which differ only in the flag, the date and the
// declared operation.
QCoro::Task<Supplier> SupplierRepository::setActive(bool active, QString shopId, QString reference)
{
    auto looking = localByReference(reference);
    const std::optional<Supplier> local = co_await std::move(looking);
    Supplier supplier;
    if (local) {
        // Starting from the stored supplier keeps its name, phone and other values, since the
        // whole row is replaced below.
        supplier = *local;
    } else {
        // With no local row, the new one holds little more than the reference, the shop, the state
        // and the time.
        supplier.clientSupplierId = reference;
        supplier.createdAt = m_clock.now().toLocalTime();
    }
    supplier.shopId = shopId;
    supplier.active = active;
    // Reactivating clears the date, so an active supplier does not keep an old deactivation time.
    supplier.deactivatedAt = active ? std::nullopt : std::optional<QDateTime>(m_clock.now().toLocalTime());
    const auto& declared = active ? supplierReactivatedPayload : supplierDeactivatedPayload;
    auto queuing
        = mettreEnFile(shopId, declared.operationType(), declared.write(SupplierReferencePayload { reference }),
            suppliersTable, supplier.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return supplier;
}

// ----- Queueing and sending

QCoro::Task<> SupplierRepository::mettreEnFile(
    QString shopId, QString type, QJsonObject payload, QString table, SqlRow row, ConflictRule rule)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // The transaction's lambda copies this pointer along with the arguments, which spares it from
    // capturing the repository itself.
    SyncQueueService* queue = &m_queue;
    // Row and operation are committed together or not at all. A row alone would show a change that
    // is never sent, and an operation alone would send one that the screens do not show.
    auto writing = db->transaction([=](SqlExecutor& sql) {
        sql.insert(table, row, rule);
        queue->enqueue(sql, type, payload, shopId);
    });
    co_await std::move(writing);
    // Started only after the commit, so that the pass can find the new operation in the queue.
    envoyerSansAttendre();
}

// Starts a pass and drops its task; the coroutine keeps running by itself. The repository has to
// stay alive until it ends, since it works through a plain pointer to it.
void SupplierRepository::envoyerSansAttendre()
{
    // The repository is passed as a parameter and not captured: parameters are kept in the
    // coroutine's frame, while the captures would disappear with this temporary lambda at the
    // first suspension.
    [](SupplierRepository* self) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto sending = self->envoyerMaintenant();
            co_await std::move(sending);
        } catch (...) {
            // Nobody awaits this task, so an exception leaving it would reach no one. It is kept
            // and logged, and the user's change has already been committed by then.
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << QStringLiteral("SupplierRepository : envoi immédiat différé (")
                    + describeSyncFailure(failure) + QLatin1Char(')');
    }(this);
}

// Same pass as flushPending, but m_notify goes with it so that the screens reload. Both go through
// m_passe, which is what lets them share a pass.
QCoro::Task<> SupplierRepository::envoyerMaintenant()
{
    return m_passe.lancerPuisPrevenir([this] { return rejouerUneFois(); }, m_notify);
}

// Does not hand over m_notify: a caller of this one reloads what it needs by itself.
QCoro::Task<> SupplierRepository::flushPending()
{
    return m_passe.lancer([this] { return rejouerUneFois(); });
}

// One round over the queue, limited to this repository's operation types, with sendToBackend as
// the step for a single operation.
QCoro::Task<> SupplierRepository::rejouerUneFois()
{
    return tourDEnvoi(*m_connectivity, m_queue, operationTypes(),
        [this](PendingOperation operation) { return sendToBackend(operation); });
}

QCoro::Task<> SupplierRepository::stocker(ReponseAStocker reponse, QString operationId)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // Once the server has its own id for the record, what still names the client id is re-pointed to it.
    auto writing = db->transaction([reponse, operationId](SqlExecutor& sql) {
        // Re-pointing and storing commit together, so a failure cannot leave the row with the
        // server's id while the re-pointing is lost.
        remplacerLIdentifiant(sql, reponse.sorte, reponse.clientId, reponse.serverId, operationId);
        sql.insert(reponse.table, reponse.row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

// Works in three steps: choose the path and body from the operation's type, send, then store the
// answer. An operation without its reference or of an unhandled type throws before anything is
// sent, and a failed request throws before anything is stored.
QCoro::Task<> SupplierRepository::sendToBackend(PendingOperation operation)
{
    // A reference into the parameter, which is taken by value and so lives in the coroutine's
    // frame across every wait below.
    const QString& type = operation.operationType;
    const QString shop = operation.shopId;
    // The record a request is addressed to: an operation that names none could never be placed.
    const auto addressed = [](const QString& reference, const char* key) {
        // Without this check, an empty invoiceId would give the path "/supplier-invoices//cancel".
        if (reference.isEmpty())
            throw ArgumentError(QStringLiteral("Opération sans « %1 ».").arg(QLatin1String(key)));
        return apiSegment(reference);
    };

    enum class Sorte { fournisseur, commande, facture };
    ApiRequest request;
    request.method = QStringLiteral("POST");
    // POST and the order kind are the defaults. The supplier and invoice branches must set their
    // own kind, or their answer would be read as an order and written to the orders' table.
    Sorte sorte = Sorte::commande;
    // These changes carry nothing but the order's reference, so they share one branch and differ
    // by the end of the path. A partial reception has a body to send and is handled apart.
    static const QHash<QString, QString> orderActions {
        { supplierOrderSentPayload.operationType(), QStringLiteral("/send") },
        { supplierOrderReceivedPayload.operationType(), QStringLiteral("/receive") },
        { supplierOrderClosedPayload.operationType(), QStringLiteral("/close") },
        { supplierOrderCancelledPayload.operationType(), QStringLiteral("/cancel") },
    };

    if (supplierCreatedPayload.holds(operation)) {
        sorte = Sorte::fournisseur;
        request.path = shopPath(shop, QStringLiteral("/suppliers"));
        request.json = supplierCreatedPayload.read(operation).toJson();
    } else if (supplierUpdatedPayload.holds(operation)) {
        sorte = Sorte::fournisseur;
        const SupplierUpdatedPayload updated = supplierUpdatedPayload.read(operation);
        request.method = QStringLiteral("PUT");
        request.path = shopPath(shop, QStringLiteral("/suppliers/") + addressed(updated.supplierId, "supplierId"));
        request.json = updated.sentBody();
    } else if (supplierDeactivatedPayload.holds(operation) || supplierReactivatedPayload.holds(operation)) {
        sorte = Sorte::fournisseur;
        const bool deactivate = supplierDeactivatedPayload.holds(operation);
        const QString reference
            = (deactivate ? supplierDeactivatedPayload : supplierReactivatedPayload).read(operation).supplierId;
        // For reference "c7" the path ends in "/suppliers/c7/deactivate" or
        // "/suppliers/c7/reactivate", and no body is set.
        request.path = shopPath(shop,
            QStringLiteral("/suppliers/") + addressed(reference, "supplierId")
                + (deactivate ? QStringLiteral("/deactivate") : QStringLiteral("/reactivate")));
    } else if (supplierOrderCreatedPayload.holds(operation)) {
        request.path = shopPath(shop, QStringLiteral("/supplier-orders"));
        request.json = supplierOrderCreatedPayload.read(operation).toJson();
    } else if (supplierOrderUpdatedPayload.holds(operation)) {
        const SupplierOrderUpdatedPayload updated = supplierOrderUpdatedPayload.read(operation);
        request.method = QStringLiteral("PUT");
        request.path = shopPath(shop, QStringLiteral("/supplier-orders/") + addressed(updated.orderId, "orderId"));
        request.json = updated.sentBody();
    } else if (orderActions.contains(type)) {
        // Read straight from the JSON because this branch serves four declared types that share
        // the same payload shape.
        const QString reference = SupplierOrderReferencePayload::fromJson(operation.payload).orderId;
        request.path = shopPath(
            shop, QStringLiteral("/supplier-orders/") + addressed(reference, "orderId") + orderActions.value(type));
    } else if (receptionPayload.holds(operation)) {
        const ReceptionPayload reception = receptionPayload.read(operation);
        request.path = shopPath(shop,
            QStringLiteral("/supplier-orders/") + addressed(reception.orderId, "orderId")
                + QStringLiteral("/receive-partial"));
        request.json = reception.sentBody();
    } else if (supplierInvoiceCreatedPayload.holds(operation)) {
        sorte = Sorte::facture;
        request.path = shopPath(shop, QStringLiteral("/supplier-invoices"));
        request.json = supplierInvoiceCreatedPayload.read(operation).toJson();
    } else if (supplierInvoiceCancelledPayload.holds(operation)) {
        sorte = Sorte::facture;
        const QString reference = supplierInvoiceCancelledPayload.read(operation).invoiceId;
        request.path = shopPath(shop,
            QStringLiteral("/supplier-invoices/") + addressed(reference, "invoiceId") + QStringLiteral("/cancel"));
    } else if (supplierPaymentRecordedPayload.holds(operation)) {
        sorte = Sorte::facture;
        const SupplierPaymentPayload payment = supplierPaymentRecordedPayload.read(operation);
        request.path = shopPath(shop,
            QStringLiteral("/supplier-invoices/") + addressed(payment.invoiceId, "invoiceId")
                + QStringLiteral("/payments"));
        request.json = payment.sentBody();
    } else {
        // Reached when a type is queued or listed without a matching branch above.
        throw StateError(QStringLiteral("Type d'opération de synchronisation non géré : ") + type);
    }

    auto sending = m_api.send(request);
    const ApiResponse response = co_await std::move(sending);
    // Reads the answer as the kind chosen above and stores it over the local row. Only defined
    // here: garderLaReponse receives it together with the fallback. The operation's id and the
    // answer are copied into it.
    std::function<QCoro::Task<>()> garder
        = [this, sorte, operationId = operation.id, data = response.data]() -> QCoro::Task<> {
        const QJsonObject answer = objetDe(data);
        ReponseAStocker stored;
        switch (sorte) {
        case Sorte::fournisseur: {
            const Supplier supplier = Supplier::fromJson(answer);
            // The client identifier comes from the server's answer here, not from the operation. A
            // missing server id becomes an empty string.
            stored = { suppliersTable, supplier.toRow(), SorteDEnregistrement::fournisseur, supplier.clientSupplierId,
                supplier.id.value_or(QString()) };
            break;
        }
        case Sorte::commande: {
            const SupplierOrder order = SupplierOrder::fromJson(answer);
            stored = { ordersTable, order.toRow(), SorteDEnregistrement::commandeFournisseur, order.clientOrderId,
                order.id.value_or(QString()) };
            break;
        }
        case Sorte::facture: {
            const SupplierInvoice invoice = SupplierInvoice::fromJson(answer);
            stored = { invoicesTable, invoice.toRow(), SorteDEnregistrement::factureFournisseur,
                invoice.clientInvoiceId, invoice.id.value_or(QString()) };
            break;
        }
        }
        auto storing = stocker(std::move(stored), operationId);
        co_await std::move(storing);
    };
    // A creation whose answer does not read whole still takes the server's id when the answer gives one.
    struct Creation
    {
        // What the fallback needs to find the row a creation wrote: its kind, where the operation
        // keeps the client identifier, and the table and column that hold it.
        SorteDEnregistrement sorte;
        QString SupplierRecordsNamed::*idClient;
        QString table;
        const char* colonneClient;
    };
    // Only the three creations are listed. Updates and actions have no entry, so their fallback
    // stays an empty function.
    static const QHash<QString, Creation> creations {
        { supplierCreatedPayload.operationType(),
            { SorteDEnregistrement::fournisseur, &SupplierRecordsNamed::clientSupplierId, suppliersTable,
                "client_supplier_id" } },
        { supplierOrderCreatedPayload.operationType(),
            { SorteDEnregistrement::commandeFournisseur, &SupplierRecordsNamed::clientOrderId, ordersTable,
                "client_order_id" } },
        { supplierInvoiceCreatedPayload.operationType(),
            { SorteDEnregistrement::factureFournisseur, &SupplierRecordsNamed::clientInvoiceId, invoicesTable,
                "client_invoice_id" } },
    };
    std::function<QCoro::Task<>()> repli;
    if (const auto creation = creations.constFind(type); creation != creations.cend()) {
        // Taken from the queued operation, because the answer may be unreadable when the fallback
        // is used.
        const QString clientId = supplierRecordsNamed(operation).*(creation->idClient);
        repli = [this, c = *creation, clientId, operationId = operation.id, data = response.data] {
            return keepServerIdFromAnswer(m_database, c.sorte, clientId, data, operationId,
                [c, clientId](SqlExecutor& sql, const std::optional<QString>& serverId) {
                    // Only the id column is written, so the other values stay as entered on this
                    // device. When the answer gives no id, the row is left alone.
                    if (serverId)
                        sql.update(c.table, { { QStringLiteral("id"), *serverId } },
                            QLatin1String(c.colonneClient) + QStringLiteral(" = ?"), { clientId });
                });
        };
    }
    auto keeping = garderLaReponse(QStringLiteral("Fournisseurs (") + type + QLatin1Char(')'), garder, repli);
    co_await std::move(keeping);
}

// ----- Unsent summaries and retries

namespace {

// An operation concerns a record when it names it by either of its identifiers: a change queued before the
// server answered the creation still names the device's identifier.
bool concerne(const PendingOperation& operation, const QList<QString SupplierRecordsNamed::*>& names,
    const std::optional<QString>& id, const QString& clientId)
{
    // For an order with id "s9" and client identifier "c3", an operation naming "s9" or "c3"
    // matches and one naming "c4" does not.
    const SupplierRecordsNamed named = supplierRecordsNamed(operation);
    for (QString SupplierRecordsNamed::*name : names) {
        const QString& value = named.*name;
        // An empty name has to be skipped, or it would match a record whose client identifier is
        // empty too.
        if (value.isEmpty())
            continue;
        if ((id && value == *id) || value == clientId)
            return true;
    }
    return false;
}

// Orders need a single key, since their creation is not among the summarised operations. An
// invoice's creation is, and it names the invoice through clientInvoiceId.
const QList<QString SupplierRecordsNamed::*> orderKeys { &SupplierRecordsNamed::orderId };
const QList<QString SupplierRecordsNamed::*> invoiceKeys { &SupplierRecordsNamed::invoiceId,
    &SupplierRecordsNamed::clientInvoiceId };

// Only the newest operation counts.
ModificationNonTransmise resumer(const QList<PendingOperation>& operations, const QHash<QString, QString>& gestes)
{
    // The list must not be empty, and it must run from oldest to newest, since the last entry is
    // taken as the newest.
    const PendingOperation& newest = operations.last();
    ModificationNonTransmise summary;
    summary.geste = gestes.value(newest.operationType, QStringLiteral("modification"));
    summary.dejaTentee = newest.attemptCount > 0;
    summary.messageServeur = messagePourLeCommercant(newest.lastError);
    // Both conditions are needed: a payload refused as invalid counts as blocked only once its
    // attempts reach the queue's limit, and other failures do not count as blocked however often
    // they are tried.
    summary.bloquee = newest.failureClass == SortDeLOperation::chargeUtileInvalide
        && newest.attemptCount >= SyncQueueService::invalidPayloadAttempts;
    return summary;
}

// Goes through all the operations for each record and keeps their order, which resumer relies on.
// A record with no unsent change has no entry in the result, so callers must treat a missing key
// as "nothing pending".
template <typename Record>
QHash<QString, ModificationNonTransmise> resumerParReference(const QList<Record>& records,
    const QList<PendingOperation>& operations, const QList<QString SupplierRecordsNamed::*>& keys,
    const QHash<QString, QString>& gestes, QString Record::*clientId)
{
    QHash<QString, ModificationNonTransmise> summaries;
    for (const Record& record : records) {
        QList<PendingOperation> concerned;
        for (const PendingOperation& operation : operations)
            if (concerne(operation, keys, record.id, record.*clientId))
                concerned.append(operation);
        if (!concerned.isEmpty())
            summaries.insert(record.reference(), resumer(concerned, gestes));
    }
    return summaries;
}

} // namespace

QCoro::Task<QHash<QString, ModificationNonTransmise>> SupplierRepository::modificationsNonTransmises(
    QString shopId, QList<SupplierOrder> orders)
{
    // With no orders there is nothing to match, so the queue is not read.
    if (orders.isEmpty())
        co_return {};
    auto reading = m_queue.pendingOperations(shopId, gestesDesCommandes().keys());
    const QList<PendingOperation> operations = co_await std::move(reading);
    if (operations.isEmpty())
        co_return {};
    co_return resumerParReference(orders, operations, orderKeys, gestesDesCommandes(), &SupplierOrder::clientOrderId);
}

QCoro::Task<QHash<QString, ModificationNonTransmise>> SupplierRepository::modificationsNonTransmisesDesFactures(
    QString shopId, QList<SupplierInvoice> invoices)
{
    if (invoices.isEmpty())
        co_return {};
    // The filter includes invoice creations, so an invoice made offline appears here even before
    // any other change to it.
    auto reading = m_queue.pendingOperations(shopId, gestesDesFactures().keys());
    const QList<PendingOperation> operations = co_await std::move(reading);
    if (operations.isEmpty())
        co_return {};
    co_return resumerParReference(
        invoices, operations, invoiceKeys, gestesDesFactures(), &SupplierInvoice::clientInvoiceId);
}

// Resets only the operations the predicate accepts, but the pass that follows covers the whole
// queue of this repository, so other due changes may leave with them. This pass is awaited, so an
// exception that leaves it reaches the caller, unlike one started by envoyerSansAttendre.
QCoro::Task<> SupplierRepository::reprendreLesOperations(
    QString shopId, QStringList types, std::function<bool(const PendingOperation&)> concerneLeDossier)
{
    auto reading = m_queue.pendingOperations(shopId, types);
    const QList<PendingOperation> operations = co_await std::move(reading);
    QStringList ids;
    for (const PendingOperation& operation : operations)
        if (concerneLeDossier(operation))
            ids.append(operation.id);
    // Nothing matched, for instance because the changes went out in the meantime: no pass is
    // started.
    if (ids.isEmpty())
        co_return;
    // Must be finished before the pass starts, or the operations might not be due yet when it
    // reads the queue.
    auto resetting = m_queue.reprendre(ids);
    co_await std::move(resetting);
    auto sending = envoyerMaintenant();
    co_await std::move(sending);
}

// Only looks: it asks the queue about each matching operation in turn and changes nothing. The ids
// it returns are in the form abandonnerLesReprises takes.
QCoro::Task<QStringList> SupplierRepository::operationsDepassees(
    QString shopId, QStringList types, std::function<bool(const PendingOperation&)> concerneLeDossier)
{
    auto reading = m_queue.pendingOperations(shopId, types);
    const QList<PendingOperation> operations = co_await std::move(reading);
    QStringList depassees;
    for (const PendingOperation& operation : operations) {
        if (!concerneLeDossier(operation))
            continue;
        auto checking = m_queue.overtakenByNewerAccepted(operation.id);
        if (co_await std::move(checking))
            depassees.append(operation.id);
    }
    co_return depassees;
}

QCoro::Task<QStringList> SupplierRepository::reprisesDepassees(QString shopId, SupplierOrder order)
{
    // This function is not a coroutine, so its parameters are gone once it has returned the task.
    // The predicate therefore holds its own copy of the order.
    return operationsDepassees(shopId, gestesDesCommandes().keys(), [order](const PendingOperation& operation) {
        return concerne(operation, orderKeys, order.id, order.clientOrderId);
    });
}

QCoro::Task<QStringList> SupplierRepository::reprisesDepasseesFacture(QString shopId, SupplierInvoice invoice)
{
    // Matches by the invoice's id or client identifier, and so also finds its creation.
    return operationsDepassees(shopId, gestesDesFactures().keys(), [invoice](const PendingOperation& operation) {
        return concerne(operation, invoiceKeys, invoice.id, invoice.clientInvoiceId);
    });
}

// Meant for ids from reprisesDepassees or reprisesDepasseesFacture; to send the changes after all,
// reprendreEnvoi or reprendreEnvoiFacture is called instead.
QCoro::Task<> SupplierRepository::abandonnerLesReprises(QStringList ids)
{
    return m_queue.abandonnerParLUtilisateur(ids);
}

QCoro::Task<> SupplierRepository::reprendreEnvoi(QString shopId, SupplierOrder order)
{
    // Uses the same types and the same test as reprisesDepassees, so the check and the retry look
    // at the same operations. Change them together.
    return reprendreLesOperations(shopId, gestesDesCommandes().keys(), [order](const PendingOperation& operation) {
        return concerne(operation, orderKeys, order.id, order.clientOrderId);
    });
}

QCoro::Task<> SupplierRepository::reprendreEnvoiFacture(QString shopId, SupplierInvoice invoice)
{
    // Kept in step with reprisesDepasseesFacture in the same way.
    return reprendreLesOperations(shopId, gestesDesFactures().keys(), [invoice](const PendingOperation& operation) {
        return concerne(operation, invoiceKeys, invoice.id, invoice.clientInvoiceId);
    });
}
