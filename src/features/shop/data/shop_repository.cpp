/*
 * Reads shops and their categories from the server or the device, and sends changes to the server
 * before touching local data. Changes to a shop go through writeShop, which sends the request
 * through sendOnline and then stores the returned shop with cacheShop. Full listings take another
 * path: refreshFromBackend replaces the organisation's rows in one transaction, while
 * listCategories keeps the raw answer as a snapshot. The reads localShops and cachedCategories
 * serve what those calls left behind, so they know nothing newer than the last successful write.
 */
#include "features/shop/data/shop_repository.h"

#include "core/local_db/database_error.h"
#include "core/local_db/lignes_decodees.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"
#include "core/network/requete_api.h"
#include "core/session/session_store.h"
#include "platform/errors/app_errors.h"

#include <QDebug>
#include <QJsonArray>

namespace {

const QString shopsTable = QStringLiteral("shops");

// listCategories saves and cachedCategories reads under this same key, one per shop: shop "s1"
// gives "shop_categories:s1".
QString categoriesCacheKey(const QString& shopId)
{
    return QStringLiteral("shop_categories:") + shopId;
}

QString categoriesPath(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/categories");
}

QString shopsPath(const QString& organizationId)
{
    return apiPath(u"organizations", organizationId) + QStringLiteral("/shops");
}

// The shop id goes through apiSegment, but `tail` is appended as it is, so it must bring its own
// leading slash: "/closure" gives the shops path, then "/", the id segment and "/closure".
QString shopPath(const QString& organizationId, const QString& shopId, const QString& tail = QString())
{
    return shopsPath(organizationId) + QLatin1Char('/') + apiSegment(shopId) + tail;
}

ApiRequest requete(const char* method, QString path, std::optional<QJsonObject> body = std::nullopt)
{
    ApiRequest request = requeteApi(method, std::move(path));
    // Without a body the request's json stays as requeteApi left it, which is how the GET and
    // DELETE calls here are sent.
    if (body)
        request.json = QJsonValue(*body);
    return request;
}

} // namespace

