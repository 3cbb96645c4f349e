// Catalogue on the device: a refresh that replaces a large catalogue, and the search over it, as a whole text
// and keystroke by keystroke.
// Budgets (bench/budget.h): the refresh of 20,000 products 2 s end to end, the interface thread never held
// more than 50 ms; a keystroke's search over 100,000 products 10 ms at the 95th percentile.
#include "budget.h"
#include "core/local_db/local_database.h"
#include "core/local_db/recherche_pliee.h"
#include "core/local_db/sql_executor.h"
#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "fake_api_server.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "in_memory_secure_store.h"
#include "realistic_catalogue.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"
#include "veille.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

const QStringList kNoms { "Riz parfumé", "Sucre en poudre", "Huile de palme", "Savon de Marseille", "Lait Nido",
    "Sardines", "Spaghetti", "Eau minérale Tangui", "Castel Beer", "Cube Maggi", "Tomate concentrée", "Café Moka" };

QJsonObject produit(int i)
{
    QJsonObject p { { "id", QStringLiteral("p%1").arg(i) }, { "shopId", "s1" },
        { "name", QStringLiteral("%1 %2").arg(kNoms.at(i % kNoms.size())).arg(i) }, { "salePrice", 500 + i % 50 },
        { "currency", "XAF" }, { "currentStock", i % 40 }, { "active", true },
        { "barcode", QStringLiteral("60%1").arg(i, 11, 10, QLatin1Char('0')) } };
    if (i % 10 == 0)
        p.insert("variantAxis1Label", "Taille");
    if (i % 25 == 0) {
        p.insert("composed", true);
        p.insert("parts",
            QJsonArray { QJsonObject { { "id", QStringLiteral("m%1").arg(i) }, { "productId", p.value("id") },
                { "name", "Unité" }, { "salePrice", 50 }, { "quantityPerUnit", 10 }, { "currentStock", 35 },
                { "barcode", QStringLiteral("UN-%1").arg(i) } } });
    }
    return p;
}

struct Catalogue
{
    QJsonArray produits;
    QJsonArray variantes;
    QJsonArray lots;
};

Catalogue catalogue(int count)
{
    Catalogue c;
    for (int i = 0; i < count; ++i) {
        c.produits.append(produit(i));
        if (i % 10 == 0) {
            for (const char* taille : { "M", "L", "XL" })
                c.variantes.append(QJsonObject { { "id", QStringLiteral("v%1-%2").arg(i).arg(taille) },
                    { "productId", QStringLiteral("p%1").arg(i) }, { "axis1Value", taille }, { "salePrice", 500 },
                    { "currency", "XAF" }, { "currentStock", 3 },
                    { "barcode", QStringLiteral("VAR %1 %2").arg(i).arg(taille) } });
        }
        if (i % 5 == 0)
            c.lots.append(
                QJsonObject { { "id", QStringLiteral("b%1").arg(i) }, { "productId", QStringLiteral("p%1").arg(i) },
                    { "quantity", 12 }, { "expiryDate", "2030-06-01" }, { "receivedAt", "2030-01-01T08:00:00Z" } });
    }
    return c;
}

struct Banc
{
    TemporaryDatabase db;
    FakeApiServer server;
    InMemorySecureStore storage;
    SessionStore session { storage };
    ApiClient api { server.baseUrl(), session, [] {} };
    CatalogRepository repo { api, db.helper() };

    explicit Banc(const Catalogue& c)
    {
        declareStockEffectsOfEveryFeature(); // as the application does at its start
        db.open();
        server.on("GET", "/api/shops/s1/products", FakeResponse::json(c.produits));
        server.on("GET", "/api/shops/s1/product-variants", FakeResponse::json(c.variantes));
        server.on("GET", "/api/shops/s1/stock/batches", FakeResponse::json(c.lots));
    }
};

