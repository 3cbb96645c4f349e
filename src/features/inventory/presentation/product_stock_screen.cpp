/*
 * Shows one product's stock and lets the user change it by hand. The constructor lays out a fixed
 * frame, and render() fills it from m_product with a card and the buttons that suit the kind of
 * product. Each movement button starts a coroutine that asks for a quantity or a scan, hands the
 * result to the inventory repository and works out the new stock locally. A recorded movement goes
 * through afterRecorded(), which replaces m_product and redraws; a failure leaves m_product as it
 * was and shows a message. Movement actions finish by emitting actionTerminee().
 */
#include "features/inventory/presentation/product_stock_screen.h"

#include "design/app_style.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/presentation/comptages_speciaux.h"
#include "shared/widgets/styled_label.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "features/inventory/presentation/comptages_speciaux.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// `name` becomes the object name when given; an empty one leaves the label unnamed.
QLabel* ligne(const QString& text, TextRole role, const QString& name = {})
{
    auto* label = wrappingLabel(text);
    label->setFont(AppTypography::font(role));
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// An information icon beside a text, and a button under it when there is one.
QWidget* carteInformation(const QString& text, QPushButton* button = nullptr)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("carte-information"));
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::lightbulb, AppColors::primary).pixmap(24, 24));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    row->addWidget(ligne(text, TextRole::bodyMedium), 1);
    card->body()->addLayout(row);
    if (button)
        card->body()->addWidget(button, 0, Qt::AlignLeft);
    return card;
}

// Works on a copy and changes currentStock alone. Entries and counts of a composed product use its
// copyWith methods instead, because they act on its parts.
Product avecStock(const Product& product, double currentStock)
{
    ProductChanges changes;
    changes.currentStock = currentStock;
    return product.copy(changes);
}

} // namespace

