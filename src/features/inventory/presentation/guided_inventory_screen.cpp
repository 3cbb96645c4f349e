#include "features/inventory/presentation/guided_inventory_screen.h"

#include "core/errors/app_errors.h"
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "features/inventory/presentation/champ_de_code_inventaire.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "features/inventory/presentation/comptages_speciaux.h"
#include "features/inventory/presentation/dialogues_de_comptage.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kRefusDeComptage = QStringLiteral("Le comptage n’a pas pu être enregistré sur ce téléphone. Réessayez.");
// The movement is queued; only the rayon's progress was not kept.
const QString kProgressionPerdue
    = QStringLiteral("Comptage enregistré : le stock sera corrigé. Seule la progression du rayon n’a pas pu être "
                     "gardée sur ce téléphone : ne recomptez pas ce produit.");

QLabel* icone(AppIcon icon, const QColor& color, int size = 24)
{
    auto* label = new QLabel;
    label->setPixmap(appIcon(icon, color, size).pixmap(size, size));
    return label;
}

QString quantiteEtUnite(const Product& p)
{
    QString text = formatQuantity(p.stockOnHand());
    if (const std::optional<QString> unit = p.retailUnitLabel())
        text += QLatin1Char(' ') + *unit;
    return text;
}

// The line under a product's name, by kind.
QString ligneDuProduit(const Product& p)
{
    if (p.variantAxis1Label)
        return QStringLiteral("Décliné — touchez pour voir les déclinaisons");
    if (p.composed)
        return QStringLiteral("Stock système : ") + formatQuantity(p.stockOnHand())
            + QStringLiteral(" complets — touchez pour compter");
    if (p.tracksBatches)
        return QStringLiteral("Stock système : ") + quantiteEtUnite(p)
            + QStringLiteral(" — suivi par lots, géré depuis la fiche produit");
    if (p.tracksSerialNumbers)
        return QStringLiteral("Stock système : ") + formatQuantity(p.stockOnHand())
            + QStringLiteral(" — suivi par IMEI : on le compte en scannant les appareils");
    QString line = QStringLiteral("Stock système : ") + quantiteEtUnite(p);
    if (p.isDivisibleForRetail()) {
        if (const std::optional<PackagingEquivalent> eq = p.packagingEquivalent())
            line += QStringLiteral(" (= ") + formatQuantity(eq->wholePackagings) + QLatin1Char(' ')
                + unitLabelFor(p.unitOfMeasure).toLower() + QStringLiteral(" + ") + formatQuantity(eq->remainder)
                + QLatin1Char(' ') + p.retailUnitLabel().value_or(QString()) + QLatin1Char(')');
    }
    return line;
}

QString texteDuMouvement(const QJsonObject& payload)
{
    static const QHash<QString, QString> kinds { { QStringLiteral("ENTRY"), QStringLiteral("Entrée de stock") },
        { QStringLiteral("EXIT"), QStringLiteral("Sortie de stock") },
        { QStringLiteral("LOSS"), QStringLiteral("Perte") },
        { QStringLiteral("ADJUSTMENT"), QStringLiteral("Ajustement (inventaire)") },
        { QStringLiteral("SERIAL_INVENTORY"), QStringLiteral("Inventaire par numéro de série") } };
    const QString kind = payload.value(QStringLiteral("kind")).toString();
    if (kind.isEmpty())
        return QStringLiteral("Mouvement");
    return kinds.value(kind, kind);
}

} // namespace

GuidedInventoryScreen::GuidedInventoryScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("guided-inventory-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Inventaire guidé — choisir un rayon"));
    m_bar->setBackAction([this] {
        if (m_rayon)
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
    m_pages->addWidget(zoneDefilanteDeComptage(picker));

    auto* rayon = new QWidget;
    auto* rayonLayout = new QVBoxLayout(rayon);
    rayonLayout->setContentsMargins(16, 12, 16, 0);
    rayonLayout->setSpacing(8);
    m_bannerRayon = new QVBoxLayout;
    rayonLayout->addLayout(m_bannerRayon);
    m_champ = new ChampDeCodeInventaire(clockOf(container), QStringLiteral("Chercher ce code"));
    connect(m_champ, &ChampDeCodeInventaire::codeLu, this, [this](const QString& code) {
        QPointer<GuidedInventoryScreen> self(this);
        [](QPointer<GuidedInventoryScreen> self, QString code) -> QCoro::Task<> {
            auto handling = self->traiterCodeLu(code);
            co_await std::move(handling);
            if (self)
                self->m_champ->reprendreLeFocus();
        }(self, code);
    });
    rayonLayout->addWidget(m_champ);
    auto* rows = new QWidget;
    m_lignes = new QVBoxLayout(rows);
    m_lignes->setContentsMargins(0, 0, 0, 16);
    m_lignes->setSpacing(6);
    rayonLayout->addWidget(zoneDefilanteDeComptage(rows), 1);
    m_pages->addWidget(rayon);
    layout->addLayout(m_pages, 1);

    container.listen<int>(syncTickProvider, this, [this](const int& previous, const int& next) {
        if (previous != next)
            refreshSyncCounts();
    });
    render();
    QTimer::singleShot(0, this, [this] { load(); });
}

QStringList GuidedInventoryScreen::categories() const
{
    return rayonsAInventorier(m_produits);
}

QList<Product> GuidedInventoryScreen::produitsDuRayon() const
{
    return m_rayon ? produitsDuRayonDInventaire(m_produits, *m_rayon) : QList<Product>();
}

int GuidedInventoryScreen::comptesDuRayon() const
{
    int n = 0;
    for (const Product& p : produitsDuRayon())
        n += m_comptes.contains(p.id) ? 1 : 0;
    return n;
}

QString GuidedInventoryScreen::titre() const
{
    if (!m_rayon)
        return QStringLiteral("Inventaire guidé — choisir un rayon");
    return *m_rayon + QStringLiteral(" (") + QString::number(comptesDuRayon()) + QLatin1Char('/')
        + QString::number(produitsDuRayon().size()) + QLatin1Char(')');
}

void GuidedInventoryScreen::setTexteCompte(const QString& productId, const QString& text)
{
    m_editeurs.insert(productId, text);
}

void GuidedInventoryScreen::basculerLeFiltre()
{
    m_nonComptesSeulement = !m_nonComptesSeulement;
    render();
}

const IndexDesCodes& GuidedInventoryScreen::index()
{
    if (!m_index || m_generationDeLIndex != m_generation) {
        QList<Product> actifs;
        for (const Product& p : m_produits) {
            if (p.active)
                actifs.append(p);
        }
        m_index = std::make_unique<IndexDesCodes>(actifs, m_variantes);
        m_generationDeLIndex = m_generation;
    }
    return *m_index;
}

bool GuidedInventoryScreen::ressembleAUnCodeBarres(const QString& texte)
{
    return ::ressembleAUnCodeBarres(texte, index());
}

const Product* GuidedInventoryScreen::trouver(const QString& productId) const
{
    for (const Product& p : m_produits) {
        if (p.id == productId)
            return &p;
    }
    return nullptr;
}

QString GuidedInventoryScreen::noteDuRayon() const
{
    return QStringLiteral("Inventaire guidé — ") + m_rayon.value_or(kSansCategorie);
}

void GuidedInventoryScreen::snack(const QString& text, int ms)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, ms });
}

