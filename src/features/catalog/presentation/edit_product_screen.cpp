#include "features/catalog/presentation/edit_product_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/product_category.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/declare_variants_dialog.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

const QString addCustomUnitValueToEdit = QStringLiteral("__add_custom_unit__");
const QString autresUnites = QStringLiteral("Autres");

QLabel* hint(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    return label;
}

TextFormField* champEditProduct(const QString& label, const QString& key, const QString& text = {})
{
    auto* field = new TextFormField(label);
    field->setObjectName(key);
    field->setText(text);
    return field;
}

QString priceError(const QString& text, bool optional)
{
    if (optional && text.trimmed().isEmpty())
        return {};
    const std::optional<double> value = lireNombreSaisi(text);
    return !value || *value < 0 ? QStringLiteral("Entrez un prix valide.") : QString();
}

std::optional<QString> texteOuRienEdite(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString jourMoisAn(const QDateTime& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The server's own words for a refused change, else the repository's, else the fallback.
QString messageDuServeurOu(const std::exception_ptr& failure, const QString& fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        if (error.hasResponse())
            return serverMessageOr(failure, fallback);
    } catch (...) {
    }
    return messageActionProduit(failure, fallback);
}

QWidget* tuile(
    AppIcon icon, const QString& title, const QString& subtitle, const QString& key, std::function<void()> tap)
{
    auto* card = new CarteATaper(std::move(tap));
    card->setObjectName(key);
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel;
    picture->setPixmap(appIcon(icon, AppColors::primary, 24).pixmap(24, 24));
    row->addWidget(picture);
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    texts->addWidget(t);
    texts->addWidget(hint(subtitle));
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(QStringLiteral("›")));
    card->body()->addLayout(row);
    return card;
}

} // namespace