ProductStockScreen::ProductStockScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_product(std::move(product))
{
    setObjectName(QStringLiteral("product-stock-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QString());
    layout->addWidget(m_bar);
    auto* inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(ColonneDeFormulaire::defilante(inner), 1);
    // Must come last: render() writes into m_bar and m_column.
    render();
}

// Rebuilds the whole body from m_product instead of updating labels, because a change of product
// can change the buttons as well as the numbers. Whoever assigns m_product has to call this
// afterwards, or the screen keeps showing the old stock.
void ProductStockScreen::render()
{
    m_bar->setTitle(QStringLiteral("Stock — ") + m_product.name);
    if (m_body) {
        m_column->removeWidget(m_body);
        // Deletion waits for the event loop, because the old body may hold the very button whose
        // click is still being handled.
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    body->addWidget(buildCard());
    body->addWidget(buildActions());
    body->addStretch(1);
    m_column->addWidget(m_body);
}

// A composed product is counted in complete units, then the parts left over are listed one per
// line. With 3 complete units and 2 extra of one part, the title carries the 3 and a line below
// reads "+ 2", the part's name in lower case and "seul".
QWidget* ProductStockScreen::buildCard() const
{
    const Product& p = m_product;
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("carte-stock"));
    const QString stock = formatQuantity(p.stockOnHand());
    QString title;
    if (p.composed) {
        title = stock + QLatin1Char(' ') + p.name + QStringLiteral(" complets");
    } else {
        title = QStringLiteral("Stock actuel : ") + stock;
        if (const std::optional<QString> retail = p.retailUnitLabel())
            title += QLatin1Char(' ') + *retail;
    }
    card->body()->addWidget(ligne(title, TextRole::titleMedium, QStringLiteral("stock-actuel")));
    if (p.composed) {
        for (const auto& [part, extra] : p.orphanParts())
            card->body()->addWidget(ligne(QStringLiteral("+ ") + formatQuantity(extra) + QLatin1Char(' ')
                    + part.toLower() + QStringLiteral(" seul"),
                TextRole::bodySmall));
    }
    // The packaging equivalence is left out for products with variants or batches, and the line is
    // also absent when no equivalence can be given.
    if (!p.variantAxis1Label && !p.tracksBatches) {
        if (const std::optional<QString> equivalence = equivalenceEnConditionnements(p))
            card->body()->addWidget(ligne(QStringLiteral("= ") + *equivalence, TextRole::bodySmall,
                QStringLiteral("equivalent-conditionnement")));
    }
    card->body()->addWidget(
        ligne(QStringLiteral("Seuil minimum (alerte) : ") + formatQuantity(p.minStock), TextRole::bodySmall));
    return card;
}

// Picks the buttons by the kind of product, and the order of the tests matters: a product with
// variants that also tracks serial numbers is treated as one with variants. Only the last branch,
// for plain products, offers all four movements; the others keep those that make sense for them
// and explain the rest on a card.
QWidget* ProductStockScreen::buildActions()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto bouton = [&](const QString& label, const QString& name, std::function<void()> action) {
        auto* button = new QPushButton(label);
        button->setObjectName(name);
        // The actions return a task that the click handlers drop. A QCoro task starts at once and
        // carries on without its owner, so the work still runs to its end.
        connect(button, &QPushButton::clicked, this, std::move(action));
        return button;
    };
    // A screen of the catalogue, once the catalogue registers it.
    const auto versLeCatalogue = [&](const QString& label, const QString& name, const QString& route) -> QPushButton* {
        // A null button is a valid answer here: carteInformation() then shows its text alone.
        if (!m_container.read(registreDuMenuProvider).ecranLie(route))
            return nullptr;
        QPushButton* button = bouton(label, name, [this, route] { ouvrirEcranDuCatalogue(route); });
        button->setProperty("variant", QStringLiteral("text"));
        return button;
    };
    // Created before the kind is known, and without a parent until it is added to the column. A
    // branch that does not show it must therefore delete it, or it would leak.
    QPushButton* boutonEntree
        = bouton(QStringLiteral("Entrée de stock"), QStringLiteral("entree-de-stock"), [this] { entree(); });
    const Product& p = m_product;
    if (p.variantAxis1Label) {
        delete boutonEntree;
        column->addWidget(carteInformation(QStringLiteral("Ce produit est décliné : son stock se gère par déclinaison "
                                                          "(taille, couleur...), pas par ces mouvements génériques."),
            versLeCatalogue(QStringLiteral("Gérer les déclinaisons"), QStringLiteral("gerer-declinaisons"),
                QStringLiteral("declinaisons-produit"))));
    } else if (p.tracksBatches) {
        delete boutonEntree;
        column->addWidget(carteInformation(QStringLiteral("Ce produit suit ses lots : son stock se corrige par la "
                                                          "réception et la consommation des lots, pas par ces "
                                                          "mouvements génériques."),
            versLeCatalogue(
                QStringLiteral("Gérer les lots"), QStringLiteral("gerer-lots"), QStringLiteral("lots-produit"))));
    } else if (p.isService) {
        delete boutonEntree;
        column->addWidget(
            carteInformation(QStringLiteral("Ce produit est un service, sans stock : rien à mouvementer ici.")));
    } else if (p.tracksSerialNumbers) {
        column->addWidget(boutonEntree);
        column->addWidget(bouton(QStringLiteral("Ajustement (inventaire)"), QStringLiteral("ajustement-de-stock"),
            [this] { ajustementParNumeros(); }));
        column->addWidget(carteInformation(QStringLiteral(
            "Ce produit est suivi par IMEI : chaque appareil a son numéro. On ne le compte pas en tapant un nombre — "
            "l’ajustement vous fait scanner les appareils présents. Un appareil sorti, cassé ou volé s’y constate : "
            "il sera marqué introuvable, avec son IMEI.")));
    } else if (p.composed) {
        boutonEntree->setText(literalButtonText(QStringLiteral("J’ai reçu des ") + p.name));
        column->addWidget(boutonEntree);
        column->addWidget(bouton(QStringLiteral("Ajustement (inventaire)"), QStringLiteral("ajustement-de-stock"),
            [this] { ajustementDesEnsembles(); }));
        column->addWidget(carteInformation(QStringLiteral("Une réception ajoute la même quantité à chaque morceau. Une "
                                                          "perte ou une correction sur UN morceau précis passent, "
                                                          "elles, par l’écran des morceaux."),
            versLeCatalogue(QStringLiteral("Voir les morceaux"), QStringLiteral("voir-morceaux"),
                QStringLiteral("morceaux-produit"))));
    } else {
        column->addWidget(boutonEntree);
        column->addWidget(
            bouton(QStringLiteral("Sortie de stock"), QStringLiteral("sortie-de-stock"), [this] { sortie(); }));
        column->addWidget(bouton(
            QStringLiteral("Perte (avarie, casse, vol)"), QStringLiteral("perte-de-stock"), [this] { perte(); }));
        column->addWidget(bouton(QStringLiteral("Ajustement (inventaire)"), QStringLiteral("ajustement-de-stock"),
            [this] { ajustement(); }));
    }
    return holder;
}

// Records a reception. It does not share corriger(), because an entry also carries a unit cost and
// serial numbers, asks for no right to correct, and raises the parts of a composed product
// together. Both ways out, cancelled or not, emit actionTerminee().
QCoro::Task<> ProductStockScreen::entree()
{
    const ScreenGuard guard(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    // The serial numbers already known to the shop go to the dialog. If reading them fails, the
    // set stays empty and the entry can still be made.
    QSet<QString> known;
    if (m_product.tracksSerialNumbers) {
        try {
            auto reading = stock.knownSerialNumbers(m_shop.id);
            known = co_await guard(reading);
        } catch (const std::exception&) {
        }
    }
    auto asking = montrerDialogueDeMouvement(this,
        new QuantityAndNoteDialog(QStringLiteral("Entrée de stock"), QStringLiteral("Quantité reçue"), m_product, true,
            m_product.tracksSerialNumbers, known, std::nullopt));
    const std::optional<SaisieDeMouvement> saisie = co_await guard(asking);
    if (!saisie) {
        emit actionTerminee();
        co_return;
    }
    auto confirming = confirmerSiDejaSaisi(QStringLiteral("ENTRY"), saisie->quantity);
    const bool goOn = co_await guard(confirming);
    if (goOn) {
        // Copied after the last question, so the sum starts from the stock shown at the moment of
        // recording, not from the one shown when the dialog opened. With 4 in stock and 10
        // received, the screen will show 14.
        const Product before = m_product;
        auto recording = enregistrer(stock.recordManualEntry(m_shop.id, before.id, saisie->quantity, saisie->note,
                                         saisie->unitCost, saisie->serialNumbers),
            before.composed ? before.copyWithPartsDelta(saisie->quantity)
                            : avecStock(before, before.currentStock + saisie->quantity));
        co_await guard(recording);
    }
    emit actionTerminee();
}

namespace {

// Shared by exits and losses: 10 in stock and 3 taken out give 7.
double moinsLaQuantite(const Product& before, double quantite)
{
    return before.currentStock - quantite;
}

} // namespace

// Only supplies the pieces that differ; corriger() runs the steps and emits actionTerminee(), so
// it must not be emitted again here. The same holds for perte() and ajustement().
QCoro::Task<> ProductStockScreen::sortie()
{
    const ScreenGuard guard(this);
    // The dialog is passed as a factory, so it is built from m_product when it is needed, once the
    // right to correct has been granted.
    auto correcting = corriger(
        QStringLiteral("EXIT"),
        [this] {
            return new QuantityAndNoteDialog(QStringLiteral("Sortie de stock"), QStringLiteral("Quantité sortie"),
                m_product, false, false, {}, m_product.stockOnHand());
        },
        [this](const SaisieDeMouvement& saisie, const Product& before) {
            return m_container.read(inventoryRepositoryProvider)
                .recordManualExit(m_shop.id, before.id, saisie.quantity, saisie.note);
        },
        moinsLaQuantite);
    co_await guard(correcting);
}

QCoro::Task<> ProductStockScreen::perte()
{
    const ScreenGuard guard(this);
    // A loss carries a reason where an exit carries a note, hence its own dialog and its own
    // repository call.
    auto correcting = corriger(
        QStringLiteral("LOSS"), [this] { return new LossDialog(m_product); },
        [this](const SaisieDeMouvement& saisie, const Product& before) {
            return m_container.read(inventoryRepositoryProvider)
                .recordLoss(m_shop.id, before.id, saisie.quantity, saisie.reason);
        },
        moinsLaQuantite);
    co_await guard(correcting);
}

// The common path of exits, losses and adjustments. The arguments are taken by value because the
// coroutine uses them after it has been suspended, when a caller's temporaries could be gone.
// `enregistrement` and `nouveauStock` receive the same snapshot of the product, so the movement
// sent and the stock shown start from the same state.
QCoro::Task<> ProductStockScreen::corriger(std::optional<QString> kind, std::function<DialogueDeMouvement*()> dialogue,
    std::function<QCoro::Task<>(const SaisieDeMouvement&, const Product&)> enregistrement,
    std::function<double(const Product&, double)> nouveauStock)
{
    const ScreenGuard guard(this);
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool allowed = co_await guard(checking);
    // The right comes before the dialog, so nobody fills in a form only to be refused by this
    // check, and no dialog is created for nothing.
    if (allowed) {
        auto asking = montrerDialogueDeMouvement(this, dialogue());
        const std::optional<SaisieDeMouvement> saisie = co_await guard(asking);
        // Without a `kind` (an adjustment), an answer is enough to go on. With one, this stays
        // false until the user has passed the duplicate check. A cancelled dialog leaves it false
        // in both cases.
        bool goOn = saisie && !kind;
        if (saisie && kind) {
            auto confirming = confirmerSiDejaSaisi(*kind, saisie->quantity);
            goOn = co_await guard(confirming);
        }
        if (goOn) {
            const Product before = m_product;
            // The repository call starts here, before enregistrer() awaits it; enregistrer() then
            // turns its outcome into a message or a new stock.
            auto recordingOnServer = enregistrement(*saisie, before);
            auto recording
                = enregistrer(std::move(recordingOnServer), avecStock(before, nouveauStock(before, saisie->quantity)));
            co_await guard(recording);
        }
    }
    emit actionTerminee();
}

QCoro::Task<> ProductStockScreen::ajustement()
{
    const ScreenGuard guard(this);
    // No kind, so no duplicate warning: entering the same count twice gives the same stock,
    // whereas a repeated exit would subtract twice.
    auto correcting = corriger(
        {}, [this] { return new AdjustmentDialog(m_product); },
        [this](const SaisieDeMouvement& saisie, const Product& before) {
            return m_container.read(inventoryRepositoryProvider)
                .recordAdjustment(m_shop.id, before.id, saisie.quantity, saisie.note);
        },
        [](const Product&, double compte) { return compte; });
    co_await guard(correcting);
}

// The count of devices followed by serial number. Scanning and recording both happen inside
// inventorierParScan(), so this method does not go through enregistrer() and handles refusals and
// failures itself.
QCoro::Task<> ProductStockScreen::ajustementParNumeros()
{
    const ScreenGuard guard(this);
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool allowed = co_await guard(checking);
    if (allowed) {
        const Product before = m_product;
        try {
            auto scanning = inventorierParScan(this, QStringLiteral("Inventaire depuis la fiche produit"), before,
                m_container.read(inventoryRepositoryProvider), m_shop.id);
            const std::optional<ResultatInventaireSerie> result = co_await guard(scanning);
            // The number of devices scanned becomes the stock: 5 in stock and 3 scanned leave 3.
            // No result means there is nothing to show, so the product stays unchanged.
            if (result)
                afterRecorded(avecStock(before, double(result->scannes.size())));
        } catch (const CorrectionDeStockRefusee&) {
            montrerRefus();
        } catch (const std::exception&) {
            montrerEchec(std::current_exception());
        }
    }
    emit actionTerminee();
}

// The count of a composed product, with two ways out of its dialog: a number of complete units,
// recorded here, or the parts screen, where each part is handled separately.
QCoro::Task<> ProductStockScreen::ajustementDesEnsembles()
{
    const ScreenGuard guard(this);
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool allowed = co_await guard(checking);
    if (allowed) {
        const Product before = m_product;
        auto asking = showCompleteUnitsCountDialog(this, formatQuantity(before.stockOnHand()), before);
        const std::optional<ResultatEnsembles> result = co_await guard(asking);
        // Nothing is recorded on this path. ouvrirEcranDuCatalogue() reads the product again once
        // the parts screen closes.
        if (result && result->choix == ComptageEnsembles::versLesMorceaux) {
            auto opening = ouvrirEcranDuCatalogue(QStringLiteral("morceaux-produit"));
            co_await guard(opening);
        } else if (result) {
            // The same number goes to the repository and to the local copy, so the stock shown
            // matches the adjustment recorded.
            auto recording = enregistrer(
                m_container.read(inventoryRepositoryProvider)
                    .recordComposedAdjustment(m_shop.id, before.id, result->ensembles.value_or(0), std::nullopt),
                before.copyWithCountedCompleteUnits(result->ensembles.value_or(0)));
            co_await guard(recording);
        }
    }
    emit actionTerminee();
}

void ProductStockScreen::montrerRefus()
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ CorrectionDeStockRefusee::texte(), {}, {}, 6000 });
}

