// The counter's catalogue side: the shop's products read and refreshed, searched as typed, found by a read
// code, and drawn as tiles and chips.
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/sync/freed_elsewhere.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/copie_des_produits.h"
#include "features/catalog/domain/rayons.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QAction>
#include <QCoroFuture>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace {

// The code index of the last counter opened in a shop, kept for the next one: a counter opens for each customer,
// and a sale changes stock, not codes, so the next counter shares these codes rather than indexing a whole
// catalogue again while its first customer waits to be scanned.
class LastCounterCodes
{
public:
    std::shared_ptr<const IndexDesCodes> of(const QString& shopId) const
    {
        return shopId == m_shopId ? m_index : std::shared_ptr<const IndexDesCodes>();
    }
    void keep(const QString& shopId, std::shared_ptr<const IndexDesCodes> index)
    {
        m_shopId = shopId;
        m_index = std::move(index);
    }

private:
    QString m_shopId;
    std::shared_ptr<const IndexDesCodes> m_index;
};

const Provider<LastCounterCodes> lastCounterCodesProvider(
    "lastCounterCodes", [](ProviderContainer&) { return std::make_unique<LastCounterCodes>(); });

// The index of these lists, sharing `previous`'s codes when they are the same.
std::shared_ptr<const IndexDesCodes> indexer(const ProductList& produits, const QList<ProductVariant>& variantes,
    const std::shared_ptr<const IndexDesCodes>& previous)
{
    return previous ? makeFreedElsewhere<const IndexDesCodes>(produits, variantes, *previous)
                    : makeFreedElsewhere<const IndexDesCodes>(produits, variantes);
}

} // namespace

std::shared_ptr<const IndexDesCodes> NewSaleScreen::codesToShare() const
{
    return m_codeIndex ? m_codeIndex : m_container.read(lastCounterCodesProvider).of(m_shop.id);
}

void NewSaleScreen::setCodeIndex(std::shared_ptr<const IndexDesCodes> index)
{
    m_codeIndex = std::move(index);
    if (m_codeIndex)
        m_container.read(lastCounterCodesProvider).keep(m_shop.id, m_codeIndex);
}

QCoro::Task<> NewSaleScreen::loadProducts()
{
    const ScreenGuard guard(this);
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // A failed read is said as such: an empty counter would tell the cashier there is nothing to sell.
    const auto unreadable
        = [](const std::exception_ptr& error) { return messageOuRepli(error, QStringLiteral("erreur inconnue.")); };
    std::optional<QString> failure;
    try {
        auto showing = showLocalProducts(true, std::nullopt);
        co_await guard(showing);
    } catch (const std::exception&) {
        failure = unreadable(std::current_exception());
    }
    try {
        auto refreshing = catalog.refreshFromBackend(m_shop.id);
        CatalogRefresh refresh = co_await guard(refreshing);
        // The products the refresh left, with the copy that searches them (the same list, not read again).
        try {
            auto showing = showLocalProducts(false, refresh.variantsStale);
            if (!co_await guard(showing))
                co_return;
            failure.reset();
        } catch (const std::exception&) {
            failure = unreadable(std::current_exception());
        }
        if (!failure)
            loadFrequentProducts();
    } catch (const std::exception&) {
    }
    const std::optional<QString> shownFailure = m_products->isEmpty() ? failure : std::nullopt;
    if (m_loading || m_readFailure != shownFailure) {
        m_readFailure = shownFailure;
        m_loading = false;
        render();
    }
    emit productsLoaded();
}

QCoro::Task<bool> NewSaleScreen::showLocalProducts(bool skipWhenNone, std::optional<bool> variantsStale)
{
    const ScreenGuard guard(this);
    const QString shopId = m_shop.id;
    auto reading = m_container.read(catalogRepositoryProvider).localProductsToSearch(shopId);
    ProduitsCherchables local = co_await guard(reading);
    // The first products are shown before the shop's variants are read (a tenth of a second for 40,000): a code
    // read meanwhile waits for them, as it waits for the index (indexReady).
    const bool showFirst = m_products->isEmpty() && !local.produits.isEmpty() && !m_variantsToCome;
    if (showFirst) {
        m_variantsToCome.emplace();
        m_variantsToCome->start();
        showBeforeTheVariants(local);
    }
    auto variantsReading = lireVariantes(shopId);
    QList<ProductVariant> variants = co_await guard(variantsReading);
    if (variantsStale)
        m_variantsStale = *variantsStale;
    if (!skipWhenNone || !local.produits.isEmpty()) {
        auto setting = setProducts(std::move(local), std::move(variants));
        co_await guard(setting);
    }
    co_return true;
}

