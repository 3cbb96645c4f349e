#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/cached_result.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/sync/pending_operation.h"
#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"
#include "features/supplier/domain/fournisseur_autre_boutique.h"
#include "features/supplier/domain/modification_non_transmise.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_detail.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_order.h"
#include "features/supplier/domain/supplier_payloads.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SessionStore;

// The one owner of the suppliers' data on this device. Every change is written to the local tables with
// its queued operation, returned at once and sent in the background by this repository's own queue, in
// the order it was made; a change made offline to a record made offline names it by the device's
// identifier, which the server accepts in its paths and echoes back.
class SupplierRepository
{
public:
    // Called after every sending attempt, so that the screens reload.
    using Notify = std::function<void()>;

    SupplierRepository(ApiClient& api, Notify notify, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system(), SessionStore* session = nullptr);
    ~SupplierRepository();
    SupplierRepository(const SupplierRepository&) = delete;
    SupplierRepository& operator=(const SupplierRepository&) = delete;

    // The fourteen operation types this repository sends.
    static const QStringList& operationTypes();
    // The French words of the changes summarised on orders and on invoices.
    static const QHash<QString, QString>& gestesDesCommandes();
    static const QHash<QString, QString>& gestesDesFactures();

    // --- Suppliers
    // By name in plain character order; `search` matches the name in any case or the phone.
    QCoro::Task<QList<Supplier>> localSuppliers(
        QString shopId, bool includeInactive = false, std::optional<QString> search = std::nullopt);
    // Online, merges the server's list first (its failure reaches the caller); gives the active local ones.
    QCoro::Task<QList<Supplier>> refreshFromBackend(QString shopId);
    // Rows made here and not yet sent, and rows with unsent changes, keep their local values.
    QCoro::Task<> applyRemoteSuppliers(QString shopId, QList<Supplier> suppliers);
    QCoro::Task<Supplier> createSupplier(QString shopId, QString name, QString phone, std::optional<QString> address,
        std::optional<QString> notes = std::nullopt);
    QCoro::Task<Supplier> updateSupplier(QString shopId, QString reference, QString name, QString phone,
        std::optional<QString> address, std::optional<QString> notes);
    QCoro::Task<Supplier> deactivateSupplier(QString shopId, QString reference);
    QCoro::Task<Supplier> reactivateSupplier(QString shopId, QString reference);

    // --- Sending
    // Joins the pass in progress or starts one; a pass runs again while changes came in during it.
    QCoro::Task<> flushPending();
    // Sends one queued operation and stores the server's answer over the local row.
    QCoro::Task<> sendToBackend(PendingOperation operation);
    // By order reference: the newest unsent change of each order that has one.
    QCoro::Task<QHash<QString, ModificationNonTransmise>> modificationsNonTransmises(
        QString shopId, QList<SupplierOrder> orders);
    QCoro::Task<QHash<QString, ModificationNonTransmise>> modificationsNonTransmisesDesFactures(
        QString shopId, QList<SupplierInvoice> invoices);
    // The user's retry: the record's unsent changes become due and are sent now.
    QCoro::Task<> reprendreEnvoi(QString shopId, SupplierOrder order);
    QCoro::Task<> reprendreEnvoiFacture(QString shopId, SupplierInvoice invoice);
    // The operations a retry of the order (of the invoice) would send again that a newer operation of the
    // same record, already accepted, has superseded: the user chooses before they go.
    QCoro::Task<QStringList> reprisesDepassees(QString shopId, SupplierOrder order);
    QCoro::Task<QStringList> reprisesDepasseesFacture(QString shopId, SupplierInvoice invoice);
    QCoro::Task<> abandonnerLesReprises(QStringList ids);

