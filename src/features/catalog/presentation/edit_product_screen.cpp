/*
 * Edits an existing product and runs the actions that change its nature: variants, batches,
 * deactivation, deletion. The widgets are built once from the product as opened; after that
 * `refresh` derives what is visible, enabled or warned about from the form's flags and fields, and
 * the handlers and loads call it after changing them. Five loads start once the event loop runs,
 * each reporting to `loadEnded`. Saving goes through `submit`, the other actions through
 * `runAction`; both close the screen with true on success and otherwise keep it open with a
 * message.
 */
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
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/declare_variants_dialog.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_parts_screen.h"
#include "features/catalog/presentation/product_variants_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/droits_de_l_ecran.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace {

// The server's own words for a refused change, else the repository's, else the fallback.
QString messageDuServeurOu(const std::exception_ptr& failure, const QString& fallback)
{
    // Rethrowing is the way to learn the type held by an exception_ptr. An HttpError without a
    // response, or another type of exception, falls out of the try block and gets the message of
    // the last line.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        if (error.hasResponse())
            return serverMessageOr(failure, fallback);
    } catch (...) {
    }
    return messageActionProduit(failure, fallback);
}

// Builds a tappable card with an icon, two lines of text and a chevron. `key` becomes the object
// name by which the card can be found; `tap` is moved into the card, which keeps it for as long as
// it lives.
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
    texts->addWidget(productFormHint(subtitle));
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(QStringLiteral("›")));
    card->body()->addLayout(row);
    return card;
}

} // namespace

