/*
 * Reads and writes a shop's invoice settings on the server and mirrors them, with the signature
 * and stamp pictures, in the device's snapshot cache. The three writing methods require a
 * connection, send their request and then return what rafraichir gives, not the values they sent.
 * rafraichir stores the settings and hands them to rangerImage once per picture. A kept picture is
 * stamped with the settings' updatedAt and imageEnCache asks for that same stamp, so the settings
 * passed in decide which version can be found.
 */
#include "features/invoice/data/invoice_settings_repository.h"

#include "core/local_db/kept_picture.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"

namespace {

QString url(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/invoice-settings");
}

// The version stamp of a picture: the settings' time, in UTC.
QString dateDeVersion(const QDateTime& instant)
{
    // UTC keeps the stamp identical whatever the device's time zone: 10:00 at UTC+1 and 09:00 UTC
    // give the same text, so a kept picture still matches its settings.
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

bool presente(const InvoiceSettings& settings, ImageFacture image)
{
    return image == ImageFacture::signature ? settings.hasSignature : settings.hasStamp;
}

// The words of the offline message for one picture.
QString actionSurLImage(ImageFacture image, bool envoi)
{
    const QString what
        = image == ImageFacture::signature ? QStringLiteral("la signature") : QStringLiteral("le cachet");
    return (envoi ? QStringLiteral("envoyer ") : QStringLiteral("retirer ")) + what;
}

std::optional<QString> nettoye(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

InvoiceSettingsRepository::InvoiceSettingsRepository(ApiClient& api, DatabaseHelper& database, Clock& clock)
    : m_api(api), m_connectivity(std::make_unique<ConnectivityService>()), m_snapshots(database, clock)
{
}

QCoro::Task<InvoiceSettings> InvoiceSettingsRepository::reglagesEnCache(QString shopId)
{
    auto reading = m_snapshots.read(cleReglages(shopId));
    const std::optional<CachedSnapshot> kept = co_await std::move(reading);
    if (!kept)
        co_return InvoiceSettings {};
    co_return InvoiceSettings::fromJson(kept->payload);
}

QCoro::Task<InvoiceSettings> InvoiceSettingsRepository::rafraichir(QString shopId)
{
    auto checking = m_connectivity->hasConnection();
    // Offline, nothing is written: the kept settings are returned and the kept pictures stay as
    // they are.
    if (!co_await std::move(checking)) {
        auto kept = reglagesEnCache(shopId);
        co_return co_await std::move(kept);
    }
    auto reading = m_api.get(url(shopId));
    const ApiResponse response = co_await std::move(reading);
    const InvoiceSettings settings = InvoiceSettings::fromJson(objetDe(response.data));
    // Saved before the pictures are fetched, so the new mentions are already on the device if a
    // picture download fails.
    auto saving = m_snapshots.save(cleReglages(shopId), settings.toJson());
    co_await std::move(saving);
    auto signature = rangerImage(shopId, ImageFacture::signature, settings);
    co_await std::move(signature);
    auto stamp = rangerImage(shopId, ImageFacture::cachet, settings);
    co_await std::move(stamp);
    co_return settings;
}

QCoro::Task<> InvoiceSettingsRepository::rangerImage(QString shopId, ImageFacture image, InvoiceSettings settings)
{
    const QString key = cleImage(shopId, image);
    // A picture the server no longer has is dropped here too, so it stops appearing on offline
    // invoices. Settings without updatedAt take the same path, since no version stamp can be made
    // for them.
    if (!presente(settings, image) || !settings.updatedAt) {
        auto removing = m_snapshots.remove(key);
        co_await std::move(removing);
        co_return;
    }
    const QString path = url(shopId) + QLatin1Char('/') + cheminDeLImage(image);
    // The download is passed as a function for refreshKeptPicture to call. It uses this
    // repository, which must therefore outlive the task.
    auto refreshing = refreshKeptPicture(
        m_snapshots, key, dateDeVersion(*settings.updatedAt), [this, path] { return m_api.getBytes(path); });
    co_await std::move(refreshing);
}

QCoro::Task<std::optional<QByteArray>> InvoiceSettingsRepository::imageEnCache(
    QString shopId, InvoiceSettings settings, ImageFacture image)
{
    // Same condition as in rangerImage; it also guards the dereference of updatedAt below.
    if (!presente(settings, image) || !settings.updatedAt)
        co_return std::nullopt;
    auto reading = keptPicture(m_snapshots, cleImage(shopId, image), dateDeVersion(*settings.updatedAt));
    co_return co_await std::move(reading);
}

QCoro::Task<InvoiceSettings> InvoiceSettingsRepository::enregistrer(QString shopId, std::optional<QString> rccm,
    std::optional<QString> fiscalRegime, std::optional<double> vatRate, std::optional<QString> city,
    std::optional<QString> signatory)
{
    auto guard = requireConnection(*m_connectivity, QStringLiteral("enregistrer les réglages de la facture"));
    co_await std::move(guard);
    // The five keys are part of every save, so an absent argument is sent as null. A caller
    // changing one field must pass the current values of the others.
    const QJsonObject body { { QStringLiteral("rccm"), texteOuNul(nettoye(rccm)) },
        { QStringLiteral("fiscalRegime"), texteOuNul(nettoye(fiscalRegime)) },
        { QStringLiteral("vatRate"), nombreOuNul(vatRate) }, { QStringLiteral("city"), texteOuNul(nettoye(city)) },
        { QStringLiteral("signatory"), texteOuNul(nettoye(signatory)) } };
    auto sending = m_api.put(url(shopId), body);
    co_await std::move(sending);
    auto reading = rafraichir(shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<InvoiceSettings> InvoiceSettingsRepository::envoyerImage(
    QString shopId, ImageFacture image, QByteArray bytes, QString contentType)
{
    auto guard = requireConnection(*m_connectivity, actionSurLImage(image, true));
    co_await std::move(guard);
    MultipartForm form;
    // Only the exact type "image/png" gives a ".png" name; another type gives ".jpg".
    form.files.append({ QStringLiteral("image"),
        cheminDeLImage(image)
            + (contentType == QLatin1String("image/png") ? QStringLiteral(".png") : QStringLiteral(".jpg")),
        checkedMediaType(contentType), bytes });
    ApiRequest request;
    request.method = QStringLiteral("POST");
    request.path = url(shopId) + QLatin1Char('/') + cheminDeLImage(image);
    request.multipart = std::move(form);
    auto sending = m_api.send(std::move(request));
    co_await std::move(sending);
    auto reading = rafraichir(shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<InvoiceSettings> InvoiceSettingsRepository::retirerImage(QString shopId, ImageFacture image)
{
    auto guard = requireConnection(*m_connectivity, actionSurLImage(image, false));
    co_await std::move(guard);
    auto sending = m_api.del(url(shopId) + QLatin1Char('/') + cheminDeLImage(image));
    co_await std::move(sending);
    // This read also clears the device: once the server reports the picture gone, rangerImage
    // removes its snapshot.
    auto reading = rafraichir(shopId);
    co_return co_await std::move(reading);
}

QCoro::Task<> InvoiceSettingsRepository::oublierSurCeTelephone(EntitySnapshotCache cache)
{
    // The two prefixes must match those of cleImage and cleReglages; a key renamed there alone
    // would survive the sign-out.
    auto pictures = cache.removeByPrefix(QStringLiteral("invoice_image:"));
    co_await std::move(pictures);
    auto settings = cache.removeByPrefix(QStringLiteral("invoice_settings:"));
    co_await std::move(settings);
}
