/*
 * Keeps a shop's mobile payment accounts and their QR images on the device, and changes them
 * through the server. A change is sent first; once answered, retenirLeChangement records it in
 * m_changements, rewrites the kept list and ends with rafraichir. That one reads the server's
 * list, lays the recorded changes over it, keeps the result and brings each operator's image up to
 * date. m_changements is held in memory by shop and operator, with an empty optional for a removed
 * account, and an entry goes once a server list shows it.
 */
#include "features/mobile_payment/data/mobile_payment_repository.h"

#include "core/local_db/kept_picture.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"
#include "core/network/requete_api.h"

#include <QJsonArray>
#include <algorithm>

namespace {

QString comptesPath(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/mobile-payment-accounts");
}

QString comptePath(const QString& shopId, const QString& operatorCode, const QString& tail = QString())
{
    return comptesPath(shopId) + QLatin1Char('/') + apiSegment(operatorCode) + tail;
}

// Forgets the device's changes that this list of the server shows (the account saved, or an account removed
// that is no longer listed).
void oublierLesChangementsMontres(
    const QList<MobilePaymentAccount>& listed, QHash<QString, std::optional<MobilePaymentAccount>>& changements)
{
    changements.removeIf([&listed](const QHash<QString, std::optional<MobilePaymentAccount>>::iterator& it) {
        const std::optional<MobilePaymentAccount> onServer = compteDeLOperateur(listed, it.key());
        const std::optional<MobilePaymentAccount>& mine = it.value();
        // A change stamped 10:05 stays while the server lists 10:00 or no account at all, and goes
        // once it lists 10:05 or later. A removal goes when the operator is no longer listed.
        return mine ? onServer && onServer->updatedAt >= mine->updatedAt : !onServer;
    });
}

// The accounts with the device's changes in place of what they changed.
QList<MobilePaymentAccount> avecLesChangementsDeLAppareil(
    QList<MobilePaymentAccount> accounts, const QHash<QString, std::optional<MobilePaymentAccount>>& changements)
{
    for (auto it = changements.cbegin(); it != changements.cend(); ++it) {
        const QString operatorCode = it.key();
        // Searched again for each change, since erase and append can invalidate earlier iterators.
        // An account changed here is replaced in place, which keeps the list's order; a removal of
        // an unlisted account does nothing.
        const auto place = std::find_if(accounts.begin(), accounts.end(),
            [&operatorCode](const MobilePaymentAccount& a) { return a.operatorCode == operatorCode; });
        if (place != accounts.end() && it.value())
            *place = *it.value();
        else if (place != accounts.end())
            accounts.erase(place);
        else if (it.value())
            accounts.append(*it.value());
    }
    return accounts;
}

} // namespace

MobilePaymentRepository::MobilePaymentRepository(ApiClient& api, DatabaseHelper& database, Clock& clock)
    : m_api(api), m_connectivity(std::make_unique<ConnectivityService>()), m_snapshots(database, clock)
{
}

MobilePaymentRepository::~MobilePaymentRepository() = default;

QString MobilePaymentRepository::cleComptes(const QString& shopId)
{
    return QStringLiteral("mobile_payment_accounts:") + shopId;
}

// The key names no version: each operator has one image slot, and the account's updatedAtText kept
// with the image tells which version it is.
QString MobilePaymentRepository::cleQr(const QString& shopId, const QString& operatorCode)
{
    return QStringLiteral("mobile_payment_qr:") + shopId + QLatin1Char(':') + operatorCode;
}

QCoro::Task<bool> MobilePaymentRepository::enLigne()
{
    auto asking = m_connectivity->hasConnection();
    co_return co_await std::move(asking);
}

QCoro::Task<ApiResponse> MobilePaymentRepository::envoyer(QString action, ApiRequest request)
{
    return envoyerEnLigne(*m_connectivity, m_api, std::move(action), std::move(request));
}

