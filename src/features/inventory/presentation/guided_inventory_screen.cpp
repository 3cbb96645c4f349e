/*
 * Leads the user through a stock count, one rayon at a time. m_inventaire holds the state
 * (catalogue, open rayon, filter, typed texts, counted products), m_counting records counts and
 * reads progress, and render() draws the widgets from that state. Actions run as coroutines that
 * ask through a dialog, change the state or the repository, then render again. Typed quantities,
 * scanned codes and quick counts of ordinary products all end in submitCount, so they meet the
 * same checks. Pointers into the catalogue must not be kept across a wait, because load() replaces
 * it.
 */
#include "features/inventory/presentation/guided_inventory_screen.h"

#include "features/inventory/domain/guided_inventory_counting.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/rayons.h"
#include "features/inventory/data/guided_count.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "features/inventory/presentation/champ_de_code_inventaire.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "features/inventory/presentation/comptages_speciaux.h"
#include "features/inventory/presentation/corrections_refusees.h"
#include "features/inventory/presentation/dialogues_de_comptage.h"
#include "features/inventory/presentation/ligne_d_inventaire.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stock_correction_dialog.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <limits>
#include <utility>

// Builds both pages once; later changes only refill or switch them. m_counting is created from
// m_shop.id and m_inventaire, so the class must declare those two members before it: C++
// initialises members in declaration order, whatever the order written here.
GuidedInventoryScreen::GuidedInventoryScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_counting(new GuidedInventoryCounting(container, m_shop.id, m_inventaire, this))
{
    setObjectName(QStringLiteral("guided-inventory-screen"));
    connect(m_counting, &GuidedInventoryCounting::syncCountsChanged, this, [this] { render(); });
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QStringLiteral("Inventaire guidé — choisir un rayon"));
    // The same button goes back one level at a time: from a rayon to the choice of rayons, and
    // from there out of the screen.
    m_bar->setBackAction([this] {
        if (m_inventaire.rayon())
            leaveRayon();
        else if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    m_filtre = m_bar->addAction(appIcon(AppIcon::filter, AppColors::onSurface), QString());
    m_filtre->setObjectName(QStringLiteral("filtre-non-comptes"));
    connect(m_filtre, &QToolButton::clicked, this, [this] { basculerLeFiltre(); });
    m_bilan = m_bar->addAction(
        appIcon(AppIcon::checkCircle, AppColors::onSurface), QStringLiteral("Terminer ce rayon — voir le bilan"));
    m_bilan->setObjectName(QStringLiteral("bilan-du-rayon"));
    connect(m_bilan, &QToolButton::clicked, this, [this] { showRayonSummary(); });
    layout->addWidget(m_bar);
    m_pages = new QStackedLayout;
    auto* picker = new QWidget;
    m_picker = new QVBoxLayout(picker);
    m_picker->setContentsMargins(16, 12, 16, 16);
    m_picker->setSpacing(8);
    // This page must be added first: render() selects the pages by number, 0 for the choice of
    // rayons and 1 for the open rayon.
    m_pages->addWidget(zoneDefilanteDeComptage(picker));

    auto* rayon = new QWidget;
    auto* rayonLayout = new QVBoxLayout(rayon);
    rayonLayout->setContentsMargins(16, 12, 16, 0);
    rayonLayout->setSpacing(8);
    m_bannerRayon = new QVBoxLayout;
    rayonLayout->addLayout(m_bannerRayon);
    m_champ = new ChampDeCodeInventaire(clockOf(container), QStringLiteral("Chercher ce code"));
    connect(m_champ, &ChampDeCodeInventaire::codeLu, this, [this](const QString& code) {
        // The coroutine takes the screen and the code as parameters instead of captures.
        // Parameters are copied into the coroutine's frame, whereas captures live in the lambda
        // object, which is gone after the call while the coroutine may still be waiting.
        [](GuidedInventoryScreen* screen, QString code) -> QCoro::Task<> {
            const ScreenGuard guard(screen);
            auto handling = screen->traiterCodeLu(code);
            co_await guard(handling);
            // Handling a code can open dialogs that take the focus; giving it back lets the next
            // scan land in the code field.
            screen->m_champ->reprendreLeFocus();
        }(this, code);
    });
    rayonLayout->addWidget(m_champ);
    m_toutCompte = styledLabel(QStringLiteral("Tous les produits de ce rayon ont déjà été comptés."),
        TextRole::bodyMedium, AppColors::onSurfaceVariant);
    m_toutCompte->setObjectName(QStringLiteral("rayon-tout-compte"));
    m_toutCompte->setAlignment(Qt::AlignCenter);
    m_toutCompte->hide();
    rayonLayout->addWidget(m_toutCompte);
    // A rayon may hold thousands of products: only the lines in view are built.
    ListeEnColonnes::Options lignes;
    // No second column of this minimum width can fit, so the list keeps one product per row at any
    // window size.
    lignes.minColumn = std::numeric_limits<int>::max();
    lignes.rowSpacing = 6;
    lignes.padding = QMargins(0, 0, 0, 16);
    // Lines are built on demand from an index into m_produitsAffiches, so that list and the item
    // count must change together, as renderRayon does.
    m_lignes = new ListeEnColonnes(
        0, [this](int i) { return ligneDeProduit(m_produitsAffiches.at(i)); }, lignes);
    rayonLayout->addWidget(m_lignes, 1);
    m_pages->addWidget(rayon);
    layout->addLayout(m_pages, 1);

    // A tick with an unchanged value is ignored; a new one reads the counts again in the
    // background, and syncCountsChanged then redraws the screen.
    container.listen<int>(syncTickProvider, this, [this](const int& previous, const int& next) {
        if (previous != next)
            m_container.enArrierePlan(refreshSyncCounts());
    });
    render();
    // Loading starts from the event loop, once the constructor has returned, so the creator can
    // connect to chargementTermine first. With this as context, the call is dropped if the screen
    // is destroyed before then.
    QTimer::singleShot(0, this, [this] { load(); });
}

void GuidedInventoryScreen::basculerLeFiltre()
{
    m_inventaire.toggleFilter();
    render();
}

// Without a navigator the message is dropped, and the action that wanted to show it carries on.
void GuidedInventoryScreen::snack(const QString& text, int ms)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, ms });
}