// The later initialisers read `m_product` and not `product`, which has been moved from by then.
// `m_wasDivisibleForRetail` keeps the state at opening, because `resetWarning` compares the form
// with it after each change.
EditProductScreen::EditProductScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_product(std::move(product)),
      m_wasDivisibleForRetail(m_product.isDivisibleForRetail()),
      m_isService(m_product.isService),
      m_tracksSerialNumbers(m_product.tracksSerialNumbers),
      m_freePriceOn(m_product.freePrice)
{
    setObjectName(QStringLiteral("edit-product-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Modifier — ") + m_product.name);
    // The button is created only for an active product, which is why `refresh` tests the pointer
    // before using it.
    if (m_product.active) {
        m_deactivate
            = bar->addAction(appIcon(AppIcon::cancel, AppColors::onSurface), QStringLiteral("Désactiver ce produit"));
        m_deactivate->setObjectName(QStringLiteral("desactiverProduit"));
        connect(m_deactivate, &QToolButton::clicked, this, [this] { deactivate(); });
    }
    m_delete = bar->addAction(appIcon(AppIcon::close, AppColors::error), QStringLiteral("Supprimer ce produit"));
    m_delete->setObjectName(QStringLiteral("supprimerProduit"));
    // Hidden until `loadRole` has found that the user is the owner; `refresh` then sets its
    // visibility from `m_owner`.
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
        setTextColor(inactive, AppColors::error);
        f->addWidget(inactive);
    }
    m_name = productTextField(QStringLiteral("Nom du produit"), QStringLiteral("nomProduit"), m_product.name);
    m_name->setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString(); });
    f->addWidget(m_name);

    m_service = new QCheckBox(QStringLiteral("Ce produit est un service, sans stock"));
    m_service->setObjectName(QStringLiteral("estUnService"));
    m_service->setChecked(m_isService);
    m_serviceHint = productFormHint(
        QStringLiteral("Ex. photocopie, prestation... Rien à décompter ni à réapprovisionner : ce produit "
                       "reste toujours vendable."));
    f->addWidget(m_service);
    f->addWidget(m_serviceHint);
    m_freePrice = new QCheckBox(QStringLiteral("Prix saisi à la vente (forfait)"));
    m_freePrice->setChecked(m_freePriceOn);
    m_freePriceHint = productFormHint(QStringLiteral(
        "La caisse demandera le montant à chaque vente. Le prix ci-dessous restera proposé par défaut."));
    f->addWidget(m_freePrice);
    f->addWidget(m_freePriceHint);

    // Built once, from the product as opened. `refresh` only shows or hides the whole block, so
    // ticking a box does not change which tiles it contains.
    m_tiles = buildTiles();
    f->addWidget(m_tiles);

    const QString devise = deviseEcrite(m_shop.currency);
    m_salePrice = productTextField(QStringLiteral("Prix de vente (") + devise + QLatin1Char(')'),
        QStringLiteral("prixVente"), formatAmountForInput(m_product.salePrice));
    m_salePrice->setValidator([](const QString& t) { return typedPriceError(t, false); });
    f->addWidget(m_salePrice);
    if (m_product.variantAxis1Label)
        f->addWidget(productFormHint(QStringLiteral(
            "Les déclinaisons qui ont leur propre prix le gardent — modifiez-les dans « Déclinaisons ».")));
    // An unset purchase price shows as an empty field, not as 0. `submit` mirrors this: when no
    // number can be read, it leaves the purchase price unset.
    m_purchasePrice = productTextField(QStringLiteral("Prix d'achat"), QStringLiteral("prixAchat"),
        m_product.purchasePrice ? formatAmountForInput(*m_product.purchasePrice) : QString());
    m_purchasePrice->setValidator([](const QString& t) { return typedPriceError(t, true); });
    f->addWidget(m_purchasePrice);
    // The stored amounts were written into the fields unchanged, so both selectors start on
    // kModeRetail; starting on another mode would make `submit` convert a price nobody has
    // touched.
    m_saleMode = new PackagingModeHolder(PackagingModeHolder::Kind::price,
        QStringLiteral("Le prix de VENTE saisi ci-dessus est le prix de"), kModeRetail);
    m_purchaseMode = new PackagingModeHolder(PackagingModeHolder::Kind::price,
        QStringLiteral("Le prix d'ACHAT saisi ci-dessus est le prix de"), kModeRetail);
    f->addWidget(m_saleMode);
    f->addWidget(m_purchaseMode);

    m_minStock = productTextField(QStringLiteral("Stock minimum (alerte de réapprovisionnement)"),
        QStringLiteral("stockMinimum"), formatQuantity(m_product.minStock));
    // The lambda reads `m_unit` and `m_packagingSize`, which are created further down, so it must
    // not run before the constructor has reached them. For a service it accepts whatever the field
    // holds: the field is hidden then and `submit` sends 0 in its place.
    m_minStock->setValidator([this](const QString& t) {
        if (m_isService)
            return QString();
        return typedStockError(t, effectiveQuantityAllowsDecimal(packagingSizeValue(), m_unit->unit()),
            QStringLiteral("Entrez un stock minimum valide."));
    });
    f->addWidget(m_minStock);
    m_minStockMode = new PackagingModeHolder(
        PackagingModeHolder::Kind::quantity, QStringLiteral("Le stock minimum ci-dessus est exprimé en"), kModeRetail);
    f->addWidget(m_minStockMode);

    m_serial = new QCheckBox(QStringLiteral("Suivre chaque exemplaire (IMEI / n° de série)"));
    m_serial->setObjectName(QStringLiteral("suiviSerie"));
    m_serial->setChecked(m_tracksSerialNumbers);
    m_serialHint = productFormHint(
        QStringLiteral("Pour les téléphones, ordinateurs… Vous scannerez le numéro de chaque appareil à "
                       "la réception et à la vente."));
    f->addWidget(m_serial);
    f->addWidget(m_serialHint);

    // The fields receive functions, not values, so they see the packaging and the sale price as
    // typed at the moment they ask. `packaging` and `salePriceValue` use the unit and size fields
    // created below, so neither function may be called before those exist.
    m_wholesale = wholesalePriceFields(
        kModeRetail, m_product.wholesalePrice, m_product.wholesaleMinQuantity, [this] { return packaging(); },
        [this] { return salePriceValue(); }, [this] { refresh(); });
    f->addWidget(m_wholesale);

    m_category = new CategoryFields(m_product.category);
    f->addWidget(m_category);
    connect(m_category, &CategoryFields::changed, this, [this] { refresh(); });

    m_barcode = productTextField(
        QStringLiteral("Code-barres — optionnel"), QStringLiteral("codeBarres"), m_product.barcode.value_or(QString()));
    f->addWidget(m_barcode);

    m_expiry = new ExpiryDateRow(m_container, m_product.expiryDate);
    f->addWidget(m_expiry);
    connect(m_expiry, &ExpiryDateRow::changed, this, [this] { refresh(); });

    m_unit = new UnitOfMeasureField(m_container, m_shop.organizationId, m_product.unitOfMeasure);
    f->addWidget(m_unit);
    connect(m_unit, &UnitOfMeasureField::unitChanged, this, [this] { refresh(); });
    m_packagingSize
        = productTextField(QStringLiteral("Taille du conditionnement"), QStringLiteral("tailleConditionnement"),
            m_product.packagingSize ? formatQuantity(*m_product.packagingSize) : QString());
    // When the unit needs no packaging size the field is hidden by `refresh`, and an error on it
    // would block saving with nothing to see. Hence no check in that case.
    m_packagingSize->setValidator([this](const QString& t) {
        if (!unitRequiresPackagingSize(m_unit->unit()))
            return QString();
        return validatePackagingSize(t).value_or(QString());
    });
    f->addWidget(m_packagingSize);

    m_warning = wrappingLabel();
    m_warning->setObjectName(QStringLiteral("avertissementStock"));
    m_warning->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
                                 .arg(AppColors::errorContainer.name(), AppColors::onErrorContainer.name()));
    f->addWidget(m_warning);
    m_description = productTextField(QStringLiteral("Description — optionnelle"), QStringLiteral("description"),
        m_product.description.value_or(QString()));
    f->addWidget(m_description);
    // The callback only keeps the chosen photo in `m_newPhoto`; an empty value clears the choice.
    // Nothing is sent before `submit` has saved the product itself.
    m_photo = new ProductPhotoField(
        [this](std::optional<ProductPhoto> photo) { m_newPhoto = std::move(photo); }, std::nullopt);
    f->addWidget(m_photo);
    // Computed once from the product as opened; what is typed in the form does not alter it.
    m_stockLine = productFormHint(stockLine());
    m_stockLine->setObjectName(QStringLiteral("ligneStock"));
    f->addWidget(m_stockLine);
    f->addStretch(1);

    layout->addWidget(ColonneDeFormulaire::defilante(m_form), 1);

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

    // Connected after the setChecked calls above, so giving the boxes their starting state does
    // not run these handlers. The free price box alone skips `refresh`, since nothing shown
    // depends on its tick.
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

    // This first call must stay after the creation of the widgets, because `refresh` uses nearly
    // every one of them. It also hides the options that do not apply to this product before the
    // screen is displayed.
    refresh();
    // Waiting for the event loop lets the creator of the screen connect to its signals before a
    // load can end. With `this` as context, the timer does not fire if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        loadRole();
        loadCustomUnits();
        loadExistingPhoto();
        loadExistingProducts();
        loadShopCategories();
    });
}

