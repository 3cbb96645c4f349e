// Reading the catalogue: the server's rows into the device's tables, and the local copy read back with the
// unsent gestures applied.
#include "features/catalog/data/catalog_repository.h"

#include "core/network/api_path.h"
#include "features/catalog/data/catalog_repository_detail.h"
#include "features/catalog/data/copie_des_produits.h"
#include "features/catalog/domain/catalogue_payloads.h"

#include "core/local_db/database_error.h"
#include "core/local_db/lignes_decodees.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/domain/pending_stock.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QJsonArray>
#include <QPromise>
#include <QUrlQuery>
#include <algorithm>

using namespace catalog_detail;

namespace {

const QString kPhotos = QStringLiteral("product_photos");

// Product creation is absent from this list: an unsent product is protected by its pending_sync
// column, whereas these gestures have to be looked up in the queue.
QStringList typesDesGestesDuCatalogue()
{
    return { CatalogRepository::batchTrackingEnabled, CatalogRepository::batchReceived,
        CatalogRepository::variantsDeclared, CatalogRepository::variantAdded };
}

// A read started early whose failure is kept for later instead of thrown.
struct LectureDifferee
{
    // Null when the read succeeded; otherwise `reponse` was never filled and must not be taken for
    // an empty list.
    std::exception_ptr echec;
    QJsonValue reponse;
};

// A list of the whole shop's catalogue.
QCoro::Task<LectureDifferee> lireSansEchouer(ApiClient& api, QString path)
{
    LectureDifferee lecture;
    try {
        auto reading = api.get(path, {}, AnswerKind::Catalogue);
        lecture.reponse = (co_await std::move(reading)).data;
    } catch (...) {
        // Holding the exception lets the caller store the products first and decide later what a
        // failed secondary read means.
        lecture.echec = std::current_exception();
    }
    co_return lecture;
}

// Insert-or-replace of rows written by one record's toRow (same columns, same order): the statement is
// written once for the whole table rather than once per row.
void insererOuRemplacer(SqlExecutor& sql, const QString& table, const QList<QVariantMap>& rows)
{
    // The column list comes from the first row, so an empty list has to leave before first() is
    // called.
    if (rows.isEmpty())
        return;
    // QVariantMap sorts its keys, so keys() and values() line up for each row. Two columns, id and
    // name, give a statement of the form (id, name) VALUES (?, ?).
    const QStringList colonnes = rows.first().keys();
    QStringList noms;
    for (const QString& colonne : colonnes)
        noms.append(SqlExecutor::identifier(colonne));
    const QString insertion = QStringLiteral("INSERT OR REPLACE INTO ") + SqlExecutor::identifier(table)
        + QStringLiteral(" (") + noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    QList<QVariantList> valeurs;
    valeurs.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        // A row with other columns cannot use the prepared statement. The rows gathered so far are
        // written first, then this one alone, which keeps the list's order: if an id appears
        // twice, the later row still wins.
        if (row.size() != colonnes.size() || !std::equal(row.keyBegin(), row.keyEnd(), colonnes.cbegin())) {
            sql.executeForEach(insertion, valeurs);
            valeurs.clear();
            sql.insert(table, row, ConflictRule::Replace);
            continue;
        }
        valeurs.append(row.values());
    }
    sql.executeForEach(insertion, valeurs);
}

// The server's rows in place of the shop's local ones, in one transaction. Products created on the device and
// not confirmed yet stay until the server lists them; of the other tables, the rows named in `gardes` stay.
void remplacerLesLignes(SqlExecutor& sql, const QString& table, const QString& shopId, const QStringList& gardes,
    const QList<QVariantMap>& rows)
{
    // Deleting first is what removes rows the server no longer lists; replacing alone would leave
    // them. The transaction keeps a failed insertion from leaving the shop with an emptied table.
    sql.transaction([&] {
        QString where = QStringLiteral("shop_id = ?");
        QVariantList arguments { shopId };
        // `gardes` is ignored for products, whose own column says which rows to keep. For another
        // table, two kept ids give "shop_id = ? AND id NOT IN (?,?)" with three arguments, the
        // shop first.
        if (table == kProducts) {
            where += QStringLiteral(" AND pending_sync = 0");
        } else if (!gardes.isEmpty()) {
            where += QStringLiteral(" AND id NOT IN (") + QStringList(gardes.size(), QStringLiteral("?")).join(',')
                + QLatin1Char(')');
            for (const QString& id : gardes)
                arguments.append(id);
        }
        sql.remove(table, where, arguments);
        insererOuRemplacer(sql, table, rows);
    });
}