// Falls back on the variants already held when the reading fails, so load() can pass the result to
// setCatalogue without wiping out known variants.
QCoro::Task<QList<ProductVariant>> GuidedInventoryScreen::lireVariantes()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariantsOfShop(m_shop.id);
        co_return co_await guard(reading);
    } catch (const std::exception&) {
    }
    co_return m_inventaire.variants();
}

// Works in three stages: show the local catalogue, send the waiting movements, then refresh from
// the server and read the local catalogue again. Each stage has its own try block, so a device
// without a connection still gets through all of them and keeps what the first one showed.
QCoro::Task<> GuidedInventoryScreen::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    render();
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    try {
        auto reading = catalog.localProducts(m_shop.id);
        QList<Product> products = co_await guard(reading);
        auto variantsReading = lireVariantes();
        QList<ProductVariant> variants = co_await guard(variantsReading);
        // An empty local catalogue is not shown yet: m_loading stays true, so the picker keeps its
        // busy indicator instead of claiming that there is nothing to count before the server has
        // answered.
        if (!products.isEmpty()) {
            m_inventaire.setCatalogue(std::move(products), std::move(variants));
            m_loading = false;
            render();
        }
    } catch (const std::exception&) {
    }
    // Sent before the refresh below, so that counts made on this device can reach the server
    // before its catalogue is fetched.
    try {
        auto sending = m_container.read(inventoryRepositoryProvider).flushPending();
        co_await guard(sending);
    } catch (const std::exception&) {
    }
    // Read after the sending, which may have changed how many movements wait or were refused.
    auto counting = refreshSyncCounts();
    co_await guard(counting);
    try {
        auto refreshing = catalog.refreshFromBackend(m_shop.id);
        co_await guard(refreshing);
        const QString shopId = m_shop.id;
        auto variantsReading = lireVariantes();
        QList<ProductVariant> variants = co_await guard(variantsReading);
        auto reading = catalog.localProducts(shopId);
        QList<Product> products = co_await guard(reading);
        // Reached only when the refresh and both readings succeeded. An exception before this line
        // leaves the catalogue of the first stage in place.
        m_inventaire.setCatalogue(std::move(products), std::move(variants));
    } catch (const std::exception&) {
    }
    // Runs after a success and after a caught failure alike, so the busy indicator can't outlast
    // the loading and chargementTermine is emitted in both cases.
    m_loading = false;
    render();
    emit chargementTermine();
}

QCoro::Task<> GuidedInventoryScreen::refreshSyncCounts()
{
    return m_counting->refreshSyncCounts();
}

QCoro::Task<QList<CountProgressEntry>> GuidedInventoryScreen::progressionDuRayon(QString rayon)
{
    return m_counting->rayonProgress(std::move(rayon));
}

// Shows the rayon before its saved progress is read, so its lines appear without waiting for
// storage. The second render then brings in the counts that resume() restored.
QCoro::Task<> GuidedInventoryScreen::selectCategory(QString rayon)
{
    const ScreenGuard guard(this);
    m_inventaire.openRayon(rayon);
    render();
    m_champ->reprendreLeFocus();
    auto reading = progressionDuRayon(rayon);
    const QList<CountProgressEntry> entries = co_await guard(reading);
    m_inventaire.resume(entries);
    render();
    emit actionTerminee();
}