    // --- Supplier file, orders, invoices
    // Server, else its last snapshot, else this device's tables; the unsent work is merged in.
    QCoro::Task<CachedResult<SupplierDetail>> getSupplierDetail(QString shopId, QString reference);
    QCoro::Task<SupplierOrder> createOrder(QString shopId, QString supplierReference,
        QList<SupplierOrderLineInput> lines, std::optional<QString> note = std::nullopt);
    // Received and damaged quantities start again from 0.
    QCoro::Task<SupplierOrder> updateOrder(
        QString shopId, SupplierOrder order, QList<SupplierOrderLineInput> lines, std::optional<QString> note);
    // `received` and `damaged` are totals per product since the order was made, this reception included.
    QCoro::Task<SupplierOrder> receivePartially(
        QString shopId, SupplierOrder order, QHash<QString, double> received, QHash<QString, double> damaged);
    QCoro::Task<SupplierOrder> markOrderSent(QString shopId, SupplierOrder order);
    QCoro::Task<SupplierOrder> closeOrder(QString shopId, SupplierOrder order);
    QCoro::Task<SupplierOrder> cancelOrder(QString shopId, SupplierOrder order);
    QCoro::Task<SupplierInvoice> createInvoice(QString shopId, QString supplierReference, double amount,
        QString currency, std::optional<QString> orderReference = std::nullopt,
        std::optional<QDateTime> dueDate = std::nullopt);
    // The due may fall below 0; nothing of the till changes here.
    QCoro::Task<SupplierInvoice> recordInvoicePayment(
        QString shopId, SupplierInvoice invoice, QString method, double amount);
    QCoro::Task<SupplierInvoice> cancelInvoice(QString shopId, SupplierInvoice invoice);
    // Online only, and only for a cancelled record the server already has.
    QCoro::Task<> supprimerUneCommandeAnnulee(QString shopId, SupplierOrder order);
    QCoro::Task<> supprimerUneFactureAnnulee(QString shopId, SupplierInvoice invoice);
    // The snapshot without the entries of list `key` whose "id" is `id`.
    static QJsonObject retirerDeLInstantane(const QJsonObject& snapshot, const QString& key, const QString& id);
    // Online only; nothing cached.
    QCoro::Task<QList<SupplierInvoice>> listInvoices(QString shopId);
    // Other shops' suppliers whose phone is not already one of this shop's; never fails.
    QCoro::Task<QList<FournisseurAutreBoutique>> autresBoutiques(QString shopId, QString query);
    QCoro::Task<Supplier> ajouterDepuis(QString shopId, FournisseurAutreBoutique other);

    static QString cleDeLaFiche(const QString& reference);

private:
    // A cancelled order or invoice to delete on the server, then forget here.
    struct Suppression
    {
        bool annule;
        std::optional<QString> id;
        QString clientId;
        QString supplierId;
        QString pasAnnule; // refusal when not cancelled
        QString pasArrive; // refusal when the server does not have it yet
        QString collection; // "/supplier-orders" or "/supplier-invoices"
        QString table;
        QString colonneClient;
        QString liste; // its list in the supplier file's snapshot
    };

    // Writes the record's row and its operation in one transaction, then starts sending without waiting.
    QCoro::Task<> mettreEnFile(
        QString shopId, QString type, QJsonObject payload, QString table, SqlRow row, ConflictRule rule);
    void envoyerSansAttendre();
    QCoro::Task<> envoyerMaintenant();
    QCoro::Task<> rejouerUneFois();
    QCoro::Task<Supplier> setActive(bool active, QString shopId, QString reference);
    QCoro::Task<SupplierOrder> updateOrderStatus(QString shopId, SupplierOrder order, QString status,
        const DeclaredPayload<SupplierOrderReferencePayload>& change);
    QCoro::Task<> reprendreLesOperations(
        QString shopId, QStringList types, std::function<bool(const PendingOperation&)>);
    QCoro::Task<QStringList> operationsDepassees(
        QString shopId, QStringList types, std::function<bool(const PendingOperation&)>);

    QCoro::Task<std::optional<Supplier>> localByReference(QString reference);
    QCoro::Task<std::optional<SupplierDetail>> detailDepuisLeTelephone(QString shopId, QString reference);
    QCoro::Task<SupplierDetail> fusionnerLeTravailNonEnvoye(QString shopId, QString reference, SupplierDetail detail);
    QCoro::Task<std::optional<CachedResult<SupplierDetail>>> lireLaFiche(QString shopId, QString reference);
    QCoro::Task<> supprimerUnAnnule(QString shopId, Suppression suppression);
    QCoro::Task<> oublierDuTelephone(
        QString table, QString clientColumn, QString id, QString clientId, QString supplierId, QString listKey);
    struct ReponseAStocker;
    QCoro::Task<> stocker(ReponseAStocker reponse, QString operationId);
    // The references of one kind of record that these operations name.
    static QSet<QString> namedBy(const QList<PendingOperation>& operations, QString SupplierRecordsNamed::*reference);

    ApiClient& m_api;
    Notify m_notify;
    DatabaseHelper& m_database;
    Clock& m_clock;
    SyncQueueService m_queue;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_snapshots;
    PasseUnique m_passe;
};