// Answers true unless a similar recent entry is found and the user declines to go on. `kind` is
// compared as text, so the callers must pass exactly "ENTRY", "EXIT" or "LOSS"; anything other
// than "ENTRY" gets the button worded for a removal.
QCoro::Task<bool> ProductStockScreen::confirmerSiDejaSaisi(QString kind, double quantity)
{
    // Serial numbers already refuse a device received twice.
    if (kind == QLatin1String("ENTRY") && m_product.tracksSerialNumbers)
        co_return true;
    const ScreenGuard guard(this);
    std::optional<SaisieRecente> recent;
    try {
        auto looking = m_container.read(inventoryRepositoryProvider).saisieRecente(kind, m_product.id, m_shop.id);
        recent = co_await guard(looking);
    } catch (const std::exception&) {
        // A failed lookup never blocks the movement.
    }
    if (!recent)
        co_return true;
    auto asking = confirmerDansDialogue(this, recent->titre(clockOf(m_container).now()),
        recent->explication(m_product.name, quantity), QStringLiteral("Annuler"),
        kind == QLatin1String("ENTRY") ? QStringLiteral("Ajouter quand même") : QStringLiteral("Retirer quand même"),
        QStringLiteral("confirmer-deja-saisi"));
    const bool confirmed = co_await guard(asking);
    co_return confirmed;
}

