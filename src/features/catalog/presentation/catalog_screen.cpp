/*
 * Shows a shop's catalogue as a searchable list, with rayon chips, notices and buttons leading to
 * other screens. Data comes in two steps: load() draws what local storage holds, then refreshes
 * from the backend and reads local storage again. Both steps go through applyLocalFilter, which
 * fills m_products and drops answers overtaken by a newer request. Drawing then takes one of two
 * paths: render() rebuilds the whole body, while renderSearch() refills the existing list and
 * chips during typing and gives way to render() when anything around the list would differ. The
 * selected rayon is applied last, as a view over m_products. The cards act on the screen through
 * shared callbacks that check it still exists.
 */
#include "features/catalog/presentation/catalog_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/catalog_product_tile.h"
#include "features/catalog/presentation/edit_product_screen.h"
#include "features/catalog/presentation/expiring_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/catalog/presentation/product_thumbnail.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "features/catalog/presentation/variants_unavailable_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/ligne_bornee.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Blank and missing categories fall under kSansCategorie, and outer spaces don't count: "
// Boissons" and "Boissons " are one rayon. Filtering and counting both go through here, so a
// chip's number matches the list it opens.
QString rayonDe(const Product& product)
{
    const QString category = product.category.value_or(QString()).trimmed();
    return category.isEmpty() ? kSansCategorie : category;
}

QLabel* petitGris(const QString& text)
{
    auto* label = wrappingLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    return label;
}

} // namespace

