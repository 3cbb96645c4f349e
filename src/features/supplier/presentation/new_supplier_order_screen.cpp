/*
 * Writes a new purchase order or edits an existing one, as a list of product lines and a note. The
 * screen owns the product list and the rows; each row reaches back through callbacks to read the
 * products, detect a repeated product or create a new one. An edited order fills its rows before
 * the catalogue is loaded, so their products stay pending until loadProducts resolves them and
 * replaces the loading view with the form. Sending converts each row's figures according to its
 * entry mode, then creates or updates the order through the repository.
 */
#include "features/supplier/presentation/new_supplier_order_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/domain/product_search.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/nouveau_produit_rapide_sheet.h"
#include "features/supplier/data/catalogue_des_commandes.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/fin_d_envoi.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/product_picker.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <utility>

namespace mode = quantite_en_colis;

namespace {

// What the picker's creation entry answers once the order screen is gone.
QCoro::Task<std::optional<Product>> aucunProduitCree()
{
    co_return std::nullopt;
}

// A product as the picker offers it, with its price.
ProductPickerEntry pickerEntry(const Product& product, const QString& currency)
{
    // The whole product travels as the payload, so a row gets it back from the picked entry
    // without searching the list again.
    return { product.id, product.name, formatMoneyForDocument(product.salePrice, currency), productSearchTexts(product),
        QVariant::fromValue(product) };
}

std::optional<ProductPickerEntry> pickerEntry(const std::optional<Product>& product, const QString& currency)
{
    return product ? std::optional(pickerEntry(*product, currency)) : std::nullopt;
}

// Both parameters are taken by value because the coroutine's frame must own them: a reference
// could dangle once the caller returns while the creation is still waiting.
QCoro::Task<std::optional<ProductPickerEntry>> entreeCreee(
    QCoro::Task<std::optional<Product>> creating, QString currency)
{
    const std::optional<Product> created = co_await std::move(creating);
    co_return pickerEntry(created, currency);
}

} // namespace