// Offers one tile for each way of counting stock, and these exclude one another. A product with
// none of them gets three offers; one that is only composed keeps "Morceaux", one that only tracks
// batches keeps "Lots et péremptions", and one that only has variants keeps "Déclinaisons".
QWidget* EditProductScreen::buildTiles()
{
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    const Product& p = m_product;
    const bool variants = p.variantAxis1Label.has_value();
    // Both wordings open the same parts screen; only the text depends on whether the product is
    // composed already.
    if (!variants && !p.tracksBatches)
        l->addWidget(p.composed
                ? tuile(AppIcon::gridView, QStringLiteral("Morceaux"),
                    QStringLiteral("Voir le stock de chaque morceau"), QStringLiteral("tuile-morceaux"),
                    [this] { openSubScreen(new ProductPartsScreen(m_container, m_shop, m_product)); })
                : tuile(AppIcon::gridView, QStringLiteral("Vendre aussi en morceaux"),
                    QStringLiteral("Ex. le cordon d’un chargeur, vendu seul"), QStringLiteral("tuile-morceaux"),
                    [this] { openSubScreen(new ProductPartsScreen(m_container, m_shop, m_product)); }));
    // Here the two tiles act differently: a product already tracked opens its batches, while the
    // other asks for a confirmation in `enableBatchTracking`.
    if (!variants && !p.composed)
        l->addWidget(p.tracksBatches ? tuile(AppIcon::calendar, QStringLiteral("Lots et péremptions"),
                         QStringLiteral("Réceptionner un lot, voir ce qui périme"), QStringLiteral("tuile-lots"),
                         [this] { openSubScreen(new ProductBatchesScreen(m_container, m_shop, m_product)); })
                                     : tuile(AppIcon::calendar, QStringLiteral("Suivre les lots et péremptions"),
                                         QStringLiteral("Pour les denrées reçues en plusieurs arrivages"),
                                         QStringLiteral("tuile-lots"), [this] { enableBatchTracking(); }));
    // Same split as for batches: existing variants open their screen, otherwise `declareVariants`
    // asks for the first one.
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

// Takes over `screen`, which the tiles create without a parent. Without a navigator to receive it,
// it is deleted here, or it would leak.
void EditProductScreen::openSubScreen(QWidget* screen)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(screen);
    else
        delete screen;
}