EditProductScreen::EditProductScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_product(std::move(product)),
      m_salePriceMode(kModeRetail),
      m_purchasePriceMode(kModeRetail),
      m_minStockMode(kModeRetail),
      m_wholesaleMode(kModeRetail),
      m_wasDivisibleForRetail(m_product.isDivisibleForRetail()),
      m_isService(m_product.isService),
      m_tracksSerialNumbers(m_product.tracksSerialNumbers),
      m_freePriceOn(m_product.freePrice),
      m_unitOfMeasure(m_product.unitOfMeasure),
      m_expiryDate(m_product.expiryDate),
      m_categoryOptions(defaultCategories())
{
    setObjectName(QStringLiteral("edit-product-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Modifier — ") + m_product.name);
    if (m_product.active) {
        m_deactivate
            = bar->addAction(appIcon(AppIcon::cancel, AppColors::onSurface), QStringLiteral("Désactiver ce produit"));
        m_deactivate->setObjectName(QStringLiteral("desactiverProduit"));
        connect(m_deactivate, &QToolButton::clicked, this, [this] { deactivate(); });
    }
    m_delete = bar->addAction(appIcon(AppIcon::close, AppColors::error), QStringLiteral("Supprimer ce produit"));
    m_delete->setObjectName(QStringLiteral("supprimerProduit"));
    m_delete->hide();
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteProduct(); });
    layout->addWidget(bar);

    m_form = new Form;
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(16, 16, 16, 16);
    f->setSpacing(12);
    if (!m_product.active) {
        auto* inactive
            = new QLabel(QStringLiteral("Ce produit est désactivé — il n'apparaît plus dans le catalogue de vente."));
        inactive->setWordWrap(true);
        inactive->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
        f->addWidget(inactive);
    }
    m_name = champEditProduct(QStringLiteral("Nom du produit"), QStringLiteral("nomProduit"), m_product.name);
    m_name->setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString(); });
    f->addWidget(m_name);

    m_service = new QCheckBox(QStringLiteral("Ce produit est un service, sans stock"));
    m_service->setObjectName(QStringLiteral("estUnService"));
    m_service->setChecked(m_isService);
    m_serviceHint
        = hint(QStringLiteral("Ex. photocopie, prestation... Rien à décompter ni à réapprovisionner : ce produit "
                              "reste toujours vendable."));
    f->addWidget(m_service);
    f->addWidget(m_serviceHint);
    m_freePrice = new QCheckBox(QStringLiteral("Prix saisi à la vente (forfait)"));
    m_freePrice->setChecked(m_freePriceOn);
    m_freePriceHint = hint(QStringLiteral(
        "La caisse demandera le montant à chaque vente. Le prix ci-dessous restera proposé par défaut."));
    f->addWidget(m_freePrice);
    f->addWidget(m_freePriceHint);

    m_tiles = buildTiles();
    f->addWidget(m_tiles);

    const QString devise = deviseEcrite(m_shop.currency);
    m_salePrice = champEditProduct(QStringLiteral("Prix de vente (") + devise + QLatin1Char(')'),
        QStringLiteral("prixVente"), formatAmountForInput(m_product.salePrice));
    m_salePrice->setValidator([](const QString& t) { return priceError(t, false); });
    f->addWidget(m_salePrice);
    if (m_product.variantAxis1Label)
        f->addWidget(hint(QStringLiteral(
            "Les déclinaisons qui ont leur propre prix le gardent — modifiez-les dans « Déclinaisons ».")));
    m_purchasePrice = champEditProduct(QStringLiteral("Prix d'achat"), QStringLiteral("prixAchat"),
        m_product.purchasePrice ? formatAmountForInput(*m_product.purchasePrice) : QString());
    m_purchasePrice->setValidator([](const QString& t) { return priceError(t, true); });
    f->addWidget(m_purchasePrice);
    m_saleModeHolder = new QWidget;
    m_purchaseModeHolder = new QWidget;
    f->addWidget(m_saleModeHolder);
    f->addWidget(m_purchaseModeHolder);

    m_minStock = champEditProduct(QStringLiteral("Stock minimum (alerte de réapprovisionnement)"),
        QStringLiteral("stockMinimum"), formatQuantity(m_product.minStock));
    m_minStock->setValidator([this](const QString& t) {
        if (m_isService)
            return QString();
        const std::optional<double> value = lireNombreSaisi(t);
        if (!value || *value < 0)
            return QStringLiteral("Entrez un stock minimum valide.");
        if (hasFractionalPart(*value) && !effectiveQuantityAllowsDecimal(packagingSizeValue(), m_unitOfMeasure))
            return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
        return QString();
    });
    f->addWidget(m_minStock);
    m_minStockModeHolder = new QWidget;
    f->addWidget(m_minStockModeHolder);

    m_serial = new QCheckBox(QStringLiteral("Suivre chaque exemplaire (IMEI / n° de série)"));
    m_serial->setObjectName(QStringLiteral("suiviSerie"));
    m_serial->setChecked(m_tracksSerialNumbers);
    m_serialHint
        = hint(QStringLiteral("Pour les téléphones, ordinateurs… Vous scannerez le numéro de chaque appareil à "
                              "la réception et à la vente."));
    f->addWidget(m_serial);
    f->addWidget(m_serialHint);

    auto* wholesaleTitle = new QLabel(QStringLiteral("Tarif de gros (optionnel)"));
    QFont bold = wholesaleTitle->font();
    bold.setBold(true);
    wholesaleTitle->setFont(bold);
    f->addWidget(wholesaleTitle);
    f->addWidget(
        hint(QStringLiteral("Prix réduit appliqué automatiquement à partir d'une certaine quantité. Laissez vide "
                            "si vous vendez au même prix quelle que soit la quantité.")));
    m_wholesaleModeHolder = new QWidget;
    f->addWidget(m_wholesaleModeHolder);
    m_wholesalePrice = champEditProduct(QStringLiteral("Prix de gros"), QStringLiteral("prixDeGros"),
        m_product.wholesalePrice ? formatAmountForInput(*m_product.wholesalePrice) : QString());
    m_wholesalePrice->setValidator([this](const QString& t) {
        return validateWholesalePriceField(
            m_wholesaleMin->text(), m_wholesaleMode, packagingSizeValue(), t, salePriceValue(), m_unitOfMeasure)
            .value_or(QString());
    });
    f->addWidget(m_wholesalePrice);
    m_wholesaleMin = champEditProduct(QStringLiteral("À partir de"), QStringLiteral("gros-a-partir-de"),
        m_product.wholesaleMinQuantity ? formatQuantity(*m_product.wholesaleMinQuantity) : QString());
    m_wholesaleMin->setValidator([this](const QString& t) {
        return validateWholesaleMinQuantityField(
            t, m_wholesaleMode, packagingSizeValue(), m_wholesalePrice->text(), m_unitOfMeasure)
            .value_or(QString());
    });
    f->addWidget(m_wholesaleMin);

    m_category = new DropdownFormField(QStringLiteral("Catégorie / rayon"));
    m_category->setObjectName(QStringLiteral("categorie"));
    f->addWidget(m_category);
    m_customCategory
        = champEditProduct(QStringLiteral("Catégorie personnalisée — optionnel"), QStringLiteral("categoriePerso"));
    m_customCategory->edit()->setPlaceholderText(
        QStringLiteral("Un intitulé précis (ex. \"Cosmétiques\", \"Jouets\") aide à retrouver ce produit lors de "
                       "l'inventaire — laissé "
                       "vide, il rejoint \"Sans catégorie\" avec tous les autres."));
    f->addWidget(m_customCategory);
    setCategoryValue();
    connect(m_category, &DropdownFormField::chosen, this, [this](const QString& value) {
        m_categoryDropdownValue = value;
        m_categoryPicked = true;
        refresh();
    });

    m_barcode = champEditProduct(
        QStringLiteral("Code-barres — optionnel"), QStringLiteral("codeBarres"), m_product.barcode.value_or(QString()));
    f->addWidget(m_barcode);
    m_barcodeCollision = new QLabel;
    m_barcodeCollision->setObjectName(QStringLiteral("code-deja-pris"));
    m_barcodeCollision->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    f->addWidget(m_barcodeCollision);

    m_expiryRow = new QWidget;
    auto* expiry = new QHBoxLayout(m_expiryRow);
    expiry->setContentsMargins(0, 0, 0, 0);
    m_expiryText = new QLabel;
    expiry->addWidget(m_expiryText, 1);
    auto* calendar = new QToolButton;
    calendar->setObjectName(QStringLiteral("choisirPeremption"));
    calendar->setIcon(appIcon(AppIcon::calendar, AppColors::onSurfaceVariant));
    connect(calendar, &QToolButton::clicked, this, [this] { pickExpiryDate(); });
    expiry->addWidget(calendar);
    m_expiryClear = new QToolButton;
    m_expiryClear->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    connect(m_expiryClear, &QToolButton::clicked, this, [this] {
        m_expiryDate.reset();
        refresh();
    });
    expiry->addWidget(m_expiryClear);
    f->addWidget(m_expiryRow);

    m_unit = new DropdownFormField(QStringLiteral("Unité de mesure"));
    m_unit->setObjectName(QStringLiteral("uniteDeMesure"));
    f->addWidget(m_unit);
    connect(m_unit, &DropdownFormField::chosen, this, [this](const QString& value) {
        if (value == addCustomUnitValueToEdit) {
            setUnitItems();
            addCustomUnit();
            return;
        }
        m_unitOfMeasure = value;
        refresh();
    });
    m_packagingSize
        = champEditProduct(QStringLiteral("Taille du conditionnement"), QStringLiteral("tailleConditionnement"),
            m_product.packagingSize ? formatQuantity(*m_product.packagingSize) : QString());
    m_packagingSize->setValidator([this](const QString& t) {
        if (!unitRequiresPackagingSize(m_unitOfMeasure))
            return QString();
        return validatePackagingSize(t).value_or(QString());
    });
    f->addWidget(m_packagingSize);

    m_warning = new QLabel;
    m_warning->setObjectName(QStringLiteral("avertissementStock"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                 .arg(AppColors::errorContainer.name(), AppColors::onErrorContainer.name()));
    f->addWidget(m_warning);
    auto* description = champEditProduct(QStringLiteral("Description — optionnelle"), QStringLiteral("description"),
        m_product.description.value_or(QString()));
    f->addWidget(description);
    m_photo = new ProductPhotoField(
        [this](std::optional<ProductPhoto> photo) { m_newPhoto = std::move(photo); }, std::nullopt);
    f->addWidget(m_photo);
    m_stockLine = hint(stockLine());
    m_stockLine->setObjectName(QStringLiteral("ligneStock"));
    f->addWidget(m_stockLine);
    f->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(m_form));
    layout->addWidget(scroll, 1);

    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->setContentsMargins(16, 8, 16, 16);
    m_errorLine = new AppErrorText;
    m_errorLine->setObjectName(QStringLiteral("erreurProduit"));
    m_errorLine->setWordWrap(true);
    b->addWidget(m_errorLine);
    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { submit(); });
    m_save->setObjectName(QStringLiteral("enregistrerProduit"));
    b->addWidget(m_save);
    layout->addWidget(new ColonneDeFormulaire(bottom));

    connect(m_service, &QCheckBox::toggled, this, [this](bool on) {
        m_isService = on;
        refresh();
    });
    connect(m_freePrice, &QCheckBox::toggled, this, [this](bool on) { m_freePriceOn = on; });
    connect(m_serial, &QCheckBox::toggled, this, [this](bool on) {
        m_tracksSerialNumbers = on;
        refresh();
    });
    connect(m_barcode->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_packagingSize->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });

    setUnitItems();
    refresh();
    QTimer::singleShot(0, this, [this] {
        loadRole();
        loadCustomUnits();
        loadExistingPhoto();
        loadExistingProducts();
        loadShopCategories();
    });
}