QCoro::Task<QList<ProductVariant>> GuidedInventoryScreen::lireVariantes()
{
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariantsOfShop(m_shop.id);
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return m_variantes;
}

QCoro::Task<> GuidedInventoryScreen::load()
{
    QPointer<GuidedInventoryScreen> self(this);
    m_loading = true;
    render();
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    try {
        auto reading = catalog.localProducts(m_shop.id);
        QList<Product> products = co_await std::move(reading);
        if (!self)
            co_return;
        auto variantsReading = lireVariantes();
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        if (self && !products.isEmpty()) {
            m_produits = std::move(products);
            m_variantes = std::move(variants);
            ++m_generation;
            m_loading = false;
            render();
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    try {
        auto sending = m_container.read(inventoryRepositoryProvider).flushPending();
        co_await std::move(sending);
    } catch (...) {
    }
    if (!self)
        co_return;
    auto counting = refreshSyncCounts();
    co_await std::move(counting);
    if (!self)
        co_return;
    try {
        auto refreshing = catalog.refreshFromBackend(m_shop.id);
        co_await std::move(refreshing);
        if (!self)
            co_return;
        auto variantsReading = lireVariantes();
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        auto reading = catalog.localProducts(m_shop.id);
        QList<Product> products = co_await std::move(reading);
        if (self) {
            m_produits = std::move(products);
            m_variantes = std::move(variants);
            ++m_generation;
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    m_loading = false;
    render();
    emit chargementTermine();
}

QCoro::Task<> GuidedInventoryScreen::refreshSyncCounts()
{
    QPointer<GuidedInventoryScreen> self(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    try {
        auto pending = stock.pendingMovementsCount(m_shop.id);
        const int enAttente = co_await std::move(pending);
        auto failed = stock.failedMovementsCount(m_shop.id);
        const int refuses = co_await std::move(failed);
        // Ticks come often (every send, every warm-up step): the page is rebuilt only when a count moved.
        if (!self || (enAttente == m_enAttente && refuses == m_refuses))
            co_return;
        m_enAttente = enAttente;
        m_refuses = refuses;
        render();
    } catch (...) {
    }
}

QCoro::Task<> GuidedInventoryScreen::relireDuCache(QString productId)
{
    QPointer<GuidedInventoryScreen> self(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id);
        const QList<Product> products = co_await std::move(reading);
        if (!self)
            co_return;
        for (const Product& p : products) {
            if (p.id == productId) {
                remplacer(p);
                break;
            }
        }
    } catch (...) {
    }
}

void GuidedInventoryScreen::remplacer(const Product& product)
{
    QList<Product> next = m_produits;
    for (Product& p : next) {
        if (p.id == product.id)
            p = product;
    }
    m_produits = next;
    ++m_generation;
}

void GuidedInventoryScreen::afficherLeComptage(const QString& productId, double quantite)
{
    if (const Product* p = trouver(productId)) {
        ProductChanges changes;
        changes.currentStock = quantite;
        remplacer(p->copy(changes));
    }
}

QCoro::Task<> GuidedInventoryScreen::selectCategory(QString rayon)
{
    QPointer<GuidedInventoryScreen> self(this);
    m_rayon = rayon;
    m_nonComptesSeulement = false;
    render();
    m_champ->reprendreLeFocus();
    QList<CountProgressEntry> entries;
    try {
        auto reading = m_container.read(inventoryRepositoryProvider).countProgressForCategory(m_shop.id, rayon);
        entries = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    for (const CountProgressEntry& entry : entries) {
        m_comptes.insert(entry.productId);
        m_editeurs.insert(entry.productId, formatQuantity(entry.countedQuantity));
    }
    render();
    emit actionTerminee();
}

QCoro::Task<> GuidedInventoryScreen::envoyerPuisCompter()
{
    QPointer<GuidedInventoryScreen> self(this);
    try {
        auto sending = m_container.read(inventoryRepositoryProvider).flushPending();
        co_await std::move(sending);
    } catch (...) {
    }
    if (self) {
        auto counting = refreshSyncCounts();
        co_await std::move(counting);
    }
}

QCoro::Task<bool> GuidedInventoryScreen::mettreEnFile(QCoro::Task<> mouvement, Product product, double quantite)
{
    QPointer<GuidedInventoryScreen> self(this);
    QString failure;
    try {
        co_await std::move(mouvement);
    } catch (const CorrectionDeStockRefusee&) {
        failure = CorrectionDeStockRefusee::texte();
    } catch (...) {
        failure = kRefusDeComptage;
    }
    if (!failure.isEmpty()) {
        if (self)
            snack(failure, 6000);
        co_return false;
    }
    // From here the count is done: whatever becomes of its progress, it is never queued again.
    auto finishing = apresLeComptage(product, quantite, product.stockOnHand());
    co_await std::move(finishing);
    co_return bool(self);
}

QCoro::Task<> GuidedInventoryScreen::apresLeComptage(Product product, double compte, double systeme)
{
    QPointer<GuidedInventoryScreen> self(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    try {
        auto saving = stock.recordCountProgress(m_shop.id, rayonDInventaire(product), product.id, compte, systeme);
        co_await std::move(saving);
    } catch (...) {
        if (self)
            snack(kProgressionPerdue, 6000);
    }
    if (self)
        envoyerPuisCompter();
    else
        stock.flushPending();
}

QCoro::Task<bool> GuidedInventoryScreen::enregistrerLeComptage(Product product, double quantite)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto recording = m_container.read(inventoryRepositoryProvider)
                         .recordAdjustment(m_shop.id, product.id, quantite, noteDuRayon());
    auto queueing = mettreEnFile(std::move(recording), product, quantite);
    if (!co_await std::move(queueing) || !self)
        co_return false;
    m_comptes.insert(product.id);
    afficherLeComptage(product.id, quantite);
    render();
    emit comptageEnregistre();
    co_return true;
}

QCoro::Task<> GuidedInventoryScreen::submitCount(QString productId)
{
    QPointer<GuidedInventoryScreen> self(this);
    const Product* found = trouver(productId);
    if (!found)
        co_return;
    const Product product = *found;
    if (product.tracksSerialNumbers) {
        auto counting = submitSerialInventory(product);
        co_await std::move(counting);
        co_return;
    }
    if (!m_editeurs.contains(productId))
        m_editeurs.insert(productId, formatQuantity(product.stockOnHand()));
    const QString text = m_editeurs.value(productId).trimmed();
    if (ressembleAUnCodeBarres(text)) {
        m_editeurs.insert(productId, QString());
        render();
        if (index().contient(text)) {
            auto handling = traiterCodeLu(text);
            co_await std::move(handling);
        } else {
            snack(QStringLiteral("Ce nombre ressemble à un code-barres, pas à une quantité : rien n’a été compté. "
                                 "Pour trouver un article, scannez-le dans le champ du haut."));
        }
        if (self)
            m_champ->reprendreLeFocus();
        co_return;
    }
    if (const std::optional<QString> error
        = validateRetailQuantity(kModeRetail, product.packagingSize, text, product.unitOfMeasure, true)) {
        snack(*error);
        co_return;
    }
    const double quantite = resolveRetailQuantity(
        kModeRetail, product.packagingSize, product.unitOfMeasure, lireNombreSaisi(text).value_or(0));
    auto recording = enregistrerLeComptage(product, quantite);
    co_await std::move(recording);
}

QCoro::Task<> GuidedInventoryScreen::showQuickCountDialog(QString productId)
{
    QPointer<GuidedInventoryScreen> self(this);
    const Product* found = trouver(productId);
    if (!found)
        co_return;
    const Product product = *found;
    if (product.variantAxis1Label) {
        auto opening = ouvrirEcranLie(QStringLiteral("declinaisons-produit"), argumentProduit(product.id));
        const bool opened = co_await std::move(opening);
        if (self && opened) {
            m_comptes.insert(product.id);
            render();
        }
        co_return;
    }
    if (product.composed) {
        auto counting = compterDesEnsemblesComplets(product);
        co_await std::move(counting);
        co_return;
    }
    if (product.tracksBatches) {
        auto telling = informer(QStringLiteral("Suivi par lots"),
            QStringLiteral("Ce produit suit ses lots : son stock ne se corrige pas par un comptage global ici. "
                           "Gérez-le depuis sa fiche produit."));
        co_await std::move(telling);
        co_return;
    }
    if (product.isService) {
        auto telling = informer(QStringLiteral("Produit-service"),
            QStringLiteral("Ce produit est un service, sans stock : il n'y a rien à compter ici."));
        co_await std::move(telling);
        co_return;
    }
    auto asking = DialogueDeComptageRapide::show(this, product);
    const std::optional<double> quantite = co_await std::move(asking);
    if (!self || !quantite)
        co_return;
    m_editeurs.insert(product.id, formatQuantity(*quantite));
    auto submitting = submitCount(product.id);
    co_await std::move(submitting);
}

QCoro::Task<> GuidedInventoryScreen::informer(QString titre, QString texte)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* dialog = new AppDialog(titre);
    dialog->setObjectName(QStringLiteral("information-inventaire"));
    dialog->setMaximumWidth(560);
    QLabel* paragraph = styledLabel(texte, TextRole::bodyMedium);
    paragraph->setWordWrap(true);
    dialog->content()->addWidget(paragraph);
    QPushButton* ok = dialog->addButton(QStringLiteral("Compris"), true);
    ok->setObjectName(QStringLiteral("information-compris"));
    connect(ok, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto showing = navigator->showDialog(dialog);
    co_await std::move(showing);
}

QVariantMap GuidedInventoryScreen::argumentProduit(const QString& productId) const
{
    return { { QStringLiteral("shop"), QVariant::fromValue(m_shop) }, { QStringLiteral("productId"), productId } };
}

QCoro::Task<> GuidedInventoryScreen::ouvrirPuisRecharger(QString nom, QString productId)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto opening = ouvrirEcranLie(nom, argumentProduit(productId));
    co_await std::move(opening);
    if (self) {
        auto loading = load();
        co_await std::move(loading);
    }
}

QCoro::Task<bool> GuidedInventoryScreen::ouvrirEcranLie(QString nom, QVariantMap argument)
{
    const auto fabrique = m_container.read(registreDuMenuProvider).ecranLie(nom);
    Navigator* navigator = Navigator::of(this);
    if (!fabrique || !navigator)
        co_return false;
    QWidget* screen = fabrique(m_container, argument);
    if (!screen)
        co_return false;
    auto opening = navigator->push(screen);
    co_await std::move(opening);
    co_return true;
}

QCoro::Task<> GuidedInventoryScreen::compterDesEnsemblesComplets(Product product)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = showCompleteUnitsCountDialog(this, formatQuantity(product.stockOnHand()), product);
    const std::optional<ResultatEnsembles> result = co_await std::move(asking);
    if (!self || !result)
        co_return;
    if (result->choix == ComptageEnsembles::versLesMorceaux) {
        auto opening = ouvrirEcranLie(QStringLiteral("morceaux-produit"), argumentProduit(product.id));
        co_await std::move(opening);
        if (!self)
            co_return;
        auto reading = relireDuCache(product.id);
        co_await std::move(reading);
        if (!self)
            co_return;
        m_comptes.insert(product.id);
        render();
        co_return;
    }
    const double counted = result->ensembles.value_or(0);
    auto recording = m_container.read(inventoryRepositoryProvider)
                         .recordComposedAdjustment(m_shop.id, product.id, counted, noteDuRayon());
    auto queueing = mettreEnFile(std::move(recording), product, counted);
    if (!co_await std::move(queueing) || !self)
        co_return;
    m_comptes.insert(product.id);
    if (const Product* current = trouver(product.id))
        remplacer(current->copyWithPartsDelta(counted - current->stockOnHand()));
    m_editeurs.insert(product.id, formatQuantity(counted));
    render();
    emit comptageEnregistre();
}

QCoro::Task<> GuidedInventoryScreen::submitSerialInventory(Product product)
{
    QPointer<GuidedInventoryScreen> self(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    std::optional<ResultatInventaireSerie> result;
    try {
        auto scanning = inventorierParScan(this, noteDuRayon(), product, stock, m_shop.id);
        result = co_await std::move(scanning);
    } catch (const CorrectionDeStockRefusee&) {
        if (self)
            snack(CorrectionDeStockRefusee::texte(), 6000);
        co_return;
    } catch (...) {
        if (self)
            snack(kRefusDeComptage, 6000);
        co_return;
    }
    if (!self || !result)
        co_return;
    const double scanned = double(result->scannes.size());
    auto finishing = apresLeComptage(product, scanned, double(result->attendus));
    co_await std::move(finishing);
    if (!self)
        co_return;
    m_comptes.insert(product.id);
    afficherLeComptage(product.id, scanned);
    m_editeurs.insert(product.id, formatQuantity(scanned));
    render();
    emit comptageEnregistre();
}

QCoro::Task<std::optional<Product>> GuidedInventoryScreen::produitDesactiveDeCode(QString code)
{
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true, code.trimmed());
        const QList<Product> products = co_await std::move(reading);
        QList<Product> inactive;
        for (const Product& p : products) {
            if (!p.active)
                inactive.append(p);
        }
        const QList<CodeTrouve> hits = IndexDesCodes(inactive, {}).trouver(code.trimmed());
        if (!hits.isEmpty())
            co_return hits.first().produit;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> GuidedInventoryScreen::traiterCodeLu(QString code)
{
    QPointer<GuidedInventoryScreen> self(this);
    if (const std::optional<CodeDeRayon> panneau = lireCodeDeRayon(code)) {
        snack(phraseDePanneau(*panneau), 6000);
        co_return;
    }
    const QList<CodeTrouve> hits = index().trouver(code);
    if (hits.isEmpty()) {
        auto searching = produitDesactiveDeCode(code);
        const std::optional<Product> inactive = co_await std::move(searching);
        if (!self)
            co_return;
        if (inactive) {
            auto telling = informer(QStringLiteral("Produit désactivé"),
                QStringLiteral("« ") + inactive->name
                    + QStringLiteral(" » porte ce code, mais il est désactivé : il ne se compte pas. Réactivez-le "
                                     "depuis le Catalogue (Afficher les produits désactivés) pour le compter."));
            co_await std::move(telling);
        } else {
            auto offering = codeIntrouvable(code);
            co_await std::move(offering);
        }
        co_return;
    }
    if (hits.size() == 1) {
        auto leading = ouvrirLeResultat(hits.first());
        co_await std::move(leading);
        co_return;
    }
    auto choosing = resolveAmbiguousBarcode(code, hits);
    const std::optional<CodeTrouve> chosen = co_await std::move(choosing);
    if (!self || !chosen)
        co_return;
    auto leading = ouvrirLeResultat(*chosen);
    co_await std::move(leading);
}

QCoro::Task<> GuidedInventoryScreen::codeIntrouvable(QString code)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Produit introuvable"),
        QStringLiteral("Aucun produit ne correspond au code ") + code
            + QStringLiteral(". Créer une nouvelle fiche produit avec ce code ?"),
        QStringLiteral("Annuler"), QStringLiteral("Créer la fiche"), QStringLiteral("creer-la-fiche"));
    const bool create = co_await std::move(asking);
    if (!self || !create)
        co_return;
    QVariantMap argument { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
        { QStringLiteral("initialBarcode"), code } };
    auto opening = ouvrirEcranLie(QStringLiteral("ajout-produit"), argument);
    const bool opened = co_await std::move(opening);
    if (!self)
        co_return;
    if (!opened) {
        snack(QStringLiteral("La création de fiche n’est pas disponible sur cet appareil."));
        co_return;
    }
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<std::optional<CodeTrouve>> GuidedInventoryScreen::resolveAmbiguousBarcode(
    QString code, QList<CodeTrouve> hits)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Plusieurs produits partagent ce code"));
    dialog->setObjectName(QStringLiteral("code-partage"));
    dialog->setMaximumWidth(560);
    QLabel* text = styledLabel(QStringLiteral("Le code ") + code + QStringLiteral(" correspond à ")
            + QString::number(hits.size())
            + QStringLiteral(" produits actifs. Choisissez celui qu'il vous faut, puis corrigez les fiches en double "
                             "dès que possible."),
        TextRole::bodyMedium);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    for (int i = 0; i < hits.size(); ++i) {
        auto* entry = new QPushButton(hits.at(i).libelle());
        entry->setObjectName(QStringLiteral("choix-code-") + QString::number(i));
        entry->setProperty("variant", QStringLiteral("text"));
        connect(entry, &QPushButton::clicked, dialog, [dialog, i] { Navigator::of(dialog)->close(dialog, i); });
        dialog->content()->addWidget(entry);
    }
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return hits.value(answer.toInt());
}

namespace {

// A dialog of two options answering "count" or the other option's key; none when dismissed.
QCoro::Task<QString> choixDeDeux(QWidget* context, QString titre, QString compter, QString autre, QString cle)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return QString();
    auto* dialog = new AppDialog(titre);
    dialog->setObjectName(QStringLiteral("choix-scanne"));
    dialog->setMaximumWidth(480);
    auto* count = new QPushButton(appIcon(AppIcon::checkCircle, AppColors::primary), compter);
    count->setObjectName(QStringLiteral("choix-compter"));
    count->setProperty("variant", QStringLiteral("text"));
    auto* other = new QPushButton(appIcon(AppIcon::edit, AppColors::primary), autre);
    other->setObjectName(QStringLiteral("choix-") + cle);
    other->setProperty("variant", QStringLiteral("text"));
    dialog->content()->addWidget(count);
    dialog->content()->addWidget(other);
    QObject::connect(count, &QPushButton::clicked, dialog,
        [dialog] { Navigator::of(dialog)->close(dialog, QStringLiteral("count")); });
    QObject::connect(
        other, &QPushButton::clicked, dialog, [dialog, cle] { Navigator::of(dialog)->close(dialog, cle); });
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    co_return answer.toString();
}

} // namespace

QCoro::Task<> GuidedInventoryScreen::ouvrirLeResultat(CodeTrouve hit)
{
    if (hit.variante) {
        auto choosing = showScannedVariantChoice(hit.produit, *hit.variante);
        co_await std::move(choosing);
    } else if (hit.partie) {
        auto choosing = showScannedPartChoice(hit.produit, *hit.partie);
        co_await std::move(choosing);
    } else {
        auto choosing = showScannedProductChoice(hit.produit);
        co_await std::move(choosing);
    }
}

QCoro::Task<> GuidedInventoryScreen::showScannedProductChoice(Product product)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = choixDeDeux(this, product.name, QStringLiteral("Compter ce produit"),
        QStringLiteral("Voir / modifier la fiche produit"), QStringLiteral("sheet"));
    const QString answer = co_await std::move(asking);
    if (!self || answer.isEmpty())
        co_return;
    if (answer == QLatin1String("count")) {
        auto counting = showQuickCountDialog(product.id);
        co_await std::move(counting);
        co_return;
    }
    auto opening = ouvrirPuisRecharger(QStringLiteral("fiche-produit"), product.id);
    co_await std::move(opening);
}

