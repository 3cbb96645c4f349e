#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/invoice/domain/invoice_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>

class ApiClient;

// A shop's invoice mentions and its signature and stamp pictures, kept in the snapshot cache for offline invoices.
class InvoiceSettingsRepository
{
public:
    explicit InvoiceSettingsRepository(
        ApiClient& api, DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    InvoiceSettingsRepository(const InvoiceSettingsRepository&) = delete;
    InvoiceSettingsRepository& operator=(const InvoiceSettingsRepository&) = delete;

    // The copy kept on this device, the empty settings when none; never calls the network.
    QCoro::Task<InvoiceSettings> reglagesEnCache(QString shopId);
    // The server's settings, kept with both pictures of their version; the kept copy when offline.
    QCoro::Task<InvoiceSettings> rafraichir(QString shopId);
    // The picture kept for exactly these settings, or nothing.
    QCoro::Task<std::optional<QByteArray>> imageEnCache(QString shopId, InvoiceSettings settings, ImageFacture image);
    // Saves the mentions (online only): texts trimmed, blank ones as null; then reads the settings again.
    QCoro::Task<InvoiceSettings> enregistrer(QString shopId, std::optional<QString> rccm,
        std::optional<QString> fiscalRegime, std::optional<double> vatRate, std::optional<QString> city,
        std::optional<QString> signatory);
    // Uploads one picture (online only) as "signature.png"/"stamp.jpg"…; then reads the settings again.
    QCoro::Task<InvoiceSettings> envoyerImage(
        QString shopId, ImageFacture image, QByteArray bytes, QString contentType);
    // Deletes one picture on the server (online only); then reads the settings again.
    QCoro::Task<InvoiceSettings> retirerImage(QString shopId, ImageFacture image);

    // Removes the pictures, then the settings, of every shop from `cache` (sign-out); a database failure
    // reaches the caller.
    static QCoro::Task<> oublierSurCeTelephone(EntitySnapshotCache cache);

    static QString cleReglages(const QString& shopId) { return QStringLiteral("invoice_settings:") + shopId; }
    static QString cleImage(const QString& shopId, ImageFacture image)
    {
        return QStringLiteral("invoice_image:") + shopId + QLatin1Char(':') + cheminDeLImage(image);
    }

private:
    QCoro::Task<> rangerImage(QString shopId, ImageFacture image, InvoiceSettings settings);

    ApiClient& m_api;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_snapshots;
};