QWidget* EditProductScreen::buildTiles()
{
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    const Product& p = m_product;
    const bool variants = p.variantAxis1Label.has_value();
    if (!variants && !p.tracksBatches)
        l->addWidget(p.composed
                ? tuile(AppIcon::gridView, QStringLiteral("Morceaux"),
                    QStringLiteral("Voir le stock de chaque morceau"), QStringLiteral("tuile-morceaux"),
                    [this] { openSubScreen(new ProductPartsScreen(m_container, m_shop, m_product)); })
                : tuile(AppIcon::gridView, QStringLiteral("Vendre aussi en morceaux"),
                    QStringLiteral("Ex. le cordon d’un chargeur, vendu seul"), QStringLiteral("tuile-morceaux"),
                    [this] { openSubScreen(new ProductPartsScreen(m_container, m_shop, m_product)); }));
    if (!variants && !p.composed)
        l->addWidget(p.tracksBatches ? tuile(AppIcon::calendar, QStringLiteral("Lots et péremptions"),
                         QStringLiteral("Réceptionner un lot, voir ce qui périme"), QStringLiteral("tuile-lots"),
                         [this] { openSubScreen(new ProductBatchesScreen(m_container, m_shop, m_product)); })
                                     : tuile(AppIcon::calendar, QStringLiteral("Suivre les lots et péremptions"),
                                         QStringLiteral("Pour les denrées reçues en plusieurs arrivages"),
                                         QStringLiteral("tuile-lots"), [this] { enableBatchTracking(); }));
    if (!p.tracksBatches && !p.composed)
        l->addWidget(variants
                ? tuile(AppIcon::inventory, QStringLiteral("Déclinaisons"),
                    QStringLiteral("Gérer les tailles, couleurs et leur stock"), QStringLiteral("tuile-declinaisons"),
                    [this] { openSubScreen(new ProductVariantsScreen(m_container, m_shop, m_product)); })
                : tuile(AppIcon::inventory, QStringLiteral("Décliner ce produit"),
                    QStringLiteral("Un même modèle en plusieurs tailles ou couleurs"),
                    QStringLiteral("tuile-declinaisons"), [this] { declareVariants(); }));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    l->addWidget(divider);
    return holder;
}