QCoro::Task<> GuidedInventoryScreen::showScannedPartChoice(Product product, ProductPart part)
{
    auto choosing
        = choixDUnElement(product.name + QStringLiteral(" — ") + part.name, QStringLiteral("Compter ce morceau"),
            QStringLiteral("Voir tous les morceaux"), QStringLiteral("morceaux-produit"), product.id,
            [this, product, part] { return compterLeMorceau(product, part); });
    co_await std::move(choosing);
}

QCoro::Task<> GuidedInventoryScreen::showScannedVariantChoice(Product product, ProductVariant variant)
{
    auto choosing = choixDUnElement(product.name + QStringLiteral(" — ") + variant.label(),
        QStringLiteral("Compter cette déclinaison"), QStringLiteral("Voir toutes les déclinaisons"),
        QStringLiteral("declinaisons-produit"), product.id,
        [this, product, variant] { return compterLaDeclinaison(product, variant); });
    co_await std::move(choosing);
}

QCoro::Task<> GuidedInventoryScreen::choixDUnElement(QString titre, QString compter, QString voir, QString ecran,
    QString productId, std::function<QCoro::Task<>()> compterLElement)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = choixDeDeux(this, titre, compter, voir, QStringLiteral("list"));
    const QString answer = co_await std::move(asking);
    if (!self || answer.isEmpty())
        co_return;
    if (answer == QLatin1String("count")) {
        auto counting = compterLElement();
        co_await std::move(counting);
        co_return;
    }
    auto opening = ouvrirPuisRecharger(ecran, productId);
    co_await std::move(opening);
}