// Reads the field again at each call, so the callers follow the typing. The result is none when
// the text does not read as a number.
std::optional<double> EditProductScreen::packagingSizeValue() const
{
    return lireNombreSaisi(m_packagingSize->text());
}

ProductFormPackaging EditProductScreen::packaging() const
{
    return { packagingSizeValue(), m_unit->unit() };
}

// The sale price brought to the retail unit, whatever unit the selector says it was typed in. It
// is none while the field cannot be read, so the wholesale fields can tell "no price yet" from a
// price of 0.
std::optional<double> EditProductScreen::salePriceValue() const
{
    const std::optional<double> typed = lireNombreSaisi(m_salePrice->text());
    if (!typed)
        return std::nullopt;
    return resolveRetailPrice(m_saleMode->mode(), packagingSizeValue(), m_unit->unit(), *typed);
}

// Shares its test with `wouldBeDivisibleForRetail`. This one decides whether serial tracking can
// be offered, the other feeds the stock warning; a change of the rule has to reach both.
bool EditProductScreen::choiceApplies() const
{
    return packagingUnitChoiceApplies(packagingSizeValue(), m_unit->unit());
}

bool EditProductScreen::wouldBeDivisibleForRetail() const
{
    // A size of 0 never divides (as a stored one never does).
    return packagingUnitChoiceApplies(packagingSizeValue(), m_unit->unit());
}

// Returns the first matching warning, or an empty text when nothing would reset the stock. The
// tests compare the form with the product as opened, so undoing a change removes its warning. When
// several changes are combined only one message is shown: making a product a service while also
// clearing its packaging size gives the service text, because that test comes earlier.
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
    // The last two cases follow the typed size and unit. A product opened as not divisible gets a
    // warning as soon as the size typed makes the choice apply, and loses it when the size is
    // erased.
    const bool divisible = wouldBeDivisibleForRetail();
    // The stock was counted in the old retail unit, so its label comes from the stored product and
    // not from the form.
    if (m_wasDivisibleForRetail && !divisible)
        return QStringLiteral("Attention : en retirant la vente au détail, le stock actuel (") + stock
            + QLatin1Char(' ') + m_product.retailUnitLabel().value_or(QString())
            + QStringLiteral(") sera remis à zéro. Un recomptage physique sera nécessaire après l'enregistrement.");
    // Here the label comes from the unit now chosen in the form, since the recount will be made in
    // that unit; a generic wording stands in when it has no label.
    if (!m_wasDivisibleForRetail && divisible)
        return QStringLiteral("Attention : en activant la vente au détail, le stock actuel (") + stock
            + QStringLiteral(") sera remis à zéro — il était compté en conditionnement, pas en unité de détail. Un "
                             "recomptage physique réel (en ")
            + retailUnitLabelFor(m_unit->unit()).value_or(QStringLiteral("unité de détail"))
            + QStringLiteral(") sera nécessaire après l'enregistrement.");
    return {};
}