// Message and success are independent: a recorded count may still carry a message, and one without
// a message may be unrecorded. Only a recorded count redraws the screen and emits
// comptageEnregistre.
bool GuidedInventoryScreen::direLIssue(const CountOutcome& outcome)
{
    if (outcome.message)
        snack(*outcome.message, 6000);
    if (!outcome.recorded)
        return false;
    render();
    emit comptageEnregistre();
    return true;
}

QCoro::Task<bool> GuidedInventoryScreen::enregistrerLeComptage(Product product, double quantite)
{
    const ScreenGuard guard(this);
    auto recording = m_counting->recordCount(std::move(product), quantite);
    const CountOutcome outcome = co_await guard(recording);
    co_return direLIssue(outcome);
}

// Lets m_inventaire decide what the line's text stands for and acts on the kind it returns. Only
// the kind "count" leaves the switch and reaches the recording at the end; the other kinds return
// from their own case.
QCoro::Task<> GuidedInventoryScreen::submitCount(QString productId)
{
    const ScreenGuard guard(this);
    const std::optional<GuidedInventory::Submission> submission = m_inventaire.submit(productId);
    if (!submission)
        co_return;
    // Copied because the coroutine waits further down, and a load in the meantime can replace the
    // catalogue that find() points into.
    const Product product = *m_inventaire.find(productId);
    switch (submission->kind) {
    case GuidedInventory::Submission::serialInventory: {
        auto counting = submitSerialInventory(product);
        co_await guard(counting);
        co_return;
    }
    // A code scanned into a quantity field is handled as if the code field had read it. In both
    // cases the lines are drawn again first and the focus then goes to the code field.
    case GuidedInventory::Submission::code:
    case GuidedInventory::Submission::notAQuantity:
        render();
        if (submission->kind == GuidedInventory::Submission::code) {
            auto handling = traiterCodeLu(submission->text);
            co_await guard(handling);
        } else {
            snack(submission->text);
        }
        m_champ->reprendreLeFocus();
        co_return;
    // Only tells the reason: the lines are not redrawn and the focus stays where it is.
    case GuidedInventory::Submission::refused:
        snack(submission->text);
        co_return;
    case GuidedInventory::Submission::count:
        break;
    }
    auto recording = enregistrerLeComptage(product, submission->quantity);
    co_await guard(recording);
}

// Chooses the way to count from the product's nature. Variants and complete units have their own
// path, batches and services only get an explanation, and an ordinary quantity goes on to the
// dialog after the switch.
QCoro::Task<> GuidedInventoryScreen::showQuickCountDialog(QString productId)
{
    const ScreenGuard guard(this);
    const Product* found = m_inventaire.find(productId);
    if (!found)
        co_return;
    // A copy, because the pointer may no longer be valid after a wait that lets the catalogue be
    // replaced.
    const Product product = *found;
    switch (GuidedInventory::quickCountOf(product)) {
    case GuidedInventory::QuickCount::variants: {
        auto opening = ouvrirEcranLie(QStringLiteral("declinaisons-produit"), argumentProduit(product.id));
        const bool opened = co_await guard(opening);
        // Marked as counted only if the screen really opened; otherwise the product stays on the
        // list of those left to count.
        if (opened) {
            m_inventaire.markCounted(product.id);
            render();
        }
        co_return;
    }
    case GuidedInventory::QuickCount::completeUnits: {
        auto counting = compterDesEnsemblesComplets(product);
        co_await guard(counting);
        co_return;
    }
    case GuidedInventory::QuickCount::batches: {
        auto telling = DialogueDInformation::show(this, QStringLiteral("Suivi par lots"),
            QStringLiteral("Ce produit suit ses lots : son stock ne se corrige pas par un comptage global ici. "
                           "Gérez-le depuis sa fiche produit."));
        co_await guard(telling);
        co_return;
    }
    case GuidedInventory::QuickCount::service: {
        auto telling = DialogueDInformation::show(this, QStringLiteral("Produit-service"),
            QStringLiteral("Ce produit est un service, sans stock : il n'y a rien à compter ici."));
        co_await guard(telling);
        co_return;
    }
    case GuidedInventory::QuickCount::quantity:
        break;
    }
    auto asking = DialogueDeComptageRapide::show(this, product);
    const std::optional<double> quantite = co_await guard(asking);
    if (!quantite)
        co_return;
    // The answer is written as the line's text and submitted like typed input, so the dialog needs
    // no checks of its own. A count of 12 becomes the text "12", which submitCount then reads
    // back.
    m_inventaire.setCountText(product.id, formatQuantity(*quantite));
    auto submitting = submitCount(product.id);
    co_await guard(submitting);
}

QVariantMap GuidedInventoryScreen::argumentProduit(const QString& productId) const
{
    return { { QStringLiteral("shop"), QVariant::fromValue(m_shop) }, { QStringLiteral("productId"), productId } };
}