QCoro::Task<QList<ProductVariant>> NewSaleScreen::lireVariantes(QString shopId)
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariantsOfShop(shopId);
        co_return co_await guard(reading);
    } catch (const std::exception&) {
    }
    co_return *m_variants;
}

namespace {

QString rayonDe(const Product& product)
{
    return product.category.value_or(QString()).trimmed();
}

QStringList rayonsDe(const ProductList& products)
{
    QSet<QString> found;
    for (const Product& product : products) {
        const QString rayon = rayonDe(product);
        if (!rayon.isEmpty())
            found.insert(rayon);
    }
    QStringList rayons(found.cbegin(), found.cend());
    std::sort(rayons.begin(), rayons.end());
    return rayons;
}

// What a new catalogue changes at the counter, worked out away from the interface: comparing 100,000 products
// and indexing their codes takes a good part of a second.
struct CataloguePrepare
{
    bool change = false;
    std::shared_ptr<const IndexDesCodes> index;
    QStringList rayons;
};

} // namespace

QCoro::Task<> NewSaleScreen::showBeforeTheVariants(ProduitsCherchables products)
{
    // Nothing to compare with nor index yet: the variants' arrival makes the index (setProducts), which then
    // finds these same products, shared. The shelves are found away from the interface meanwhile.
    const ScreenGuard guard(this);
    const quint64 demande = m_catalogueDemande.begin();
    auto shown = makeFreedElsewhere<const ProductList>(std::move(products.produits));
    // Ahead of the variants' rows the pool is decoding meanwhile: they are what the counter waits for.
    auto found = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> finding = found->future();
    QThreadPool::globalInstance()->start(
        [found, shown] {
            found->start();
            found->addResult(rayonsDe(*shown));
            found->finish();
        },
        1);
    auto waiting = qCoro(finding).waitForFinished();
    QStringList rayons = co_await guard(waiting);
    if (!m_catalogueDemande.isLatest(demande))
        co_return;
    m_loading = false;
    m_copie = std::move(products.copie);
    showProducts(std::move(shown), std::move(rayons));
}

void NewSaleScreen::showProducts(std::shared_ptr<const ProductList> products, QStringList rayons)
{
    m_products = std::move(products);
    m_filteredFrom.reset();
    m_rayons = std::move(rayons);
    m_rayonsFrom = m_products;
    m_cart.setCatalogue(m_products);
    render();
}

QCoro::Task<> NewSaleScreen::setProducts(ProduitsCherchables products, QList<ProductVariant> variants)
{
    const ScreenGuard guard(this);
    const quint64 demande = m_catalogueDemande.begin();
    auto nouveaux = makeFreedElsewhere<const ProductList>(std::move(products.produits));
    auto nouvelles = makeFreedElsewhere<const QList<ProductVariant>>(std::move(variants));
    QFuture<CataloguePrepare> preparing = QtConcurrent::run(
        [nouveaux, nouvelles, courants = m_products, courantes = m_variants, shared = codesToShare()] {
            CataloguePrepare prepare;
            // The same catalogue read again (the refresh after the local read, most often) keeps its index.
            prepare.change = *nouveaux != *courants || *nouvelles != *courantes;
            if (prepare.change) {
                // The first catalogue is shown before its codes are indexed; a new one replaces the
                // shown one with its index, so that a code is never looked for in the other's.
                // The same codes (the catalogue read again after a sale, the last counter's) keep that index's.
                if (shared || !courants->isEmpty())
                    prepare.index = indexer(*nouveaux, *nouvelles, shared);
                prepare.rayons = rayonsDe(*nouveaux);
            }
            return prepare;
        });
    auto waiting = qCoro(preparing).waitForFinished();
    CataloguePrepare prepare = co_await guard(waiting);
    // A later catalogue supersedes this one.
    if (!m_catalogueDemande.isLatest(demande))
        co_return;
    m_loading = false;
    // Equal products in the same order: the positions the new copy finds are those of the shown list.
    m_copie = std::move(products.copie);
    if (!prepare.change) {
        variantsKnown();
        render();
        co_return;
    }
    // The previous catalogue and its index are let go of on another thread (makeFreedElsewhere).
    m_variants = std::move(nouvelles);
    setCodeIndex(std::move(prepare.index));
    variantsKnown();
    showProducts(std::move(nouveaux), std::move(prepare.rayons));
    // The first products are shown at once, their codes indexed meanwhile: a code read before the index is
    // ready awaits the same one (indexReady).
    auto indexing = indexReady();
    co_await guard(indexing);
}

