#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/cached_result.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/local_db/kept_photos.h"
#include "core/sync/pending_operation.h"
#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"
#include "features/customer/domain/credit_records.h"
#include "features/customer/domain/customer.h"
#include "features/customer/domain/customer_payloads.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
struct ApiResponse;
class ConnectivityService;
class SessionStore;

// The customers of every shop the device has opened, their photos, credit repayments, receivables and
// reminder traces. The table "customers" is the list; nothing is kept in memory. Balances it gives always
// have the repayments recorded here and not yet sent taken off.
class CustomerRepository
{
public:
    static inline const QString creationType = customerCreatedPayload.operationType();
    static inline const QString repaymentType = creditRepaymentPayload.operationType();
    static inline const QString reminderType = customerReminderPayload.operationType();

    explicit CustomerRepository(ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system(), SessionStore* session = nullptr);
    ~CustomerRepository();
    CustomerRepository(const CustomerRepository&) = delete;
    CustomerRepository& operator=(const CustomerRepository&) = delete;

    // --- Customers
    // The shop's customers by name; `search` matches names and nicknames (any case) and both phones.
    QCoro::Task<QList<Customer>> localCustomers(
        QString shopId, bool includeInactive = false, std::optional<QString> search = std::nullopt);
    QCoro::Task<std::optional<Customer>> localCustomerById(QString customerId);
    // Online: replaces the shop's server rows with the server's list (a failure reaches the caller). Then the
    // local list, online or not.
    QCoro::Task<QList<Customer>> refreshFromBackend(QString shopId);
    // Customers created here and not yet accepted survive.
    QCoro::Task<> applyRemoteCustomers(QString shopId, QList<Customer> customers);
    // Works offline: the row and its queued creation are written together, then a sending pass starts.
    QCoro::Task<Customer> createCustomer(QString shopId, CustomerCreatedPayload form);
    QCoro::Task<Customer> ajouterDepuis(QString shopId, ClientAutreBoutique other);
    // Single-flight: a call during a pass gets that pass.
    QCoro::Task<> flushCreations();
    QCoro::Task<> sendCreationToBackend(PendingOperation operation);
    // Online only; the server's answer is written back and returned.
    QCoro::Task<Customer> updateCustomer(QString shopId, QString customerId, CustomerCreatedPayload form);
    QCoro::Task<Customer> deactivateCustomer(QString customerId, QString shopId);
    QCoro::Task<Customer> reactivateCustomer(QString customerId, QString shopId);
    // Deactivated in the last 30 days, most recent first.
    QCoro::Task<QList<Customer>> recentlyDeactivated(QString shopId);
    // The organisation's customers of other shops matching `query`, minus those whose phone this shop knows.
    // Never fails: empty offline or on any failure.
    QCoro::Task<QList<ClientAutreBoutique>> autresBoutiques(QString shopId, QString query);

    // --- Photos
    // The copy kept here first, else the server's (kept); none offline, without a photo or on failure.
    QCoro::Task<std::optional<QByteArray>> customerPhoto(QString customerId, QString shopId);
    QCoro::Task<Customer> uploadCustomerPhoto(
        QByteArray bytes, QString contentType, QString customerId, QString shopId);
    // Deletes every customer photo kept on the device; a database failure reaches the caller.
    QCoro::Task<> clearPhotoCache();

    // --- Repayments
    // True when only queued (offline or a transient failure), false when the server took it.
    QCoro::Task<bool> recordSaleCreditRepayment(
        QString shopId, QString saleId, std::optional<QString> customerId, QString method, double amount);
    QCoro::Task<GlobalRepaymentResult> recordGlobalCreditRepayment(
        QString shopId, QString customerId, QString method, double amount, QString currency, double shownBalance);
    // The sum of the sale's own unsent repayments that still count; 0 on any failure.
    QCoro::Task<double> remboursementEnAttentePourLaVente(QString shopId, QString saleId);
    // What is left to pay on a credit sale (`sale` as the caller last read it): its own unsent repayments
    // taken off, then the customer's other unsent ones spread over the credit history as last read, with this
    // sale in it, those over every debt reaching it in turn. Never fails: without the queue, the sale's own
    // amount due.
    QCoro::Task<double> resteAPayerSurLaVente(
        QString shopId, std::optional<QString> customerId, CreditSaleSummary sale);
    // Repayments and reminder traces; single-flight.
    QCoro::Task<> flushPending();
    QCoro::Task<> sendToBackend(PendingOperation operation);
    QCoro::Task<> sendRepaymentToBackend(PendingOperation operation);
    // The shop's unsent repayments that still count, by customer, oldest first; empty on any error.
    QCoro::Task<QHash<QString, QList<PendingRepayment>>> remboursementsEnAttente(QString shopId);