// Reloads once the linked screen has closed, because the product may have been changed there and
// this screen works from its own copy of the catalogue.
QCoro::Task<> GuidedInventoryScreen::ouvrirPuisRecharger(QString nom, QString productId)
{
    const ScreenGuard guard(this);
    auto opening = ouvrirEcranLie(nom, argumentProduit(productId));
    co_await guard(opening);
    auto loading = load();
    co_await guard(loading);
}

// An empty optional means that the screen was not opened. Callers use this false to say so, or to
// avoid marking a product as counted.
QCoro::Task<bool> GuidedInventoryScreen::ouvrirEcranLie(QString nom, QVariantMap argument)
{
    const ScreenGuard guard(this);
    auto opening = empilerLEcranLie(m_container, this, std::move(nom), std::move(argument));
    co_return (co_await guard(opening)).has_value();
}

// The dialog starts from the stock on hand and ends in one of two ways. A number of complete units
// is recorded through m_counting; a choice to count the parts leaves that work to the linked
// screen, and no count is recorded here.
QCoro::Task<> GuidedInventoryScreen::compterDesEnsemblesComplets(Product product)
{
    const ScreenGuard guard(this);
    auto asking = showCompleteUnitsCountDialog(this, formatQuantity(product.stockOnHand()), product);
    const std::optional<ResultatEnsembles> result = co_await guard(asking);
    if (!result)
        co_return;
    if (result->choix == ComptageEnsembles::versLesMorceaux) {
        auto opening = ouvrirEcranLie(QStringLiteral("morceaux-produit"), argumentProduit(product.id));
        co_await guard(opening);
        // The product is read again before render(), so its line shows the stock as the parts
        // screen left it.
        auto reading = m_counting->relireDuCache(product.id);
        co_await guard(reading);
        m_inventaire.markCounted(product.id);
        render();
        co_return;
    }
    // A validated answer carries a number, so the 0 only satisfies the type; the branch without a
    // number has returned above.
    const double counted = result->ensembles.value_or(0);
    auto recording = m_counting->recordCompleteUnits(product, counted);
    const CountOutcome outcome = co_await guard(recording);
    direLIssue(outcome);
}

// Two steps follow each other: the scan queues the inventory itself, then keepSerialCount keeps
// the result as progress of the rayon. A cancelled scan stops before the second step.
QCoro::Task<> GuidedInventoryScreen::submitSerialInventory(Product product)
{
    const ScreenGuard guard(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    std::optional<ResultatInventaireSerie> result;
    try {
        auto scanning = inventorierParScan(this, m_inventaire.note(), product, stock, m_shop.id);
        result = co_await guard(scanning);
    } catch (const CorrectionDeStockRefusee&) {
        snack(CorrectionDeStockRefusee::texte(), 6000);
        co_return;
    } catch (const std::exception&) {
        snack(refusDeComptage(), 6000);
        co_return;
    }
    if (!result)
        co_return;
    const double scanned = double(result->scannes.size());
    // With 4 units scanned out of 5 expected, this passes 4 and 5, and the line then shows "4".
    auto keeping = m_counting->keepSerialCount(product, scanned, double(result->attendus));
    const CountOutcome outcome = co_await guard(keeping);
    if (!outcome.recorded)
        co_return;
    // Set before direLIssue, whose render() draws the line from this text.
    m_inventaire.setCountText(product.id, formatQuantity(scanned));
    direLIssue(outcome);
}

// Finds out whether an unknown code belongs to a deactivated product, so the user isn't offered a
// second sheet for it. A failed reading gives nullopt, and the code is then treated as unknown.
QCoro::Task<std::optional<Product>> GuidedInventoryScreen::produitDesactiveDeCode(QString code)
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true, code.trimmed());
        const QList<Product> products = co_await guard(reading);
        QList<Product> inactive;
        for (const Product& p : products) {
            if (!p.active)
                inactive.append(p);
        }
        // Being returned by the search is not enough: the code must also be found by an index
        // built from the inactive products alone. The index gets no variants, so a variant's code
        // isn't recognised here.
        const QList<CodeTrouve> hits = IndexDesCodes(inactive, {}).trouver(code.trimmed());
        if (!hits.isEmpty())
            co_return hits.first().produit;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// Tries the meanings of a code in a fixed order: a rayon's sign, an active product, a deactivated