// Offline, this returns the kept list and leaves the images alone. Online, an error while reading
// or parsing the list goes to the caller, with the kept list untouched.
QCoro::Task<QList<MobilePaymentAccount>> MobilePaymentRepository::rafraichir(QString shopId)
{
    auto asking = enLigne();
    if (!co_await std::move(asking)) {
        auto cached = comptesEnCache(shopId);
        co_return co_await std::move(cached);
    }
    auto reading = m_api.get(comptesPath(shopId));
    const ApiResponse response = co_await std::move(reading);
    // A null answer counts as an empty list, so only accounts recorded in m_changements would
    // remain.
    const QJsonValue answer = response.data.isNull() ? QJsonValue(QJsonArray()) : response.data;
    const QList<MobilePaymentAccount> listed
        = listeDe<MobilePaymentAccount>(answer, [](const QJsonObject& o) { return MobilePaymentAccount::fromJson(o); });
    // A change made here wins over a list that does not show it yet (a read that crossed it, a late server).
    oublierLesChangementsMontres(listed, m_changements[shopId]);
    // Must follow the forgetting: a recorded change of 10:05 laid over a server version of 10:20
    // would bring the older account back.
    const QList<MobilePaymentAccount> accounts = avecLesChangementsDeLAppareil(listed, m_changements[shopId]);
    // Kept before the images are fetched, so a failed download does not cost the new list.
    auto keeping = garderLesComptes(shopId, accounts);
    co_await std::move(keeping);
    // Goes through the operators on offer, not the accounts listed, so that one whose account has
    // gone also has its image removed.
    for (const QString& operatorCode : operateursProposes()) {
        auto updating = mettreAJourLeQr(shopId, operatorCode, compteDeLOperateur(accounts, operatorCode));
        co_await std::move(updating);
    }
    co_return accounts;
}

QCoro::Task<> MobilePaymentRepository::garderLesComptes(QString shopId, QList<MobilePaymentAccount> accounts)
{
    QJsonArray list;
    for (const MobilePaymentAccount& account : accounts)
        list.append(account.toJson());
    auto saving = m_snapshots.save(cleComptes(shopId), QJsonObject { { QStringLiteral("accounts"), list } });
    co_await std::move(saving);
}

QCoro::Task<> MobilePaymentRepository::retenirLeChangement(
    QString shopId, QString operatorCode, std::optional<MobilePaymentAccount> account)
{
    // Recorded before the first co_await, so a refresh already waiting for its list will lay this
    // change over it.
    m_changements[shopId].insert(operatorCode, account);
    auto cached = comptesEnCache(shopId);
    const QList<MobilePaymentAccount> kept = co_await std::move(cached);
    // Written before the refresh, so the device shows the change even if the server cannot be read
    // again.
    auto keeping = garderLesComptes(shopId, avecLesChangementsDeLAppareil(kept, m_changements[shopId]));
    co_await std::move(keeping);
    // A QR image kept for another version of the account is never shown (its time differs); one of an account
    // removed, or without QR now, goes.
    if (!account || !account->hasQr) {
        auto forgetting = m_snapshots.oublier(cleQr(shopId, operatorCode));
        co_await std::move(forgetting);
    }
    auto refreshing = rafraichir(shopId);
    co_await std::move(refreshing);
}

// For the requests whose answer is the account as it now stands. retirer calls envoyer directly,
// as it has no account to read back.
QCoro::Task<MobilePaymentAccount> MobilePaymentRepository::compteEnvoye(QString action, ApiRequest request)
{
    auto sending = envoyer(std::move(action), std::move(request));
    const ApiResponse response = co_await std::move(sending);
    co_return MobilePaymentAccount::fromJson(objetDe(response.data));
}

QCoro::Task<> MobilePaymentRepository::mettreAJourLeQr(
    QString shopId, QString operatorCode, std::optional<MobilePaymentAccount> account)
{
    const QString key = cleQr(shopId, operatorCode);
    if (!account || !account->hasQr) {
        auto removing = m_snapshots.remove(key);
        co_await std::move(removing);
        co_return;
    }
    // A QR not downloaded is tried again at the next refresh; the screens say it has not reached this device.
    const QString path = comptePath(shopId, operatorCode, QStringLiteral("/qr"));
    // The download is passed as a function, to be called only if the kept image does not carry
    // this account's time. It holds its own copy of path.
    auto refreshing
        = refreshKeptPicture(m_snapshots, key, account->updatedAtText(), [this, path] { return m_api.getBytes(path); });
    co_await std::move(refreshing);
}