// Describes the stored stock, not the form. Services, variants and composed products are answered
// first, because a single stock figure would mean nothing for them.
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
    // Adds the same stock in whole packagings plus a remainder. With 2 whole packagings and a
    // remainder of 5, the line goes on with " — = 2", the unit's label in lower case, " + 5" and
    // the retail label.
    if (const std::optional<PackagingEquivalent> eq = p.packagingEquivalent())
        line += QStringLiteral(" — = ") + formatQuantity(eq->wholePackagings) + QLatin1Char(' ')
            + unitLabelFor(p.unitOfMeasure).toLower() + QStringLiteral(" + ") + formatQuantity(eq->remainder)
            + QLatin1Char(' ') + p.retailUnitLabel().value_or(QString());
    return line;
}

// One packaging value is read and given to the three selectors, so they cannot disagree on the
// unit. For a service the purchase and minimum stock selectors receive false, in line with
// `submit`, which ignores their modes then. The wholesale fields take no argument: they fetch the
// packaging through their callbacks.
void EditProductScreen::rebuildModes()
{
    const ProductFormPackaging p = packaging();
    m_saleMode->rebuild(p);
    m_purchaseMode->rebuild(p, !m_isService);
    m_minStockMode->rebuild(p, !m_isService);
    m_wholesale->refresh();
}