// product, then an unknown code. The sign comes first so that it is never searched as a product or
// offered for a new sheet.
QCoro::Task<> GuidedInventoryScreen::traiterCodeLu(QString code)
{
    const ScreenGuard guard(this);
    if (const std::optional<CodeDeRayon> panneau = lireCodeDeRayon(code)) {
        snack(phraseDePanneau(*panneau), 6000);
        co_return;
    }
    const QList<CodeTrouve> hits = m_inventaire.index().trouver(code);
    if (hits.isEmpty()) {
        auto searching = produitDesactiveDeCode(code);
        const std::optional<Product> inactive = co_await guard(searching);
        if (inactive) {
            auto telling = DialogueDInformation::show(this, QStringLiteral("Produit désactivé"),
                QStringLiteral("« ") + inactive->name
                    + QStringLiteral(" » porte ce code, mais il est désactivé : il ne se compte pas. Réactivez-le "
                                     "depuis le Catalogue (Afficher les produits désactivés) pour le compter."));
            co_await guard(telling);
        } else {
            auto offering = codeIntrouvable(code);
            co_await guard(offering);
        }
        co_return;
    }
    // One hit opens directly; with several, the user has to choose, and dismissing that dialog
    // ends the handling without a count.
    if (hits.size() == 1) {
        auto leading = ouvrirLeResultat(hits.first());
        co_await guard(leading);
        co_return;
    }
    auto choosing = DialogueCodePartage::show(this, code, hits);
    const std::optional<CodeTrouve> chosen = co_await guard(choosing);
    if (!chosen)
        co_return;
    auto leading = ouvrirLeResultat(*chosen);
    co_await guard(leading);
}

// Offers a new product sheet with the code already filled in. It leaves without a change when the
// user declines, and says so when the sheet can't be opened on this device.
QCoro::Task<> GuidedInventoryScreen::codeIntrouvable(QString code)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Produit introuvable"),
        QStringLiteral("Aucun produit ne correspond au code ") + code
            + QStringLiteral(". Créer une nouvelle fiche produit avec ce code ?"),
        QStringLiteral("Annuler"), QStringLiteral("Créer la fiche"), QStringLiteral("creer-la-fiche"));
    const bool create = co_await guard(asking);
    if (!create)
        co_return;
    QVariantMap argument { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
        { QStringLiteral("initialBarcode"), code } };
    auto opening = ouvrirEcranLie(QStringLiteral("ajout-produit"), argument);
    const bool opened = co_await guard(opening);
    if (!opened) {
        snack(QStringLiteral("La création de fiche n’est pas disponible sur cet appareil."));
        co_return;
    }
    // The new product enters the index through this reload; until then, scanning its code again
    // would lead back here.
    auto loading = load();
    co_await guard(loading);
}

// The most precise match decides: a variant's or a part's code leads to that element, and a hit
// with neither stands for the product itself.
QCoro::Task<> GuidedInventoryScreen::ouvrirLeResultat(CodeTrouve hit)
{
    const ScreenGuard guard(this);
    if (hit.variante) {
        auto choosing = showScannedVariantChoice(hit.produit, *hit.variante);
        co_await guard(choosing);
    } else if (hit.partie) {
        auto choosing = showScannedPartChoice(hit.produit, *hit.partie);
        co_await guard(choosing);
    } else {
        auto choosing = showScannedProductChoice(hit.produit);
        co_await guard(choosing);
    }
}

QCoro::Task<> GuidedInventoryScreen::showScannedProductChoice(Product product)
{
    const ScreenGuard guard(this);
    auto asking = DialogueChoixScanne::show(this, product.name, QStringLiteral("Compter ce produit"),
        QStringLiteral("Voir / modifier la fiche produit"), QStringLiteral("sheet"));
    const QString answer = co_await guard(asking);
    if (answer.isEmpty())
        co_return;
    // "count" is the fixed answer of the first button. The other possible answer, "sheet", needs
    // no test and falls through to the product sheet.
    if (answer == QLatin1String("count")) {
        auto counting = showQuickCountDialog(product.id);
        co_await guard(counting);
        co_return;
    }
    auto opening = ouvrirPuisRecharger(QStringLiteral("fiche-produit"), product.id);
    co_await guard(opening);
}

QCoro::Task<> GuidedInventoryScreen::showScannedPartChoice(Product product, ProductPart part)
{
    const ScreenGuard guard(this);
    // The closure owns copies of the product and the part, because it is called only after the
    // dialog has been answered. It isn't a coroutine itself: it passes the copies on to
    // compterLeMorceau.
    auto choosing
        = choixDUnElement(product.name + QStringLiteral(" — ") + part.name, QStringLiteral("Compter ce morceau"),
            QStringLiteral("Voir tous les morceaux"), QStringLiteral("morceaux-produit"), product.id,
            [this, product, part] { return compterLeMorceau(product, part); });
    co_await guard(choosing);
}

QCoro::Task<> GuidedInventoryScreen::showScannedVariantChoice(Product product, ProductVariant variant)
{
    const ScreenGuard guard(this);
    auto choosing = choixDUnElement(product.name + QStringLiteral(" — ") + variant.label(),
        QStringLiteral("Compter cette déclinaison"), QStringLiteral("Voir toutes les déclinaisons"),
        QStringLiteral("declinaisons-produit"), product.id,
        [this, product, variant] { return compterLaDeclinaison(product, variant); });
    co_await guard(choosing);
}

