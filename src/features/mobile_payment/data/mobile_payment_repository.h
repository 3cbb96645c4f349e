#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "features/mobile_payment/domain/mobile_payment_account.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <memory>

class ApiClient;
class ConnectivityService;
struct ApiRequest;
struct ApiResponse;

// The shop's receiving accounts and their QR images, read from the server and kept on the device so
// that a seller can show them offline. Writes need a connection.
class MobilePaymentRepository
{
public:
    MobilePaymentRepository(
        ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    ~MobilePaymentRepository();

    static QString cleComptes(const QString& shopId);
    static QString cleQr(const QString& shopId, const QString& operatorCode);

    QCoro::Task<bool> enLigne();
    QCoro::Task<QList<MobilePaymentAccount>> rafraichir(QString shopId);
    QCoro::Task<QList<MobilePaymentAccount>> comptesEnCache(QString shopId);
    QCoro::Task<std::optional<QByteArray>> qrEnCache(QString shopId, MobilePaymentAccount account);
    QCoro::Task<MobilePaymentAccount> enregistrer(
        QString shopId, QString operatorCode, QString phone, QString holderName, QString merchantCode);
    QCoro::Task<MobilePaymentAccount> envoyerQr(
        QString shopId, QString operatorCode, QByteArray bytes, QString contentType);
    QCoro::Task<MobilePaymentAccount> retirerQr(QString shopId, QString operatorCode);
    QCoro::Task<> retirer(QString shopId, QString operatorCode);

private:
    QCoro::Task<ApiResponse> envoyer(QString action, ApiRequest request);
    // The account as the server saved it.
    QCoro::Task<MobilePaymentAccount> compteEnvoye(QString action, ApiRequest request);
    QCoro::Task<> mettreAJourLeQr(QString shopId, QString operatorCode, std::optional<MobilePaymentAccount> account);
    QCoro::Task<> garderLesComptes(QString shopId, QList<MobilePaymentAccount> accounts);
    // Keeps a change the server has just accepted (the account as saved, or none once removed) in the device's
    // copy at once, and over every list of the server until one shows it; then reads the list again.
    QCoro::Task<> retenirLeChangement(
        QString shopId, QString operatorCode, std::optional<MobilePaymentAccount> account);

    ApiClient& m_api;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_snapshots;
    // The changes made from this device that no list of the server has shown yet, by shop and operator.
    QHash<QString, QHash<QString, std::optional<MobilePaymentAccount>>> m_changements;
};