LigneDeCommande::LigneDeCommande(const Shop& shop, std::function<QList<Product>()> products,
    std::function<bool(const LigneDeCommande*)> repeated,
    std::function<QCoro::Task<std::optional<Product>>(QString)> creer, QWidget* parent)
    : QFrame(parent), m_shop(shop), m_products(std::move(products)), m_mode(mode::auDetail)
{
    setObjectName(QStringLiteral("ligne-commande"));
    setStyleSheet(QStringLiteral("#ligne-commande { background: white; border: 1px solid %1; border-radius: 12px; }")
                      .arg(AppColors::outlineVariant.name()));
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    ProductPickerField::Options options;
    // Without a creation callback, onCreer stays unset.
    if (creer) {
        // A plain function, not a coroutine: the task outlives the sheet's copy of this callback.
        options.onCreer = [creer = std::move(creer), currency = shop.currency](
                              QString typed) { return entreeCreee(creer(std::move(typed)), currency); };
    }
    // The picker's entry is ignored in favour of m_product, the value submit() reads. The missing
    // product is tested first, so the repetition test runs on a row that has one.
    options.validator = [this, repeated](const std::optional<ProductPickerEntry>&) -> QString {
        if (!m_product)
            return QStringLiteral("Choisissez un produit.");
        if (repeated(this))
            return QStringLiteral("Ce produit est déjà sur une autre ligne.");
        return {};
    };
    m_picker = new ProductPickerField(
        QStringLiteral("produit-ligne"),
        [this](const ProductPickerEntry& picked) {
            // The payload must hold a Product, as pickerEntry puts there; QVariant would give a
            // default-built one for an unrelated type.
            m_product = picked.payload.value<Product>();
            m_picker->setShown(picked);
            // A new product starts again at retail, since the pack mode chosen for the previous
            // one may not apply to it.
            m_mode = mode::auDetail;
            refreshMode();
        },
        {}, std::nullopt, std::move(options));
    top->addWidget(m_picker, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("retirer-ligne"));
    remove->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    remove->setToolTip(QStringLiteral("Retirer la ligne"));
    connect(remove, &QToolButton::clicked, this, &LigneDeCommande::removeRequested);
    m_remove = remove;
    top->addWidget(remove, 0, Qt::AlignTop);
    lines->addLayout(top);

    m_modeRow = new QWidget;
    auto* modeLayout = new QHBoxLayout(m_modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(new QLabel(QStringLiteral("Saisir la quantité en")));
    m_modeChoice = new QComboBox;
    m_modeChoice->setObjectName(QStringLiteral("mode-ligne"));
    modeLayout->addWidget(m_modeChoice, 1);
    lines->addWidget(m_modeRow);

    auto* amounts = new QHBoxLayout;
    m_quantity = new TextFormField(QStringLiteral("Quantité"));
    m_quantity->setObjectName(QStringLiteral("quantite-ligne"));
    // With a product, the rule depends on its packaging, its unit and the current mode, which are
    // read at validation time. Without one, a number above zero is enough.
    m_quantity->setValidator([this](const QString& text) -> QString {
        if (m_product)
            return mode::erreurDeQuantite(m_mode, m_product->packagingSize, text, m_product->unitOfMeasure)
                .value_or(QString());
        const std::optional<double> q = lireNombreSaisi(text);
        return q && *q > 0 ? QString() : QStringLiteral("Quantité invalide.");
    });
    amounts->addWidget(m_quantity, 1);
    auto* costColumn = new QVBoxLayout;
    m_cost = new TextFormField(
        QStringLiteral("Coût unitaire (") + deviseEcrite(shop.currency) + QStringLiteral(") — optionnel"));
    m_cost->setObjectName(QStringLiteral("cout-ligne"));
    m_cost->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Blank is accepted and means no cost was given, while 0 is accepted as a real cost; submit()
    // keeps the two apart.
    m_cost->setValidator([](const QString& text) -> QString {
        if (text.trimmed().isEmpty())
            return {};
        const std::optional<double> cost = lireNombreSaisi(text);
        return cost && *cost >= 0 ? QString() : QStringLiteral("Coût invalide.");
    });
    costColumn->addWidget(m_cost);
    m_costNote = supplier_ui::petitTexte(QString(), AppColors::onSurfaceVariant);
    costColumn->addWidget(m_costNote);
    amounts->addLayout(costColumn, 1);
    lines->addLayout(amounts);

    // The activated signal comes from a user's choice and not from changes made in code, so
    // rebuilding the list in refreshMode does not come back here.
    connect(m_modeChoice, &QComboBox::activated, this, [this] {
        m_mode = m_modeChoice->currentData().toString();
        refreshMode();
    });
    refreshChoices();
    refreshMode();
}

void LigneDeCommande::setProduct(const std::optional<Product>& product)
{
    // Unlike a pick by the user, this leaves the entry mode as it is. An empty product also clears
    // what the picker shows.
    m_product = product;
    m_picker->setShown(pickerEntry(product, m_shop.currency));
    refreshMode();
}

void LigneDeCommande::setMode(const QString& newMode)
{
    m_mode = newMode;
    refreshMode();
}

void LigneDeCommande::setRemovable(bool removable)
{
    m_remove->setVisible(removable);
}

void LigneDeCommande::refreshChoices()
{
    // The list is asked for again at each call, so the screen must call this after changing its
    // products; the rows are not told otherwise.
    QList<ProductPickerEntry> entries;
    for (const Product& product : m_products())
        entries.append(pickerEntry(product, m_shop.currency));
    m_picker->setEntries(entries);
    m_picker->setShown(pickerEntry(m_product, m_shop.currency));
}

void LigneDeCommande::refreshMode()
{
    // Without a product, or when the choice does not apply to its packaging and unit, the mode row
    // is hidden.
    const bool applies = m_product && mode::choixApplicable(m_product->packagingSize, m_product->unitOfMeasure);
    m_modeRow->setVisible(applies);
    // The pack mode asks for a decimal keyboard even when the product itself is counted whole.
    // This is only a keyboard hint; the validator decides what is accepted.
    const bool decimal = !m_product || m_mode == mode::parColis
        || effectiveQuantityAllowsDecimal(m_product->packagingSize, m_product->unitOfMeasure);
    m_quantity->edit()->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    if (applies) {
        const QString retail = retailUnitLabelFor(m_product->unitOfMeasure).value_or(QString());
        const QString unit = unitLabelFor(m_product->unitOfMeasure);
        // Clearing and refilling the box changes its current index, and those signals must not
        // reach listeners as if a choice had been made.
        QSignalBlocker block(m_modeChoice);
        m_modeChoice->clear();
        m_modeChoice->addItem(retail + QStringLiteral(" (au détail)"), mode::auDetail);
        m_modeChoice->addItem(unit + QStringLiteral(" entier (= ") + formatQuantity(*m_product->packagingSize)
                + QLatin1Char(' ') + retail + QLatin1Char(')'),
            mode::parColis);
        // The indexes follow the order of the two addItem calls above: retail at 0, whole pack at
        // 1. Swapping those calls means swapping these numbers.
        m_modeChoice->setCurrentIndex(m_mode == mode::parColis ? 1 : 0);
    }
    // The note needs both conditions, because m_mode may hold the pack mode while the current
    // product does not allow it.
    const bool parColis = applies && m_mode == mode::parColis;
    m_costNote->setVisible(parColis);
    if (parColis)
        m_costNote->setText(QStringLiteral("Prix payé pour un ") + unitLabelFor(m_product->unitOfMeasure).toLower()
            + QStringLiteral(" entier"));
}

NewSupplierOrderScreen::NewSupplierOrderScreen(
    ProviderContainer& container, Shop shop, Supplier supplier, std::optional<SupplierOrder> order, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_supplier(std::move(supplier)),
      m_order(std::move(order)),
      m_form(new Form)
{
    setObjectName(QStringLiteral("new-supplier-order-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(
        new AppBar((m_order ? QStringLiteral("Modifier la commande — ") : QStringLiteral("Nouvelle commande — "))
            + m_supplier.name));

    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    layout->addWidget(m_loadingView, 1);

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(12);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    fields->addLayout(m_rowsLayout);
    auto* add = new QPushButton(QStringLiteral("+ Ajouter une ligne"));
    add->setObjectName(QStringLiteral("ajouter-ligne"));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    fields->addWidget(add, 0, Qt::AlignLeft);
    m_note = new TextFormField(QStringLiteral("Note — optionnel"));
    m_note->setObjectName(QStringLiteral("note-commande"));
    fields->addWidget(m_note);
    fields->addStretch();
    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    m_formView = new QWidget;
    auto* formLayout = new QVBoxLayout(m_formView);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(scroll, 1);
    m_button = new LoadingFilledButton(
        m_order ? QStringLiteral("Enregistrer les modifications") : QStringLiteral("Créer la commande"),
        [this] { submit(); }, 20);
    m_button->setObjectName(QStringLiteral("enregistrer-commande"));
    m_actions = new FormActionBar(m_button);
    formLayout->addWidget(m_actions);
    layout->addWidget(m_formView, 1);

    if (m_order) {
        // The catalogue is not loaded yet, so the row keeps the product's identifier for
        // loadProducts to resolve. Quantity and cost are written as stored, which fits the retail
        // mode a row starts in.
        for (const SupplierOrderLine& line : m_order->lines) {
            addRow();
            LigneDeCommande* row = m_rows.last();
            row->pendingProductId = line.productId;
            row->quantityField()->setText(plainQuantity(line.quantity));
            if (line.unitCost)
                row->costField()->setText(formatAmountForInput(*line.unitCost));
        }
        m_note->setText(m_order->note.value_or(QString()));
    }
    // Covers a new order and an edited one without lines: the form has at least one row from the
    // start.
    if (m_rows.isEmpty())
        addRow();
    render();
    // Comes last because the coroutine starts running at once and works on the rows and views
    // built above.
    loadProducts();
}

QString NewSupplierOrderScreen::plainQuantity(double quantity)
{
    // Whole values lose their decimals: 12.0 gives "12", while 2.5 goes on to the general format
    // and gives "2.5". The size limit keeps the cast well within qint64 and sends infinity to the
    // other branch.
    if (quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written "0.3".
    return QString::number(quantity, 'g', 15);
}

void NewSupplierOrderScreen::addRow()
{
    // The callbacks read the screen's members when they are called, so a row sees later changes to
    // the products and to the other rows.
    auto* row = new LigneDeCommande(
        m_shop, [this] { return m_products; },
        [this](const LigneDeCommande* line) {
            // The reception counts by product: one product on two lines would be received wrongly.
            for (LigneDeCommande* other : m_rows) {
                // The search stops at the row itself, so only rows above it count. With products
                // A, B, A, the first two pass and the third is reported, which puts the error on
                // the later line alone.
                if (other == line)
                    return false;
                if (other->product() && line->product() && other->product()->id == line->product()->id)
                    return true;
            }
            return false;
        },
        [self = QPointer<NewSupplierOrderScreen>(this)](QString typed) {
            // The picker's sheet may outlive the screen.
            return self ? self->creerProduit(std::move(typed)) : aucunProduitCree();
        });
    connect(row, &LigneDeCommande::removeRequested, this, [this, row] { removeRow(row); });
    m_rows << row;
    m_rowsLayout->addWidget(row);
    renumber();
}

void NewSupplierOrderScreen::removeRow(LigneDeCommande* row)
{
    // The last row stays, whatever asked for its removal; renumber() hides its button for the same
    // reason.
    if (m_rows.size() <= 1)
        return;
    m_rows.removeOne(row);
    m_rowsLayout->removeWidget(row);
    // The request comes from a button inside this row, so deleting it at once would destroy the
    // sender while its signal is still being handled.
    row->deleteLater();
    renumber();
}

void NewSupplierOrderScreen::renumber()
{
    // Visits all the rows, because going from one to two, or back, also changes the button of a
    // row that was not touched.
    for (LigneDeCommande* row : m_rows)
        row->setRemovable(m_rows.size() > 1);
}

void NewSupplierOrderScreen::render()
{
    m_loadingView->setVisible(m_loading);
    m_formView->setVisible(!m_loading);
}

QCoro::Task<> NewSupplierOrderScreen::loadProducts()
{
    const ScreenGuard guard(this);
    QList<Product> all;
    try {
        auto reading = m_container.read(catalogueDesCommandesProvider).produits(m_shop.id);
        all = co_await guard(reading);
    } catch (const std::exception& e) {
        // Left to load: the order cannot be written without the catalogue.
        qWarning().noquote() << QStringLiteral("Catalogue du téléphone illisible :") << e.what();
        co_return;
    }
    m_products.clear();
    // The filter affects edited orders too: a line whose product is no longer orderable will not
    // be found below.
    for (const Product& p : all)
        if (produitCommandable(p))
            m_products << p;
    for (LigneDeCommande* row : m_rows) {
        // The entries are renewed before the pending product is set, so the picker already offers
        // it when it is shown.
        row->refreshChoices();
        if (row->pendingProductId) {
            std::optional<Product> found;
            for (const Product& p : std::as_const(m_products))
                if (p.id == *row->pendingProductId) {
                    found = p;
                    break;
                }
            row->pendingProductId.reset();
            // A product that was not found leaves the row empty with its quantity and cost kept,
            // and the validator then asks for a product before the order can be sent.
            row->setProduct(found);
        }
    }
    m_loading = false;
    render();
    emit produitsLus();
}

QCoro::Task<std::optional<Product>> NewSupplierOrderScreen::creerProduit(QString typed)
{
    const ScreenGuard guard(this);
    auto asking = NouveauProduitRapideSheet::show(this, typed);
    const std::optional<NouveauProduitRapide> saisi = co_await guard(asking);
    // Leaving the sheet without an entry is not an error, so nothing is announced.
    if (!saisi)
        co_return std::nullopt;
    ProductCreatedPayload fiche;
    fiche.name = saisi->name;
    fiche.unitOfMeasure = saisi->unit;
    fiche.salePrice = saisi->salePrice;
    std::optional<Product> created;
    std::exception_ptr failure;
    try {
        // Not through the guard: the picker's sheet may outlive the screen, and gets the product made.
        auto adding = m_container.read(catalogRepositoryProvider).addProduct(m_shop.id, fiche, 0);
        created = co_await std::move(adding);
    } catch (...) {
        // Stored rather than handled here, because what to do with it depends first on whether the
        // screen still exists.
        failure = std::current_exception();
    }
    // Must come before any use of the screen's members. With the screen gone, the product made, or
    // nothing after a failure, still goes back to the picker's sheet.
    if (!guard.alive())
        co_return created;
    if (failure) {
        supplier_ui::annoncer(
            this, serverMessageOr(failure, QStringLiteral("Impossible de créer ce produit pour le moment.")));
        co_return std::nullopt;
    }
    m_products << *created;
    // The new product was added at the end; sorting by lower-case name puts it in its place, and
    // the stable sort keeps products of equal names in their order.
    std::stable_sort(m_products.begin(), m_products.end(),
        [](const Product& a, const Product& b) { return a.name.toLower() < b.name.toLower(); });
    // All the rows are renewed, so the new product can be picked on lines other than the one that
    // asked for it.
    for (LigneDeCommande* row : m_rows)
        row->refreshChoices();
    co_return created;
}

QCoro::Task<> NewSupplierOrderScreen::submit()
{
    if (m_submitting || !validerEtMontrer(m_form))
        co_return;
    // Checks each row before anything is marked as sending, since the loop that builds the lines
    // reads the product without testing it.
    for (LigneDeCommande* row : m_rows) {
        if (!row->product()) {
            m_actions->setErrorMessage(QStringLiteral("Choisissez un produit pour chaque ligne."));
            co_return;
        }
    }
    const ScreenGuard guard(this);
    m_submitting = true;
    supplier_ui::envoiCommence(m_button, m_actions);

    QList<SupplierOrderLineInput> lines;
    for (LigneDeCommande* row : m_rows) {
        const Product product = *row->product();
        SupplierOrderLineInput input;
        input.productId = product.id;
        input.productName = product.name;
        // The typed figure counts packs or retail units depending on the row's mode, so it goes
        // through quantiteAuDetail; the cost below needs the same mode, or quantity and price
        // would refer to different units.
        input.quantity = mode::quantiteAuDetail(row->mode(), product.packagingSize, product.unitOfMeasure,
            lireNombreSaisi(row->quantityField()->text()).value_or(0));
        // A blank cost leaves unitCost unset, while a typed 0 is sent as 0. The currency is filled
        // in either way.
        if (!row->costField()->text().trimmed().isEmpty())
            input.unitCost = mode::prixAuDetail(row->mode(), product.packagingSize, product.unitOfMeasure,
                lireNombreSaisi(row->costField()->text()).value_or(0));
        input.unitCostCurrency = m_shop.currency;
        lines << input;
    }
    const QString noteText = m_note->text().trimmed();
    // A note made of spaces alone is sent as absent, not as an empty text.
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);

    std::optional<SupplierOrder> saved;
    std::exception_ptr failure;
    try {
        SupplierRepository& suppliers = m_container.read(supplierRepositoryProvider);
        // The presence of m_order decides: an edit passes the original order along with the full
        // new list of lines, and a new order needs the supplier's reference.
        auto saving = m_order ? suppliers.updateOrder(m_shop.id, *m_order, lines, note)
                              : suppliers.createOrder(m_shop.id, m_supplier.reference(), lines, note);
        saved = co_await guard(saving);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Lowered on both outcomes, so a failed order can be corrected and sent again with its rows
    // intact.
    m_submitting = false;
    finDEnvoi(m_button, m_actions, failure,
        m_order ? QStringLiteral("Impossible de modifier la commande. Vérifiez votre connexion et réessayez.")
                : QStringLiteral("Impossible de créer la commande. Vérifiez votre connexion et réessayez."));
    // Emitted after a failure as well; saved holds an order only when the repository call
    // succeeded.
    emit enregistrementTermine();
    fermerAvecLaFiche(this, saved);
}

#include "moc_new_supplier_order_screen.cpp"