    // --- Receivables, due reminders, the customer file
    QCoro::Task<CachedResult<Receivables>> getReceivables(QString shopId);
    QCoro::Task<std::optional<Receivables>> receivablesEnCache(QString shopId);
    QCoro::Task<CachedResult<QList<DueReminder>>> listDueReminders(QString shopId);
    QCoro::Task<std::optional<QList<DueReminder>>> relancesEnCache(QString shopId);
    QCoro::Task<CachedResult<CustomerDetail>> getCustomerDetail(QString customerId, QString shopId);
    QCoro::Task<std::optional<CustomerDetail>> cachedCustomerDetail(QString customerId);
    // Only queued, never sent directly: it travels with the next flushPending.
    QCoro::Task<> recordReminder(QString channel, QString customerId, std::optional<QString> saleId, QString shopId);
    QCoro::Task<> sendReminderToBackend(PendingOperation operation);

    static QString receivablesCacheKey(const QString& shopId);
    static QString dueRemindersCacheKey(const QString& shopId);
    static QString customerDetailCacheKey(const QString& customerId);

private:
    QCoro::Task<bool> online();
    // Online, and no earlier operation on the same customer or sale is still queued.
    QCoro::Task<bool> directementPossible(CreditRepaymentPayload repayment);
    // Posts the repayment when it may go at once (the server's answer), else queues it (none); a refusal
    // passes on, a network failure queues it.
    QCoro::Task<std::optional<ApiResponse>> envoyerOuMettreEnFile(
        QString shopId, CreditRepaymentPayload payload, QString path, QJsonObject body);
    QCoro::Task<LocalDatabase*> db();
    QCoro::Task<Customer> writeServerCustomer(QJsonValue answer);
    // A customer made on this device reaches the server before a change sent at once names it; gives the
    // id the server knows it by.
    QCoro::Task<QString> customerOnServer(QString customerId);
    QCoro::Task<Customer> setActive(QString customerId, QString shopId, bool active);
    QCoro::Task<> doFlushCreations();
    QCoro::Task<> doFlush();
    QCoro::Task<QList<Customer>> netted(QString shopId, QList<Customer> customers);
    QCoro::Task<Receivables> creancesNettes(QString shopId, Receivables receivables);
    QCoro::Task<CustomerDetail> detailNet(CustomerDetail detail);
    QCoro::Task<std::optional<Receivables>> argentDehorsDepuisLaListe(QString shopId);
    QCoro::Task<std::optional<QList<DueReminder>>> relancesDepuisLaListe(QString shopId);
    QCoro::Task<std::optional<CustomerDetail>> detailDepuisLaListe(QString shopId, QString customerId);
    QCoro::Task<QString> deviseDeLaBoutique(QString shopId);
    QCoro::Task<> rafraichirLaFicheApresRemboursement(QString shopId, std::optional<QString> customerId);
    QCoro::Task<> rafraichirArgentDehors(QString shopId);

    // How one of the readings of money owed is fetched, kept on the device and read back.
    template <typename T> struct Lecture
    {
        QString cle; // of the device's copy
        // On the server: built only when the server is asked, so that a copy kept on the device reads even
        // before its address can be (a shop not chosen yet).
        std::function<QString()> chemin;
        QString enveloppe; // the key the answer is kept under; empty: the answer itself
        std::function<T(const QJsonValue&)> decoder; // throws on a malformed answer
        std::function<QCoro::Task<T>(T)> net; // with the unsent repayments
        std::function<QCoro::Task<std::optional<T>>()> depuisLaListe; // from the device's customers
        QString journal; // logged before the reason when the server could not be read
        QString horsLigne; // refusal with neither the server nor a copy
    };
    Lecture<Receivables> lectureDesCreances(const QString& shopId);
    Lecture<QList<DueReminder>> lectureDesRelances(const QString& shopId);
    Lecture<CustomerDetail> lectureDeLaFiche(const QString& shopId, const QString& customerId);
    // Online, the server's answer (kept first); else the device's copy; else what the device's customers tell.
    template <typename T> QCoro::Task<CachedResult<T>> lire(Lecture<T> lecture);
    template <typename T> QCoro::Task<T> chercherEtGarder(Lecture<T> lecture);
    template <typename T> QCoro::Task<std::optional<CachedResult<T>>> copieGardee(Lecture<T> lecture);
    // The device's copy, none on any failure.
    template <typename T> QCoro::Task<std::optional<T>> copieSansEchec(Lecture<T> lecture);

    ApiClient& m_api;
    DatabaseHelper& m_database;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_snapshots;
    SyncQueueService m_queue;
    PasseUnique m_creationPass;
    PasseUnique m_pendingPass;
    KeptPhotos m_photos;
};