QCoro::Task<> GuidedInventoryScreen::compterLeMorceau(Product product, ProductPart part)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = DialogueComptageMorceau::show(this, part);
    const std::optional<double> counted = co_await std::move(asking);
    if (!self || !counted)
        co_return;
    auto adjusting = m_container.read(catalogRepositoryProvider)
                         .adjustPartStock(part.id, product.id, m_shop.id, *counted, QStringLiteral("Inventaire guidé"));
    auto correcting = corrigerEnLigne(std::move(adjusting),
        product.name + QStringLiteral(" — ") + part.name + QStringLiteral(" : ") + formatQuantity(*counted)
            + QStringLiteral(" en stock."));
    co_await std::move(correcting);
}

QCoro::Task<> GuidedInventoryScreen::compterLaDeclinaison(Product product, ProductVariant variant)
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = StockCorrectionDialog::show(this, variant);
    const std::optional<double> counted = co_await std::move(asking);
    if (!self || !counted)
        co_return;
    auto adjusting
        = m_container.read(catalogRepositoryProvider)
              .adjustVariantStock(QStringLiteral("Inventaire guidé"), product.id, m_shop.id, variant.id, *counted);
    auto correcting = corrigerEnLigne(std::move(adjusting),
        product.name + QStringLiteral(" — ") + variant.label() + QStringLiteral(" : ") + formatQuantity(*counted)
            + QStringLiteral(" en stock."));
    co_await std::move(correcting);
}