// The common path of a scanned part or variant. compterLElement is called only for the answer
// "count", so nothing starts before the choice; the other answer opens the list screen named by
// ecran and reloads when it closes.
QCoro::Task<> GuidedInventoryScreen::choixDUnElement(QString titre, QString compter, QString voir, QString ecran,
    QString productId, std::function<QCoro::Task<>()> compterLElement)
{
    const ScreenGuard guard(this);
    auto asking = DialogueChoixScanne::show(this, titre, compter, voir, QStringLiteral("list"));
    const QString answer = co_await guard(asking);
    if (answer.isEmpty())
        co_return;
    if (answer == QLatin1String("count")) {
        auto counting = compterLElement();
        co_await guard(counting);
        co_return;
    }
    auto opening = ouvrirPuisRecharger(ecran, productId);
    co_await guard(opening);
}

// Supplies what is specific to a part, its dialog and its catalogue call, and leaves the order of
// the steps to compterUnElement. The counted number is passed as it is, not as a difference from
// the current stock.
QCoro::Task<> GuidedInventoryScreen::compterLeMorceau(Product product, ProductPart part)
{
    const ScreenGuard guard(this);
    auto asking = DialogueComptageMorceau::show(this, part.name, part.currentStock);
    auto counting = compterUnElement(
        std::move(asking), product.name + QStringLiteral(" — ") + part.name, [this, product, part](double compte) {
            return m_container.read(catalogRepositoryProvider)
                .adjustPartStock(part.id, product.id, m_shop.id, compte, QStringLiteral("Inventaire guidé"));
        });
    co_await guard(counting);
}

// The same path as for a part, with the shared stock correction dialog and the variant's own
// catalogue call.
QCoro::Task<> GuidedInventoryScreen::compterLaDeclinaison(Product product, ProductVariant variant)
{
    const ScreenGuard guard(this);
    auto asking = StockCorrectionDialog::show(this, variant.label(), variant.currentStock);
    auto counting = compterUnElement(std::move(asking), product.name + QStringLiteral(" — ") + variant.label(),
        [this, product, variant](double compte) {
            return m_container.read(catalogRepositoryProvider)
                .adjustVariantStock(QStringLiteral("Inventaire guidé"), product.id, m_shop.id, variant.id, compte);
        });
    co_await guard(counting);
}

// Receives a dialog that is already being shown and a function that starts the correction. Passing
// a function and not a started task matters: a cancelled dialog must not correct anything.
QCoro::Task<> GuidedInventoryScreen::compterUnElement(
    QCoro::Task<std::optional<double>> demande, QString libelle, std::function<QCoro::Task<>(double)> corriger)
{
    const ScreenGuard guard(this);
    const std::optional<double> counted = co_await guard(demande);
    if (!counted)
        co_return;
    auto adjusting = corriger(*counted);
    // For a label "Table — Pied" and a count of 12, the confirmation reads "Table — Pied : 12 en
    // stock."
    auto correcting = corrigerEnLigne(std::move(adjusting),
        libelle + QStringLiteral(" : ") + formatQuantity(*counted) + QStringLiteral(" en stock."));
    co_await guard(correcting);
}

QCoro::Task<> GuidedInventoryScreen::corrigerEnLigne(QCoro::Task<> correction, QString confirmation)
{
    const ScreenGuard guard(this);
    auto correcting = m_counting->correctOnline(std::move(correction));
    // The optional holds the failure's text, so an empty one means success. After a failure
    // nothing is reloaded and the stock shown stays as it was.
    const std::optional<QString> failure = co_await guard(correcting);
    if (failure) {
        snack(*failure);
        co_return;
    }
    snack(confirmation);
    auto loading = load();
    co_await guard(loading);
}

// Sums up the saved progress, not the texts typed in the lines, so a quantity that was never
// submitted doesn't appear. Finishing clears that progress in storage first and on the screen
// afterwards.
QCoro::Task<> GuidedInventoryScreen::showRayonSummary()
{
    const ScreenGuard guard(this);
    if (!m_inventaire.rayon())
        co_return;
    // Copied before the waits, so the rayon summed up, cleared and finished is the same one even
    // if the screen changes meanwhile.
    const QString rayon = *m_inventaire.rayon();
    auto reading = progressionDuRayon(rayon);
    const QList<CountProgressEntry> entries = co_await guard(reading);
    // No saved entry gives an empty list, for which the dialog says that nothing is counted and
    // answers false, so an untouched rayon can't be finished from here.
    const QStringList lignes = entries.isEmpty()
        ? QStringList()
        : lignesDuBilan(bilanDeRayon(entries, m_inventaire.products()), m_shop.currency);
    auto asking = DialogueBilanDuRayon::show(this, rayon, lignes);
    const bool terminer = co_await guard(asking);
    if (!terminer)
        co_return;
    try {
        auto clearing = m_container.read(inventoryRepositoryProvider).clearCountProgress(m_shop.id, rayon);
        // If the clearing fails, the method returns before finishRayon, and the rayon stays open
        // with its progress.
        co_await guard(clearing);
    } catch (const std::exception&) {
        snack(refusDeComptage());
        co_return;
    }
    m_inventaire.finishRayon(rayon);
    render();
    emit actionTerminee();
}