QCoro::Task<QList<MobilePaymentAccount>> MobilePaymentRepository::comptesEnCache(QString shopId)
{
    auto reading = m_snapshots.read(cleComptes(shopId));
    const std::optional<CachedSnapshot> entry = co_await std::move(reading);
    QList<MobilePaymentAccount> accounts;
    // Nothing kept yet gives an empty list, which callers cannot tell from a shop without
    // accounts.
    if (!entry)
        co_return accounts;
    for (const QJsonValue& element : entry->payload.value(QStringLiteral("accounts")).toArray())
        if (element.isObject())
            accounts.append(MobilePaymentAccount::fromJson(element.toObject()));
    co_return accounts;
}

// Takes the whole account because two of its fields are needed: operatorCode finds the slot and
// updatedAtText says which version is wanted.
QCoro::Task<std::optional<QByteArray>> MobilePaymentRepository::qrEnCache(QString shopId, MobilePaymentAccount account)
{
    if (!account.hasQr)
        co_return std::nullopt;
    auto reading = keptPicture(m_snapshots, cleQr(shopId, account.operatorCode), account.updatedAtText());
    co_return co_await std::move(reading);
}

QCoro::Task<MobilePaymentAccount> MobilePaymentRepository::enregistrer(
    QString shopId, QString operatorCode, QString phone, QString holderName, QString merchantCode)
{
    const QString code = merchantCode.trimmed();
    ApiRequest request = requeteApi("PUT", comptePath(shopId, operatorCode));
    // A merchant code of spaces alone is sent as null, and " 123 " as "123"; phone and holderName
    // go as given.
    request.json = QJsonObject { { QStringLiteral("phone"), phone }, { QStringLiteral("holderName"), holderName },
        { QStringLiteral("merchantCode"), code.isEmpty() ? QJsonValue() : QJsonValue(code) } };
    auto sending = compteEnvoye(QStringLiteral("enregistrer un numéro de paiement"), std::move(request));
    // The server's version is what gets recorded, not the arguments: its updatedAt decides later
    // when the change can be forgotten. If the request throws, nothing is recorded.
    const MobilePaymentAccount saved = co_await std::move(sending);
    auto keeping = retenirLeChangement(shopId, operatorCode, saved);
    co_await std::move(keeping);
    co_return saved;
}

QCoro::Task<MobilePaymentAccount> MobilePaymentRepository::envoyerQr(
    QString shopId, QString operatorCode, QByteArray bytes, QString contentType)
{
    ApiRequest request = envoiDImage(
        comptePath(shopId, operatorCode, QStringLiteral("/qr")), QStringLiteral("qr"), bytes, contentType);
    auto sending = compteEnvoye(QStringLiteral("envoyer le QR code"), std::move(request));
    // The answer is needed before the image can be kept, as the image is filed under the time it
    // carries.
    const MobilePaymentAccount saved = co_await std::move(sending);
    // Kept at once, so the refresh that follows finds it current and downloads nothing.
    auto saving = m_snapshots.save(cleQr(shopId, operatorCode), keptPictureEntry(saved.updatedAtText(), bytes));
    co_await std::move(saving);
    auto keeping = retenirLeChangement(shopId, operatorCode, saved);
    co_await std::move(keeping);
    co_return saved;
}

QCoro::Task<MobilePaymentAccount> MobilePaymentRepository::retirerQr(QString shopId, QString operatorCode)
{
    auto sending = compteEnvoye(QStringLiteral("retirer le QR code"),
        requeteApi("DELETE", comptePath(shopId, operatorCode, QStringLiteral("/qr"))));
    // Once the answered account has hasQr false, retenirLeChangement drops the kept image as well.
    const MobilePaymentAccount saved = co_await std::move(sending);
    auto keeping = retenirLeChangement(shopId, operatorCode, saved);
    co_await std::move(keeping);
    co_return saved;
}

QCoro::Task<> MobilePaymentRepository::retirer(QString shopId, QString operatorCode)
{
    auto sending = envoyer(
        QStringLiteral("retirer un numéro de paiement"), requeteApi("DELETE", comptePath(shopId, operatorCode)));
    co_await std::move(sending);
    // The server has dropped the account: never show it again, even if the refresh that follows fails.
    auto keeping = retenirLeChangement(shopId, operatorCode, std::nullopt);
    // The empty optional hides the account until a server list omits it, or until a later save for
    // the same operator overwrites the entry.
    co_await std::move(keeping);
}