void EditProductScreen::openSubScreen(QWidget* screen)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(screen);
    else
        delete screen;
}

std::optional<double> EditProductScreen::packagingSizeValue() const
{
    return lireNombreSaisi(m_packagingSize->text());
}

std::optional<double> EditProductScreen::salePriceValue() const
{
    const std::optional<double> typed = lireNombreSaisi(m_salePrice->text());
    if (!typed)
        return std::nullopt;
    return resolveRetailPrice(m_salePriceMode, packagingSizeValue(), m_unitOfMeasure, *typed);
}

bool EditProductScreen::choiceApplies() const
{
    return packagingUnitChoiceApplies(packagingSizeValue(), m_unitOfMeasure);
}

bool EditProductScreen::wouldBeDivisibleForRetail() const
{
    // A size of 0 never divides (as a stored one never does).
    return packagingUnitChoiceApplies(packagingSizeValue(), m_unitOfMeasure);
}

QString EditProductScreen::resetWarning() const
{
    const QString stock = formatQuantity(m_product.currentStock);
    if (m_tracksSerialNumbers && !m_product.tracksSerialNumbers)
        return QStringLiteral("Attention : en activant le suivi par IMEI, le stock actuel (") + stock
            + QStringLiteral(") sera remis à zéro — les appareils déjà en rayon n'ont pas de numéro enregistré. Vous "
                             "devrez les réceptionner en scannant leur IMEI.");
    if (!m_tracksSerialNumbers && m_product.tracksSerialNumbers)
        return QStringLiteral("Attention : en retirant le suivi par IMEI, le stock actuel (") + stock
            + QStringLiteral(") sera remis à zéro et les appareils encore en rayon ne seront plus suivis "
                             "individuellement. Les appareils déjà VENDUS restent tracés.");
    if (m_isService && !m_product.isService)
        return QStringLiteral("Attention : en faisant de ce produit un service, le stock actuel (") + stock
            + QStringLiteral(") sera remis à zéro — un service n'a rien à décompter ni à réapprovisionner.");
    if (!m_isService && m_product.isService)
        return QStringLiteral("Attention : en retirant le statut de service, le stock repart à zéro (") + stock
            + QStringLiteral(") — un recomptage physique sera nécessaire après l'enregistrement.");
    const bool divisible = wouldBeDivisibleForRetail();
    if (m_wasDivisibleForRetail && !divisible)
        return QStringLiteral("Attention : en retirant la vente au détail, le stock actuel (") + stock
            + QLatin1Char(' ') + m_product.retailUnitLabel().value_or(QString())
            + QStringLiteral(") sera remis à zéro. Un recomptage physique sera nécessaire après l'enregistrement.");
    if (!m_wasDivisibleForRetail && divisible)
        return QStringLiteral("Attention : en activant la vente au détail, le stock actuel (") + stock
            + QStringLiteral(") sera remis à zéro — il était compté en conditionnement, pas en unité de détail. Un "
                             "recomptage physique réel (en ")
            + retailUnitLabelFor(m_unitOfMeasure).value_or(QStringLiteral("unité de détail"))
            + QStringLiteral(") sera nécessaire après l'enregistrement.");
    return {};
}