// `toRow` is a parameter because the records differ: a product writes its row alone, while the
// others need the shop id supplied.
template <typename T, typename ToRow> QList<QVariantMap> lignesDe(const QList<T>& records, ToRow toRow)
{
    QList<QVariantMap> rows;
    rows.reserve(records.size());
    for (const T& record : records)
        rows.append(toRow(record));
    return rows;
}

QList<QVariantMap> lignesDesProduits(const QList<Product>& products)
{
    return lignesDe(products, [](const Product& product) { return product.toRow(); });
}

template <typename T> QList<QVariantMap> lignesDeLaBoutique(const QList<T>& records, const QString& shopId)
{
    return lignesDe(records, [&shopId](const T& record) { return record.toRow(shopId); });
}

// The parts of the server's products, product after product.
QList<ProductPart> morceauxDes(const QList<Product>& produits)
{
    QList<ProductPart> morceaux;
    for (const Product& produit : produits) {
        // Taken by copy, since the missing product id is filled in while the source list is const.
        for (ProductPart part : produit.parts) {
            // A part listed inside its product belongs to it even when the server leaves its product out.
            if (part.productId.isEmpty())
                part.productId = produit.id;
            morceaux.append(std::move(part));
        }
    }
    return morceaux;
}

} // namespace

QString catalog_detail::shopPath(const QString& shopId, const QString& suite)
{
    return apiPath(u"shops", shopId) + suite;
}

QString catalog_detail::cheminDuProduit(const QString& shopId, const QString& productId, const QString& suite)
{
    return apiPath(u"shops", shopId, u"products", productId) + suite;
}

QString catalog_detail::horodatage(const QDateTime& instant)
{
    // Converted to local time, so the text carries no offset. Values written this way in one time
    // zone have a fixed layout and can be ordered as text in SQL.
    return instant.toLocalTime().toString(Qt::ISODateWithMs);
}

QString isoDate(const QDateTime& date)
{
    // Keeps the ten characters of yyyy-MM-dd, in the date's own time zone without conversion. An
    // invalid date gives an empty string.
    return date.toString(Qt::ISODate).left(10);
}

std::optional<QString> isoDate(const std::optional<QDateTime>& date)
{
    return date ? std::optional<QString>(isoDate(*date)) : std::nullopt;
}

// The queue service is built here on the same database, so the gestures it lists are the stored
// ones. The product copies sit behind a shared pointer because jobs on the database's worker take
// their own reference to them.
CatalogRepository::CatalogRepository(ApiClient& api, DatabaseHelper& database, Clock& clock, SessionStore* session)
    : m_api(api),
      m_database(database),
      m_clock(clock),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_queue(std::make_unique<SyncQueueService>(database, clock, session)),
      m_freshness(clock),
      m_copies(std::make_shared<CopiesDesProduits>()),
      m_photos(database, clock, kPhotos, QStringLiteral("product_id"))
{
}

// Defined here, where the services held by unique_ptr are complete types, as their deletion
// requires.
CatalogRepository::~CatalogRepository() = default;

QCoro::Task<bool> CatalogRepository::enLigne()
{
    co_return co_await m_connectivity->hasConnection();
}

void CatalogRepository::signalerUnChangementDuCatalogue(const Clock& clock)
{
    // Static, so a caller needs a clock but no repository. The instant is shared by the process:
    // any shop whose last read began before it becomes due.
    CatalogChanges::ofProcess().signal(clock.now());
}

void CatalogRepository::oublierLesRelectures()
{
    m_freshness.forgetAll();
}

void CatalogRepository::oublierLaRelecture(const QString& shopId)
{
    m_freshness.forget(shopId);
}

QCoro::Task<CatalogRefresh> CatalogRepository::refreshFromBackend(QString shopId, bool force)
{
    // A forced read during another one runs after it, whatever its outcome; any other call shares the running one.
    PasseUnique& relecture = m_relectures.try_emplace(shopId).first->second;
    // The arguments are captured by value because a forced read may start after this call's own
    // frame has moved on. try_emplace creates the entry on the first call for a shop, so later
    // calls for that shop meet on the same one.
    std::function<QCoro::Task<CatalogRefresh>()> tour = [this, shopId, force] { return relire(shopId, force); };
    auto reading = relecture.lancer(tour, force ? PasseUnique::IfRunning::RunAfter : PasseUnique::IfRunning::Join);
    CatalogRefresh resultat = co_await std::move(reading);
    co_return resultat;
}