// cardActions() runs in the initializer list and reads m_container and m_shop, so those two
// members must stay declared before m_cardActions in the class.
CatalogScreen::CatalogScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_cardActions(cardActions())
{
    setObjectName(QStringLiteral("catalog-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QStringLiteral("Catalogue"));
    const RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    auto action = [this](AppIcon icon, const QString& tooltip, const QString& key) {
        QToolButton* b = m_bar->addAction(appIcon(icon, AppColors::onSurface), tooltip);
        b->setObjectName(key);
        return b;
    };
    // The tools other screens provide are offered once they are registered.
    if (registre.ecranLie(QStringLiteral("import-produits"))) {
        m_import
            = action(AppIcon::cloudUpload, QStringLiteral("Importer une liste"), QStringLiteral("importerUneListe"));
        connect(m_import, &QToolButton::clicked, this, [this] { ouvrirOutil(QStringLiteral("import-produits")); });
    }
    if (registre.ecranLie(QStringLiteral("changer-les-prix"))) {
        m_changePrices = action(AppIcon::percent, QStringLiteral("Changer les prix"), QStringLiteral("changerLesPrix"));
        // Hidden until lireLeRole knows the user's rights; the weight rates button below waits in
        // the same way.
        m_changePrices->hide();
        connect(m_changePrices, &QToolButton::clicked, this,
            [this] { ouvrirEcranLie(QStringLiteral("changer-les-prix"), argumentDeBoutique(), true); });
    }
    if (registre.ecranLie(QStringLiteral("tarifs-au-poids"))) {
        m_weightRates = action(AppIcon::scales, QStringLiteral("Tarifs au poids"), QStringLiteral("tarifsAuPoids"));
        m_weightRates->hide();
        connect(m_weightRates, &QToolButton::clicked, this,
            [this] { ouvrirEcranLie(QStringLiteral("tarifs-au-poids"), argumentDeBoutique(), false); });
    }
    if (registre.ecranLie(QStringLiteral("etiquettes-prix"))) {
        QToolButton* labels
            = action(AppIcon::qrCode, QStringLiteral("Étiquettes code-barres"), QStringLiteral("etiquettesCodeBarres"));
        connect(labels, &QToolButton::clicked, this,
            [this] { ouvrirEcranLie(QStringLiteral("etiquettes-prix"), argumentDeBoutique(), false); });
    }
    if (registre.ecranLie(QStringLiteral("panneaux-rayons"))) {
        QToolButton* signs
            = action(AppIcon::gridView, QStringLiteral("Panneaux de rayon (QR)"), QStringLiteral("panneauxDeRayon"));
        connect(signs, &QToolButton::clicked, this,
            [this] { ouvrirEcranLie(QStringLiteral("panneaux-rayons"), argumentDeBoutique(), false); });
    }
    m_sync = action(AppIcon::refresh, QStringLiteral("Synchroniser"), QStringLiteral("synchroniser"));
    // The returned task is dropped on purpose here and in the other handlers: a QCoro task starts
    // running when called and carries on without being held.
    connect(m_sync, &QToolButton::clicked, this, [this] { load(); });
    layout->addWidget(m_bar);

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(16, 8, 16, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-produit"));
    m_search->setPlaceholderText(QStringLiteral("Nom ou code-barres"));
    m_search->setAccessibleName(QStringLiteral("Rechercher un produit"));
    m_search->setToolTip(QStringLiteral("Rechercher un produit"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    topLayout->addWidget(m_search);
    m_showDeactivated = new QCheckBox(QStringLiteral("Afficher les produits désactivés"));
    m_showDeactivated->setObjectName(QStringLiteral("afficherDesactives"));
    topLayout->addWidget(new LigneBornee(m_showDeactivated, 560));
    layout->addWidget(top);

    m_bodyLayout = colonneDuCorps(layout);

    auto* menu = new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus);
    menu->setOnReturn([this] { load(); });
    layout->addWidget(menu);

    // Placed over the screen as its direct child rather than in the column, which is why the list
    // asks for listPaddingUnderFab.
    m_fab = new BoutonFlottant(appIcon(AppIcon::add, AppColors::onPrimary), QStringLiteral("Ajouter"), this);
    m_fab->setObjectName(QStringLiteral("ajouterProduit"));
    // Product creation is a screen of its own; until it is registered there is nothing to add with.
    m_fab->setVisible(bool(registre.ecranLie(QStringLiteral("ajout-produit"))));
    connect(m_fab, &QPushButton::clicked, this,
        [this] { ouvrirEcranLie(QStringLiteral("ajout-produit"), argumentDeBoutique(), true); });

    // Another search or filter shows another list, from its top.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // The position is reset before the filter runs, since the redraw that follows hands it to
        // the new list.
        m_position.revenirEnHaut();
        applyLocalFilter(false, true);
    });
    connect(m_showDeactivated, &QCheckBox::toggled, this, [this] {
        m_position.revenirEnHaut();
        applyLocalFilter(false, true);
    });
    // A tick reloads behind the user's back: no spinner, and the list is redrawn only when it changed.
    container.listen<int>(syncTickProvider, this, [this](const int& previous, const int& next) {
        if (previous != next)
            load(true);
    });

    // Builds a first body at once so that the bar, the chips and the list area exist before any
    // data. The reads start from the event loop, after the constructor has finished. The three
    // tasks then overlap at their waits and may end in any order, so each redraws for itself.
    render();
    QTimer::singleShot(0, this, [this] {
        load();
        lireLeRole();
        loadCustomUnits();
    });
}

// Built once per screen and shared by its cards. Callbacks that need fresh state must read it
// through self when called, because the object is const once handed out.
std::shared_ptr<const CatalogCardActions> CatalogScreen::cardActions()
{
    // The cards may outlive the screen a moment (a list being replaced): they reach it only while it stands.
    const QPointer<CatalogScreen> self(this);
    auto actions = std::make_shared<CatalogCardActions>();
    actions->container = &m_container;
    actions->shopId = m_shop.id;
    // Asked at call time and not copied as a value: lireLeRole sets m_weightPricing well after
    // these actions are built. A vanished screen answers false.
    actions->weightPricing = [self] { return self && self->m_weightPricing; };
    actions->open = [self](const Product& product) {
        // The edit screen causes a reload only if it closes with true; the variants and parts
        // screens below cause one whenever they close.
        if (self)
            self->ouvrir(new EditProductScreen(self->m_container, self->m_shop, product), true);
    };
    actions->openVariants = [self](const Product& product) {
        if (self)
            self->ouvrir(new ProductVariantsScreen(self->m_container, self->m_shop, product), false);
    };
    actions->openParts = [self](const Product& product) {
        if (self)
            self->ouvrir(new ProductPartsScreen(self->m_container, self->m_shop, product), false);
    };
    actions->reactivate = [self](const Product& product) {
        if (self)
            self->reactivate(product);
    };
    actions->openLinked = [self](const QString& name, const Product& product, bool reload) {
        if (!self)
            return;
        // Sends the id rather than the product, so a screen registered through ecranDeProduit
        // reads the product again from local storage instead of using the card's copy.
        QVariantMap argument = self->argumentDeBoutique();
        argument.insert(QStringLiteral("productId"), product.id);
        self->ouvrirEcranLie(name, argument, reload);
    };
    return actions;
}

QVariantMap CatalogScreen::argumentDeBoutique() const
{
    return { { QStringLiteral("shop"), QVariant::fromValue(m_shop) } };
}

QList<Product> CatalogScreen::shownProducts() const
{
    return affiches().enListe();
}

// Narrows a view and leaves m_products whole, so rayons() can still count the rayons that aren't
// selected and their chips stay on offer.
ProduitsTrouves CatalogScreen::affiches() const
{
    if (!m_selectedRayon)
        return m_products;
    return m_products.keeping([this](const Product& p) { return rayonDe(p) == *m_selectedRayon; });
}

// Counts the found products by rayon, leaving out rayons with none. The costly part, giving each
// product of the source list a rayon number, is cached; a search merely recounts. With categories
// "Pain", " Pain", "" and "Pain ", m_rayonNames holds Pain and kSansCategorie, and m_rayonOf is 0,
// 0, 1, 0. A search that finds positions 0 and 3 gives counts 2 and 0, so just Pain is returned,
// with 2 products.
QList<ResumeDeRayon> CatalogScreen::rayons()
{
    const ProductList& source = m_products.source();
    // The cache holds as long as the source is the same shared list. Keeping a copy in
    // m_rayonSource also keeps that shared data alive, so a later list can't be mistaken for it.
    // The size test catches a cache not yet filled.
    if (!m_rayonSource.isSharedWith(source) || m_rayonOf.size() != source.size()) {
        m_rayonSource = source;
        m_rayonOf.clear();
        m_rayonOf.reserve(source.size());
        m_rayonNames.clear();
        // By the category as stored, then by rayon: a handful of names folded, not one per product.
        QHash<QString, int> parCategorie;
        QHash<QString, int> parRayon;
        for (const Product& p : source) {
            const QString category = p.category.value_or(QString());
            auto it = parCategorie.constFind(category);
            if (it == parCategorie.cend()) {
                // Reached once per distinct stored category. Two spellings that trim to the same
                // name meet in parRayon and get the same number.
                const QString rayon = rayonDe(p);
                auto known = parRayon.constFind(rayon);
                if (known == parRayon.cend()) {
                    known = parRayon.insert(rayon, int(m_rayonNames.size()));
                    m_rayonNames.append(rayon);
                }
                it = parCategorie.insert(category, *known);
            }
            m_rayonOf.append(*it);
        }
    }
    QList<int> counts(m_rayonNames.size(), 0);
    // Positions index the source list, as m_rayonOf does. When there are none, the search kept the
    // whole source and every entry counts.
    if (const std::optional<QList<int>>& positions = m_products.positions()) {
        for (const int position : *positions)
            ++counts[m_rayonOf.at(position)];
    } else {
        for (const int rayon : std::as_const(m_rayonOf))
            ++counts[rayon];
    }
    QList<int> found;
    for (int i = 0; i < counts.size(); ++i)
        if (counts.at(i) > 0)
            found.append(i);
    // In the order of their names first, as a map of names gives them: ties of the sort below fall the same way.
    std::sort(found.begin(), found.end(), [this](int a, int b) { return m_rayonNames.at(a) < m_rayonNames.at(b); });
    std::sort(found.begin(), found.end(),
        [this](int a, int b) { return rayonAvant(m_rayonNames.at(a), m_rayonNames.at(b)); });
    QList<ResumeDeRayon> resumes;
    for (const int i : found)
        resumes.append({ m_rayonNames.at(i), counts.at(i) });
    return resumes;
}

// Local data first, network second: the list appears without waiting for the backend, and a failed
// refresh leaves it in place. A silent load shows no spinner, keeps the current message until the
// refresh answers, and redraws only for a difference.
QCoro::Task<> CatalogScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    if (!silencieux) {
        m_loading = true;
        m_message.reset();
        render();
    }
    auto filtering = applyLocalFilter(silencieux);
    co_await guard(filtering);
    if (!silencieux) {
        // Cleared before the refresh starts, so the spinner and the disabled sync button cover the
        // local read and not the network wait.
        m_loading = false;
        render();
    }

    std::optional<CatalogRefresh> refreshed;
    try {
        auto refreshing = m_container.read(catalogRepositoryProvider).refreshFromBackend(m_shop.id);
        refreshed = co_await guard(refreshing);
    } catch (const std::exception&) {
    }
    if (!refreshed) {
        const QString horsLigne = QStringLiteral("Hors ligne — affichage du catalogue en cache.");
        // Compared first so that repeated ticks while offline don't rebuild the body just to show
        // the same sentence.
        if (m_message != horsLigne) {
            m_message = horsLigne;
            render();
        }
    } else {
        // Must be worked out before the two fields are overwritten. It catches differences that
        // the product comparison can't see. For example, after an offline message a silent refresh
        // succeeds with identical products: change is true, applyLocalFilter gets false and
        // redraws, and the message goes. Without it, the old message would stay on screen.
        const bool change = m_variantsUnavailable != refreshed->variantsStale || (silencieux && m_message);
        m_variantsUnavailable = refreshed->variantsStale;
        if (silencieux)
            m_message.reset();
        auto again = applyLocalFilter(silencieux && !change);
        co_await guard(again);
    }
    // Sent whether the refresh succeeded or not, so it says that loading has ended, not that the
    // data is fresh.
    emit chargementTermine();
}

// Reads the products matching the search field and the checkbox, then draws. seulementSiChange
// skips the drawing when the result equals what is held; recherche means that the user changed the
// search or the checkbox, which allows the lighter renderSearch() and reuses the batch count.
QCoro::Task<> CatalogScreen::applyLocalFilter(bool seulementSiChange, bool recherche)
{
    const ScreenGuard guard(this);
    // Taken together with the field values, before the first wait. If "ri" is typed and then
    // "riz", the first request is no longer the latest when its answer comes, and its list is
    // dropped, whichever of the two reads ends first.
    const quint64 demande = m_filterRequest.begin();
    const QString search = m_search->text();
    const bool includeInactive = m_showDeactivated->isChecked();
    const bool unfiltered = search.trimmed().isEmpty() && !includeInactive;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    std::optional<ProduitsTrouves> found;
    std::optional<int> expiring;
    try {
        auto reading = catalog.findLocalProducts(m_shop.id, includeInactive, search);
        found = co_await guard(reading);
        // A key typed or the inactive ones shown changes no batch: the count read with the list stays.
        if (recherche && m_expiringBatchesRead) {
            expiring = m_expiringBatches;
        } else {
            auto batches = catalog.localExpiringBatches(m_shop.id);
            expiring = int((co_await guard(batches)).size());
        }
    } catch (const std::exception&) {
    }
    // The later filter applies its list and says so; a full drawing asked here (a message changed) is done.
    if (!m_filterRequest.isLatest(demande)) {
        if (!seulementSiChange && !recherche)
            render();
        co_return;
    }
    // Both reads or neither: if one throws, the previous list and the previous count stay as they
    // were.
    if (found && expiring) {
        const bool change = *found != m_products || *expiring != m_expiringBatches;
        m_products = *found;
        // A selected rayon that the new products no longer contain is dropped. Otherwise
        // affiches() would be empty, with no chip left to untick. This has to follow the
        // assignment of m_products, which rayons() reads.
        if (m_selectedRayon) {
            const QList<ResumeDeRayon> presents = rayons();
            if (std::none_of(presents.begin(), presents.end(),
                    [&](const ResumeDeRayon& r) { return r.rayon == *m_selectedRayon; }))
                m_selectedRayon.reset();
        }
        m_expiringBatches = *expiring;
        m_expiringBatchesRead = true;
        // A blank search without the deactivated ones finds the active products, and only them.
        if (unfiltered)
            m_activeProducts = m_products;
        // renderSearch() does the drawing itself and returns true when it could. When it returns
        // false, or when this isn't a search, render() rebuilds the body.
        if ((change || !seulementSiChange) && !(recherche && renderSearch()))
            render();
    }
    emit filtreApplique();
}

// Reveals what the user's rights allow. The weight setting is read for owners and managers alone,
// and a failed read counts as off. For other roles both flags keep their values, so the buttons
// hidden at construction stay hidden.
QCoro::Task<> CatalogScreen::lireLeRole()
{
    const ScreenGuard guard(this);
    auto readingRights = lireLesDroits(m_container.read(sessionStoreProvider));
    const Droits droits = co_await guard(readingRights);
    if (droits.proprietaireOuGerant()) {
        m_mayChangePrices = true;
        bool weight = false;
        try {
            auto reading = m_container.read(prixAuPoidsReglageProvider).actif(m_shop.id);
            weight = co_await guard(reading);
        } catch (const std::exception&) {
        }
        m_weightPricing = weight;
    }
    if (m_changePrices)
        m_changePrices->setVisible(m_mayChangePrices);
    if (m_weightRates)
        m_weightRates->setVisible(m_weightPricing);
    // The cards ask weightPricing for their answer, and that answer may just have changed.
    render();
    emit roleLu();
}

// Units belong to the organization, not to the shop. They go into a registry outside this screen,
// so nothing here shows that they changed and the body is redrawn by hand. On failure nothing is
// registered and the body stays as drawn.
QCoro::Task<> CatalogScreen::loadCustomUnits()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(customUnitRepositoryProvider).listCustomUnits(m_shop.organizationId);
        const QList<CustomUnit> units = co_await guard(reading);
        registerCustomUnits(units);
    } catch (const std::exception&) {
        co_return;
    }
    render();
}