QCoro::Task<> GuidedInventoryScreen::leaveRayon()
{
    const ScreenGuard guard(this);
    // Zero is false here: with nothing left to report, the rayon closes without a question. With 3
    // of 20 products left, the dialog says "3 produit(s) sur 20".
    if (const int left = m_inventaire.leftToCountBeforeLeaving()) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Rayon pas encore terminé"),
            QString::number(left) + QStringLiteral(" produit(s) sur ") + QString::number(produitsDuRayon().size())
                + QStringLiteral(" restent à compter dans ce rayon. Votre progression est déjà enregistrée : vous "
                                 "pourrez reprendre exactement où vous en étiez. Quitter quand même ?"),
            QStringLiteral("Rester ici"), QStringLiteral("Quitter le rayon"), QStringLiteral("quitter-le-rayon"));
        const bool leave = co_await guard(asking);
        if (!leave)
            co_return;
    }
    // Closing only changes the screen's state; the saved progress stays, and selectCategory reads
    // it when the rayon is opened again.
    m_inventaire.closeRayon();
    render();
}

QCoro::Task<> GuidedInventoryScreen::ouvrirLeComptageParScan()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto opening = navigator->push(
        new ComptageParScanScreen(m_container, m_shop, m_inventaire.products(), m_inventaire.variants()),
        QStringLiteral("comptage-par-scan"));
    const QVariant result = co_await guard(opening);
    // An invalid result means that the scan screen was left without a finished count, so there is
    // nothing to announce or reload.
    if (!result.isValid())
        co_return;
    snack(QString::number(result.toInt()) + QStringLiteral(" produit(s) compté(s) : le stock est corrigé."));
    m_container.enArrierePlan(refreshSyncCounts());
    auto loading = load();
    co_await guard(loading);
}

// Brings the widgets in line with m_inventaire and can be called after a change of any kind. The
// filter and summary buttons make sense only inside a rayon and are hidden elsewhere.
void GuidedInventoryScreen::render()
{
    m_bar->setTitle(titre());
    const bool inRayon = m_inventaire.rayon().has_value();
    m_filtre->setVisible(inRayon);
    m_bilan->setVisible(inRayon);
    m_filtre->setIcon(
        appIcon(m_inventaire.onlyUncounted() ? AppIcon::filterFilled : AppIcon::filter, AppColors::onSurface));
    m_filtre->setToolTip(m_inventaire.onlyUncounted() ? QStringLiteral("Afficher tous les produits du rayon")
                                                      : QStringLiteral("Afficher seulement les produits non comptés"));
    if (inRayon) {
        renderRayon();
        m_pages->setCurrentIndex(1);
    } else {
        renderPicker();
        m_pages->setCurrentIndex(0);
    }
}

void GuidedInventoryScreen::renderBanner(QVBoxLayout* into)
{
    // There is no banner when both counts are zero, hence the test. The layout is emptied by the
    // callers before this, so successive renders don't pile up banners.
    if (QWidget* bandeau = bandeauDeSynchronisation(
            m_inventaire.pending(), m_inventaire.refusedMovements(), [this] { showFailedMovementsDetail(); },
            [this] { dismissFailedMovements(); }))
        into->addWidget(bandeau);
}

QCoro::Task<> GuidedInventoryScreen::showFailedMovementsDetail()
{
    const ScreenGuard guard(this);
    auto showing = montrerLesCorrectionsRefusees(this, m_container, m_shop.id, [this](const QString& productId) {
        const Product* p = m_inventaire.find(productId);
        // A refused movement may concern a product that is not in the loaded catalogue; its id is
        // then shown instead of a name.
        return p ? p->name : productId;
    });
    co_await guard(showing);
}

QCoro::Task<> GuidedInventoryScreen::dismissFailedMovements()
{
    const ScreenGuard guard(this);
    auto asking = ignorerLesCorrectionsRefusees(this, m_container, m_shop.id, m_inventaire.refusedMovements());
    const bool ignorees = co_await guard(asking);
    if (!ignorees)
        co_return;
    // The counts are read again and not set to zero, because the discard may have failed without a
    // message; the banner then still shows what remains.
    auto counting = refreshSyncCounts();
    co_await guard(counting);
}