QString EditProductScreen::stockLine() const
{
    const Product& p = m_product;
    if (p.isService)
        return QStringLiteral("Service sans stock — toujours vendable, rien à décompter ni à réapprovisionner.");
    if (p.variantAxis1Label)
        return QStringLiteral("Stock compté par déclinaison — voir « Déclinaisons » ci-dessus.");
    if (p.composed)
        return QStringLiteral("Stock compté par morceau — voir « Morceaux » ci-dessus.");
    QString line = QStringLiteral("Stock actuel : ") + formatQuantity(p.currentStock);
    if (const std::optional<QString> retail = p.retailUnitLabel())
        line += QLatin1Char(' ') + *retail;
    line += QStringLiteral(" (non modifiable ici)");
    if (const std::optional<PackagingEquivalent> eq = p.packagingEquivalent())
        line += QStringLiteral(" — = ") + formatQuantity(eq->wholePackagings) + QLatin1Char(' ')
            + unitLabelFor(p.unitOfMeasure).toLower() + QStringLiteral(" + ") + formatQuantity(eq->remainder)
            + QLatin1Char(' ') + p.retailUnitLabel().value_or(QString());
    return line;
}

void EditProductScreen::setCategoryValue()
{
    m_categoryDropdownValue = resolveCategoryDropdownValue(m_product.category, m_categoryOptions);
    m_customCategory->setText(
        m_categoryDropdownValue == autresUnites ? m_product.category.value_or(QString()) : QString());
    QList<DropdownFormField::Choice> choices;
    for (const QString& option : m_categoryOptions)
        choices.append({ option, option });
    m_category->setChoices(choices);
    m_category->setValue(m_categoryDropdownValue);
    m_categoryFieldVersion += 1;
}

void EditProductScreen::setUnitItems()
{
    QList<DropdownFormField::Choice> items;
    QStringList values;
    for (const BuiltInUnit& unit : builtInUnits()) {
        items.append({ unit.code, unit.label });
        values.append(unit.code);
    }
    for (const CustomUnit& unit : m_customUnits) {
        items.append({ unit.id, unit.name });
        values.append(unit.id);
    }
    if (!values.contains(m_unitOfMeasure))
        items.append({ m_unitOfMeasure, unitLabelFor(m_unitOfMeasure) });
    items.append({ addCustomUnitValueToEdit, QStringLiteral("+ Ajouter une unité...") });
    const QSignalBlocker quiet(m_unit);
    m_unit->setChoices(items);
    m_unit->setValue(m_unitOfMeasure);
}