// Awaits a recording already under way and reports one of three outcomes: refused, failed or
// recorded. `updated` is what the screen will show on success; it is dropped otherwise, so the old
// stock stays visible.
QCoro::Task<> ProductStockScreen::enregistrer(QCoro::Task<> recording, Product updated)
{
    const ScreenGuard guard(this);
    // An exception_ptr keeps the exception alive after its handler ends, which lets the message be
    // chosen below.
    std::exception_ptr failure;
    bool refused = false;
    try {
        co_await guard(recording);
    } catch (const CorrectionDeStockRefusee&) {
        refused = true;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (refused)
        montrerRefus();
    else if (failure)
        montrerEchec(failure);
    else
        afterRecorded(updated);
}

void ProductStockScreen::montrerEchec(const std::exception_ptr& failure)
{
    // Nothing was written: say so rather than let the user believe the stock moved.
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar(
            { messageOuRepli(failure, QStringLiteral("Le mouvement n’a pas pu être enregistré. Réessayez.")), {}, {},
                6000 });
}

// The product is replaced before the redraw, and the signal comes last, so a listener that calls
// product() already gets the new stock.
void ProductStockScreen::afterRecorded(const Product& updated)
{
    // Sent in the background: the movement is already safe in the queue.
    m_container.enArrierePlan(m_container.read(inventoryRepositoryProvider).flushPending());
    m_product = updated;
    render();
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ QStringLiteral("Mouvement enregistré."), {}, {}, 4000 });
    emit mouvementEnregistre();
}

// Opens a catalogue screen by its registered name, passing it the shop and the product id. Apart
// from the parts screen, nothing is read again when it closes.
QCoro::Task<> ProductStockScreen::ouvrirEcranDuCatalogue(QString nom)
{
    const ScreenGuard guard(this);
    auto opening = empilerLEcranLie(m_container, this, nom,
        { { QStringLiteral("shop"), QVariant::fromValue(m_shop) }, { QStringLiteral("productId"), m_product.id } });
    const std::optional<QVariant> closed = co_await guard(opening);
    // The name is written out in buildActions() and ajustementDesEnsembles() too; if it changed in
    // one place only, the parts button, the jump from the count or this refresh would stop
    // working.
    if (!closed || nom != QLatin1String("morceaux-produit"))
        co_return;
    // The parts screen changes the parts' stock: show the device's copy again.
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id, true);
        const QList<Product> products = co_await guard(reading);
        // If the product is no longer in the list, or the read fails, the screen keeps the copy it
        // had.
        for (const Product& p : products) {
            if (p.id == m_product.id) {
                m_product = p;
                render();
                break;
            }
        }
    } catch (const std::exception&) {
    }
}

#include "moc_product_stock_screen.cpp"