// One complete refresh: send the waiting gestures, fetch the three lists, replace the local rows,
// reapply what is still unsent, then read the result back from the tables. The returned products
// come from the local copy and not from the answer itself, so online and offline callers get the
// same kind of list.
QCoro::Task<CatalogRefresh> CatalogRepository::relire(QString shopId, bool force)
{
    const bool enLigneMaintenant = co_await enLigne();
    // Being offline wins over `force`: the local copy is returned, and no read is noted, so the
    // shop's freshness is unchanged.
    if (!enLigneMaintenant || !m_freshness.isDue(shopId, force)) {
        auto reading = findLocalProducts(shopId, false, QString());
        CatalogRefresh local;
        local.products = (co_await std::move(reading)).asProductList();
        co_return local;
    }

    // Gestures queued for this shop go first, so that the server's rows already carry them.
    try {
        auto readingGestures = m_queue->pendingOperations(shopId, typesDesGestesDuCatalogue());
        const QList<PendingOperation> gestes = co_await std::move(readingGestures);
        // A failure in this block does not stop the refresh. Gestures left in the queue are
        // protected during the replacement and put back on the products afterwards.
        if (!gestes.isEmpty()) {
            auto flushing = flushCreations();
            co_await std::move(flushing);
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Envoi des gestes avant la relecture interrompu.");
    }

    // Taken before the requests leave. If the read starts at 10:00:00, a sale is signalled at
    // 10:00:01 and the answer arrives at 10:00:03, the sale is later than the noted start and the
    // shop is due again; noting the end would hide it.
    const QDateTime lecture = m_clock.now();
    // The three reads overlap: variants and batches are started first and awaited once the products are in.
    auto variantes = lireSansEchouer(m_api, shopPath(shopId, QStringLiteral("/product-variants")));
    auto lots = lireSansEchouer(m_api, shopPath(shopId, QStringLiteral("/stock/batches")));

    QUrlQuery query;
    // The answer replaces the shop's confirmed rows, so inactive products must be in it or they
    // would vanish from the device. The final local read leaves them out.
    query.addQueryItem(QStringLiteral("includeInactive"), QStringLiteral("true"));
    auto readingProducts = m_api.get(shopPath(shopId, QStringLiteral("/products")), query, AnswerKind::Catalogue);
    // A failed product read throws from here, before any table is touched and before the read is
    // noted, so the next call tries again.
    ApiResponse reponse = co_await std::move(readingProducts);

    // Read and written on the database's worker, products then parts, each table in its own transaction: a
    // large catalogue never holds the interface, and an answer that cannot be read replaces nothing.
    LocalDatabase* db = co_await m_database.database();
    auto storing = db->run([shopId, donnees = std::move(reponse.data)](SqlExecutor& sql) {
        // Decoding finishes before the first deletion, so an unreadable answer leaves both tables
        // as they were. The parts come from the same decoded products and need no request of their
        // own.
        const QList<Product> produits = listeDe<Product>(donnees, &Product::fromJson);
        remplacerLesLignes(sql, kProducts, shopId, {}, lignesDesProduits(produits));
        remplacerLesLignes(sql, kParts, shopId, {}, lignesDeLaBoutique(morceauxDes(produits), shopId));
    });
    co_await std::move(storing);

    auto waitingVariants = std::move(variantes);
    // Awaited only now, after the products are stored, so a slow or failed secondary read cannot
    // hold back their storage.
    LectureDifferee lueVariantes = co_await std::move(waitingVariants);
    auto waitingBatches = std::move(lots);
    LectureDifferee lusLots = co_await std::move(waitingBatches);
    auto applying = appliquerDeclinaisonsEtLots(
        shopId, lueVariantes.echec, std::move(lueVariantes.reponse), lusLots.echec, std::move(lusLots.reponse));
    // True when either secondary list failed to arrive or to be stored; the products written above
    // are kept all the same.
    const bool variantsStale = !co_await std::move(applying);

    // Has to follow the replacements, which overwrite product rows with the server's values, and
    // precede the final read, which must show the unsent gestures.
    auto reapplying = remettreLesGestesEnAttente(shopId);
    co_await std::move(reapplying);
    if (variantsStale)
        m_freshness.forget(shopId);
    else
        m_freshness.noteRead(shopId, lecture);
    // Built field by field: GCC 12 frees a co_await result inside a braced initialiser too early.
    CatalogRefresh refresh;
    // A stale result also made the shop's read forgotten, so the next call is due at once instead
    // of waiting for the two minutes to pass.
    refresh.variantsStale = variantsStale;
    auto reading = findLocalProducts(shopId, false, QString());
    refresh.products = (co_await std::move(reading)).asProductList();
    co_return refresh;
}

// Collects the ids created on this device by unsent gestures. The server cannot list them yet, so
// a replacement that did not spare them would erase what the user has just entered.
QCoro::Task<CatalogRepository::IdentifiantsEnAttente> CatalogRepository::identifiantsEnAttente(QString shopId)
{
    auto reading = m_queue->pendingOperations(shopId, typesDesGestesDuCatalogue());
    const QList<PendingOperation> operations = co_await std::move(reading);
    IdentifiantsEnAttente ids;
    for (const PendingOperation& operation : operations) {
        // Ids made by a received batch protect rows of the batch table; those made by the other
        // gestures protect rows of the variant table.
        const QStringList made = idsMadeByCatalogueOperation(operation);
        (batchReceivedPayload.holds(operation) ? ids.lots : ids.variantes) += made;
    }
    co_return ids;
}

QCoro::Task<> CatalogRepository::remplacer(
    QString table, QString shopId, QStringList gardes, std::function<QList<QVariantMap>()> lignes)
{
    LocalDatabase* db = co_await m_database.database();
    // `lignes` runs inside the job, which puts decoding on the database's worker. It is evaluated
    // before remplacerLesLignes starts, so an exception while decoding comes ahead of any
    // deletion.
    auto writing = db->run([table, shopId, gardes, lignes = std::move(lignes)](
                               SqlExecutor& sql) { remplacerLesLignes(sql, table, shopId, gardes, lignes()); });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::applyRemoteProducts(QString shopId, QList<Product> products)
{
    auto writing
        = remplacer(kProducts, shopId, {}, [products = std::move(products)] { return lignesDesProduits(products); });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::applyRemoteParts(QString shopId, QList<ProductPart> parts)
{
    // Parts declared offline come back once their declaration is sent.
    auto writing = remplacer(
        kParts, shopId, {}, [shopId, parts = std::move(parts)] { return lignesDeLaBoutique(parts, shopId); });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::applyRemoteVariants(QString shopId, QList<ProductVariant> variants)
{
    // Wraps a list already decoded in a function, so this entry point and the refresh from JSON go
    // through the same replacement and the same protection of unsent ids.
    auto writing = remplacerLesDeclinaisons(shopId, [variants = std::move(variants)] { return variants; });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::applyRemoteBatches(QString shopId, QList<StockBatch> batches)
{
    auto writing = remplacerLesLots(shopId, [batches = std::move(batches)] { return batches; });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::remplacerLesDeclinaisons(
    QString shopId, std::function<QList<ProductVariant>()> declinaisons)
{
    // The ids are read from the queue just before the replacement, so gestures sent earlier in the
    // refresh are no longer protected and the server's rows take over.
    const IdentifiantsEnAttente enAttente = co_await identifiantsEnAttente(shopId);
    auto writing = remplacer(kVariants, shopId, enAttente.variantes,
        [shopId, declinaisons = std::move(declinaisons)] { return lignesDeLaBoutique(declinaisons(), shopId); });
    co_await std::move(writing);
}

QCoro::Task<> CatalogRepository::remplacerLesLots(QString shopId, std::function<QList<StockBatch>()> lots)
{
    // Same order as for variants, but with the batch ids: a batch received offline stays until its
    // gesture has left the queue.
    const IdentifiantsEnAttente enAttente = co_await identifiantsEnAttente(shopId);
    auto writing = remplacer(kBatches, shopId, enAttente.lots,
        [shopId, lots = std::move(lots)] { return lignesDeLaBoutique(lots(), shopId); });
    co_await std::move(writing);
}

// Stores whichever of the two lists arrived and answers whether both did. A variant list that
// failed to download does not prevent the batches from being stored; an exception while storing
// the variants, however, skips the batches.
QCoro::Task<bool> CatalogRepository::appliquerDeclinaisonsEtLots(QString shopId, std::exception_ptr echecDeclinaisons,
    QJsonValue declinaisons, std::exception_ptr echecLots, QJsonValue lots)
{
    std::exception_ptr echec;
    try {
        // Read on the database's worker, as the products.
        if (!echecDeclinaisons) {
            auto storing = remplacerLesDeclinaisons(shopId, [declinaisons = std::move(declinaisons)] {
                return listeDe<ProductVariant>(declinaisons, &ProductVariant::fromJson);
            });
            co_await std::move(storing);
        }
        if (!echecLots) {
            auto storing = remplacerLesLots(
                shopId, [lots = std::move(lots)] { return listeDe<StockBatch>(lots, &StockBatch::fromJson); });
            co_await std::move(storing);
        }
        // Both stores may have succeeded while a download had failed, so the earlier failures are
        // looked at here too; when both failed, the variants' error is the one logged.
        echec = echecDeclinaisons ? echecDeclinaisons : echecLots;
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec)
        qDebug().noquote() << QStringLiteral("Déclinaisons non rafraîchies : ") + texteDeJournal(echec);
    // The failure becomes a plain false, so the refresh can go on with the products it already
    // has.
    co_return !echec;
}

QCoro::Task<> CatalogRepository::remettreLesGestesEnAttente(QString shopId)
{
    // Two of the four gesture types are enough here: these are the ones reapplied to the product's
    // own row. Rows made by the others survive through the protected ids.
    auto reading = m_queue->pendingOperations(shopId, QStringList { batchTrackingEnabled, variantsDeclared });
    const QList<PendingOperation> operations = co_await std::move(reading);
    if (operations.isEmpty())
        co_return;
    LocalDatabase* db = co_await m_database.database();
    // One transaction for all the gestures, so a failure does not leave some products adjusted and
    // others not.
    auto writing = db->transaction([operations](SqlExecutor& sql) {
        for (const PendingOperation& operation : operations) {
            const std::optional<QString> productId = productOfCatalogueOperation(operation);
            if (!productId)
                continue;
            const QString& id = *productId;
            if (batchTrackingEnabledPayload.holds(operation)) {
                // The product's stock is rebuilt from its batches that belong to no variant:
                // quantities of 12 and 8 give 20. COALESCE turns the NULL that SUM returns for no
                // rows into 0.
                const SqlRows total = sql.rawQuery(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) AS total FROM "
                                                                  "stock_batches WHERE product_id = ? AND variant_id "
                                                                  "IS NULL"),
                    { id });
                const double stock = total.isEmpty() ? 0 : total.first().value(QStringLiteral("total")).toDouble();
                sql.update(kProducts,
                    { { QStringLiteral("tracks_batches"), 1 }, { QStringLiteral("current_stock"), stock } },
                    QStringLiteral("id = ?"), { id });
            } else if (const auto declared = variantsDeclaredPayload.tryRead(operation)) {
                // A second axis that is missing or blank is stored as NULL rather than as an empty
                // label, so the two cases read back alike.
                const QString axe2 = declared->axis2Label.value_or(QString()).trimmed();
                sql.update(kProducts,
                    { { QStringLiteral("variant_axis1_label"), declared->axis1Label },
                        { QStringLiteral("variant_axis2_label"), axe2.isEmpty() ? QVariant() : QVariant(axe2) },
                        { QStringLiteral("current_stock"), 0 } },
                    QStringLiteral("id = ?"), { id });
            }
        }
    });
    co_await std::move(writing);
}

QCoro::Task<QList<Product>> CatalogRepository::localProducts(
    QString shopId, bool includeInactive, std::optional<QString> search)
{
    auto finding = findLocalProducts(std::move(shopId), includeInactive, search.value_or(QString()));
    co_return (co_await std::move(finding)).enListe();
}

// Reads the unsent stock gestures first, then lets a worker job search the local copy with them
// applied. The job holds its own reference to the shared copies, so they stay alive until it ends
// even if the repository goes first.
QCoro::Task<ProduitsTrouves> CatalogRepository::findLocalProducts(QString shopId, bool includeInactive, QString search)
{
    auto readingOperations = m_queue->pendingOperations(shopId, typesDesGestesDeStock());
    QList<PendingOperation> operations = co_await std::move(readingOperations);
    LocalDatabase* db = co_await m_database.database();
    auto reading = db->run(
        [copies = m_copies, shopId, includeInactive, search = std::move(search), operations = std::move(operations)](
            SqlExecutor& sql) { return copies->trouver(sql, shopId, includeInactive, search, operations); });
    co_return co_await std::move(reading);
}

QCoro::Task<ProduitsCherchables> CatalogRepository::localProductsToSearch(QString shopId)
{
    auto readingOperations = m_queue->pendingOperations(shopId, typesDesGestesDeStock());
    QList<PendingOperation> operations = co_await std::move(readingOperations);
    LocalDatabase* db = co_await m_database.database();
    auto reading = db->run([copies = m_copies, shopId, operations = std::move(operations)](SqlExecutor& sql) {
        // The list and the copy are taken in the same job. With two separate awaits, a write could
        // come between them and the two would describe different states.
        ProduitsCherchables cherchables;
        cherchables.produits = copies->trouver(sql, shopId, false, QString(), operations).asProductList();
        cherchables.copie = copies->copie(sql, shopId);
        return cherchables;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<Product>> CatalogRepository::completer(QString shopId, QList<Product> products)
{
    // Nothing to complete, so the database is not opened.
    if (products.isEmpty())
        co_return products;
    LocalDatabase* db = co_await m_database.database();
    auto completing = db->run([shopId, products = std::move(products)](
                                  SqlExecutor& sql) { return completerLesProduits(sql, shopId, products); });
    co_return co_await std::move(completing);
}

QCoro::Task<QList<Product>> CatalogRepository::avecStockEnAttente(QString shopId, QList<Product> products)
{
    if (products.isEmpty())
        co_return products;
    // Corrects the list it is given and writes nothing back: the tables keep their quantities, and
    // the unsent gestures are applied anew at each reading.
    auto reading = m_queue->pendingOperations(shopId, typesDesGestesDeStock());
    const QList<PendingOperation> operations = co_await std::move(reading);
    co_return produitsAvecStockEnAttente(operations, std::move(products));
}

QCoro::Task<QSet<QString>> CatalogRepository::produitsAvecGesteEnAttente(QString shopId)
{
    auto reading = m_queue->pendingOperations(shopId, typesDesGestesDeStock());
    const QList<PendingOperation> operations = co_await std::move(reading);
    co_return produitsTouchesParLesGestes(operations);
}

QCoro::Task<QList<PendingOperation>> CatalogRepository::stockGesturesWaiting()
{
    // nullopt asks for the gestures of all shops, because the callers start from variants, batches
    // or parts and have no shop id at hand.
    auto reading = m_queue->pendingOperations(std::nullopt, typesDesGestesDeStock());
    co_return co_await std::move(reading);
}

QCoro::Task<QList<ProductVariant>> CatalogRepository::declinaisonsApresLesVentesEnAttente(
    QList<ProductVariant> variants)
{
    // An empty list has no stock to correct, which spares a read of the queue; the batches below
    // do the same.
    if (variants.isEmpty())
        co_return variants;
    auto reading = stockGesturesWaiting();
    const QList<PendingOperation> ventes = co_await std::move(reading);
    co_return variantsAvecStockEnAttente(ventes, variants);
}

QCoro::Task<QList<StockBatch>> CatalogRepository::lotsApresLesVentesEnAttente(QList<StockBatch> batches)
{
    if (batches.isEmpty())
        co_return batches;
    auto reading = stockGesturesWaiting();
    const QList<PendingOperation> ventes = co_await std::move(reading);
    co_return lotsAvecStockEnAttente(ventes, batches);
}

QCoro::Task<> CatalogRepository::recordProductAdded(QString shopId, QString productId)
{
    LocalDatabase* db = co_await m_database.database();
    // The first addition inserts a count of 1 and later ones add to it, so a third gives 3. ON
    // CONFLICT needs a unique constraint on exactly (shop_id, product_id); SQLite rejects the
    // statement otherwise.
    auto writing = db->execute(QStringLiteral("INSERT INTO product_add_frequency (shop_id, product_id, add_count, "
                                              "last_added_at) VALUES (?, ?, 1, ?) ON CONFLICT (shop_id, product_id) "
                                              "DO UPDATE SET add_count = add_count + 1, last_added_at = "
                                              "excluded.last_added_at"),
        QVariantList { shopId, productId, horodatage(m_clock.now()) });
    co_await std::move(writing);
}

QCoro::Task<QList<Product>> CatalogRepository::frequentProducts(QString shopId)
{
    LocalDatabase* db = co_await m_database.database();
    // The bound 2 and 8 are the minimum count and the maximum number of products. Counts of 5, 2
    // and 1 return the first two in that order; at equal counts the more recently added comes
    // first.
    auto reading = db->rawQuery(
        QStringLiteral("SELECT p.* FROM products p INNER JOIN product_add_frequency f ON f.shop_id = p.shop_id AND "
                       "f.product_id = p.id WHERE p.shop_id = ? AND p.active = 1 AND f.add_count >= ? ORDER BY "
                       "f.add_count DESC, f.last_added_at DESC LIMIT ?"),
        QVariantList { shopId, 2, 8 });
    const SqlRows rows = co_await std::move(reading);
    QList<Product> produits;
    for (const SqlRow& row : rows)
        produits.append(Product::fromRow(row));
    // The rows are completed first, so the unsent gestures are applied last, on whole products
    // rather than on bare table rows.
    auto completing = completer(shopId, std::move(produits));
    QList<Product> complets = co_await std::move(completing);
    co_return co_await avecStockEnAttente(shopId, std::move(complets));
}

QCoro::Task<QList<ProductVariant>> CatalogRepository::localVariants(QString productId, bool onlyActive)
{
    // Inactive variants are left out on request. Sorting by both axis values keeps the order
    // steady from one reading to the next.
    auto reading = lignesDecodees<ProductVariant>(m_database, kVariants,
        onlyActive ? QStringLiteral("product_id = ? AND active = 1") : QStringLiteral("product_id = ?"), { productId },
        QStringLiteral("axis1_value ASC, axis2_value ASC"));
    QList<ProductVariant> variantes = co_await std::move(reading);
    co_return co_await declinaisonsApresLesVentesEnAttente(std::move(variantes));
}

QCoro::Task<QList<ProductVariant>> CatalogRepository::localVariantsOfShop(QString shopId)
{
    LocalDatabase* db = co_await m_database.database();
    // `last` is a shared pointer copied into the job, so the remembered list outlives the
    // repository if need be, and it is read and written inside the job alone.
    auto reading = db->run([last = m_lastShopVariants, shopId](SqlExecutor& sql) {
        // The counter asks again after every sale and refresh: 40,000 variants are read only once written.
        const quint64 writes = sql.ecrituresDe(kVariants);
        // One shop is remembered at a time, so alternating between two shops reads the table each
        // time. The counter covers the table as a whole: writing another shop's variants also
        // forces a new read.
        if (last->shopId == shopId && last->writes == writes)
            return last->variants;
        QueryOptions options;
        options.where = QStringLiteral("shop_id = ? AND active = 1");
        options.whereArgs = { shopId };
        options.orderBy = QStringLiteral("product_id ASC, axis1_value ASC, axis2_value ASC");
        QVariantList arguments;
        QList<ProductVariant> variants;
        forEachDecoded<ProductVariant>(
            sql, SqlExecutor::select(kVariants, options, arguments), arguments,
            [] {
                // Each call of the outer lambda makes a new SharedTexts, so decoders never share a
                // set of texts. The inner one is mutable because the set grows as rows pass
                // through.
                return [sharedTexts = SharedTexts()](
                           const SqlRow& row) mutable { return sharedTexts.variant(ProductVariant::fromRow(row)); };
            },
            [&variants](ProductVariant&& variant) { variants.append(std::move(variant)); });
        // Kept for long: without the room it grew into.
        variants.squeeze();
        // Recorded after the rows are all decoded, so an exception on the way leaves the previous
        // entry whole. Copying the list afterwards shares its storage instead of duplicating it.
        last->shopId = shopId;
        last->writes = writes;
        last->variants = variants;
        return variants;
    });
    QList<ProductVariant> variantes = co_await std::move(reading);
    // The unsent sales are applied to the returned list, after the remembered one was stored. The
    // latter stays as the table has it, so no sale can be deducted twice on the next call.
    co_return co_await declinaisonsApresLesVentesEnAttente(std::move(variantes));
}

// Replaces texts that recur from product to product with a single shared instance, to save memory
// in large lists. Names and ids are not listed, as they seldom repeat.
Product SharedTexts::product(Product p)
{
    share(p.shopId);
    share(p.currency);
    share(p.unitOfMeasure);
    share(p.category);
    share(p.variantAxis1Label);
    share(p.variantAxis2Label);
    return p;
}

ProductVariant SharedTexts::variant(ProductVariant v)
{
    share(v.productId);
    share(v.axis1Value);
    share(v.axis2Value);
    share(v.currency);
    return v;
}

// QString shares its storage on copy. When 500 rows each decode their own "XAF", the first goes
// into the set and the other 499 are pointed at it, which frees their buffers; the text itself
// never changes.
void SharedTexts::share(QString& text)
{
    const auto known = m_known.constFind(text);
    if (known != m_known.cend())
        text = *known;
    else
        m_known.insert(text);
}

void SharedTexts::share(std::optional<QString>& text)
{
    // An absent text stays absent and does not enter the set as an empty one.
    if (text)
        share(*text);
}

QCoro::Task<QList<ProductPart>> CatalogRepository::localParts(QString productId)
{
    LocalDatabase* db = co_await m_database.database();
    // Row ids follow insertion, and a refresh inserts the parts in the order the server listed
    // them, so this ordering gives that order back.
    auto reading = db->rawQuery(QStringLiteral("SELECT * FROM product_parts WHERE product_id = ? ORDER BY rowid ASC"),
        QVariantList { productId });
    const SqlRows rows = co_await std::move(reading);
    QList<ProductPart> morceaux;
    for (const SqlRow& row : rows)
        morceaux.append(ProductPart::fromRow(row));
    if (morceaux.isEmpty())
        co_return morceaux;
    auto readingSales = stockGesturesWaiting();
    const QList<PendingOperation> ventes = co_await std::move(readingSales);
    co_return morceauxAvecStockEnAttente(ventes, morceaux);
}

QCoro::Task<QList<StockBatch>> CatalogRepository::lots(QString where, QVariantList arguments, QString orderBy)
{
    return lignesDecodees<StockBatch>(m_database, kBatches, std::move(where), std::move(arguments), std::move(orderBy));
}

QCoro::Task<QList<StockBatch>> CatalogRepository::localBatches(QString productId, std::optional<QString> variantId)
{
    // A variant id is enough by itself and the product id is then unused. Without one, batches
    // that belong to a variant are excluded, so they are not counted as the product's own.
    auto reading = variantId
        ? lots(QStringLiteral("variant_id = ?"), QVariantList { *variantId })
        : lots(QStringLiteral("product_id = ? AND variant_id IS NULL"), QVariantList { productId });
    QList<StockBatch> lus = co_await std::move(reading);
    QList<StockBatch> corriges = co_await lotsApresLesVentesEnAttente(std::move(lus));
    // Sorted after the correction, on the final list. A stable sort leaves batches that compare
    // equal in the order they were read.
    std::stable_sort(corriges.begin(), corriges.end(), premierExpirePremierSorti);
    co_return corriges;
}

QCoro::Task<QList<StockBatch>> CatalogRepository::localExpiringBatches(QString shopId)
{
    // The flagged batches are read first, as a shop with none can stop here without loading the
    // rest.
    auto readingFlagged = lots(QStringLiteral("shop_id = ? AND quantity > 0 AND (expired = 1 OR expiring_soon = 1)"),
        QVariantList { shopId }, QStringLiteral("expiry_date ASC"));
    const QList<StockBatch> signales = co_await std::move(readingFlagged);
    if (signales.isEmpty())
        co_return signales;
    // All the shop's batches are loaded, flagged or not, so the correction can spread the unsent
    // sales over the full set. Given the flagged ones alone, it could charge them with sales that
    // fall on other batches.
    auto readingAll = lots(QStringLiteral("shop_id = ?"), QVariantList { shopId });
    QList<StockBatch> lus = co_await std::move(readingAll);
    auto correcting = lotsApresLesVentesEnAttente(std::move(lus));
    const QList<StockBatch> tous = co_await std::move(correcting);
    QHash<QString, StockBatch> parId;
    for (const StockBatch& lot : tous)
        parId.insert(lot.id, lot);
    QList<StockBatch> restants;
    for (const StockBatch& lot : signales) {
        // The two reads are separate, so a batch may have gone in between; it then keeps the
        // values of the first read.
        const StockBatch corrige = parId.value(lot.id, lot);
        // A batch of 3 whose 3 units were sold offline falls to 0 and is left out. The loop
        // follows the first list, so the order by expiry date is kept.
        if (corrige.quantity > 0)
            restants.append(corrige);
    }
    co_return restants;
}

QCoro::Task<std::optional<QByteArray>> CatalogRepository::productPhoto(QString productId, QString shopId)
{
    const QString path = cheminDuProduit(shopId, productId, QStringLiteral("/photo"));
    // The connection test and the download are handed over as functions, so neither runs before
    // the cache calls it. Both capture the repository, which must therefore outlive the read.
    auto reading = m_photos.keptOrDownloaded(
        productId, shopId, [this] { return enLigne(); }, [this, path] { return m_api.getBytes(path); });
    co_return co_await std::move(reading);
}

QCoro::Task<> CatalogRepository::clearPhotoCache()
{
    auto clearing = m_photos.clear();
    co_await std::move(clearing);
}