void EditProductScreen::rebuildModes()
{
    const std::optional<double> size = packagingSizeValue();
    auto replace = [](QWidget* holder, QWidget* field) {
        delete holder->layout();
        qDeleteAll(holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        if (field)
            l->addWidget(field);
        holder->setVisible(field != nullptr);
    };
    replace(m_saleModeHolder,
        packagingPriceModeField(
            QStringLiteral("Le prix de VENTE saisi ci-dessus est le prix de"), m_salePriceMode,
            [this](QString mode) { m_salePriceMode = mode; }, size, m_unitOfMeasure));
    replace(m_purchaseModeHolder,
        m_isService ? nullptr
                    : packagingPriceModeField(
                        QStringLiteral("Le prix d'ACHAT saisi ci-dessus est le prix de"), m_purchasePriceMode,
                        [this](QString mode) { m_purchasePriceMode = mode; }, size, m_unitOfMeasure));
    replace(m_minStockModeHolder,
        m_isService ? nullptr
                    : packagingUnitModeField(
                        m_minStockMode, [this](QString mode) { m_minStockMode = mode; }, size, m_unitOfMeasure,
                        QStringLiteral("Le stock minimum ci-dessus est exprimé en")));
    replace(m_wholesaleModeHolder,
        packagingPriceModeField(
            QStringLiteral("Tarif de gros exprimé pour"), m_wholesaleMode,
            [this](QString mode) {
                m_wholesaleMode = mode;
                refresh();
            },
            size, m_unitOfMeasure));
}

void EditProductScreen::refresh()
{
    const Product& p = m_product;
    const bool applies = choiceApplies();
    const bool variants = p.variantAxis1Label.has_value();
    const bool serviceOffered = !variants && !p.tracksBatches && !p.composed && !m_tracksSerialNumbers;
    m_service->setVisible(serviceOffered);
    m_serviceHint->setVisible(serviceOffered);
    m_freePrice->setVisible(m_isService);
    m_freePriceHint->setVisible(m_isService);
    m_tiles->setVisible(!m_tracksSerialNumbers && !m_isService);
    const QString devise = deviseEcrite(m_shop.currency);
    m_purchasePrice->labelWidget()->setText(m_isService
            ? QStringLiteral("Coût du service (") + devise + QStringLiteral(") — optionnel")
            : QStringLiteral("Prix d'achat (") + devise + QStringLiteral(") — optionnel"));
    m_purchasePrice->edit()->setPlaceholderText(
        m_isService ? QStringLiteral("Ce que cette prestation vous coûte (encre, pièces...).") : QString());
    m_minStock->setVisible(!m_isService);
    const bool serialOffered = !applies && !variants && !p.tracksBatches && !p.composed && !m_isService;
    m_serial->setVisible(serialOffered);
    m_serialHint->setVisible(serialOffered);
    const std::optional<QString> retail = retailUnitLabelFor(m_unitOfMeasure);
    const QString minUnit
        = retail && (!applies || m_wholesaleMode == kModeRetail) ? *retail : unitLabelFor(m_unitOfMeasure).toLower();
    m_wholesaleMin->labelWidget()->setText(QStringLiteral("À partir de (en ") + minUnit + QLatin1Char(')'));
    m_wholesaleMin->edit()->setPlaceholderText(
        applies ? QStringLiteral("Ex. 1 ") + minUnit + QStringLiteral(" entier") : QString());
    m_customCategory->setVisible(m_categoryDropdownValue == autresUnites);

    const std::optional<Product> holder = m_codeDetector.quiPorte(m_existingProducts, m_barcode->text(), m_product.id);
    m_barcodeCollision->setText(
        holder ? QStringLiteral("Déjà utilisé par « ") + holder->name + QStringLiteral(" »") : QString());
    m_barcodeCollision->setVisible(holder.has_value());

    m_expiryRow->setVisible(!m_isService && !p.tracksBatches);
    m_expiryText->setText(m_expiryDate ? QStringLiteral("Date de péremption : ") + jourMoisAn(*m_expiryDate)
                                       : QStringLiteral("Date de péremption — optionnelle"));
    m_expiryClear->setVisible(m_expiryDate.has_value());

    m_packagingSize->setVisible(unitRequiresPackagingSize(m_unitOfMeasure));
    m_packagingSize->labelWidget()->setText(
        packagingSizeLabelFor(m_unitOfMeasure).value_or(QString()) + QStringLiteral(" — optionnel"));
    const QString warning = resetWarning();
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());

    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    m_save->setLoading(m_saving);
    m_save->setDisabledFlag(m_saving || m_deactivating);
    if (m_deactivate)
        m_deactivate->setEnabled(!isBusy());
    m_delete->setEnabled(!isBusy());
    m_delete->setVisible(m_owner);
    rebuildModes();
}

void EditProductScreen::loadEnded()
{
    m_loadsLeft -= 1;
    if (m_loadsLeft == 0)
        emit chargementsTermines();
}