// Recomputes the whole display from the current state instead of applying a difference, so
// handlers and loads may call it in whatever order they finish. A new flag or field that affects
// the display belongs here, and its handler must call this method.
void EditProductScreen::refresh()
{
    const Product& p = m_product;
    const bool applies = choiceApplies();
    const bool variants = p.variantAxis1Label.has_value();
    // Being a service and tracking serial numbers exclude each other: ticking one hides the
    // other's box until it is unticked. Variants, batches and parts hide both boxes, since stock
    // is counted another way there.
    const bool serviceOffered = !variants && !p.tracksBatches && !p.composed && !m_tracksSerialNumbers;
    m_service->setVisible(serviceOffered);
    m_serviceHint->setVisible(serviceOffered);
    m_freePrice->setVisible(m_isService);
    m_freePriceHint->setVisible(m_isService);
    // Follows the boxes as ticked now, even before saving, so no tile for counted stock is offered
    // for what is about to become a service or a serial-tracked product.
    m_tiles->setVisible(!m_tracksSerialNumbers && !m_isService);
    labelPurchasePrice(m_purchasePrice, m_isService, deviseEcrite(m_shop.currency));
    m_minStock->setVisible(!m_isService);
    const bool serialOffered = !applies && !variants && !p.tracksBatches && !p.composed && !m_isService;
    m_serial->setVisible(serialOffered);
    m_serialHint->setVisible(serialOffered);
    // The list stays empty until `loadExistingProducts` has filled it, so a barcode already in use
    // cannot be reported before then. The id goes along because the shop's list may hold this very
    // product.
    warnOfTakenBarcode(m_barcode, m_codeDetector.quiPorte(m_existingProducts, m_barcode->text(), m_product.id));
    // Hidden in the same two cases where `submit` sends no expiry date; the two conditions have to
    // change together.
    m_expiry->setVisible(!m_isService && !p.tracksBatches);

    m_packagingSize->setVisible(unitRequiresPackagingSize(m_unit->unit()));
    m_packagingSize->labelWidget()->setText(
        packagingSizeLabelFor(m_unit->unit()).value_or(QString()) + QStringLiteral(" — optionnel"));
    // The label is hidden when the warning is empty, or its coloured background would remain as an
    // empty band.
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

// Each of the five loads must call this exactly once, on failure as well. A load that skipped it
// would keep the count above 0 and `chargementsTermines` would never be emitted; a second call
// would make the signal come too early.
void EditProductScreen::loadEnded()
{
    m_loadsLeft -= 1;
    if (m_loadsLeft == 0)
        emit chargementsTermines();
}

// Not a coroutine itself: it returns the helper's task. `m_owner` has to be set before `refresh`,
// which decides from it whether the delete button appears.
QCoro::Task<> EditProductScreen::loadRole()
{
    return lireLesDroitsDeLEcran(this, m_container, [this](const Droits& droits) {
        m_owner = droits.proprietaire();
        refresh();
        loadEnded();
    });
}

QCoro::Task<> EditProductScreen::loadCustomUnits()
{
    const ScreenGuard guard(this);
    auto reading = m_unit->loadCustomUnits();
    co_await guard(reading);
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadExistingPhoto()
{
    const ScreenGuard guard(this);
    // Two levels of absence: the outer one is empty when there was no photo to ask for or the read
    // gave nothing, the inner one when the read worked but brought no photo. The picture is set
    // only when both hold a value.
    std::optional<std::optional<QByteArray>> bytes;
    if (m_product.hasPhoto) {
        auto reading = readOrNone(m_container.read(catalogRepositoryProvider).productPhoto(m_product.id, m_shop.id));
        bytes = co_await guard(reading);
    }
    if (bytes && *bytes)
        m_photo->setCurrentPhoto(*bytes);
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadExistingProducts()
{
    const ScreenGuard guard(this);
    auto reading = readOrNone(m_container.read(catalogRepositoryProvider).localProducts(m_shop.id));
    const std::optional<QList<Product>> products = co_await guard(reading);
    // After a failed read the list stays empty: the form still works, only without the warning
    // about a barcode in use.
    if (products) {
        m_existingProducts = *products;
        refresh();
    }
    loadEnded();
}

QCoro::Task<> EditProductScreen::loadShopCategories()
{
    const ScreenGuard guard(this);
    auto reading = m_category->loadShopCategories(m_container, m_shop.id);
    co_await guard(reading);
    loadEnded();
}

// The value true tells whoever opened the screen that the product changed. Without a navigator the
// call does nothing and the screen stays.
void EditProductScreen::closeWithTrue()
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

// Saves the form: validate, build the complete record, send it, then send the photo if a new one
// was chosen. An invalid form returns before `m_saving` is set, so the button stays usable and
// `actionTerminee` is not emitted.
QCoro::Task<> EditProductScreen::submit()
{
    if (!validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    // Set before the first wait and shown by `refresh`, which disables the button, so a second
    // click cannot send the same record again.
    m_saving = true;
    m_error.reset();
    refresh();
    const std::optional<double> size = packagingSizeValue();
    ProductCreatedPayload fiche;
    fiche.name = m_name->text().trimmed();
    const QString unit = m_unit->unit();
    // The selector's mode, the size and the unit bring the typed price to the retail unit. An
    // unreadable text would count as 0 here, so the validation above has to come first.
    fiche.salePrice
        = resolveRetailPrice(m_saleMode->mode(), size, unit, lireNombreSaisi(m_salePrice->text()).value_or(0));
    // A service has no packaging, so its cost is taken as typed. With nothing readable in the
    // field, the price is left unset rather than sent as 0.
    if (const std::optional<double> purchase = lireNombreSaisi(m_purchasePrice->text()))
        fiche.purchasePrice
            = m_isService ? *purchase : resolveRetailPrice(m_purchaseMode->mode(), size, unit, *purchase);
    // The hidden field may still hold the minimum of a product that was counted before; a service
    // sends 0 regardless.
    fiche.minStock = m_isService
        ? 0
        : resolveRetailQuantity(m_minStockMode->mode(), size, unit, lireNombreSaisi(m_minStock->text()).value_or(0));
    const WholesaleInput wholesale = m_wholesale->input();
    fiche.wholesalePrice = wholesale.price;
    fiche.wholesaleMinQuantity = wholesale.minQuantity;
    fiche.category = m_category->category();
    fiche.barcode = trimmedOrNone(m_barcode->text());
    fiche.description = trimmedOrNone(m_description->text());
    // The row keeps its date while hidden, so the date is dropped here explicitly for services and
    // for products whose expiry dates belong to their batches.
    fiche.expiryDate = isoDate(m_isService || m_product.tracksBatches ? std::nullopt : m_expiry->date());
    fiche.unitOfMeasure = unit;
    fiche.packagingSize = size;
    fiche.tracksSerialNumbers = m_tracksSerialNumbers;
    fiche.isService = m_isService;
    // The free price box keeps its tick when it is hidden. Tick "service", tick the free price,
    // then untick "service": `m_freePriceOn` is still true, but false is sent.
    fiche.freePrice = m_isService && m_freePriceOn;

    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    std::exception_ptr failure;
    try {
        auto updating = catalog.updateProduct(m_product.id, m_shop.id, fiche);
        co_await guard(updating);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // The screen stays open with what was typed. `m_saving` is cleared before `refresh`, otherwise
    // the button would stay disabled and no new attempt would be possible.
    if (failure) {
        m_error = messageActionProduit(
            failure, QStringLiteral("Impossible de modifier le produit. Vérifiez votre connexion et réessayez."));
        m_saving = false;
        refresh();
        emit actionTerminee();
        co_return;
    }
    // Sent after the product, whose update has already succeeded. If the photo does not go
    // through, the user is told in a snack bar and the screen still closes with true, because the
    // other changes are saved.
    if (m_newPhoto) {
        auto sending
            = sendProductPhoto(catalog, *m_newPhoto, m_product.id, m_shop.id, QStringLiteral("Produit modifié"));
        const std::optional<QString> notSent = co_await guard(sending);
        if (notSent)
            if (Navigator* navigator = Navigator::of(this))
                navigator->showSnackBar({ *notSent, {}, {}, 4000 });
    }
    m_saving = false;
    // Emitted before closing, while the screen is still there for its listeners.
    emit actionTerminee();
    closeWithTrue();
}

// Supplies the texts and the `m_deactivating` flag; `actionConfirmee` does the rest.
QCoro::Task<> EditProductScreen::deactivate()
{
    const ScreenGuard guard(this);
    auto running = actionConfirmee(QStringLiteral("Désactiver ce produit ?"),
        m_product.name
            + QStringLiteral(" n'apparaîtra plus dans le catalogue de vente. Vous pourrez toujours le consulter en "
                             "affichant les produits désactivés."),
        QStringLiteral("Désactiver"), QStringLiteral("confirmerDesactivation"), m_deactivating, false,
        QStringLiteral("Impossible de désactiver le produit. Vérifiez votre connexion et réessayez."));
    co_await guard(running);
}

// Same path as `deactivate`, with `supprimer` true and a flag of its own. The text points to
// deactivation because a product already sold cannot be deleted.
QCoro::Task<> EditProductScreen::deleteProduct()
{
    const ScreenGuard guard(this);
    auto running = actionConfirmee(QStringLiteral("Supprimer ce produit ?"),
        QStringLiteral("« ") + m_product.name
            + QStringLiteral(
                " » sera supprimé définitivement, avec son stock. Ce n’est possible que s’il n’a jamais été "
                "vendu. S’il l’a déjà été, désactivez-le plutôt : son historique reste."),
        QStringLiteral("Supprimer"), QStringLiteral("confirmerSuppression"), m_deleting, true,
        QStringLiteral("Impossible de supprimer le produit. Vérifiez votre connexion et réessayez."));
    co_await guard(running);
}

// Asks first, then deletes or deactivates. The strings are taken by value so that they live in the
// coroutine's frame across the waits. `enCours` is a reference that is also written after them, so
// it must name a member of the screen, not a local of the caller.
QCoro::Task<> EditProductScreen::actionConfirmee(
    QString titre, QString texte, QString bouton, QString nom, bool& enCours, bool supprimer, QString repli)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, titre, texte, QStringLiteral("Annuler"), bouton, nom);
    // A refusal leaves the screen as it was: no flag is raised and no signal is emitted.
    if (!co_await guard(asking))
        co_return;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // The conditional evaluates one branch, so just one of the two repository calls is made.
    // `repli` is copied into the lambda, which runs only once the action has failed.
    auto running = runAction(supprimer ? failureOfAction(catalog.deleteProduct(m_product.id, m_shop.id))
                                       : failureOfAction(catalog.deactivateProduct(m_product.id, m_shop.id)),
        enCours, [repli](const std::exception_ptr& failure) { return messageActionProduit(failure, repli); });
    co_await guard(running);
}

// Common path of the actions other than saving. The action reports its failure as a value in its
// outcome, so no try block is needed here. `flag` is the member that `refresh` reads to disable
// the buttons; it is lowered before `actionTerminee`, so a listener sees the screen at rest.
// `describe` is called only for a failure.
QCoro::Task<> EditProductScreen::runAction(
    QCoro::Task<ActionOutcome> action, bool& flag, std::function<QString(const std::exception_ptr&)> describe)
{
    const ScreenGuard guard(this);
    flag = true;
    m_error.reset();
    refresh();
    const std::exception_ptr failure = (co_await guard(action)).failure;
    flag = false;
    emit actionTerminee();
    if (!failure) {
        closeWithTrue();
        co_return;
    }
    m_error = describe(failure);
    refresh();
}

QCoro::Task<> EditProductScreen::declareVariants()
{
    const ScreenGuard guard(this);
    auto asking = DeclareVariantsDialog::show(this, m_product);
    const std::optional<QVariantMap> declared = co_await guard(asking);
    // None means the dialog was cancelled; the product is left untouched.
    if (!declared)
        co_return;
    // The dialog fills in one variant, but the list is converted whole, so this loop would also
    // carry several. A variant typed as "42" with a stock of 10 becomes an object with axis1Value
    // "42" and initialStock 10.
    QList<QJsonObject> variants;
    for (const QVariant& v : declared->value(QStringLiteral("variants")).toList())
        variants.append(QJsonObject::fromVariantMap(v.toMap()));
    // The dialog leaves the key out when the second characteristic is empty, so its presence is
    // tested; reading the value directly would turn "no second axis" into an empty label.
    const std::optional<QString> axis2 = declared->contains(QStringLiteral("axis2Label"))
        ? std::optional(declared->value(QStringLiteral("axis2Label")).toString())
        : std::nullopt;
    // Borrows `m_saving`, so the save button shows the progress and stays disabled meanwhile. On
    // success `runAction` closes the screen, whose tiles, built at opening, would still offer to
    // declare variants.
    auto running
        = runAction(failureOfAction(m_container.read(catalogRepositoryProvider)
                                        .enableVariants(m_product.id, m_shop.id,
                                            declared->value(QStringLiteral("axis1Label")).toString(), axis2, variants)),
            m_saving, [](const std::exception_ptr& failure) {
                return messageDuServeurOu(failure, QStringLiteral("Impossible de décliner ce produit."));
            });
    co_await guard(running);
}

// Confirmation comes first because switching to batches resets the stock. The figure quoted is the
// stock as it was when the screen opened.
QCoro::Task<> EditProductScreen::enableBatchTracking()
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Suivre les lots ?"),
        QStringLiteral("Le stock actuel (") + formatQuantity(m_product.currentStock)
            + QStringLiteral(") repart à zéro : vous réceptionnerez vos lots avec leur date de péremption. Les ventes "
                             "prélèveront toujours le lot qui périme le plus tôt."),
        QStringLiteral("Annuler"), QStringLiteral("Activer"), QStringLiteral("confirmerSuiviLots"));
    if (!co_await guard(asking))
        co_return;
    // Uses `m_saving` like `declareVariants`, and the server's own message is preferred when it
    // refuses the change.
    auto running = runAction(
        failureOfAction(m_container.read(catalogRepositoryProvider).enableBatchTracking(m_product.id, m_shop.id)),
        m_saving, [](const std::exception_ptr& failure) {
            return messageDuServeurOu(failure, QStringLiteral("Impossible d'activer le suivi par lots."));
        });
    co_await guard(running);
}

#include "moc_edit_product_screen.cpp"