void GuidedInventoryScreen::renderPicker()
{
    // An opened rayon has a key ending in "|0" or "|1", which never equals an empty one. Clearing
    // it here makes a rayon start at its top even when it is the one just left.
    m_vueAffichee.clear();
    viderLaColonneDeComptage(m_picker);
    renderBanner(m_picker);
    const QStringList rayons = categories();
    // The busy indicator is only for a first loading with nothing to show; a later reload leaves
    // the rayons on screen.
    if (m_loading && m_inventaire.products().isEmpty()) {
        m_picker->addStretch(1);
        m_picker->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
        m_picker->addStretch(1);
        return;
    }
    if (rayons.isEmpty()) {
        QLabel* empty = styledLabel(
            QStringLiteral("Aucun produit actif à inventorier."), TextRole::bodyMedium, AppColors::onSurfaceVariant);
        empty->setObjectName(QStringLiteral("inventaire-vide"));
        empty->setAlignment(Qt::AlignCenter);
        m_picker->addStretch(1);
        m_picker->addWidget(empty);
        m_picker->addStretch(1);
        return;
    }
    auto* scan = new CarteATaper([this] { ouvrirLeComptageParScan(); });
    scan->setObjectName(QStringLiteral("compter-en-scannant"));
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(iconeDInventaire(AppIcon::qrCode, QColor(0x2e, 0x7d, 0x32)));
    auto* scanTexts = new QVBoxLayout;
    QLabel* scanTitle = styledLabel(QStringLiteral("Compter en scannant"), TextRole::titleSmall);
    QFont bold = scanTitle->font();
    bold.setBold(true);
    scanTitle->setFont(bold);
    scanTexts->addWidget(scanTitle);
    scanTexts->addWidget(
        styledLabel(QStringLiteral("Chaque article scanné s’ajoute au comptage ; le stock est corrigé à la fin."),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
    scanRow->addLayout(scanTexts, 1);
    scanRow->addWidget(iconeDInventaire(AppIcon::chevronRight, AppColors::onSurfaceVariant));
    scan->body()->addLayout(scanRow);
    m_picker->addWidget(scan);
    for (const QString& rayon : rayons) {
        // Products without a category are gathered under this name and get a neutral icon and a
        // hint to give them one.
        const bool sans = rayon == kSansCategorie;
        const int n = int(produitsDuRayonDInventaire(m_inventaire.products(), rayon).size());
        // The name is captured by value, because the card is tapped long after this loop has
        // ended.
        auto* card = new CarteATaper([this, rayon] { selectCategory(rayon); });
        card->setObjectName(QStringLiteral("rayon-") + rayon);
        auto* row = new QHBoxLayout;
        row->addWidget(sans ? iconeDInventaire(AppIcon::inventory, AppColors::onSurfaceVariant)
                            : iconeDInventaire(AppIcon::gridView, QColor(0x2e, 0x7d, 0x32)));
        auto* texts = new QVBoxLayout;
        texts->addWidget(styledLabel(rayon, TextRole::titleSmall));
        texts->addWidget(styledLabel(QString::number(n)
                + (sans ? QStringLiteral(" produit(s) — pensez à leur donner une catégorie depuis leur fiche")
                        : QStringLiteral(" produit(s)")),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
        row->addLayout(texts, 1);
        row->addWidget(iconeDInventaire(AppIcon::chevronRight, AppColors::onSurfaceVariant));
        card->body()->addLayout(row);
        m_picker->addWidget(card);
    }
    m_picker->addStretch(1);
}

void GuidedInventoryScreen::renderRayon()
{
    viderLaColonneDeComptage(m_bannerRayon);
    renderBanner(m_bannerRayon);
    // Must be refreshed before setItemCount, since the list builds its lines from it.
    m_produitsAffiches = m_inventaire.shownProducts();
    // Another rayon or another filter starts at its top; a count recorded leaves the list where it is.
    const QString vue = m_inventaire.rayon().value_or(QString()) + (m_inventaire.onlyUncounted() ? u"|1" : u"|0");
    // Going from "Boissons|0" to "Boissons|1" changes the key and scrolls to the top; recording a
    // count leaves the key as it was and keeps the position.
    m_lignes->setItemCount(int(m_produitsAffiches.size()),
        vue == m_vueAffichee ? ListeEnColonnes::Scroll::kept : ListeEnColonnes::Scroll::toTop);
    m_vueAffichee = vue;
    // An empty list means that everything is counted only while the filter hides the counted
    // products; without the filter, the message stays hidden.
    m_toutCompte->setVisible(m_produitsAffiches.isEmpty() && m_inventaire.onlyUncounted());
}

// Builds a line from the saved state, so one that is built again gets back its typed text and its
// counted mark.
QWidget* GuidedInventoryScreen::ligneDeProduit(const Product& p)
{
    // The callbacks keep the id and not the reference p, which points into a list that the next
    // render replaces.
    const QString id = p.id;
    return new LigneDInventaire(p, m_inventaire.isCounted(id), m_inventaire.fieldText(id),
        { [this, id] { showQuickCountDialog(id); }, [this, id] { submitCount(id); },
            [this, id](const QString& text) { m_inventaire.setCountText(id, text); } });
}

#include "moc_guided_inventory_screen.cpp"