QCoro::Task<> EditProductScreen::loadRole()
{
    QPointer<EditProductScreen> self(this);
    auto reading = lireLesDroits(m_container.read(sessionStoreProvider));
    const Droits droits = co_await std::move(reading);
    if (!self)
        co_return;
    m_owner = droits.proprietaire();
    refresh();
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadCustomUnits()
{
    QPointer<EditProductScreen> self(this);
    std::optional<QList<CustomUnit>> units;
    try {
        auto reading = m_container.read(customUnitRepositoryProvider).listCustomUnits(m_shop.organizationId);
        units = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (units) {
        m_customUnits = *units;
        registerCustomUnits(m_customUnits);
        setUnitItems();
        refresh();
    }
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadExistingPhoto()
{
    QPointer<EditProductScreen> self(this);
    std::optional<QByteArray> bytes;
    if (m_product.hasPhoto) {
        try {
            auto reading = m_container.read(catalogRepositoryProvider).productPhoto(m_product.id, m_shop.id);
            bytes = co_await std::move(reading);
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    if (bytes)
        m_photo->setCurrentPhoto(bytes);
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadExistingProducts()
{
    QPointer<EditProductScreen> self(this);
    std::optional<QList<Product>> products;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id);
        products = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (products) {
        m_existingProducts = *products;
        refresh();
    }
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadShopCategories()
{
    QPointer<EditProductScreen> self(this);
    std::optional<QList<ShopCategory>> categories;
    try {
        auto reading = m_container.read(shopRepositoryProvider).listCategories(m_shop.id);
        categories = co_await std::move(reading);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (categories) {
        QStringList names;
        for (const ShopCategory& c : *categories)
            names.append(c.name);
        m_categoryOptions = mergeCategoryOptions(names);
        if (!m_categoryPicked) {
            setCategoryValue();
        } else {
            QList<DropdownFormField::Choice> choices;
            for (const QString& option : m_categoryOptions)
                choices.append({ option, option });
            m_category->setChoices(choices);
            m_category->setValue(m_categoryDropdownValue);
        }
        refresh();
    }
    loadEnded();
}

QCoro::Task<> EditProductScreen::addCustomUnit()
{
    QPointer<EditProductScreen> self(this);
    auto asking = showAddCustomUnitDialog(this, m_container, m_shop.organizationId);
    const std::optional<CustomUnit> unit = co_await std::move(asking);
    if (!self || !unit)
        co_return;
    m_customUnits.append(*unit);
    registerCustomUnits(m_customUnits);
    m_unitOfMeasure = unit->id;
    setUnitItems();
    refresh();
}

QCoro::Task<> EditProductScreen::pickExpiryDate()
{
    QPointer<EditProductScreen> self(this);
    const QDate today = clockOf(m_container).now().toLocalTime().date();
    QDate initial = today;
    if (m_expiryDate && m_expiryDate->toLocalTime().date() >= today)
        initial = m_expiryDate->toLocalTime().date();
    auto picking = ChoixDuJour::choisir(this, initial, today, QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    m_expiryDate = QDateTime(*day, QTime(0, 0));
    refresh();
}

void EditProductScreen::closeWithTrue()
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

QCoro::Task<> EditProductScreen::submit()
{
    if (!validerEtMontrer(m_form))
        co_return;
    QPointer<EditProductScreen> self(this);
    m_saving = true;
    m_error.reset();
    refresh();
    const std::optional<double> size = packagingSizeValue();
    FicheProduit fiche;
    fiche.name = m_name->text().trimmed();
    fiche.salePrice
        = resolveRetailPrice(m_salePriceMode, size, m_unitOfMeasure, lireNombreSaisi(m_salePrice->text()).value_or(0));
    if (const std::optional<double> purchase = lireNombreSaisi(m_purchasePrice->text()))
        fiche.purchasePrice
            = m_isService ? *purchase : resolveRetailPrice(m_purchasePriceMode, size, m_unitOfMeasure, *purchase);
    fiche.minStock = m_isService
        ? 0
        : resolveRetailQuantity(m_minStockMode, size, m_unitOfMeasure, lireNombreSaisi(m_minStock->text()).value_or(0));
    const WholesaleInput wholesale = resolveWholesaleInput(
        m_wholesaleMin->text(), m_wholesaleMode, size, m_wholesalePrice->text(), m_unitOfMeasure);
    fiche.wholesalePrice = wholesale.price;
    fiche.wholesaleMinQuantity = wholesale.minQuantity;
    fiche.category = m_categoryDropdownValue == autresUnites ? texteOuRienEdite(m_customCategory->text())
                                                             : std::optional(m_categoryDropdownValue);
    fiche.barcode = texteOuRienEdite(m_barcode->text());
    if (auto* description = findChild<TextFormField*>(QStringLiteral("description")))
        fiche.description = texteOuRienEdite(description->text());
    fiche.expiryDate = m_isService || m_product.tracksBatches ? std::nullopt : m_expiryDate;
    fiche.unitOfMeasure = m_unitOfMeasure;
    fiche.packagingSize = size;
    fiche.tracksSerialNumbers = m_tracksSerialNumbers;
    fiche.isService = m_isService;
    fiche.freePrice = m_isService && m_freePriceOn;

    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto updating = catalog.updateProduct(m_product.id, m_shop.id, fiche);
        co_await std::move(updating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = messageActionProduit(
            failure, QStringLiteral("Impossible de modifier le produit. Vérifiez votre connexion et réessayez."));
        m_saving = false;
        refresh();
        emit actionTerminee();
        co_return;
    }
    if (m_newPhoto) {
        const ProductPhoto photo = *m_newPhoto;
        std::exception_ptr photoFailure;
        try {
            auto uploading = catalog.uploadProductPhoto(photo.bytes, photo.contentType,
                QStringLiteral("produit.") + photo.contentType.section(QLatin1Char('/'), -1), m_product.id, m_shop.id);
            co_await std::move(uploading);
        } catch (...) {
            photoFailure = std::current_exception();
        }
        if (!self)
            co_return;
        if (photoFailure)
            if (Navigator* navigator = Navigator::of(this))
                navigator->showSnackBar({ QStringLiteral("Produit modifié, mais la photo n'a pas pu être envoyée. ")
                        + serverMessageOr(photoFailure, QStringLiteral("Vous êtes hors ligne : ajoutez-la plus tard.")),
                    {}, {}, 4000 });
    }
    m_saving = false;
    emit actionTerminee();
    closeWithTrue();
}

QCoro::Task<> EditProductScreen::deactivate()
{
    auto running = actionConfirmee(QStringLiteral("Désactiver ce produit ?"),
        m_product.name
            + QStringLiteral(" n'apparaîtra plus dans le catalogue de vente. Vous pourrez toujours le consulter en "
                             "affichant les produits désactivés."),
        QStringLiteral("Désactiver"), QStringLiteral("confirmerDesactivation"), m_deactivating, false,
        QStringLiteral("Impossible de désactiver le produit. Vérifiez votre connexion et réessayez."));
    co_await std::move(running);
}

QCoro::Task<> EditProductScreen::deleteProduct()
{
    auto running = actionConfirmee(QStringLiteral("Supprimer ce produit ?"),
        QStringLiteral("« ") + m_product.name
            + QStringLiteral(
                " » sera supprimé définitivement, avec son stock. Ce n’est possible que s’il n’a jamais été "
                "vendu. S’il l’a déjà été, désactivez-le plutôt : son historique reste."),
        QStringLiteral("Supprimer"), QStringLiteral("confirmerSuppression"), m_deleting, true,
        QStringLiteral("Impossible de supprimer le produit. Vérifiez votre connexion et réessayez."));
    co_await std::move(running);
}

QCoro::Task<> EditProductScreen::actionConfirmee(
    QString titre, QString texte, QString bouton, QString nom, bool& enCours, bool supprimer, QString repli)
{
    QPointer<EditProductScreen> self(this);
    auto asking = confirmerDansDialogue(this, titre, texte, QStringLiteral("Annuler"), bouton, nom);
    if (!co_await std::move(asking) || !self)
        co_return;
    enCours = true;
    m_error.reset();
    refresh();
    std::exception_ptr failure;
    try {
        CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
        if (supprimer) {
            auto task = catalog.deleteProduct(m_product.id, m_shop.id);
            co_await std::move(task);
        } else {
            auto task = catalog.deactivateProduct(m_product.id, m_shop.id);
            co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    enCours = false;
    emit actionTerminee();
    if (!failure) {
        closeWithTrue();
        co_return;
    }
    m_error = messageActionProduit(failure, repli);
    refresh();
}

QCoro::Task<> EditProductScreen::declareVariants()
{
    QPointer<EditProductScreen> self(this);
    auto asking = DeclareVariantsDialog::show(this, m_product);
    const std::optional<QVariantMap> declared = co_await std::move(asking);
    if (!self || !declared)
        co_return;
    m_saving = true;
    refresh();
    QList<QJsonObject> variants;
    for (const QVariant& v : declared->value(QStringLiteral("variants")).toList())
        variants.append(QJsonObject::fromVariantMap(v.toMap()));
    const std::optional<QString> axis2 = declared->contains(QStringLiteral("axis2Label"))
        ? std::optional(declared->value(QStringLiteral("axis2Label")).toString())
        : std::nullopt;
    std::exception_ptr failure;
    try {
        auto task = m_container.read(catalogRepositoryProvider)
                        .enableVariants(m_product.id, m_shop.id,
                            declared->value(QStringLiteral("axis1Label")).toString(), axis2, variants);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    emit actionTerminee();
    if (!failure) {
        closeWithTrue();
        co_return;
    }
    m_error = messageDuServeurOu(failure, QStringLiteral("Impossible de décliner ce produit."));
    refresh();
}

QCoro::Task<> EditProductScreen::enableBatchTracking()
{
    QPointer<EditProductScreen> self(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Suivre les lots ?"),
        QStringLiteral("Le stock actuel (") + formatQuantity(m_product.currentStock)
            + QStringLiteral(") repart à zéro : vous réceptionnerez vos lots avec leur date de péremption. Les ventes "
                             "prélèveront toujours le lot qui périme le plus tôt."),
        QStringLiteral("Annuler"), QStringLiteral("Activer"), QStringLiteral("confirmerSuiviLots"));
    if (!co_await std::move(asking) || !self)
        co_return;
    m_saving = true;
    refresh();
    std::exception_ptr failure;
    try {
        auto task = m_container.read(catalogRepositoryProvider).enableBatchTracking(m_product.id, m_shop.id);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    emit actionTerminee();
    if (!failure) {
        closeWithTrue();
        co_return;
    }
    m_error = messageDuServeurOu(failure, QStringLiteral("Impossible d'activer le suivi par lots."));
    refresh();
}

#include "moc_edit_product_screen.cpp"