QCoro::Task<> GuidedInventoryScreen::corrigerEnLigne(QCoro::Task<> correction, QString confirmation)
{
    QPointer<GuidedInventoryScreen> self(this);
    QString failure;
    try {
        co_await std::move(correction);
    } catch (const StateError& error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Impossible de corriger ce stock. Réessayez.");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        snack(failure);
        co_return;
    }
    snack(confirmation);
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<> GuidedInventoryScreen::showRayonSummary()
{
    QPointer<GuidedInventoryScreen> self(this);
    if (!m_rayon)
        co_return;
    const QString rayon = *m_rayon;
    QList<CountProgressEntry> entries;
    try {
        auto reading = m_container.read(inventoryRepositoryProvider).countProgressForCategory(m_shop.id, rayon);
        entries = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    if (entries.isEmpty()) {
        auto* dialog = new AppDialog(QStringLiteral("Bilan du rayon"));
        dialog->setObjectName(QStringLiteral("bilan-vide"));
        dialog->content()->addWidget(
            styledLabel(QStringLiteral("Aucun produit compté pour l'instant dans ce rayon."), TextRole::bodyMedium));
        QPushButton* ok = dialog->addButton(QStringLiteral("OK"), true);
        connect(ok, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
        auto showing = navigator->showDialog(dialog);
        co_await std::move(showing);
        co_return;
    }
    auto* dialog = new AppDialog(QStringLiteral("Bilan du rayon — ") + rayon);
    dialog->setObjectName(QStringLiteral("bilan-du-rayon-dialogue"));
    dialog->setMaximumWidth(560);
    for (const QString& line : lignesDuBilan(bilanDeRayon(entries, m_produits), m_shop.currency)) {
        QLabel* label = styledLabel(line, TextRole::bodyMedium);
        label->setWordWrap(true);
        dialog->content()->addWidget(label);
    }
    QPushButton* close = dialog->addButton(QStringLiteral("Fermer"));
    close->setObjectName(QStringLiteral("bilan-fermer"));
    QPushButton* finish = dialog->addButton(QStringLiteral("Terminer ce rayon"), true);
    finish->setObjectName(QStringLiteral("terminer-ce-rayon"));
    connect(close, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    connect(finish, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, true); });
    auto showing = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(showing);
    if (!self || !answer.toBool())
        co_return;
    try {
        auto clearing = m_container.read(inventoryRepositoryProvider).clearCountProgress(m_shop.id, rayon);
        co_await std::move(clearing);
    } catch (...) {
        if (self)
            snack(kRefusDeComptage);
        co_return;
    }
    if (!self)
        co_return;
    for (const Product& p : produitsDuRayonDInventaire(m_produits, rayon)) {
        m_comptes.remove(p.id);
        if (m_editeurs.contains(p.id))
            m_editeurs.insert(p.id, formatQuantity(p.stockOnHand()));
    }
    render();
    emit actionTerminee();
}

QCoro::Task<> GuidedInventoryScreen::leaveRayon()
{
    QPointer<GuidedInventoryScreen> self(this);
    const int total = int(produitsDuRayon().size());
    const int counted = comptesDuRayon();
    if (counted > 0 && counted < total) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Rayon pas encore terminé"),
            QString::number(total - counted) + QStringLiteral(" produit(s) sur ") + QString::number(total)
                + QStringLiteral(" restent à compter dans ce rayon. Votre progression est déjà enregistrée : vous "
                                 "pourrez reprendre exactement où vous en étiez. Quitter quand même ?"),
            QStringLiteral("Rester ici"), QStringLiteral("Quitter le rayon"), QStringLiteral("quitter-le-rayon"));
        const bool leave = co_await std::move(asking);
        if (!self || !leave)
            co_return;
    }
    m_rayon.reset();
    render();
}