// The connectivity service belongs to this repository, whereas the API client, session, database
// and clock are held by reference and must outlive it.
ShopRepository::ShopRepository(ApiClient& api, SessionStore& session, DatabaseHelper& database, Clock& clock)
    : m_api(api),
      m_session(session),
      m_database(database),
      m_clock(clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_snapshots(database, clock)
{
}

// Defined here because the header only forward-declares ConnectivityService, and destroying the
// unique_ptr needs the complete type.
ShopRepository::~ShopRepository() = default;

QCoro::Task<ApiResponse> ShopRepository::sendOnline(QString action, ApiRequest request)
{
    return envoyerEnLigne(*m_connectivity, m_api, std::move(action), std::move(request));
}

// Awaits the server's answer before caching it: a refused or failed request throws out of the
// first await, so the local row keeps its previous content.
QCoro::Task<Shop> ShopRepository::writeShop(QString action, ApiRequest request)
{
    auto sending = sendOnline(std::move(action), std::move(request));
    const ApiResponse response = co_await std::move(sending);
    auto caching = cacheShop(response.data);
    co_return co_await std::move(caching);
}

QCoro::Task<QList<Shop>> ShopRepository::localShops()
{
    auto session = m_session.organizationId();
    const std::optional<QString> organizationId = co_await std::move(session);
    // An absent organisation and an empty one count alike, and neither reaches the database.
    if (!organizationId || organizationId->isEmpty())
        co_return QList<Shop> {};
    auto reading = lignesDecodees<Shop>(
        m_database, shopsTable, QStringLiteral("organization_id = ?"), { *organizationId }, QStringLiteral("name ASC"));
    co_return co_await std::move(reading);
}

// Needs both an organisation and a connection to ask the server. The list returned online is the
// parsed answer itself, in the server's order and with the logo flag and business sector, which
// the rows read by localShops lack.
QCoro::Task<QList<Shop>> ShopRepository::refreshFromBackend()
{
    auto session = m_session.organizationId();
    const std::optional<QString> organizationId = co_await std::move(session);
    auto asking = m_connectivity->hasConnection();
    const bool online = co_await std::move(asking);
    if (!organizationId || organizationId->isEmpty() || !online) {
        auto local = localShops();
        co_return co_await std::move(local);
    }
    auto reading = m_api.get(shopsPath(*organizationId));
    const ApiResponse response = co_await std::move(reading);
    // Parsing comes before storing, so an answer that cannot be parsed throws while the local
    // table is still intact.
    QList<Shop> shops = listeDe<Shop>(response.data, &Shop::fromJson);
    // Unlike in cacheShop, a failed local write is not caught here and fails the refresh.
    auto storing = applyRemoteShops(*organizationId, shops);
    co_await std::move(storing);
    co_return shops;
}

// Builds the rows and the delete condition first, then runs both in a single transaction. For
// organisation "o1" and shops "a" and "b", the condition is "organization_id = ? AND id NOT IN
// (?,?)" with the arguments o1, a, b.
QCoro::Task<> ShopRepository::applyRemoteShops(QString organizationId, QList<Shop> shops)
{
    // One reading of the clock gives every row of the batch the same sync stamp.
    const QDateTime now = m_clock.now();
    QList<QVariantMap> rows;
    // The organisation comes first because its placeholder is the first in the condition; the shop
    // ids follow in the order of theirs.
    QVariantList pruneArguments { organizationId };
    for (const Shop& shop : shops) {
        rows.append(shop.toRow(now));
        pruneArguments.append(shop.id);
    }
    QString prune = QStringLiteral("organization_id = ?");
    // With no shops received the condition keeps only the organisation test, so all of that
    // organisation's rows are removed. Rows of other organisations stay in either case.
    if (!shops.isEmpty()) {
        const QStringList placeholders(shops.size(), QStringLiteral("?"));
        prune += QStringLiteral(" AND id NOT IN (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // The lambda holds its own copies of the rows, condition and arguments, so it does not depend
    // on the locals of this coroutine.
    auto writing = db->transaction([rows, prune, pruneArguments](SqlExecutor& sql) {
        for (const QVariantMap& row : rows)
            sql.insert(shopsTable, row, ConflictRule::Replace);
        sql.remove(shopsTable, prune, pruneArguments);
    });
    co_await std::move(writing);
}

// Removes without a condition, hence the rows of every organisation. The category snapshots are
// held through m_snapshots and are not cleared here.
QCoro::Task<> ShopRepository::clearLocalCache()
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto removing = db->remove(shopsTable);
    co_await std::move(removing);
}

QCoro::Task<Shop> ShopRepository::cacheShop(QJsonValue answer)
{
    // Parsing stays outside the try block: an answer that is not a valid shop fails the call,
    // since there would be nothing to return or store.
    const Shop shop = Shop::fromJson(objetDe(answer));
    // The server has applied the change: a failed local write must not turn it into a failure, or a
    // retry would apply it twice (a second shop). The next refresh repairs the row.
    std::exception_ptr failure;
    // Everything that touches the database is inside, including opening it, so that failure is
    // logged as well and the parsed shop is still returned.
    try {
        auto opening = m_database.database();
        LocalDatabase* db = co_await std::move(opening);
        auto writing = db->insert(shopsTable, shop.toRow(m_clock.now()), ConflictRule::Replace);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qWarning().noquote() << QStringLiteral("Boutique non enregistrée sur ce téléphone : ")
                + texteDeJournal(failure);
    co_return shop;
}

// The two optional values are left out of the body when absent, whereas closeShop and
// updateReceiptSettings send their keys in every case.
QCoro::Task<Shop> ShopRepository::createShop(QString organizationId, QString name, QString currency,
    std::optional<QString> timeZone, std::optional<QString> businessSector)
{
    QJsonObject body { { QStringLiteral("shopName"), name }, { QStringLiteral("currency"), currency } };
    if (timeZone)
        body.insert(QStringLiteral("timeZone"), *timeZone);
    if (businessSector)
        body.insert(QStringLiteral("businessSector"), *businessSector);
    auto writing = writeShop(QStringLiteral("créer une boutique"), requete("POST", shopsPath(organizationId), body));
    co_return co_await std::move(writing);
}

QCoro::Task<Shop> ShopRepository::renameShop(QString organizationId, QString shopId, QString name)
{
    const QJsonObject body { { QStringLiteral("name"), name } };
    auto writing = writeShop(
        QStringLiteral("corriger le nom de la boutique"), requete("PATCH", shopPath(organizationId, shopId), body));
    co_return co_await std::move(writing);
}

// Closing posts to the shop's "/closure" path and reopenShop deletes that same path; both store
// the shop that comes back.
QCoro::Task<Shop> ShopRepository::closeShop(QString organizationId, QString shopId, std::optional<QString> reason)
{
    const QJsonObject body { { QStringLiteral("reason"), texteOuNul(reason) } };
    auto writing = writeShop(QStringLiteral("fermer cette boutique"),
        requete("POST", shopPath(organizationId, shopId, QStringLiteral("/closure")), body));
    co_return co_await std::move(writing);
}

QCoro::Task<Shop> ShopRepository::reopenShop(QString organizationId, QString shopId)
{
    auto writing = writeShop(QStringLiteral("rouvrir cette boutique"),
        requete("DELETE", shopPath(organizationId, shopId, QStringLiteral("/closure"))));
    co_return co_await std::move(writing);
}

// All four keys go out on each call, whether or not they have a value. A caller changing one
// setting therefore passes the other three with it.
QCoro::Task<Shop> ShopRepository::updateReceiptSettings(QString organizationId, QString shopId,
    std::optional<QString> registerNumber, std::optional<QString> openingHours,
    std::optional<QString> receiptFooterMessage, std::optional<QString> taxId)
{
    const QJsonObject body {
        { QStringLiteral("registerNumber"), texteOuNul(registerNumber) },
        { QStringLiteral("openingHours"), texteOuNul(openingHours) },
        { QStringLiteral("receiptFooterMessage"), texteOuNul(receiptFooterMessage) },
        { QStringLiteral("taxId"), texteOuNul(taxId) },
    };
    auto writing = writeShop(QStringLiteral("modifier les réglages du ticket"),
        requete("PATCH", shopPath(organizationId, shopId, QStringLiteral("/receipt-settings")), body));
    co_return co_await std::move(writing);
}

// Both windows are sent together, and their values are not checked for range here.
QCoro::Task<Shop> ShopRepository::updateSaleWindows(
    QString organizationId, QString shopId, int saleCancellationWindowDays, int saleReturnWindowDays)
{
    const QJsonObject body {
        { QStringLiteral("saleCancellationWindowDays"), saleCancellationWindowDays },
        { QStringLiteral("saleReturnWindowDays"), saleReturnWindowDays },
    };
    auto writing = writeShop(QStringLiteral("modifier ces délais"),
        requete("PATCH", shopPath(organizationId, shopId, QStringLiteral("/sale-windows")), body));
    co_return co_await std::move(writing);
}

// The server answers with the updated shop, which goes through the same caching as other writes.
// The returned value carries the logo flag; the stored row does not.
QCoro::Task<Shop> ShopRepository::uploadShopLogo(
    QString organizationId, QString shopId, QByteArray bytes, QString contentType)
{
    ApiRequest request = envoiDImage(
        shopPath(organizationId, shopId, QStringLiteral("/logo")), QStringLiteral("logo"), bytes, contentType);
    auto writing = writeShop(QStringLiteral("envoyer le logo"), std::move(request));
    co_return co_await std::move(writing);
}

// Both settings below must be in place before sending, because the answer is taken from `bytes`
// and not from parsed data. Nothing is stored, so each call needs a connection.
QCoro::Task<QByteArray> ShopRepository::getShopLogo(QString organizationId, QString shopId)
{
    ApiRequest request = requete("GET", shopPath(organizationId, shopId, QStringLiteral("/logo")));
    request.wantBytes = true;
    request.answerKind = AnswerKind::Picture;
    auto reading = sendOnline(QStringLiteral("charger le logo de la boutique"), std::move(request));
    co_return (co_await std::move(reading)).bytes;
}

// The answer is discarded and no local row changes, since this addresses the organisation and not
// one of its shops.
QCoro::Task<> ShopRepository::renameOrganization(QString organizationId, QString name)
{
    const QJsonObject body { { QStringLiteral("name"), name } };
    auto sending = sendOnline(QStringLiteral("corriger le nom du commerce"),
        requete("PATCH", apiPath(u"organizations", organizationId), body));
    co_await std::move(sending);
}

// Asks the API directly, without sendOnline's connectivity check. The answer is parsed before it
// is saved, so one that does not parse throws and leaves the previous snapshot in place.
QCoro::Task<QList<ShopCategory>> ShopRepository::listCategories(QString shopId)
{
    auto reading = m_api.get(categoriesPath(shopId));
    const ApiResponse response = co_await std::move(reading);
    QList<ShopCategory> categories = listeDe<ShopCategory>(response.data, &ShopCategory::fromJson);
    try {
        // The raw answer is wrapped in an object under "categories", the key cachedCategories
        // looks up when it parses the snapshot.
        auto saving = m_snapshots.save(
            categoriesCacheKey(shopId), QJsonObject { { QStringLiteral("categories"), response.data } });
        co_await std::move(saving);
    } catch (...) {
        // The snapshot only serves offline screens; the fresh list stands without it.
    }
    co_return categories;
}

// Rebuilds the list with the same parser as listCategories, so both apply the same rules to each
// entry.
QCoro::Task<std::optional<QList<ShopCategory>>> ShopRepository::cachedCategories(QString shopId)
{
    auto reading = m_snapshots.copieDecodee(categoriesCacheKey(shopId), [](const CachedSnapshot& snapshot) {
        return listeDe<ShopCategory>(snapshot.payload.value(QStringLiteral("categories")), &ShopCategory::fromJson);
    });
    co_return co_await std::move(reading);
}

// Neither this method nor the rename and delete below update the snapshot: cachedCategories shows
// their effect after the next successful listCategories.
QCoro::Task<ShopCategory> ShopRepository::createCategory(QString shopId, QString name)
{
    const QJsonObject body { { QStringLiteral("name"), name } };
    auto sending = sendOnline(QStringLiteral("créer un rayon"), requete("POST", categoriesPath(shopId), body));
    const ApiResponse response = co_await std::move(sending);
    co_return ShopCategory::fromJson(objetDe(response.data));
}

QCoro::Task<ShopCategory> ShopRepository::renameCategory(QString shopId, QString categoryId, QString name)
{
    const QJsonObject body { { QStringLiteral("name"), name } };
    auto sending = sendOnline(QStringLiteral("renommer ce rayon"),
        requete("PATCH", categoriesPath(shopId) + QLatin1Char('/') + apiSegment(categoryId), body));
    const ApiResponse response = co_await std::move(sending);
    co_return ShopCategory::fromJson(objetDe(response.data));
}

QCoro::Task<> ShopRepository::deleteCategory(QString shopId, QString categoryId)
{
    auto sending = sendOnline(QStringLiteral("supprimer ce rayon"),
        requete("DELETE", categoriesPath(shopId) + QLatin1Char('/') + apiSegment(categoryId)));
    co_await std::move(sending);
}

QCoro::Task<QList<BusinessSector>> ShopRepository::fetchBusinessSectors()
{
    auto reading = m_api.get(QStringLiteral("/api/organizations/business-sectors"));
    const ApiResponse response = co_await std::move(reading);
    co_return listeDe<BusinessSector>(response.data, &BusinessSector::fromJson);
}

// The sector code is passed to apiPath as a part of its own, then "/products" is added. Nothing is
// kept on the device.
QCoro::Task<QList<SuggestedProduct>> ShopRepository::fetchSuggestedProducts(QString sectorCode)
{
    auto reading = m_api.get(apiPath(u"organizations", u"business-sectors", sectorCode) + QStringLiteral("/products"));
    const ApiResponse response = co_await std::move(reading);
    co_return listeDe<SuggestedProduct>(response.data, &SuggestedProduct::fromJson);
}
