#include "features/supplier/data/supplier_repository.h"

#include "core/local_db/lignes_decodees.h"
#include "core/local_db/recherche_pliee.h"
#include "core/network/api_path.h"
#include "features/supplier/data/supplier_requests.h"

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
    QString table;
    SqlRow row;
    SorteDEnregistrement sorte = SorteDEnregistrement::fournisseur;
    QString clientId;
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

SupplierRepository::~SupplierRepository() = default;

const QStringList& SupplierRepository::operationTypes()
{
    static const QStringList types {
        QStringLiteral("SUPPLIER_CREATED"),
        QStringLiteral("SUPPLIER_UPDATED"),
        QStringLiteral("SUPPLIER_DEACTIVATED"),
        QStringLiteral("SUPPLIER_REACTIVATED"),
        QStringLiteral("SUPPLIER_ORDER_CREATED"),
        QStringLiteral("SUPPLIER_ORDER_UPDATED"),
        QStringLiteral("SUPPLIER_ORDER_SENT"),
        QStringLiteral("SUPPLIER_ORDER_RECEIVED"),
        QStringLiteral("SUPPLIER_ORDER_PARTIAL"),
        QStringLiteral("SUPPLIER_ORDER_CLOSED"),
        QStringLiteral("SUPPLIER_ORDER_CANCELLED"),
        QStringLiteral("SUPPLIER_INVOICE_CREATED"),
        QStringLiteral("SUPPLIER_INVOICE_CANCELLED"),
        QStringLiteral("SUPPLIER_PAYMENT_RECORDED"),
    };
    return types;
}

const QHash<QString, QString>& SupplierRepository::gestesDesCommandes()
{
    static const QHash<QString, QString> gestes {
        { QStringLiteral("SUPPLIER_ORDER_PARTIAL"), QStringLiteral("réception") },
        { QStringLiteral("SUPPLIER_ORDER_RECEIVED"), QStringLiteral("réception") },
        { QStringLiteral("SUPPLIER_ORDER_SENT"), QStringLiteral("envoi de la commande") },
        { QStringLiteral("SUPPLIER_ORDER_CLOSED"), QStringLiteral("clôture") },
        { QStringLiteral("SUPPLIER_ORDER_CANCELLED"), QStringLiteral("annulation") },
        { QStringLiteral("SUPPLIER_ORDER_UPDATED"), QStringLiteral("modification") },
    };
    return gestes;
}

const QHash<QString, QString>& SupplierRepository::gestesDesFactures()
{
    static const QHash<QString, QString> gestes {
        { QStringLiteral("SUPPLIER_PAYMENT_RECORDED"), QStringLiteral("versement") },
        { QStringLiteral("SUPPLIER_INVOICE_CANCELLED"), QStringLiteral("annulation de la facture") },
        { QStringLiteral("SUPPLIER_INVOICE_CREATED"), QStringLiteral("création de la facture") },
    };
    return gestes;
}

QString SupplierRepository::cleDeLaFiche(const QString& reference)
{
    return QStringLiteral("supplier_detail:") + reference;
}

QSet<QString> SupplierRepository::payloadValues(const QList<PendingOperation>& operations, const QString& key)
{
    QSet<QString> values;
    for (const PendingOperation& operation : operations) {
        const QJsonValue value = operation.payload.value(key);
        if (value.isString())
            values.insert(value.toString());
    }
    return values;
}

// ----- Suppliers