// Takes the product by value: the coroutine outlives the tap, and the card that sent it may be
// refilled with another product or removed while the dialog is open.
QCoro::Task<> CatalogScreen::reactivate(Product product)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Réactiver ce produit ?"),
        product.name + QStringLiteral(" réapparaîtra dans le catalogue de vente."), QStringLiteral("Annuler"),
        QStringLiteral("Réactiver"), QStringLiteral("confirmerReactivation"));
    if (!co_await guard(asking))
        co_return;
    std::exception_ptr failure;
    try {
        auto reactivating = m_container.read(catalogRepositoryProvider).reactivateProduct(product.id, m_shop.id);
        co_await guard(reactivating);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // A failure keeps the list and adds a message above it. Success goes through a full load(),
    // which also clears an earlier message.
    if (failure) {
        m_message = messageActionProduit(
            failure, QStringLiteral("Impossible de réactiver le produit. Vérifiez votre connexion et réessayez."));
        render();
        co_return;
    }
    auto reloading = load();
    co_await guard(reloading);
}

// Takes charge of an already built screen: it goes to the navigator, or is deleted here when there
// is none. A screen that closes without a result gives an invalid QVariant, which reads as false,
// so with reloadOnlyOnTrue set nothing is reloaded.
QCoro::Task<> CatalogScreen::ouvrir(QWidget* screen, bool reloadOnlyOnTrue)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete screen;
        co_return;
    }
    const ScreenGuard guard(this);
    auto opening = navigator->push(screen);
    const QVariant result = co_await guard(opening);
    if (!reloadOnlyOnTrue || result.toBool())
        load();
}