// Replaces 20,000 products, their variants and batches (a first read, then a second over it).
void BM_RefreshReplaces20000Products(benchmark::State& state)
{
    const int count = 20'000;
    const Catalogue c = catalogue(count);
    QList<double> totaux;
    double bloque = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Banc banc(c);
        await(banc.repo.refreshFromBackend("s1"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const Veille veille;
        const CatalogRefresh refresh = await(banc.repo.refreshFromBackend("s1", true));
        totaux.append(double(timer.nsecsElapsed()) / 1e6);
        bloque = std::max(bloque, veille.plusLongMs());
        state.PauseTiming();
        if (refresh.products.size() != count || refresh.variantsStale)
            state.SkipWithError("the refresh did not store the whole catalogue");
        state.ResumeTiming();
    }
    std::sort(totaux.begin(), totaux.end());
    const double median = totaux.at(totaux.size() / 2);
    state.counters["us_per_product"] = median * 1000.0 / count;
    budget::atMost(state, "median_ms", median, 2000);
    budget::atMost(state, "ui_blocked_max_ms", bloque, 50);
    state.SetLabel("catalogue refresh replacing 20,000 products");
}
BENCHMARK(BM_RefreshReplaces20000Products)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

const QStringList kRecherches { "riz parfumé 123", "6000000012345", "00012345", "var 50 xl", "un-2500", "sardines 9" };

// 100,000 local products (names, barcodes, variants, parts), read once, with 50 unsent sales.
struct BancDeRecherche : Banc
{
    SyncQueueService queue { db.helper() };

    BancDeRecherche() : Banc(catalogue(100'000))
    {
        await(repo.refreshFromBackend("s1"));
        for (int i = 0; i < 50; ++i)
            await(queue.enqueue("SALE_CREATED",
                QJsonObject { { "items",
                    QJsonArray {
                        QJsonObject { { "productId", QStringLiteral("p%1").arg(i * 97) }, { "quantity", 1 } } } } },
                "s1"));
    }

    // Milliseconds from the text to the products found with their unsent stock applied, as the catalogue's
    // search reads them.
    double chercher(const QString& recherche)
    {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(await(repo.findLocalProducts("s1", false, recherche)));
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

// The median and the maximum as counters; the 95th percentile returned, for a budget or a counter.
double compter(benchmark::State& state, QList<double> durees)
{
    std::sort(durees.begin(), durees.end());
    state.counters["median_ms"] = durees.at(durees.size() / 2);
    state.counters["max_ms"] = durees.last();
    return durees.at(qsizetype(double(durees.size() - 1) * 0.95));
}

// The search over 100,000 local products, whole texts.
void BM_SearchOver100000Products(benchmark::State& state)
{
    BancDeRecherche banc;
    state.SetLabel("search over 100,000 products, whole texts");
    QList<double> durees;
    for (auto _ : state) {
        for (const QString& recherche : kRecherches)
            durees.append(banc.chercher(recherche));
    }
    state.counters["p95_ms"] = compter(state, durees);
}
BENCHMARK(BM_SearchOver100000Products)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same texts typed: one search per keystroke, from the first character (which finds most products) on.
void BM_SearchAsYouTypeOver100000Products(benchmark::State& state)
{
    BancDeRecherche banc;
    QList<double> durees;
    for (auto _ : state) {
        for (const QString& recherche : kRecherches) {
            for (qsizetype n = 1; n <= recherche.size(); ++n)
                durees.append(banc.chercher(recherche.left(n)));
        }
    }
    state.counters["keystrokes"] = double(durees.size());
    budget::atMost(state, "p95_ms", compter(state, durees), 10);
    state.SetLabel("search as you type over 100,000 products (unsent stock applied), per keystroke");
}
BENCHMARK(BM_SearchAsYouTypeOver100000Products)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The alternative to the copy kept in memory, for comparison: SQLite FTS5 with the trigram tokenizer over the
// folded names and codes, each keystroke's products read from their rows. A floor of that path: no variant or
// part codes, no completion, no unsent stock.
void BM_SearchAsYouTypeFts5TrigramOver100000Products(benchmark::State& state)
{
    BancDeRecherche banc;
    LocalDatabase* local = await(banc.db.helper().database());
    await(local->run([](SqlExecutor& sql) {
        sql.execute(QStringLiteral("CREATE VIRTUAL TABLE recherche_trigrammes USING fts5(nom, code, "
                                   "tokenize = 'trigram')"));
        sql.execute(QStringLiteral("INSERT INTO recherche_trigrammes (rowid, nom, code) SELECT rowid, "
                                   "plier_recherche(name), plier_recherche(REPLACE(REPLACE(barcode, ' ', ''), '-', "
                                   "'')) FROM products"));
    }));
    const auto produitsTrouves = [local](const QString& recherche) {
        const QString q = plierPourRecherche(recherche.trimmed());
        return await(local->run([q](SqlExecutor& sql) {
            // Under three characters the trigrams find nothing: the table is read whole.
            const QString phrase
                = QLatin1Char('"') + QString(q).replace('"', QStringLiteral("\"\"")) + QLatin1Char('"');
            const QString condition = q.size() < 3 ? QStringLiteral("(instr(nom, ?) > 0 OR instr(code, ?) > 0)")
                                                   : QStringLiteral("recherche_trigrammes MATCH ?");
            const SqlRows rows
                = sql.rawQuery(QStringLiteral("SELECT * FROM products WHERE shop_id = 's1' AND active = 1 "
                                              "AND rowid IN (SELECT rowid FROM recherche_trigrammes "
                                              "WHERE ")
                        + condition + QStringLiteral(") ORDER BY name ASC"),
                    q.size() < 3 ? QVariantList { q, q }
                                 : QVariantList { QVariant(QStringLiteral("{nom code} : ") + phrase) });
            QList<Product> produits;
            produits.reserve(rows.size());
            for (const SqlRow& row : rows)
                produits.append(Product::fromRow(row));
            return produits;
        }));
    };
    QList<double> durees;
    for (auto _ : state) {
        for (const QString& recherche : kRecherches) {
            for (qsizetype n = 1; n <= recherche.size(); ++n) {
                QElapsedTimer timer;
                timer.start();
                benchmark::DoNotOptimize(produitsTrouves(recherche.left(n)));
                durees.append(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
    state.counters["keystrokes"] = double(durees.size());
    state.counters["p95_ms"] = compter(state, durees);
    state.SetLabel("search as you type through FTS5 trigrams (comparison only)");
}
BENCHMARK(BM_SearchAsYouTypeFts5TrigramOver100000Products)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One product renamed (sent to the server, its row written on the device) in a catalogue of 100,000 with
// accented names: from the write done to the copy current again, when the search by its new name finds it.
void BM_OneProductWritten(benchmark::State& state)
{
    constexpr int count = 100'000;
    TemporaryDatabase db;
    db.open();
    TestContainer t;
    t.signIn();
    realistic::storeOnDevice(t.container, count);
    CatalogRepository& catalog = t.container.read(catalogRepositoryProvider);
    // The copy read once, as any screen of the running application has.
    benchmark::DoNotOptimize(await(catalog.findLocalProducts(realistic::kShopId, false, QStringLiteral("riz"))));
    QList<double> current, written;
    int renamed = 0;
    for (auto _ : state) {
        const int i = realistic::sellable((++renamed * 7'919) % count);
        const QString name = QStringLiteral("Bissap séché du jardin %1 g").arg(renamed);
        QJsonObject answer = realistic::productJson(i);
        answer.insert("name", name);
        t.server.on("PUT", "/api/shops/shop-1/products/" + realistic::id(i), FakeResponse::json(answer));
        ProductCreatedPayload fiche;
        fiche.name = name;
        fiche.salePrice = answer.value("salePrice").toDouble();
        QElapsedTimer timer;
        timer.start();
        await(catalog.updateProduct(realistic::id(i), realistic::kShopId, fiche));
        written.append(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        const ProduitsTrouves found = await(catalog.findLocalProducts(realistic::kShopId, false, name));
        current.append(double(timer.nsecsElapsed()) / 1e6);
        if (found.size() != 1 || found.at(0).id != realistic::id(i)) {
            state.SkipWithError("the search by the new name does not find the product alone");
            return;
        }
    }
    std::sort(current.begin(), current.end());
    std::sort(written.begin(), written.end());
    state.counters["write_median_ms"] = written.at(written.size() / 2);
    state.counters["median_ms"] = current.at(current.size() / 2);
    budget::atMost(state, "worst_ms", current.last(), 50);
    state.SetLabel("one product written among 100,000: the copy current again (found by its new name)");
}
BENCHMARK(BM_OneProductWritten)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