void NewSaleScreen::variantsKnown()
{
    if (m_variantsToCome) {
        m_variantsToCome->finish();
        m_variantsToCome.reset();
    }
}

const QStringList& NewSaleScreen::rayons()
{
    if (m_rayonsFrom != m_products) {
        m_rayons = rayonsDe(*m_products);
        m_rayonsFrom = m_products;
    }
    return m_rayons;
}

std::optional<QString> NewSaleScreen::rayonActif()
{
    if (m_selectedRayon && rayons().contains(*m_selectedRayon))
        return m_selectedRayon;
    return std::nullopt;
}

const QList<int>& NewSaleScreen::filteredProducts()
{
    const std::optional<QString> rayon = rayonActif();
    if (m_filteredValid && m_filteredFrom == m_products && m_filteredQuery == m_query && m_filteredRayon == rayon)
        return m_filtered;
    // Positions rather than copies, searched through the copy's folded texts.
    const QString query = m_query.trimmed();
    m_filtered.clear();
    if (!query.isEmpty() && m_copie) {
        m_filtered = m_copie->chercherParmiLesActifs(query);
    } else if (query.isEmpty()) {
        m_filtered.reserve(m_products->size());
        for (int i = 0; i < m_products->size(); ++i)
            m_filtered.append(i);
    }
    if (rayon)
        m_filtered.removeIf([this, &rayon](int i) { return rayonDe(m_products->at(i)) != *rayon; });
    m_filteredFrom = m_products;
    m_filteredQuery = m_query;
    m_filteredRayon = rayon;
    m_filteredValid = true;
    m_filteredChanged = true;
    return m_filtered;
}

void NewSaleScreen::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    // With the query, not the field's text: a scanned code empties the field without a word to it.
    m_clearSearch->setVisible(!m_query.isEmpty());
    renderHeaders();
    renderProducts();
}

void NewSaleScreen::surTexteChange(const QString& text)
{
    m_scanDebounce->stop();
    const bool scan = m_detecteur.texteChange(text);
    if (m_detecteur.rapide() && m_detecteur.serie() >= 2) {
        m_scanPending = scan;
        m_scanDebounce->start(scanDebounceMs);
        return;
    }
    // Any other key (one typed alone, the first of a burst) filters at once.
    setQuery(text);
    if (scan)
        ajouterSiCestUnCode(text);
}

QCoro::Task<std::shared_ptr<const IndexDesCodes>> NewSaleScreen::indexReady()
{
    const ScreenGuard guard(this);
    while (m_variantsToCome) {
        QFuture<void> arrival = m_variantsToCome->future();
        auto arriving = qCoro(arrival).waitForFinished();
        co_await guard(arriving);
    }
    // The catalogue may be read again while its codes are indexed (a refresh after opening): each round awaits
    // the index of the catalogue shown then, a few at most.
    for (int round = 0; round < 4 && !m_codeIndex; ++round) {
        if (!m_indexing.isValid() || m_indexingFrom != m_products) {
            // Nothing indexes this catalogue yet: indexed off the interface thread.
            m_indexing = QtConcurrent::run([produits = m_products, variantes = m_variants, shared = codesToShare()] {
                return indexer(*produits, *variantes, shared);
            });
            m_indexingFrom = m_products;
        }
        QFuture<std::shared_ptr<const IndexDesCodes>> building = m_indexing;
        const std::shared_ptr<const ProductList> from = m_indexingFrom;
        auto waiting = qCoro(building).waitForFinished();
        std::shared_ptr<const IndexDesCodes> built = co_await guard(waiting);
        if (!m_codeIndex && m_products == from)
            setCodeIndex(std::move(built));
        if (m_indexingFrom == from) {
            m_indexing = {};
            m_indexingFrom.reset();
        }
    }
    if (!m_codeIndex) // the catalogue changed at every round: indexed here, once
        setCodeIndex(makeFreedElsewhere<const IndexDesCodes>(*m_products, *m_variants));
    // A copy: QCoro moves from what co_return names, which would empty the screen's own index.
    const std::shared_ptr<const IndexDesCodes> ready = m_codeIndex;
    co_return ready;
}