// Opens a screen known only by its registered name. An unregistered name, or a factory that
// returns null, does nothing. The name and the argument are taken by value because they must last
// through the waits.
QCoro::Task<> CatalogScreen::ouvrirEcranLie(QString nom, QVariantMap argument, bool reload)
{
    const ScreenGuard guard(this);
    const auto fabrique = m_container.read(registreDuMenuProvider).ecranLie(nom);
    if (!fabrique)
        co_return;
    QWidget* screen = fabrique(m_container, argument);
    if (!screen)
        co_return;
    // Creation and bulk changes close with true when something changed; the others reload every time.
    const bool onlyOnTrue = nom == QLatin1String("ajout-produit") || nom == QLatin1String("changer-les-prix");
    // Without reload the result is ignored, so ouvrir(), which ends in a load in one case or the
    // other, isn't used. The screen must still be deleted here if there is no navigator.
    if (!reload) {
        if (Navigator* navigator = Navigator::of(this)) {
            auto opening = navigator->push(screen);
            co_await guard(opening);
        } else {
            delete screen;
        }
        co_return;
    }
    auto opening = ouvrir(screen, onlyOnTrue);
    co_await guard(opening);
}

// An empty list means that no product is deactivated; nullopt means that the read failed.
// ouvrirOutil depends on the difference, so a failure must not be turned into an empty list.
QCoro::Task<std::optional<QStringList>> CatalogScreen::nomsDesactives()
{
    const ScreenGuard guard(this);
    QStringList names;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
        for (const Product& p : co_await guard(reading))
            if (!p.active)
                names.append(p.name);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    co_return names;
}