QCoro::Task<QList<Supplier>> SupplierRepository::localSuppliers(
    QString shopId, bool includeInactive, std::optional<QString> search)
{
    QStringList conditions { QStringLiteral("shop_id = ?") };
    QVariantList arguments { shopId };
    if (!includeInactive)
        conditions << QStringLiteral("active = 1");
    const QString term = plierPourRecherche(search.value_or(QString()).trimmed());
    if (!term.isEmpty()) {
        conditions << QLatin1Char('(') + sqlContientLaRecherche(QStringLiteral("name")) + QStringLiteral(" OR ")
                + sqlContientLaRecherche(QStringLiteral("phone")) + QLatin1Char(')');
        arguments << term << term;
    }
    auto reading = lignesDecodees<Supplier>(
        m_database, suppliersTable, conditions.join(QStringLiteral(" AND ")), arguments, QStringLiteral("name ASC"));
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Supplier>> SupplierRepository::refreshFromBackend(QString shopId)
{
    auto asking = m_connectivity->hasConnection();
    if (co_await std::move(asking)) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("includeInactive"), QStringLiteral("true"));
        auto reading = m_api.get(shopPath(shopId, QStringLiteral("/suppliers")), query);
        const ApiResponse response = co_await std::move(reading);
        const QList<Supplier> suppliers = listeDe<Supplier>(response.data, &Supplier::fromJson);
        auto merging = applyRemoteSuppliers(shopId, suppliers);
        co_await std::move(merging);
    }
    auto local = localSuppliers(shopId);
    co_return co_await std::move(local);
}

