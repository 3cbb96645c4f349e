// The supplier file and what is done from it: orders, receptions, invoices, payments, deletions and the
// other shops' suppliers. Every change goes through the queue of supplier_repository.cpp.
#include "features/supplier/data/supplier_repository.h"
#include "features/supplier/domain/reception_payload.h"
#include "features/supplier/domain/supplier_payloads.h"

#include "core/local_db/fresh_copy.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/autres_boutiques.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/network_failure.h"
#include "features/supplier/data/supplier_requests.h"
#include "platform/errors/app_errors.h"

#include <QDebug>
#include <QJsonArray>

using namespace supplier_requests;

namespace {

const QString ficheIntrouvable = QStringLiteral("Hors ligne : aucune donnée en cache pour la fiche de ce fournisseur.");

// The values must come in the order of the `?` marks in `where`; without `orderBy` the rows come
// back in no promised order.
QueryOptions selon(QString where, QVariantList arguments, QString orderBy = QString())
{
    QueryOptions options;
    options.where = std::move(where);
    options.whereArgs = std::move(arguments);
    options.orderBy = std::move(orderBy);
    return options;
}

// The order takes the typed lines; what is sent is each line as JSON.
QList<QJsonObject> sentLines(SupplierOrder& order, const QList<SupplierOrderLineInput>& lines)
{
    // The call has two effects: lines are appended to `order` while their JSON is returned.
    // Callers must run it before toRow(), and on an order whose lines are still empty, or old
    // lines would stay beside the new ones.
    QList<QJsonObject> sent;
    for (const SupplierOrderLineInput& line : lines) {
        order.lines.append(line.enLigne());
        sent.append(line.toJson());
    }
    return sent;
}

template <typename Record> QList<Record> enregistrements(const SqlRows& rows)
{
    QList<Record> records;
    for (const SqlRow& row : rows)
        records.append(Record::fromRow(row));
    return records;
}

// Each record of `records` whose reference `local` holds is replaced by the device's copy; a server
// record that is the same as one of `ownFirst` (same client identifier) is left out, `ownFirst` showing it.
template <typename Record>
QList<Record> fusionner(const QList<Record>& ownFirst, const QList<Record>& records,
    const QHash<QString, Record>& local, QString Record::*clientId)
{
    // Client identifiers are compared, not references, because a record created on the device has
    // no server id yet while the server's version of it already has one.
    QSet<QString> own;
    for (const Record& record : ownFirst)
        own.insert(record.*clientId);
    // With own {c1} and server {c1, c2}, the result is the own c1, then c2, taken from `local` if
    // it is there and from the server otherwise.
    QList<Record> merged = ownFirst;
    for (const Record& record : records) {
        if (own.contains(record.*clientId))
            continue;
        merged.append(local.value(record.reference(), record));
    }
    return merged;
}

// A later record with the same reference replaces an earlier one. The key must come from
// reference(), since fusionner looks records up the same way.
template <typename Record> QHash<QString, Record> parReference(const QList<Record>& records)
{
    QHash<QString, Record> byReference;
    for (const Record& record : records)
        byReference.insert(record.reference(), record);
    return byReference;
}

} // namespace

// ----- Supplier file