QCoro::Task<> CatalogScreen::ouvrirOutil(QString nom)
{
    // The import and the suggestions are told which names the shop already uses, when this screen knows them;
    // otherwise they read them themselves and create nothing until they have them.
    const ScreenGuard guard(this);
    auto reading = nomsDesactives();
    const std::optional<QStringList> inactive = co_await guard(reading);
    QVariantMap argument = argumentDeBoutique();
    // Both lists are passed or neither. If the active names are known but the read of the inactive
    // ones failed, no name goes out, rather than a partial set that would look complete.
    if (m_activeProducts && inactive) {
        QStringList active;
        for (const Product& p : *m_activeProducts)
            active.append(p.name);
        argument.insert(QStringLiteral("activeNames"), active);
        argument.insert(QStringLiteral("inactiveNames"), *inactive);
    }
    argument.insert(QStringLiteral("weightPricing"), m_weightPricing);
    // Neither tool's name is among those that reload only on true, so the catalogue is reloaded
    // each time the import or the suggestions close.
    auto opening = ouvrirEcranLie(nom, argument, true);
    co_await guard(opening);
}

// The limit is on the active products from the last unfiltered read, not on the list in view: 9
// products bring the offer, 10 don't. m_activeProducts is tested first because its size is read
// further on. An empty catalogue is left out, since its own page already offers the suggestions.
bool CatalogScreen::proposerPourCompleter() const
{
    return m_activeProducts && !m_products.isEmpty() && !m_suggestionsHidden && m_shop.businessSector
        && !m_shop.businessSector->isEmpty() && m_search->text().trimmed().isEmpty() && m_activeProducts->size() < 10
        && m_container.read(registreDuMenuProvider).ecranLie(QStringLiteral("produits-suggeres"));
}