QCoro::Task<> GuidedInventoryScreen::ouvrirLeComptageParScan()
{
    QPointer<GuidedInventoryScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto opening = navigator->push(
        new ComptageParScanScreen(m_container, m_shop, m_produits, m_variantes), QStringLiteral("comptage-par-scan"));
    const QVariant result = co_await std::move(opening);
    if (!self || !result.isValid())
        co_return;
    snack(QString::number(result.toInt()) + QStringLiteral(" produit(s) compté(s) : le stock est corrigé."));
    refreshSyncCounts();
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<> GuidedInventoryScreen::showFailedMovementsDetail()
{
    QPointer<GuidedInventoryScreen> self(this);
    QList<PendingOperation> failed;
    try {
        auto reading = m_container.read(inventoryRepositoryProvider).failedMovements(m_shop.id);
        failed = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* dialog = new AppDialog(QStringLiteral("Corrections refusées par le serveur"));
    dialog->setObjectName(QStringLiteral("corrections-refusees"));
    dialog->setMaximumWidth(720);
    if (failed.isEmpty()) {
        dialog->content()->addWidget(
            styledLabel(QStringLiteral("Aucune correction refusée pour l'instant."), TextRole::bodyMedium));
    } else {
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        for (const PendingOperation& op : failed) {
            const QString productId = op.payload.value(QStringLiteral("productId")).toString();
            QString name = QStringLiteral("Produit inconnu");
            if (!productId.isEmpty()) {
                const Product* p = trouver(productId);
                name = p ? p->name : productId;
            }
            column->addWidget(styledLabel(name, TextRole::titleSmall));
            column->addWidget(styledLabel(texteDuMouvement(op.payload), TextRole::bodySmall));
            if (op.lastError && !op.lastError->isEmpty()) {
                QLabel* error = styledLabel(*op.lastError, TextRole::bodySmall, AppColors::error);
                error->setWordWrap(true);
                column->addWidget(error);
            }
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            column->addWidget(divider);
        }
        dialog->content()->addWidget(zoneDefilanteDeComptage(list));
    }
    QPushButton* close = dialog->addButton(QStringLiteral("Fermer"), true);
    connect(close, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto showing = navigator->showDialog(dialog);
    co_await std::move(showing);
}

QCoro::Task<> GuidedInventoryScreen::dismissFailedMovements()
{
    QPointer<GuidedInventoryScreen> self(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Ignorer ces corrections ?"),
        QString::number(m_refuses)
            + QStringLiteral(" correction(s) ne seront plus jamais retentées ni affichées ici. Rien n'a été appliqué "
                             "côté serveur pour elles — pensez à recompter le produit concerné si besoin."),
        QStringLiteral("Annuler"), QStringLiteral("Ignorer"), QStringLiteral("ignorer-les-refus"));
    const bool dismiss = co_await std::move(asking);
    if (!self || !dismiss)
        co_return;
    try {
        auto discarding = m_container.read(inventoryRepositoryProvider).discardFailedMovements(m_shop.id);
        co_await std::move(discarding);
    } catch (...) {
    }
    if (!self)
        co_return;
    auto counting = refreshSyncCounts();
    co_await std::move(counting);
}

void GuidedInventoryScreen::render()
{
    m_bar->setTitle(titre());
    const bool inRayon = m_rayon.has_value();
    m_filtre->setVisible(inRayon);
    m_bilan->setVisible(inRayon);
    m_filtre->setIcon(appIcon(m_nonComptesSeulement ? AppIcon::filterFilled : AppIcon::filter, AppColors::onSurface));
    m_filtre->setToolTip(m_nonComptesSeulement ? QStringLiteral("Afficher tous les produits du rayon")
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
    if (m_enAttente == 0 && m_refuses == 0)
        return;
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("bandeau-synchronisation"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 0, 0, 4);
    if (m_refuses > 0) {
        QLabel* refused = styledLabel(QString::number(m_refuses)
                + QStringLiteral(" correction(s) ont été refusées par le serveur après plusieurs tentatives et ne "
                                 "seront plus retentées automatiquement (ce n'est pas un problème de connexion)."),
            TextRole::bodySmall, AppColors::error);
        refused->setWordWrap(true);
        column->addWidget(refused);
        auto* actions = new QHBoxLayout;
        auto* detail = new QPushButton(QStringLiteral("Voir le détail"));
        detail->setObjectName(QStringLiteral("voir-les-refus"));
        detail->setProperty("variant", QStringLiteral("text"));
        connect(detail, &QPushButton::clicked, this, [this] { showFailedMovementsDetail(); });
        auto* ignore = new QPushButton(QStringLiteral("Ignorer"));
        ignore->setObjectName(QStringLiteral("ignorer-refus"));
        ignore->setProperty("variant", QStringLiteral("text"));
        connect(ignore, &QPushButton::clicked, this, [this] { dismissFailedMovements(); });
        actions->addWidget(detail);
        actions->addWidget(ignore);
        actions->addStretch(1);
        column->addLayout(actions);
    }
    if (m_enAttente > 0) {
        QLabel* pending
            = styledLabel(QString::number(m_enAttente) + QStringLiteral(" mouvement(s) en attente de synchronisation."),
                TextRole::bodySmall, AppColors::onSurfaceVariant);
        if (m_refuses > 0)
            pending->setContentsMargins(0, 4, 0, 0);
        column->addWidget(pending);
    }
    into->addWidget(banner);
}

void GuidedInventoryScreen::renderPicker()
{
    viderLaColonneDeComptage(m_picker);
    renderBanner(m_picker);
    const QStringList rayons = categories();
    if (m_loading && m_produits.isEmpty()) {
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
    scanRow->addWidget(icone(AppIcon::qrCode, QColor(0x2e, 0x7d, 0x32)));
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
    scanRow->addWidget(icone(AppIcon::chevronRight, AppColors::onSurfaceVariant));
    scan->body()->addLayout(scanRow);
    m_picker->addWidget(scan);
    for (const QString& rayon : rayons) {
        const bool sans = rayon == kSansCategorie;
        const int n = int(produitsDuRayonDInventaire(m_produits, rayon).size());
        auto* card = new CarteATaper([this, rayon] { selectCategory(rayon); });
        card->setObjectName(QStringLiteral("rayon-") + rayon);
        auto* row = new QHBoxLayout;
        row->addWidget(sans ? icone(AppIcon::inventory, AppColors::onSurfaceVariant)
                            : icone(AppIcon::gridView, QColor(0x2e, 0x7d, 0x32)));
        auto* texts = new QVBoxLayout;
        texts->addWidget(styledLabel(rayon, TextRole::titleSmall));
        texts->addWidget(styledLabel(QString::number(n)
                + (sans ? QStringLiteral(" produit(s) — pensez à leur donner une catégorie depuis leur fiche")
                        : QStringLiteral(" produit(s)")),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
        row->addLayout(texts, 1);
        row->addWidget(icone(AppIcon::chevronRight, AppColors::onSurfaceVariant));
        card->body()->addLayout(row);
        m_picker->addWidget(card);
    }
    m_picker->addStretch(1);
}

void GuidedInventoryScreen::renderRayon()
{
    viderLaColonneDeComptage(m_bannerRayon);
    renderBanner(m_bannerRayon);
    viderLaColonneDeComptage(m_lignes);
    int shown = 0;
    for (const Product& p : produitsDuRayon()) {
        if (m_nonComptesSeulement && m_comptes.contains(p.id))
            continue;
        m_lignes->addWidget(ligneDeProduit(p));
        ++shown;
    }
    if (shown == 0 && m_nonComptesSeulement) {
        QLabel* done = styledLabel(QStringLiteral("Tous les produits de ce rayon ont déjà été comptés."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant);
        done->setObjectName(QStringLiteral("rayon-tout-compte"));
        done->setAlignment(Qt::AlignCenter);
        m_lignes->addWidget(done);
    }
    m_lignes->addStretch(1);
}

QWidget* GuidedInventoryScreen::ligneDeProduit(const Product& p)
{
    const QString id = p.id;
    auto* row = new CarteATaper([this, id] { showQuickCountDialog(id); });
    row->setObjectName(QStringLiteral("ligne-inventaire-") + id);
    auto* layout = new QHBoxLayout;
    const bool counted = m_comptes.contains(id);
    QLabel* state = counted ? icone(AppIcon::checkCircle, QColor(0x2e, 0x7d, 0x32))
                            : icone(AppIcon::cancel, AppColors::onSurfaceVariant);
    state->setObjectName(counted ? QStringLiteral("compte-") + id : QStringLiteral("non-compte-") + id);
    layout->addWidget(state);
    auto* texts = new QVBoxLayout;
    QLabel* name = styledLabel(p.name, TextRole::titleSmall);
    name->setWordWrap(true);
    texts->addWidget(name);
    QLabel* line = styledLabel(ligneDuProduit(p), TextRole::bodySmall, AppColors::onSurfaceVariant);
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    if (p.variantAxis1Label || p.composed) {
        layout->addWidget(icone(AppIcon::chevronRight, AppColors::onSurfaceVariant));
    } else if (p.tracksBatches) {
        layout->addWidget(icone(AppIcon::info, AppColors::onSurfaceVariant));
    } else if (p.tracksSerialNumbers) {
        auto* scan = new QPushButton(appIcon(AppIcon::qrCode, AppColors::primary), QStringLiteral("Scanner"));
        scan->setObjectName(QStringLiteral("scanner-") + id);
        connect(scan, &QPushButton::clicked, this, [this, id] { submitCount(id); });
        layout->addWidget(scan);
    } else {
        if (!m_editeurs.contains(id))
            m_editeurs.insert(id, formatQuantity(p.stockOnHand()));
        auto* field = new QLineEdit(m_editeurs.value(id));
        field->setObjectName(QStringLiteral("compte-saisi-") + id);
        field->setPlaceholderText(QStringLiteral("Compté"));
        field->setAccessibleName(QStringLiteral("Compté"));
        field->setMinimumWidth(72);
        field->setMaximumWidth(100);
        field->setInputMethodHints(effectiveQuantityAllowsDecimal(p.packagingSize, p.unitOfMeasure)
                ? Qt::ImhFormattedNumbersOnly
                : Qt::ImhDigitsOnly);
        connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) { m_editeurs.insert(id, text); });
        connect(field, &QLineEdit::returnPressed, this, [this, id] { submitCount(id); });
        layout->addWidget(field);
        auto* check = new QToolButton;
        check->setObjectName(QStringLiteral("valider-compte-") + id);
        check->setIcon(appIcon(AppIcon::checkCircle, AppColors::primary));
        check->setToolTip(QStringLiteral("Valider ce comptage"));
        connect(check, &QToolButton::clicked, this, [this, id] { submitCount(id); });
        layout->addWidget(check);
    }
    row->body()->addLayout(layout);
    return row;
}

#include "moc_guided_inventory_screen.cpp"