namespace {

// Marks a read code's flow for its length, however it ends (the outermost of nested ones); the codes read
// meanwhile then go on, one at a time.
class CodeInTurn
{
public:
    CodeInTurn(NewSaleScreen* screen, bool& reading) : m_screen(screen), m_outer(!reading) { reading = true; }
    ~CodeInTurn()
    {
        if (m_outer && m_screen)
            m_screen->codeEnded();
    }

private:
    QPointer<NewSaleScreen> m_screen;
    bool m_outer;
};

} // namespace

QCoro::Task<> NewSaleScreen::ajouterSiCestUnCode(QString text)
{
    const ScreenGuard guard(this);
    const CodeInTurn inTurn(this, m_readingCodes);
    m_scanDebounce->stop();
    if (panierFige())
        co_return;
    const QString code = text.trimmed();
    if (code.isEmpty())
        co_return;
    auto waiting = indexReady();
    const std::shared_ptr<const IndexDesCodes> codes = co_await guard(waiting);
    if (!codes || panierFige() || !codes->contient(code))
        co_return;
    m_detecteur.reinitialiser();
    {
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    setQuery(QString());
    auto handling = traiterCodeLu(code);
    co_await guard(handling);
}

void NewSaleScreen::lireCodeDeLaDouchette(const QString& code)
{
    if (m_readingCodes || m_adding) {
        m_codesWaiting.append(code);
        return;
    }
    lireLeCode(code);
}

void NewSaleScreen::nextCodeInTurn()
{
    if (!m_readingCodes && !m_adding && !m_codesWaiting.isEmpty())
        lireLeCode(m_codesWaiting.takeFirst());
}

void NewSaleScreen::codeEnded()
{
    m_readingCodes = false;
    nextCodeInTurn();
}

void NewSaleScreen::addingEnded()
{
    m_adding = false;
    nextCodeInTurn();
}

QCoro::Task<> NewSaleScreen::lireLeCode(QString code)
{
    const ScreenGuard guard(this);
    const CodeInTurn inTurn(this, m_readingCodes);
    if (panierFige())
        co_return;
    m_scanDebounce->stop();
    auto waiting = indexReady();
    const std::shared_ptr<const IndexDesCodes> codes = co_await guard(waiting);
    if (!codes || panierFige())
        co_return;
    if (codes->contient(code.trimmed())) {
        auto adding = ajouterSiCestUnCode(code);
        co_await guard(adding);
        co_return;
    }
    // A code that nothing carries filters the list, as it does when read in the field.
    m_detecteur.reinitialiser();
    m_search->setText(code);
}

QCoro::Task<> NewSaleScreen::traiterCodeLu(QString code)
{
    const ScreenGuard guard(this);
    if (const std::optional<CodeDeRayon> rayon = lireCodeDeRayon(code)) {
        showSnack(phraseDePanneau(*rayon));
        co_return;
    }
    auto waiting = indexReady();
    const std::shared_ptr<const IndexDesCodes> codes = co_await guard(waiting);
    if (!codes)
        co_return;
    const QList<CodeTrouve> hits = codes->trouver(code);
    std::optional<CodeTrouve> hit;
    if (hits.size() == 1)
        hit = hits.first();
    else if (hits.size() > 1) {
        auto resolving = resolveAmbiguousBarcode(code, hits);
        hit = co_await guard(resolving);
    }
    if (panierFige() || !hit)
        co_return;
    auto adding = hit->variante ? addVariantDirectly(hit->produit, *hit->variante)
        : hit->partie           ? addPartDirectly(hit->produit, *hit->partie)
                                : addOneDirectly(hit->produit);
    co_await guard(adding);
}

QCoro::Task<std::optional<CodeTrouve>> NewSaleScreen::resolveAmbiguousBarcode(QString code, QList<CodeTrouve> hits)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    QStringList choices;
    for (const CodeTrouve& hit : hits)
        choices.append(hit.libelle());
    auto asking = navigator->showDialog(new SharedCodeDialog(code, choices));
    const QVariant chosen = co_await guard(asking);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return hits.value(chosen.toInt());
}