// Gathers the state behind the notices drawn between the chips and the list. render() stores it
// and renderSearch() compares it, so a new notice must be added here too, or typing would leave an
// outdated one on screen.
CatalogScreen::Cadre CatalogScreen::cadre() const
{
    return { m_variantsUnavailable, m_expiringBatches, proposerPourCompleter(), m_message };
}

void CatalogScreen::render()
{
    m_sync->setEnabled(!m_loading);
    QVBoxLayout* body = nouveauCorps(m_bodyLayout, m_body);
    // The previous list belongs to the body being replaced. buildList() sets the pointer again
    // only when there are products to list.
    m_list = nullptr;
    m_cadre = cadre();
    // buildChips() makes an empty row and showChips() fills it. The order matters, as showChips()
    // works on the row that was just made.
    body->addWidget(buildChips());
    showChips();
    auto padded = [body](QWidget* w) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(16, 0, 16, 0);
        l->addWidget(w);
        body->addWidget(holder);
    };
    if (m_variantsUnavailable)
        padded(new VariantsUnavailableBanner);
    if (m_expiringBatches > 0)
        padded(buildExpiringCard());
    if (proposerPourCompleter())
        padded(buildCompletionCard());
    if (m_message) {
        auto* message = wrappingLabel(*m_message);
        message->setObjectName(QStringLiteral("message-catalogue"));
        setTextColor(message, AppColors::error);
        padded(message);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    body->addWidget(buildList(), 1);
    m_noMatch = nullptr;
    if (m_list) {
        // A search that finds nothing keeps the list, empty and hidden, for the next key.
        m_noMatch = new QWidget;
        auto* l = new QVBoxLayout(m_noMatch);
        l->addStretch(1);
        l->addWidget(new QLabel(QStringLiteral("Aucun produit ne correspond.")), 0, Qt::AlignCenter);
        l->addStretch(1);
        m_noMatch->hide();
        body->addWidget(m_noMatch, 1);
    }
}

// Updates the body in place and returns true, or touches nothing and returns false. Take 6 active
// products with the completion card showing: the first key typed makes proposerPourCompleter()
// false, so cadre() differs and render() runs once without the card. The following keys find the
// same surroundings and just refill the list. If that render() found no product there is no list
// to keep, and the next key rebuilds again.
bool CatalogScreen::renderSearch()
{
    // An empty catalogue shows its own page, not an empty search.
    const bool emptyCatalogue
        = m_products.isEmpty() && m_search->text().trimmed().isEmpty() && !m_showDeactivated->isChecked();
    if (!m_list || !m_noMatch || emptyCatalogue || cadre() != m_cadre)
        return false;
    m_sync->setEnabled(!m_loading);
    showChips();
    *m_shown = affiches();
    // The list's callbacks read through the shared m_shown, so its contents are replaced in place,
    // and before the count changes. Going from 3 products to 40 the other way round would ask for
    // items the old contents don't have.
    m_list->setItemCount(int(m_shown->size()), ListeEnColonnes::Scroll::toTop);
    const bool none = m_shown->isEmpty();
    m_list->setVisible(!none);
    m_noMatch->setVisible(none);
    // Hidden, it keeps no name: a search by name finds only what shows.
    m_noMatch->findChild<QLabel*>()->setObjectName(none ? QStringLiteral("aucunProduit") : QString());
    return true;
}

// The former chips went with the former row, so the pointers to them are forgotten. Setting
// m_chipsShown to 0 makes the next showChips() scroll the row back to its start if it shows chips.
QWidget* CatalogScreen::buildChips()
{
    m_chipRow = new ChipRow(QString());
    m_chipButtons.clear();
    m_chipRayons.clear();
    m_chipsShown = 0;
    auto* chips = new QWidget;
    auto* layout = new QHBoxLayout(chips);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_chipRow);
    m_chips = chips;
    return chips;
}