QCoro::Task<> SupplierRepository::applyRemoteSuppliers(QString shopId, QList<Supplier> suppliers)
{
    auto pending = m_queue.pendingOperations(shopId);
    const QSet<QString> named = payloadValues(co_await std::move(pending), QStringLiteral("supplierId"));
    const QVariantList namedList(named.cbegin(), named.cend());

    QString prune = QStringLiteral("shop_id = ? AND id IS NOT NULL");
    QVariantList pruneArguments { shopId };
    if (!named.isEmpty()) {
        const QString in = placeholders(named.size());
        prune += QStringLiteral(" AND id NOT IN (") + in + QStringLiteral(") AND client_supplier_id NOT IN (") + in
            + QLatin1Char(')');
        pruneArguments << namedList << namedList;
    }
    QList<SqlRow> rows;
    for (const Supplier& supplier : suppliers) {
        if (named.contains(supplier.reference()) || named.contains(supplier.clientSupplierId))
            continue;
        rows.append(supplier.toRow());
    }
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto writing = db->transaction([prune, pruneArguments, rows](SqlExecutor& sql) {
        sql.remove(suppliersTable, prune, pruneArguments);
        for (const SqlRow& row : rows)
            sql.insert(suppliersTable, row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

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

QCoro::Task<Supplier> SupplierRepository::createSupplier(
    QString shopId, QString name, QString phone, std::optional<QString> address, std::optional<QString> notes)
{
    Supplier supplier;
    supplier.clientSupplierId = nouvelIdentifiant();
    supplier.shopId = shopId;
    supplier.name = name;
    supplier.phone = phone;
    supplier.address = address;
    supplier.notes = notes;
    supplier.createdAt = m_clock.now().toLocalTime();
    const QJsonObject payload {
        { QStringLiteral("clientSupplierId"), supplier.clientSupplierId },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("address"), texteOuNul(address) },
        { QStringLiteral("notes"), texteOuNul(notes) },
    };
    auto queuing = mettreEnFile(
        shopId, QStringLiteral("SUPPLIER_CREATED"), payload, suppliersTable, supplier.toRow(), ConflictRule::Abort);
    co_await std::move(queuing);
    co_return supplier;
}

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
    const QJsonObject payload {
        { QStringLiteral("supplierId"), reference },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("address"), texteOuNul(address) },
        { QStringLiteral("notes"), texteOuNul(notes) },
    };
    auto queuing = mettreEnFile(
        shopId, QStringLiteral("SUPPLIER_UPDATED"), payload, suppliersTable, supplier.toRow(), ConflictRule::Replace);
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

QCoro::Task<Supplier> SupplierRepository::setActive(bool active, QString shopId, QString reference)
{
    auto looking = localByReference(reference);
    const std::optional<Supplier> local = co_await std::move(looking);
    Supplier supplier;
    if (local) {
        supplier = *local;
    } else {
        supplier.clientSupplierId = reference;
        supplier.createdAt = m_clock.now().toLocalTime();
    }
    supplier.shopId = shopId;
    supplier.active = active;
    supplier.deactivatedAt = active ? std::nullopt : std::optional<QDateTime>(m_clock.now().toLocalTime());
    const QString type = active ? QStringLiteral("SUPPLIER_REACTIVATED") : QStringLiteral("SUPPLIER_DEACTIVATED");
    auto queuing = mettreEnFile(shopId, type, QJsonObject { { QStringLiteral("supplierId"), reference } },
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
    SyncQueueService* queue = &m_queue;
    auto writing = db->transaction([=](SqlExecutor& sql) {
        sql.insert(table, row, rule);
        queue->enqueue(sql, type, payload, shopId);
    });
    co_await std::move(writing);
    envoyerSansAttendre();
}

void SupplierRepository::envoyerSansAttendre()
{
    [](SupplierRepository* self) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            auto sending = self->envoyerMaintenant();
            co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << QStringLiteral("SupplierRepository : envoi immédiat différé (")
                    + describeSyncFailure(failure) + QLatin1Char(')');
    }(this);
}

QCoro::Task<> SupplierRepository::envoyerMaintenant()
{
    return m_passe.lancerPuisPrevenir([this] { return rejouerUneFois(); }, m_notify);
}

QCoro::Task<> SupplierRepository::flushPending()
{
    return m_passe.lancer([this] { return rejouerUneFois(); });
}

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
        remplacerLIdentifiant(sql, reponse.sorte, reponse.clientId, reponse.serverId, operationId);
        sql.insert(reponse.table, reponse.row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

QCoro::Task<> SupplierRepository::sendToBackend(PendingOperation operation)
{
    const QString& type = operation.operationType;
    const QJsonObject& payload = operation.payload;
    const QString shop = operation.shopId;
    const auto cle = [&](const char* key) { return apiSegment(cleRequise(payload, QString::fromLatin1(key))); };

    enum class Sorte { fournisseur, commande, facture };
    ApiRequest request;
    request.method = QStringLiteral("POST");
    Sorte sorte = Sorte::commande;
    static const QHash<QString, QString> orderActions {
        { QStringLiteral("SUPPLIER_ORDER_SENT"), QStringLiteral("/send") },
        { QStringLiteral("SUPPLIER_ORDER_RECEIVED"), QStringLiteral("/receive") },
        { QStringLiteral("SUPPLIER_ORDER_CLOSED"), QStringLiteral("/close") },
        { QStringLiteral("SUPPLIER_ORDER_CANCELLED"), QStringLiteral("/cancel") },
    };

    if (type == QLatin1String("SUPPLIER_CREATED")) {
        sorte = Sorte::fournisseur;
        request.path = shopPath(shop, QStringLiteral("/suppliers"));
        request.json = payload;
    } else if (type == QLatin1String("SUPPLIER_UPDATED")) {
        sorte = Sorte::fournisseur;
        request.method = QStringLiteral("PUT");
        request.path = shopPath(shop, QStringLiteral("/suppliers/") + cle("supplierId"));
        QJsonObject body;
        for (const char* key : { "name", "phone", "address", "notes" })
            body.insert(QString::fromLatin1(key), payload.value(QString::fromLatin1(key)));
        request.json = body;
    } else if (type == QLatin1String("SUPPLIER_DEACTIVATED") || type == QLatin1String("SUPPLIER_REACTIVATED")) {
        sorte = Sorte::fournisseur;
        const bool deactivate = type == QLatin1String("SUPPLIER_DEACTIVATED");
        request.path = shopPath(shop,
            QStringLiteral("/suppliers/") + cle("supplierId")
                + (deactivate ? QStringLiteral("/deactivate") : QStringLiteral("/reactivate")));
    } else if (type == QLatin1String("SUPPLIER_ORDER_CREATED")) {
        request.path = shopPath(shop, QStringLiteral("/supplier-orders"));
        request.json = payload;
    } else if (type == QLatin1String("SUPPLIER_ORDER_UPDATED")) {
        request.method = QStringLiteral("PUT");
        request.path = shopPath(shop, QStringLiteral("/supplier-orders/") + cle("orderId"));
        QJsonObject body { { QStringLiteral("lines"), payload.value(QStringLiteral("lines")) } };
        if (payload.value(QStringLiteral("note")).isString())
            body.insert(QStringLiteral("note"), payload.value(QStringLiteral("note")));
        request.json = body;
    } else if (orderActions.contains(type)) {
        request.path = shopPath(shop, QStringLiteral("/supplier-orders/") + cle("orderId") + orderActions.value(type));
    } else if (type == QLatin1String("SUPPLIER_ORDER_PARTIAL")) {
        // The stock delta stays on the device: the server counts the reception itself.
        request.path
            = shopPath(shop, QStringLiteral("/supplier-orders/") + cle("orderId") + QStringLiteral("/receive-partial"));
        request.json = QJsonObject { { QStringLiteral("lines"), payload.value(QStringLiteral("lines")) } };
    } else if (type == QLatin1String("SUPPLIER_INVOICE_CREATED")) {
        sorte = Sorte::facture;
        request.path = shopPath(shop, QStringLiteral("/supplier-invoices"));
        request.json = payload;
    } else if (type == QLatin1String("SUPPLIER_INVOICE_CANCELLED")) {
        sorte = Sorte::facture;
        request.path
            = shopPath(shop, QStringLiteral("/supplier-invoices/") + cle("invoiceId") + QStringLiteral("/cancel"));
    } else if (type == QLatin1String("SUPPLIER_PAYMENT_RECORDED")) {
        sorte = Sorte::facture;
        request.path
            = shopPath(shop, QStringLiteral("/supplier-invoices/") + cle("invoiceId") + QStringLiteral("/payments"));
        QJsonObject body;
        for (const char* key : { "method", "amount", "clientPaymentId" })
            body.insert(QString::fromLatin1(key), payload.value(QString::fromLatin1(key)));
        request.json = body;
    } else {
        throw StateError(QStringLiteral("Type d'opération de synchronisation non géré : ") + type);
    }

    auto sending = m_api.send(request);
    const ApiResponse response = co_await std::move(sending);
    std::function<QCoro::Task<>()> garder
        = [this, sorte, operationId = operation.id, data = response.data]() -> QCoro::Task<> {
        const QJsonObject answer = objetDe(data);
        ReponseAStocker stored;
        switch (sorte) {
        case Sorte::fournisseur: {
            const Supplier supplier = Supplier::fromJson(answer);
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
        SorteDEnregistrement sorte;
        const char* cleClient;
        QString table;
        const char* colonneClient;
    };
    static const QHash<QString, Creation> creations {
        { QStringLiteral("SUPPLIER_CREATED"),
            { SorteDEnregistrement::fournisseur, "clientSupplierId", suppliersTable, "client_supplier_id" } },
        { QStringLiteral("SUPPLIER_ORDER_CREATED"),
            { SorteDEnregistrement::commandeFournisseur, "clientOrderId", ordersTable, "client_order_id" } },
        { QStringLiteral("SUPPLIER_INVOICE_CREATED"),
            { SorteDEnregistrement::factureFournisseur, "clientInvoiceId", invoicesTable, "client_invoice_id" } },
    };
    std::function<QCoro::Task<>()> repli;
    if (const auto creation = creations.constFind(type); creation != creations.cend()) {
        const QString clientId = payload.value(QLatin1String(creation->cleClient)).toString();
        repli = [this, c = *creation, clientId, operationId = operation.id, data = response.data] {
            return keepServerIdFromAnswer(m_database, c.sorte, clientId, data, operationId,
                [c, clientId](SqlExecutor& sql, const std::optional<QString>& serverId) {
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

// An operation concerns a record when its payload names it by either of its identifiers: a change queued
// before the server answered the creation still names the device's identifier.
bool concerne(
    const QJsonObject& payload, const QStringList& keys, const std::optional<QString>& id, const QString& clientId)
{
    for (const QString& key : keys) {
        const QJsonValue value = payload.value(key);
        if (!value.isString())
            continue;
        if ((id && value.toString() == *id) || value.toString() == clientId)
            return true;
    }
    return false;
}

const QStringList orderKeys { QStringLiteral("orderId") };
const QStringList invoiceKeys { QStringLiteral("invoiceId"), QStringLiteral("clientInvoiceId") };

// Only the newest operation counts.
ModificationNonTransmise resumer(const QList<PendingOperation>& operations, const QHash<QString, QString>& gestes)
{
    const PendingOperation& newest = operations.last();
    ModificationNonTransmise summary;
    summary.geste = gestes.value(newest.operationType, QStringLiteral("modification"));
    summary.dejaTentee = newest.attemptCount > 0;
    summary.messageServeur = messagePourLeCommercant(newest.lastError);
    summary.bloquee = newest.failureClass == SortDeLOperation::chargeUtileInvalide
        && newest.attemptCount >= SyncQueueService::invalidPayloadAttempts;
    return summary;
}

template <typename Record>
QHash<QString, ModificationNonTransmise> resumerParReference(const QList<Record>& records,
    const QList<PendingOperation>& operations, const QStringList& keys, const QHash<QString, QString>& gestes,
    QString Record::*clientId)
{
    QHash<QString, ModificationNonTransmise> summaries;
    for (const Record& record : records) {
        QList<PendingOperation> concerned;
        for (const PendingOperation& operation : operations)
            if (concerne(operation.payload, keys, record.id, record.*clientId))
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
    auto reading = m_queue.pendingOperations(shopId, gestesDesFactures().keys());
    const QList<PendingOperation> operations = co_await std::move(reading);
    if (operations.isEmpty())
        co_return {};
    co_return resumerParReference(
        invoices, operations, invoiceKeys, gestesDesFactures(), &SupplierInvoice::clientInvoiceId);
}

QCoro::Task<> SupplierRepository::reprendreLesOperations(
    QString shopId, QStringList types, std::function<bool(const QJsonObject&)> concerneLeDossier)
{
    auto reading = m_queue.pendingOperations(shopId, types);
    const QList<PendingOperation> operations = co_await std::move(reading);
    QStringList ids;
    for (const PendingOperation& operation : operations)
        if (concerneLeDossier(operation.payload))
            ids.append(operation.id);
    if (ids.isEmpty())
        co_return;
    auto resetting = m_queue.reprendre(ids);
    co_await std::move(resetting);
    auto sending = envoyerMaintenant();
    co_await std::move(sending);
}

QCoro::Task<QStringList> SupplierRepository::operationsDepassees(
    QString shopId, QStringList types, std::function<bool(const QJsonObject&)> concerneLeDossier)
{
    auto reading = m_queue.pendingOperations(shopId, types);
    const QList<PendingOperation> operations = co_await std::move(reading);
    QStringList depassees;
    for (const PendingOperation& operation : operations) {
        if (!concerneLeDossier(operation.payload))
            continue;
        auto checking = m_queue.overtakenByNewerAccepted(operation.id);
        if (co_await std::move(checking))
            depassees.append(operation.id);
    }
    co_return depassees;
}

QCoro::Task<QStringList> SupplierRepository::reprisesDepassees(QString shopId, SupplierOrder order)
{
    return operationsDepassees(shopId, gestesDesCommandes().keys(),
        [order](const QJsonObject& payload) { return concerne(payload, orderKeys, order.id, order.clientOrderId); });
}

QCoro::Task<QStringList> SupplierRepository::reprisesDepasseesFacture(QString shopId, SupplierInvoice invoice)
{
    return operationsDepassees(shopId, gestesDesFactures().keys(), [invoice](const QJsonObject& payload) {
        return concerne(payload, invoiceKeys, invoice.id, invoice.clientInvoiceId);
    });
}

QCoro::Task<> SupplierRepository::abandonnerLesReprises(QStringList ids)
{
    return m_queue.abandonnerParLUtilisateur(ids);
}

QCoro::Task<> SupplierRepository::reprendreEnvoi(QString shopId, SupplierOrder order)
{
    return reprendreLesOperations(shopId, gestesDesCommandes().keys(),
        [order](const QJsonObject& payload) { return concerne(payload, orderKeys, order.id, order.clientOrderId); });
}

QCoro::Task<> SupplierRepository::reprendreEnvoiFacture(QString shopId, SupplierInvoice invoice)
{
    return reprendreLesOperations(shopId, gestesDesFactures().keys(), [invoice](const QJsonObject& payload) {
        return concerne(payload, invoiceKeys, invoice.id, invoice.clientInvoiceId);
    });
}