void NewSaleScreen::renderHeaders()
{
    const QStringList all = rayons();
    const std::optional<QString> active = rayonActif();
    // The chips are built again only when what they show changed: a search typed or emptied only hides them.
    QStringList shown;
    for (const Product& product : std::as_const(m_frequentProducts))
        shown << product.id << product.name << (m_cart.isOutOfStock(product) ? QStringLiteral("épuisé") : QString());
    shown << QString(QChar::Null) << all << active.value_or(QString(QChar::Null));
    if (shown != m_headersShown) {
        m_headersShown = shown;
        buildHeaderChips(all, active);
    }
    // The row of frequent products comes or goes only between sales: in the middle of one it would move the chips
    // and the search field under the cashier's hand.
    if (m_cart.isEmpty())
        m_frequentRowShown = !m_frequentProducts.isEmpty();
    m_frequentRow->setVisible(m_frequentRowShown && m_query.isEmpty());
    m_rayonRow->setVisible(all.size() >= 2 && m_query.isEmpty());
}

void NewSaleScreen::buildHeaderChips(const QStringList& all, const std::optional<QString>& active)
{
    QList<QPushButton*> frequent;
    for (const Product& product : std::as_const(m_frequentProducts)) {
        const bool out = m_cart.isOutOfStock(product);
        QPushButton* chip = ChipRow::chip(product.name,
            QIcon(
                counterIcon(out ? AppIcon::block : AppIcon::bolt, out ? AppColors::neutralGrey : AppColors::primary)));
        chip->setStyleSheet(
            QStringLiteral("color:%1;").arg((out ? AppColors::neutralGrey : AppColors::primary).name()));
        chip->setObjectName(QStringLiteral("frequent-") + product.id);
        // The product as the list holds it when tapped: the chip may outlive a reload of its stock.
        connect(chip, &QPushButton::clicked, this, [this, id = product.id] {
            for (const Product& current : std::as_const(m_frequentProducts))
                if (current.id == id) {
                    addOneDirectly(current);
                    return;
                }
        });
        frequent.append(chip);
    }
    m_frequentRow->setChips(frequent);

    QList<QPushButton*> chips;
    auto addChip = [&](const QString& label, std::optional<QString> rayon) {
        QPushButton* chip = ChipRow::chip(label);
        chip->setObjectName(QStringLiteral("rayon-") + rayon.value_or(QStringLiteral("tous")));
        chip->setCheckable(true);
        chip->setChecked(active == rayon);
        connect(chip, &QPushButton::clicked, this, [this, rayon] {
            m_selectedRayon = rayon;
            renderHeaders();
            renderProducts();
        });
        chips.append(chip);
    };
    addChip(QStringLiteral("Tous"), std::nullopt);
    for (const QString& rayon : all)
        addChip(rayon, rayon);
    m_rayonRow->setChips(chips);
}

QWidget* NewSaleScreen::tuileProduit(const Product& product)
{
    auto* tile = new CounterProductTile(
        counterTileLook(product, m_cart.isOutOfStock(product)), clockOf(m_container), longPressMs,
        [this, product] { addOneDirectly(product); }, [this, product] { promptQuantityAndAdd(product); });
    tile->setObjectName(product.id);
    return tile;
}

void NewSaleScreen::renderProducts()
{
    if (m_loading || m_products->isEmpty())
        return;
    const QList<int>& shown = filteredProducts();
    m_noMatch->setVisible(shown.isEmpty());
    m_grid->setVisible(!shown.isEmpty());
    if (m_filteredChanged) {
        m_filteredChanged = false;
        m_grid->setItemCount(int(shown.size()), ListeEnColonnes::Scroll::toTop);
    } else {
        // Same list, same products: only the tiles whose look changed (a stock mark after a cart change) go.
        m_grid->rebuildItemsWhere([this, &shown](int i, QWidget* tile) {
            const auto* built = qobject_cast<const CounterProductTile*>(tile);
            if (!built || i >= shown.size())
                return true;
            const Product& product = m_products->at(shown.at(i));
            return built->look() != counterTileLook(product, m_cart.isOutOfStock(product));
        });
    }
}