void CatalogScreen::showChips()
{
    const QList<ResumeDeRayon> presents = rayons();
    // A row of one rayon filters nothing, and a hidden row keeps no name: a search by name finds only what shows.
    const bool shown = presents.size() >= 2;
    m_chipRow->widget()->setObjectName(shown ? QStringLiteral("filtresRayons") : QString());
    // One more than the rayons, for "Tous". With rayons A (5 products) and B (3) there are three
    // chips: "Tous (8)", "A (5)" and "B (3)". If the next search finds products in A alone, the
    // count is 0 and the three are hidden but kept.
    const qsizetype count = shown ? presents.size() + 1 : 0;
    // Chips are kept from one search to the next (a chip is a styled widget, slow to build at each keystroke):
    // new ones only when more rayons show than ever, the extra ones hidden and nameless. The chip just tapped
    // stays, and so does where the row was scrolled while the number of chips is the same.
    const bool added = count > m_chipButtons.size();
    const bool recounted = count != m_chipsShown;
    for (qsizetype i = m_chipButtons.size(); i < count; ++i) {
        QPushButton* chip = ChipRow::chip(QString());
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Captures the chip's place and not its rayon, because a kept chip may stand for another
        // rayon after the next search. m_chipRayons tells which one it is at the time of the tap.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            const std::optional<QString> rayon = m_chipRayons.value(i);
            // Tapping the selected rayon again clears the filter, and so does "Tous", whose entry
            // is empty.
            m_selectedRayon = rayon && m_selectedRayon != rayon ? rayon : std::nullopt;
            m_position.revenirEnHaut();
            render();
        });
        m_chipButtons.append(chip);
        m_chipRayons.append(std::nullopt);
    }
    if (added)
        m_chipRow->setChips(m_chipButtons);
    for (qsizetype i = 0; i < m_chipButtons.size(); ++i) {
        QPushButton* chip = m_chipButtons.at(i);
        if (i >= count) {
            chip->setVisible(false);
            chip->setObjectName(QString());
            m_chipRayons[i].reset();
            continue;
        }
        if (i == 0) {
            m_chipRayons[i].reset();
            chip->setObjectName(QStringLiteral("rayon-tous"));
            // Counts what the search found across rayons, whichever rayon is selected.
            ChipRow::setChipText(chip, QStringLiteral("Tous"), QStringLiteral(" (%1)").arg(m_products.size()));
        } else {
            const ResumeDeRayon& r = presents.at(i - 1);
            m_chipRayons[i] = r.rayon;
            chip->setObjectName(QStringLiteral("rayon-") + r.rayon);
            ChipRow::setChipText(chip, r.rayon, QStringLiteral(" (%1)").arg(r.produits));
        }
        // A tap has already toggled the button, so its state is set again from m_selectedRayon.
        // With no rayon selected both sides are empty and equal, which checks "Tous". setChecked()
        // doesn't emit clicked, so the handler above isn't run again.
        chip->setChecked(m_selectedRayon == m_chipRayons.at(i));
        chip->setVisible(true);
    }
    m_chipsShown = count;
    m_chipRow->arrange();
    if (recounted)
        m_chipRow->horizontalScrollBar()->setValue(0);
    m_chips->setVisible(shown);
}

QWidget* CatalogScreen::buildExpiringCard()
{
    // Reloads whenever the batches screen closes, because that load reads the batch count again
    // and a search would not.
    auto* card = new CarteATaper([this] { ouvrir(new ExpiringBatchesScreen(m_container, m_shop), false); });
    card->setObjectName(QStringLiteral("lotsAEcouler"));
    card->setStyleSheet(QStringLiteral("#lotsAEcouler { background: %1; }").arg(AppColors::errorContainer.name()));
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::warning, AppColors::error, 24).pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QString::number(m_expiringBatches) + QStringLiteral(" lot(s) à écouler"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(new QLabel(QStringLiteral("Périmés ou périmant bientôt")));
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(QStringLiteral("›")));
    card->body()->addLayout(row);
    return card;
}

// Call it only when proposerPourCompleter() is true: m_activeProducts is dereferenced here without
// a test.
QWidget* CatalogScreen::buildCompletionCard()
{
    auto* card = new CarteATaper([this] { ouvrirOutil(QStringLiteral("produits-suggeres")); });
    card->setObjectName(QStringLiteral("completerAvecProduitsSuggeres"));
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Complétez votre catalogue"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    const qsizetype n = m_activeProducts->size();
    auto* sub
        = new QLabel(QStringLiteral("Il compte ") + QString::number(n) + QStringLiteral(" produit") + marqueDuPluriel(n)
            + QStringLiteral(
                ". Les incontournables de votre métier sont déjà remplis : il ne reste que le prix à donner."));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* later = new QPushButton(appIcon(AppIcon::close, AppColors::primary, 18), QStringLiteral("Plus tard"));
    later->setObjectName(QStringLiteral("masquerProduitsSuggeres"));
    later->setFlat(true);
    connect(later, &QPushButton::clicked, this, [this] {
        // Kept in this screen's memory alone, so a newly built catalogue screen may make the offer
        // again.
        m_suggestionsHidden = true;
        render();
    });
    row->addWidget(later);
    card->body()->addLayout(row);
    return card;
}