QCoro::Task<std::optional<CachedResult<SupplierDetail>>> SupplierRepository::lireLaFiche(
    QString shopId, QString reference)
{
    const QString key = cleDeLaFiche(reference);
    // C++ allows no co_await inside a catch block, so the error is kept here and the fallback runs
    // after the try.
    std::exception_ptr failure;
    try {
        auto asking = m_connectivity->hasConnection();
        // Without a connection `failure` stays null: being offline is not logged and leads
        // straight to the kept copy.
        if (co_await std::move(asking)) {
            auto reading = readAndKeep<SupplierDetail>(m_api, m_snapshots, m_clock, key,
                shopPath(shopId, QStringLiteral("/suppliers/") + apiSegment(reference)), {}, &SupplierDetail::fromJson);
            CachedResult<SupplierDetail> fresh = co_await std::move(reading);
            co_return std::move(fresh);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Fiche fournisseur : lecture du serveur impossible (")
                + describeSyncFailure(failure) + QLatin1Char(')');
    // A copy that cannot be read counts as no copy: the error is logged, and nullopt lets
    // getSupplierDetail rebuild the file from the tables.
    try {
        auto reading = keptCopy<SupplierDetail>(m_snapshots, key, &SupplierDetail::fromJson);
        std::optional<CachedResult<SupplierDetail>> kept = co_await std::move(reading);
        if (kept)
            co_return std::move(kept);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Fiche fournisseur : copie locale illisible, ignorée.");
    }
    co_return std::nullopt;
}

// The server's answer, or else the kept copy, gets the device's unsent work merged in. If neither
// exists, the file is built from the local tables, and StateError is thrown when the supplier is
// not there either.
QCoro::Task<CachedResult<SupplierDetail>> SupplierRepository::getSupplierDetail(QString shopId, QString reference)
{
    auto reading = lireLaFiche(shopId, reference);
    std::optional<CachedResult<SupplierDetail>> result = co_await std::move(reading);
    if (!result) {
        // No merge follows on this path: the tables read here already hold the unsent records
        // along with the others.
        auto building = detailDepuisLeTelephone(shopId, reference);
        std::optional<SupplierDetail> local = co_await std::move(building);
        if (!local)
            throw StateError(ficheIntrouvable);
        co_return CachedResult<SupplierDetail> { std::move(*local), m_clock.now(), true };
    }
    auto merging = fusionnerLeTravailNonEnvoye(shopId, reference, result->data);
    result->data = co_await std::move(merging);
    co_return std::move(*result);
}

// Lays two kinds of unsent work over the file: orders and invoices created here that have no
// server id (`id IS NULL`), and records that queued operations name.
QCoro::Task<SupplierDetail> SupplierRepository::fusionnerLeTravailNonEnvoye(
    QString shopId, QString reference, SupplierDetail detail)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    const QString pendingWhere = QStringLiteral("shop_id = ? AND supplier_id = ? AND id IS NULL");
    const QString newestFirst = QStringLiteral("created_at DESC");
    auto readingOrders = db->query(ordersTable, selon(pendingWhere, { shopId, reference }, newestFirst));
    const QList<SupplierOrder> ownOrders = enregistrements<SupplierOrder>(co_await std::move(readingOrders));
    auto readingInvoices = db->query(invoicesTable, selon(pendingWhere, { shopId, reference }, newestFirst));
    const QList<SupplierInvoice> ownInvoices = enregistrements<SupplierInvoice>(co_await std::move(readingInvoices));

    auto pending = m_queue.pendingOperations(shopId);
    const QList<PendingOperation> operations = co_await std::move(pending);
    // The queue tells which records have changes waiting. A device row for any other record may be
    // older than the server's, so it is not used.
    const QSet<QString> suppliers = namedBy(operations, &SupplierRecordsNamed::supplierId);
    const QSet<QString> orders = namedBy(operations, &SupplierRecordsNamed::orderId);
    const QSet<QString> invoices = namedBy(operations, &SupplierRecordsNamed::invoiceId);
    if (ownOrders.isEmpty() && ownInvoices.isEmpty() && suppliers.isEmpty() && orders.isEmpty() && invoices.isEmpty())
        co_return detail;

    // A queued change to the supplier means the device's copy is the one to show; if no local row
    // is found, the file's own supplier stays.
    if (suppliers.contains(reference)) {
        auto looking = localByReference(reference);
        if (const std::optional<Supplier> local = co_await std::move(looking))
            detail.supplier = *local;
    }
    // This lambda is a coroutine: `db` lives in the lambda object, which must outlast each task it
    // starts. That holds because both tasks are awaited in this function. Arguments are taken by
    // value so that they survive suspension.
    const auto parIdentifiants = [db](QString table, QString clientColumn, QSet<QString> ids) -> QCoro::Task<SqlRows> {
        if (ids.isEmpty())
            co_return SqlRows {};
        const QVariantList values(ids.cbegin(), ids.cend());
        const QString in = placeholders(values.size());
        // An operation may name a record by server id or by client identifier, so both columns are
        // searched and the values bound twice. Two ids give `id IN (?,?) OR client_order_id IN
        // (?,?)` with four values.
        auto reading = db->query(table,
            selon(QStringLiteral("id IN (") + in + QStringLiteral(") OR ") + clientColumn + QStringLiteral(" IN (") + in
                    + QLatin1Char(')'),
                values + values));
        co_return co_await std::move(reading);
    };
    auto readingLocalOrders = parIdentifiants(ordersTable, QStringLiteral("client_order_id"), orders);
    const auto localOrders = parReference(enregistrements<SupplierOrder>(co_await std::move(readingLocalOrders)));
    auto readingLocalInvoices = parIdentifiants(invoicesTable, QStringLiteral("client_invoice_id"), invoices);
    const auto localInvoices = parReference(enregistrements<SupplierInvoice>(co_await std::move(readingLocalInvoices)));

    // A local order that the file does not list is not added, unless it is one of the own orders
    // placed in front.
    detail.orders = fusionner(ownOrders, detail.orders, localOrders, &SupplierOrder::clientOrderId);
    detail.invoices = fusionner(ownInvoices, detail.invoices, localInvoices, &SupplierInvoice::clientInvoiceId);
    co_return detail;
}

// Rebuilds the file from local tables alone, and gives nullopt when the supplier is not among
// them. `where` has no test on id, so sent and unsent records both come in.
QCoro::Task<std::optional<SupplierDetail>> SupplierRepository::detailDepuisLeTelephone(
    QString shopId, QString reference)
{
    auto looking = localByReference(reference);
    const std::optional<Supplier> supplier = co_await std::move(looking);
    if (!supplier)
        co_return std::nullopt;
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    const QString where = QStringLiteral("shop_id = ? AND supplier_id = ?");
    const QString newestFirst = QStringLiteral("created_at DESC");
    SupplierDetail detail;
    detail.supplier = *supplier;
    detail.depuisLeTelephone = true;
    auto readingOrders = db->query(ordersTable, selon(where, { shopId, reference }, newestFirst));
    detail.orders = enregistrements<SupplierOrder>(co_await std::move(readingOrders));
    auto readingInvoices = db->query(invoicesTable, selon(where, { shopId, reference }, newestFirst));
    detail.invoices = enregistrements<SupplierInvoice>(co_await std::move(readingInvoices));
    // Cancelled invoices stay listed but do not count: 5000 and 2000 still due, with a cancelled
    // 1000, add 7000 to the balance.
    for (const SupplierInvoice& invoice : std::as_const(detail.invoices))
        if (!invoice.cancelled)
            detail.balance += invoice.amountDue;
    auto readingShop = db->rawQuery(QStringLiteral("SELECT currency FROM shops WHERE id = ?"), { shopId });
    const SqlRows shop = co_await std::move(readingShop);
    // A shop without a local row and a shop whose currency is empty both end up with XAF.
    const QString currency = shop.isEmpty() ? QString() : shop.first().value(QStringLiteral("currency")).toString();
    detail.balanceCurrency = currency.isEmpty() ? QStringLiteral("XAF") : currency;
    co_return detail;
}

// ----- Orders

QCoro::Task<SupplierOrder> SupplierRepository::createOrder(
    QString shopId, QString supplierReference, QList<SupplierOrderLineInput> lines, std::optional<QString> note)
{
    SupplierOrder order;
    // Made on the device so that the order can be named before the server gives it an id. `id`
    // stays unset, which marks the order as not yet known to the server.
    order.clientOrderId = nouvelIdentifiant();
    order.shopId = shopId;
    order.supplierId = supplierReference;
    // sentLines also fills order.lines here, so this must come before toRow() below, or the stored
    // row would lack its lines.
    const SupplierOrderCreatedPayload payload { order.clientOrderId, supplierReference, sentLines(order, lines), note };
    order.note = note;
    order.status = SupplierOrder::brouillon;
    order.createdAt = m_clock.now().toLocalTime();
    // The identifier is new, so no row should exist yet: Abort refuses a clash instead of
    // overwriting, whereas edits of existing records use Replace.
    auto queuing = mettreEnFile(shopId, supplierOrderCreatedPayload.operationType(),
        supplierOrderCreatedPayload.write(payload), ordersTable, order.toRow(), ConflictRule::Abort);
    co_await std::move(queuing);
    co_return order;
}

// The edited order is built field by field, not copied, so that its lines start empty and
// sentLines leaves only the new ones. Identifiers, status and creation date are carried over
// because Replace writes the whole row.
QCoro::Task<SupplierOrder> SupplierRepository::updateOrder(
    QString shopId, SupplierOrder order, QList<SupplierOrderLineInput> lines, std::optional<QString> note)
{
    SupplierOrder edited;
    edited.id = order.id;
    edited.clientOrderId = order.clientOrderId;
    edited.shopId = order.shopId;
    edited.supplierId = order.supplierId;
    edited.status = order.status;
    edited.createdAt = order.createdAt;
    edited.note = note;
    const SupplierOrderUpdatedPayload payload { order.reference(), sentLines(edited, lines), note };
    auto queuing = mettreEnFile(shopId, supplierOrderUpdatedPayload.operationType(),
        supplierOrderUpdatedPayload.write(payload), ordersTable, edited.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return edited;
}

// `received` and `damaged` hold new totals per product, not additions. With 4 already received, a
// value of 7 stores 7 on the line and puts 3 in stockDelta; a product absent from the hash keeps
// its figures and gives no delta.
QCoro::Task<SupplierOrder> SupplierRepository::receivePartially(
    QString shopId, SupplierOrder order, QHash<QString, double> received, QHash<QString, double> damaged)
{
    QList<SupplierOrderLine> lines;
    ReceptionPayload reception;
    reception.orderId = order.reference();
    // Turns false at the first unsettled line and stays so: one such line is enough to make the
    // order partiellementRecue instead of recue.
    bool everyLineSettled = true;
    for (const SupplierOrderLine& line : std::as_const(order.lines)) {
        SupplierOrderLine updated = line;
        updated.receivedQuantity = received.value(line.productId, line.receivedQuantity);
        updated.damagedQuantity = damaged.value(line.productId, line.damagedQuantity);
        everyLineSettled = everyLineSettled && updated.isSettled();
        lines.append(updated);
        // Unchanged lines are included too, with their current totals. The increase goes only into
        // stockDelta, which ReceptionPayload::sentBody leaves out.
        reception.lines.append({ line.productId, updated.receivedQuantity, updated.damagedQuantity });
        // Only what grew enters stock; the catalogue adds it until the reception is sent.
        if (received.contains(line.productId) && received.value(line.productId) > line.receivedQuantity)
            reception.stockDelta.insert(line.productId, received.value(line.productId) - line.receivedQuantity);
    }
    const SupplierOrder changed
        = order.copyWith(everyLineSettled ? SupplierOrder::recue : SupplierOrder::partiellementRecue, lines);
    auto queuing = mettreEnFile(shopId, receptionPayload.operationType(), receptionPayload.write(reception),
        ordersTable, changed.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return changed;
}

// Shared path of sending, closing and cancelling. The caller must pass a status and a payload that
// belong together: the first changes the device's row, the second says which operation is queued.
// The payload carries only the order's reference.
QCoro::Task<SupplierOrder> SupplierRepository::updateOrderStatus(
    QString shopId, SupplierOrder order, QString status, const DeclaredPayload<SupplierOrderReferencePayload>& change)
{
    const SupplierOrder changed = order.copyWith(status);
    auto queuing = mettreEnFile(shopId, change.operationType(),
        change.write(SupplierOrderReferencePayload { order.reference() }), ordersTable, changed.toRow(),
        ConflictRule::Replace);
    co_await std::move(queuing);
    co_return changed;
}

// Hands back the task of updateOrderStatus without being a coroutine itself, so the arguments can
// be moved straight in.
QCoro::Task<SupplierOrder> SupplierRepository::markOrderSent(QString shopId, SupplierOrder order)
{
    return updateOrderStatus(std::move(shopId), std::move(order), SupplierOrder::envoyee, supplierOrderSentPayload);
}

QCoro::Task<SupplierOrder> SupplierRepository::closeOrder(QString shopId, SupplierOrder order)
{
    return updateOrderStatus(std::move(shopId), std::move(order), SupplierOrder::cloturee, supplierOrderClosedPayload);
}

QCoro::Task<SupplierOrder> SupplierRepository::cancelOrder(QString shopId, SupplierOrder order)
{
    return updateOrderStatus(
        std::move(shopId), std::move(order), SupplierOrder::annulee, supplierOrderCancelledPayload);
}

// ----- Invoices and payments

QCoro::Task<SupplierInvoice> SupplierRepository::createInvoice(QString shopId, QString supplierReference, double amount,
    QString currency, std::optional<QString> orderReference, std::optional<QDateTime> dueDate)
{
    SupplierInvoice invoice;
    invoice.clientInvoiceId = nouvelIdentifiant();
    invoice.shopId = shopId;
    invoice.supplierId = supplierReference;
    invoice.orderId = orderReference;
    invoice.amount = amount;
    invoice.currency = currency;
    invoice.amountDue = amount;
    // The invoice keeps the full date and time, while the payload takes the first ten characters
    // of the ISO form: yyyy-MM-ddThh:mm:ss is sent as yyyy-MM-dd.
    invoice.dueDate = dueDate;
    invoice.createdAt = m_clock.now().toLocalTime();
    // The currency stays on the device: the server invoices in the shop's own.
    const SupplierInvoiceCreatedPayload payload { invoice.clientInvoiceId, supplierReference, orderReference, amount,
        dueDate ? std::optional<QString>(dueDate->toString(Qt::ISODate).left(10)) : std::nullopt };
    auto queuing = mettreEnFile(shopId, supplierInvoiceCreatedPayload.operationType(),
        supplierInvoiceCreatedPayload.write(payload), invoicesTable, invoice.toRow(), ConflictRule::Abort);
    co_await std::move(queuing);
    co_return invoice;
}

// Totals are worked out from the invoice passed in, so it must be the latest state, or Replace
// would overwrite an earlier payment. On 10000 with 4000 paid, a payment of 6000 gives paid 10000
// and due 0.
QCoro::Task<SupplierInvoice> SupplierRepository::recordInvoicePayment(
    QString shopId, SupplierInvoice invoice, QString method, double amount)
{
    const SupplierPayment payment { method, amount, invoice.currency, m_clock.now().toLocalTime() };
    const double paid = invoice.amountPaid + amount;
    const double due = invoice.amount - paid;
    QList<SupplierPayment> payments = invoice.payments;
    payments.append(payment);
    // `due <= 0` also counts a payment above the balance as settled: 7000 in that case leaves due
    // at -1000.
    const SupplierInvoice changed = invoice.copyWith({ paid, due, due <= 0, std::nullopt, payments });
    // The payment gets an identifier of its own, so two equal payments on one invoice stay
    // distinct.
    const SupplierPaymentPayload payload { invoice.reference(), nouvelIdentifiant(), method, amount };
    auto queuing = mettreEnFile(shopId, supplierPaymentRecordedPayload.operationType(),
        supplierPaymentRecordedPayload.write(payload), invoicesTable, changed.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return changed;
}

// The invoice is flagged, not removed: its row stays, left out of the balance by
// detailDepuisLeTelephone, until supprimerUneFactureAnnulee deletes it.
QCoro::Task<SupplierInvoice> SupplierRepository::cancelInvoice(QString shopId, SupplierInvoice invoice)
{
    SupplierInvoice::Changes cancelled;
    cancelled.cancelled = true;
    const SupplierInvoice changed = invoice.copyWith(cancelled);
    auto queuing = mettreEnFile(shopId, supplierInvoiceCancelledPayload.operationType(),
        supplierInvoiceCancelledPayload.write(SupplierInvoiceReferencePayload { invoice.reference() }), invoicesTable,
        changed.toRow(), ConflictRule::Replace);
    co_await std::move(queuing);
    co_return changed;
}

// ----- Deletions

QJsonObject SupplierRepository::retirerDeLInstantane(const QJsonObject& snapshot, const QString& key, const QString& id)
{
    // An entry without an `id` is kept, as an undefined value differs from a string. If `key` is
    // missing, the copy gets an empty array under it.
    QJsonArray kept;
    for (const QJsonValue& entry : snapshot.value(key).toArray())
        if (entry.toObject().value(QStringLiteral("id")) != QJsonValue(id))
            kept.append(entry);
    QJsonObject copy = snapshot;
    copy.insert(key, kept);
    return copy;
}

// Clears both places getSupplierDetail can read: the table row and the list inside the kept copy.
// With the row alone gone, a deleted order would show again offline.
QCoro::Task<> SupplierRepository::oublierDuTelephone(
    QString table, QString clientColumn, QString id, QString clientId, QString supplierId, QString listKey)
{
    // The server has already deleted the record when this runs, so a local failure is logged, not
    // thrown: an error would suggest that the deletion itself had failed.
    std::exception_ptr failure;
    try {
        auto opening = m_database.database();
        LocalDatabase* db = co_await std::move(opening);
        auto removing
            = db->remove(table, QStringLiteral("id = ? OR ") + clientColumn + QStringLiteral(" = ?"), { id, clientId });
        co_await std::move(removing);
        const QString key = cleDeLaFiche(supplierId);
        auto reading = m_snapshots.read(key);
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        if (snapshot) {
            auto saving = m_snapshots.save(key, retirerDeLInstantane(snapshot->payload, listKey, id));
            co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Fournisseurs : suppression locale incomplète (")
                + describeSyncFailure(failure) + QLatin1Char(')');
}

// The deletion goes straight to the server instead of the queue, so it needs a connection. Checks
// come first: cancelled, then known to the server, then online. The device's copy goes last and
// stays intact if the server call throws.
QCoro::Task<> SupplierRepository::supprimerUnAnnule(QString shopId, Suppression suppression)
{
    if (!suppression.annule)
        throw StateError(suppression.pasAnnule);
    if (!suppression.id)
        throw StateError(suppression.pasArrive);
    auto asking = m_connectivity->hasConnection();
    if (!co_await std::move(asking))
        throw StateError(QStringLiteral("Impossible de supprimer sans connexion."));
    auto deleting
        = m_api.del(shopPath(shopId, suppression.collection + QLatin1Char('/') + apiSegment(*suppression.id)));
    co_await std::move(deleting);
    auto forgetting = oublierDuTelephone(suppression.table, suppression.colonneClient, *suppression.id,
        suppression.clientId, suppression.supplierId, suppression.liste);
    co_await std::move(forgetting);
}

// The values fill Suppression by position, so their order matters. `orders` must match the key of
// the list in the kept supplier file, from which the entry is taken out.
QCoro::Task<> SupplierRepository::supprimerUneCommandeAnnulee(QString shopId, SupplierOrder order)
{
    return supprimerUnAnnule(std::move(shopId),
        { order.status == SupplierOrder::annulee, order.id, order.clientOrderId, order.supplierId,
            QStringLiteral("Seule une commande annulée peut être supprimée."),
            QStringLiteral("Cette commande n’est pas encore arrivée au serveur : attendez la synchronisation, puis "
                           "réessayez."),
            QStringLiteral("/supplier-orders"), ordersTable, QStringLiteral("client_order_id"),
            QStringLiteral("orders") });
}

QCoro::Task<> SupplierRepository::supprimerUneFactureAnnulee(QString shopId, SupplierInvoice invoice)
{
    return supprimerUnAnnule(std::move(shopId),
        { invoice.cancelled, invoice.id, invoice.clientInvoiceId, invoice.supplierId,
            QStringLiteral("Seule une facture annulée peut être supprimée."),
            QStringLiteral("Cette facture n’est pas encore arrivée au serveur : attendez la synchronisation, puis "
                           "réessayez."),
            QStringLiteral("/supplier-invoices"), invoicesTable, QStringLiteral("client_invoice_id"),
            QStringLiteral("invoices") });
}

// ----- Invoice list and other shops

QCoro::Task<QList<SupplierInvoice>> SupplierRepository::listInvoices(QString shopId)
{
    // The list comes from the server alone; local rows are not used as a fallback, hence the
    // connection check first.
    auto check = requireConnection(*m_connectivity, QStringLiteral("charger les factures fournisseur"));
    co_await std::move(check);
    auto reading = m_api.get(shopPath(shopId, QStringLiteral("/supplier-invoices")));
    const ApiResponse response = co_await std::move(reading);
    co_return listeDe<SupplierInvoice>(response.data, &SupplierInvoice::fromJson);
}

// These suppliers are only suggestions: a failure is logged and gives an empty list, which the
// caller cannot tell from a search that found nothing.
QCoro::Task<QList<FournisseurAutreBoutique>> SupplierRepository::autresBoutiques(QString shopId, QString query)
{
    QList<FournisseurAutreBoutique> offered;
    std::exception_ptr failure;
    try {
        auto finding = trouveesDansLesAutresBoutiques<FournisseurAutreBoutique>(
            m_api, *m_connectivity, shopPath(shopId, QStringLiteral("/suppliers/other-shops")), query);
        const QList<FournisseurAutreBoutique> found = co_await std::move(finding);
        if (found.isEmpty())
            co_return {};
        // Read only when there is something to compare. Phones are matched by key: 77 12 34 and
        // 77.12.34 both become 771234, so a supplier this shop already has is not offered.
        auto local = localSuppliers(shopId, true);
        QSet<QString> keys;
        for (const Supplier& supplier : co_await std::move(local))
            keys.insert(cleTelephoneFournisseur(supplier.phone));
        for (const FournisseurAutreBoutique& other : std::as_const(found))
            if (!keys.contains(cleTelephoneFournisseur(other.phone)))
                offered.append(other);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("Fournisseurs des autres boutiques indisponibles (")
                + describeSyncFailure(failure) + QLatin1Char(')');
        co_return {};
    }
    co_return offered;
}

// Creates an ordinary supplier of this shop from the name, phone and address. supplierId and
// shopName are not passed on, so no link to the other shop is kept.
QCoro::Task<Supplier> SupplierRepository::ajouterDepuis(QString shopId, FournisseurAutreBoutique other)
{
    return createSupplier(std::move(shopId), other.name, other.phone, other.address, std::nullopt);
}