// Returns the list, or a page in its place when m_products is empty. That page leaves m_list null,
// which is how render() and renderSearch() know that there is no list to refill.
QWidget* CatalogScreen::buildList()
{
    if (m_products.isEmpty()) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->addStretch(1);
        // The order of the cases matters: while loading, an empty m_products doesn't yet mean an
        // empty catalogue, and with a search or the checkbox on it means no match. What remains is
        // a catalogue without products.
        if (m_loading) {
            l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        } else if (!m_search->text().trimmed().isEmpty() || m_showDeactivated->isChecked()) {
            auto* none = new QLabel(QStringLiteral("Aucun produit ne correspond."));
            none->setObjectName(QStringLiteral("aucunProduit"));
            none->setAlignment(Qt::AlignCenter);
            l->addWidget(none);
        } else {
            auto* title = new QLabel(QStringLiteral("Votre catalogue est vide."));
            title->setObjectName(QStringLiteral("catalogueVide"));
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            title->setAlignment(Qt::AlignCenter);
            l->addWidget(title);
            l->addWidget(
                petitGris(QStringLiteral("Sans catalogue, aucune vente ne peut s’enregistrer — c’est le premier "
                                         "mur, et celui qui ramène au cahier.")));
            const RegistreDuMenu& registre = m_container.read(registreDuMenuProvider);
            if (registre.ecranLie(QStringLiteral("import-produits"))) {
                auto* import = new QPushButton(
                    appIcon(AppIcon::cloudUpload, AppColors::primary), QStringLiteral("Importer ma liste de produits"));
                import->setObjectName(QStringLiteral("importerDepuisEtatVide"));
                connect(
                    import, &QPushButton::clicked, this, [this] { ouvrirOutil(QStringLiteral("import-produits")); });
                l->addWidget(import, 0, Qt::AlignCenter);
                l->addWidget(
                    petitGris(QStringLiteral("Vous avez déjà un fichier Excel ou une liste ? Collez-la : le nom, "
                                             "le prix et le stock sont lus pour vous.")));
            }
            // Offered under the same two conditions as the completion card, a business sector and
            // a registered screen, but without its count limit or its "Plus tard".
            if (m_shop.businessSector && !m_shop.businessSector->isEmpty()
                && registre.ecranLie(QStringLiteral("produits-suggeres"))) {
                auto* suggest = new QPushButton(QStringLiteral("Voir les produits proposés"));
                suggest->setObjectName(QStringLiteral("voirProduitsSuggeres"));
                connect(
                    suggest, &QPushButton::clicked, this, [this] { ouvrirOutil(QStringLiteral("produits-suggeres")); });
                l->addWidget(suggest, 0, Qt::AlignCenter);
                l->addWidget(petitGris(QStringLiteral(
                    "Les incontournables de votre métier, déjà remplis : il ne reste que le prix à donner.")));
            }
        }
        l->addStretch(1);
        return holder;
    }
    ListeEnColonnes::Options options;
    options.padding = listPaddingUnderFab(this, true);
    options.padding.setLeft(8);
    options.padding.setRight(8);
    options.spacing = 4;
    // A new shared object for each list. A list being replaced keeps the former one through its
    // callbacks, so it goes on reading the products it was built for, while renderSearch() writes
    // to the latest.
    m_shown = std::make_shared<ProduitsTrouves>(affiches());
    // The cast holds because the list gets its items from the builder below, which makes nothing
    // but CatalogProductTile. Another kind of item there would need changes here and in park.
    options.refill
        = [shown = m_shown](QWidget* item, int i) { static_cast<CatalogProductTile*>(item)->montrer(shown->at(i)); };
    options.park = [](QWidget* item) { static_cast<CatalogProductTile*>(item)->park(); };
    // The builder captures the actions and the products, not the screen, so it stays valid if the
    // list outlives the screen for a moment.
    auto* list = new ListeEnColonnes(
        int(m_shown->size()),
        [actions = m_cardActions, shown = m_shown](int i) { return new CatalogProductTile(actions, shown->at(i)); },
        options);
    list->setObjectName(QStringLiteral("liste-produits"));
    m_list = list;
    // Redrawn after a reload or a return from a product: the list stays where the user left it.
    m_position.suivre(list);
    return list;
}

#include "moc_catalog_screen.cpp"
