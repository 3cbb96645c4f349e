/*
 * Runs the form that creates a product, from typing to the follow-up screen its kind calls for.
 * The constructor builds the widgets and wires their signals to `refresh`, which works out every
 * visibility, hint and button state again from what the widgets hold. `submit` validates, copies
 * the input, creates the product and then either opens the next step through `finish` or empties
 * the form for another product. `m_saving` and `m_closing` keep a second submission or a return
 * from starting meanwhile, and `m_series` gathers the products added in a row.
 */
#include "features/catalog/presentation/add_product_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/domain/units_of_measure.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/serial_number_collector.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

namespace {

// The box has no parent yet; it gets one when the form's layout takes it.
QCheckBox* case_(const QString& text, const QString& key)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(key);
    return box;
}

} // namespace

// The widgets are all created before the first `refresh`, which reads nearly every one of them.
// The lambdas capture `this` and look at the members when they run, so a validator may name a
// field that is created further down.
AddProductScreen::AddProductScreen(
    ProviderContainer& container, Shop shop, std::optional<QString> initialBarcode, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_initialBarcode(std::move(initialBarcode))
{
    setObjectName(QStringLiteral("add-product-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Ajouter un produit"));
    bar->setBackAction([this] { goBack(); });
    layout->addWidget(bar);

    const QString devise = deviseEcrite(m_shop.currency);
    m_form = new Form;
    auto* f = new QVBoxLayout(m_form);
    f->setContentsMargins(16, 16, 16, 16);
    f->setSpacing(12);
    m_tip = productFormHint(QStringLiteral(
        "Pour démarrer vite : le nom, le prix de vente et le stock suffisent. Tout le reste est facultatif — vous le "
        "compléterez plus tard. Après chaque produit, touchez « Ajouter et en saisir un autre » pour enchaîner."));
    m_tip->setObjectName(QStringLiteral("astuce-demarrage"));
    f->addWidget(m_tip);

    m_name = productTextField(QStringLiteral("Nom du produit"), QStringLiteral("nomProduit"));
    m_name->setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString(); });
    f->addWidget(m_name);
    m_rayonChip = new QPushButton;
    m_rayonChip->setObjectName(QStringLiteral("rayon-propose"));
    m_rayonChip->setCursor(Qt::PointingHandCursor);
    m_rayonChip->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px; border-radius: 12px;"));
    connect(m_rayonChip, &QPushButton::clicked, this, [this] {
        // The suggestion is worked out again from the current name, because the button's text
        // carries a prefix and is prepared for display.
        if (const std::optional<QString> rayon = suggererRayon(m_name->text())) {
            m_category->choose(*rayon);
        }
    });
    f->addWidget(m_rayonChip, 0, Qt::AlignLeft);

    m_salePrice
        = productTextField(QStringLiteral("Prix de vente (") + devise + QLatin1Char(')'), QStringLiteral("prixVente"));
    m_salePrice->setValidator([](const QString& t) { return typedPriceError(t, false); });
    f->addWidget(m_salePrice);
    m_saleMode = new PackagingModeHolder(PackagingModeHolder::Kind::price,
        QStringLiteral("Le prix de VENTE saisi ci-dessus est le prix de"), kModePackage);
    f->addWidget(m_saleMode);
    m_purchasePrice = productTextField(QStringLiteral("Prix d'achat"), QStringLiteral("prixAchat"));
    m_purchasePrice->setValidator([](const QString& t) { return typedPriceError(t, true); });
    f->addWidget(m_purchasePrice);
    m_purchaseMode = new PackagingModeHolder(PackagingModeHolder::Kind::price,
        QStringLiteral("Le prix d'ACHAT saisi ci-dessus est le prix de"), kModePackage);
    f->addWidget(m_purchaseMode);
    m_margin = wrappingLabel();
    m_margin->setObjectName(QStringLiteral("indice-marge"));
    f->addWidget(m_margin);

    m_batches = case_(QStringLiteral("Suivre les lots et péremptions"), QStringLiteral("suiviLots"));
    m_batchesHint
        = productFormHint(QStringLiteral("Pour les denrées reçues en plusieurs arrivages. Vous réceptionnerez votre "
                                         "premier lot juste après la création."));
    m_variants = case_(QStringLiteral("Ce produit existe en plusieurs déclinaisons"), QStringLiteral("declinaisons"));
    m_variantsHint = productFormHint(
        QStringLiteral("Tailles, couleurs… Vous saisirez le stock de chaque déclinaison juste après la création."));
    m_axis1 = productTextField(
        QStringLiteral("Première caractéristique"), QStringLiteral("axe1"), QStringLiteral("Taille"));
    m_axis1->edit()->setPlaceholderText(QStringLiteral("Ex. Taille, Couleur, Parfum"));
    // The field stays in the form while hidden, so the rule has to look at the tick itself: an
    // empty axis blocks the form just for a product with variants.
    m_axis1->setValidator([this](const QString& t) {
        return m_variants->isChecked() && t.trimmed().isEmpty() ? QStringLiteral("Obligatoire pour un produit décliné.")
                                                                : QString();
    });
    m_axis2 = productTextField(
        QStringLiteral("Seconde caractéristique — optionnelle"), QStringLiteral("axe2"), QStringLiteral("Couleur"));
    m_axis2->edit()->setPlaceholderText(QStringLiteral("Laisser vide si un seul critère"));
    m_service = case_(QStringLiteral("Ce produit est un service, sans stock"), QStringLiteral("estUnService"));
    m_serviceHint
        = productFormHint(QStringLiteral("Ex. photocopie, prestation... Rien à décompter ni à réapprovisionner : ce "
                                         "produit reste toujours vendable."));
    m_freePrice = case_(QStringLiteral("Prix saisi à la vente (forfait)"), QStringLiteral("prixLibre"));
    m_freePriceHint = productFormHint(
        QStringLiteral("La caisse demandera le montant à chaque vente. Le prix ci-dessus restera proposé par défaut."));
    m_parts = case_(QStringLiteral("Ce produit se vend aussi en morceaux"), QStringLiteral("enMorceaux"));
    m_partsHint
        = productFormHint(QStringLiteral("Ex. un chargeur dont vous vendez parfois le cordon seul. Vous nommerez ses "
                                         "morceaux juste après."));
    for (QWidget* w : std::initializer_list<QWidget*> { m_batches, m_batchesHint, m_variants, m_variantsHint, m_axis1,
             m_axis2, m_service, m_serviceHint, m_freePrice, m_freePriceHint, m_parts, m_partsHint })
        f->addWidget(w);

    m_stockNote = productFormHint(QString());
    m_stockNote->setObjectName(QStringLiteral("note-stock"));
    f->addWidget(m_stockNote);
    // `m_serialNumbers` is the copy that `submit` sends and counts; the collector is given the
    // same list back so that both show one state.
    m_collector = new SerialNumberCollector({}, [this](const QStringList& numbers) {
        m_serialNumbers = numbers;
        m_collector->setSerialNumbers(numbers);
    });
    f->addWidget(m_collector);
    m_initialStock
        = productTextField(QStringLiteral("Stock de départ"), QStringLiteral("stockDepart"), QStringLiteral("0"));
    m_initialStock->setValidator([this](const QString& t) {
        // `isVisibleTo(m_form)` tells whether the field itself was hidden by `refresh`, even when
        // the whole screen is not on display. A hidden stock field must not block the form with an
        // error nobody can see.
        if (!m_initialStock->isVisible() && !m_initialStock->isVisibleTo(m_form))
            return QString();
        // Whether decimals are accepted is asked at each validation, since the unit or the
        // packaging size may have changed since the last one.
        return typedStockError(t, decimalsAllowed(), QStringLiteral("Entrez un stock valide."));
    });
    f->addWidget(m_initialStock);
    m_minStock = productTextField(
        QStringLiteral("Stock minimum (alerte de réapprovisionnement)"), QStringLiteral("stockMinimum"), "0");
    m_minStock->setValidator([this](const QString& t) {
        if (m_service->isChecked())
            return QString();
        return typedStockError(t, decimalsAllowed(), QStringLiteral("Entrez un stock minimum valide."));
    });
    f->addWidget(m_minStock);
    m_stockMode = new PackagingModeHolder(PackagingModeHolder::Kind::quantity,
        QStringLiteral("Les quantités de stock ci-dessus sont exprimées en"), kModePackage);
    f->addWidget(m_stockMode);
    m_serial = case_(QStringLiteral("Suivre chaque exemplaire (IMEI / n° de série)"), QStringLiteral("suiviSerie"));
    m_serialHint
        = productFormHint(QStringLiteral("Pour les téléphones, ordinateurs… Vous scannerez le numéro de chaque "
                                         "appareil à la réception et à la vente. Ce choix est définitif."));
    f->addWidget(m_serial);
    f->addWidget(m_serialHint);

    // These callbacks read `m_unit`, which is created further down, so they have a value to give
    // once the constructor has passed that point. The second one gives the sale price brought to
    // the retail unit, or none while no number is typed.
    m_wholesale = wholesalePriceFields(
        kModePackage, std::nullopt, std::nullopt, [this] { return packaging(); },
        [this]() -> std::optional<double> {
            const std::optional<double> typed = lireNombreSaisi(m_salePrice->text());
            if (!typed)
                return std::nullopt;
            return resolveRetailPrice(m_saleMode->mode(), packagingSizeValue(), m_unit->unit(), *typed);
        },
        [this] { refresh(); });
    f->addWidget(m_wholesale);

    m_category = new CategoryFields(std::nullopt);
    f->addWidget(m_category);
    connect(m_category, &CategoryFields::changed, this, [this] { refresh(); });
    m_barcode = productTextField(
        QStringLiteral("Code-barres — optionnel"), QStringLiteral("codeBarres"), m_initialBarcode.value_or(QString()));
    f->addWidget(m_barcode);

    m_expiry = new ExpiryDateRow(m_container, std::nullopt);
    f->addWidget(m_expiry);
    connect(m_expiry, &ExpiryDateRow::changed, this, [this] { refresh(); });

    m_unit = new UnitOfMeasureField(m_container, m_shop.organizationId, QStringLiteral("PIECE"));
    f->addWidget(m_unit);
    connect(m_unit, &UnitOfMeasureField::unitChanged, this, [this] { refresh(); });
    m_packagingSize
        = productTextField(QStringLiteral("Taille du conditionnement"), QStringLiteral("tailleConditionnement"));
    // A size of 0 is refused here, so that it never reaches a conversion.
    m_packagingSize->setValidator([this](const QString& t) {
        if (!unitRequiresPackagingSize(m_unit->unit()))
            return QString();
        return validatePackagingSize(t).value_or(QString());
    });
    f->addWidget(m_packagingSize);
    m_description = productTextField(QStringLiteral("Description — optionnelle"), QStringLiteral("description"));
    f->addWidget(m_description);
    m_photo = new ProductPhotoField(
        [this](std::optional<ProductPhoto> photo) { m_photoPicked = std::move(photo); }, std::nullopt);
    f->addWidget(m_photo);
    f->addStretch(1);

    m_scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(m_scroll, 1);

    // The error line and the buttons are laid out outside the scroll area, so they stay in view
    // wherever the form is scrolled.
    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->setContentsMargins(16, 8, 16, 16);
    m_errorLine = new AppErrorText;
    m_errorLine->setObjectName(QStringLiteral("erreurAjout"));
    m_errorLine->setWordWrap(true);
    b->addWidget(m_errorLine);
    m_add = new LoadingFilledButton(QStringLiteral("Ajouter"), [this] { submit(false); });
    m_add->setObjectName(QStringLiteral("ajouter"));
    b->addWidget(m_add);
    m_addAnother = new QPushButton(QStringLiteral("Ajouter et en saisir un autre"));
    m_addAnother->setObjectName(QStringLiteral("ajouterEtUnAutre"));
    connect(m_addAnother, &QPushButton::clicked, this, [this] { submit(true); });
    b->addWidget(m_addAnother);
    m_finish = new QPushButton;
    m_finish->setObjectName(QStringLiteral("terminerSerie"));
    connect(m_finish, &QPushButton::clicked, this, [this] { goBack(); });
    b->addWidget(m_finish);
    layout->addWidget(new ColonneDeFormulaire(bottom));

    // Every tick hides the ones it excludes, so at most one kind is on.
    for (QCheckBox* box : { m_batches, m_variants, m_service, m_parts, m_serial, m_freePrice })
        connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
    // These are the typed fields that `refresh` depends on: the name for the suggested aisle, the
    // prices for the margin, the barcode for the warning, the size for the packaging choices. A
    // field whose text starts to matter there has to join this list.
    for (TextFormField* field :
        { m_name, m_salePrice, m_purchasePrice, m_barcode, m_packagingSize, m_category->custom() })
        connect(field->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });

    refresh();
    // The loads start from the event loop, once the constructor has returned, and not at all if
    // the screen is destroyed first, since it is the timer's context. Each of them ends in
    // `loadEnded`, so `m_loadsLeft` has to start at the number of loads launched here.
    QTimer::singleShot(0, this, [this] {
        loadCustomUnits();
        loadExistingProducts();
        loadShopCategories();
    });
}

std::optional<double> AddProductScreen::packagingSizeValue() const
{
    return lireNombreSaisi(m_packagingSize->text());
}

ProductFormPackaging AddProductScreen::packaging() const
{
    return { packagingSizeValue(), m_unit->unit() };
}

// True when a price or a quantity may be meant per package or per retail unit. `refresh` then
// drops the margin hint and the tracking by serial number.
bool AddProductScreen::choiceApplies() const
{
    return packagingUnitChoiceApplies(packagingSizeValue(), m_unit->unit());
}

bool AddProductScreen::decimalsAllowed() const
{
    return effectiveQuantityAllowsDecimal(packagingSizeValue(), m_unit->unit());
}

// Visibility is asked relative to the form, so the hint can be read before the screen is shown.
QString AddProductScreen::marginHint() const
{
    return m_margin->isVisibleTo(m_form) ? m_margin->text() : QString();
}

// Passes the current size and unit to the three choices. For a service the purchase and stock
// choices get false, in line with `submit`, which takes a service's cost as typed and its stock as
// 0.
void AddProductScreen::rebuildModes()
{
    const ProductFormPackaging p = packaging();
    const bool service = m_service->isChecked();
    m_saleMode->rebuild(p);
    m_purchaseMode->rebuild(p, !service);
    m_stockMode->rebuild(p, !service);
    m_wholesale->refresh();
}

// Starts from the widgets' present state each time and keeps nothing from the previous call, so it
// can be run after any change. A box's visibility is set before that of its hint, which copies it.
void AddProductScreen::refresh()
{
    const bool applies = choiceApplies();
    const bool batches = m_batches->isChecked();
    const bool variants = m_variants->isChecked();
    const bool service = m_service->isChecked();
    const bool parts = m_parts->isChecked();
    // A product sold by packaging cannot be followed piece by piece, so a tick left from before
    // the packaging was chosen does not count here.
    const bool serial = m_serial->isChecked() && !applies;
    const QString devise = deviseEcrite(m_shop.currency);

    // The tip waits for the catalogue to be read, otherwise a shop with many products would see it
    // flash by. It goes at three known products, or as soon as one has been added in this series.
    m_tip->setVisible(m_existingLoaded && m_existingProducts.size() < 3 && m_series.isEmpty());

    const std::optional<QString> rayon = suggererRayon(m_name->text());
    // The aisle is proposed while the choice still stands at its default and the shop's options
    // contain it; a category already chosen is left alone. The last test matters because a click
    // passes the suggestion straight to `choose`.
    const bool chip = m_category->value() == QStringLiteral("Autres") && !m_category->category() && rayon
        && m_category->options().contains(*rayon);
    m_rayonChip->setText(chip
            ? literalButtonText(QStringLiteral("Rayon proposé : ") + *rayon + QStringLiteral(" — appliquer"))
            : QString());
    m_rayonChip->setVisible(chip);

    labelPurchasePrice(m_purchasePrice, service, devise);

    // The hint reads the prices as typed: a markup on the purchase price.
    const std::optional<double> sale = lireNombreSaisi(m_salePrice->text());
    const std::optional<double> purchase = lireNombreSaisi(m_purchasePrice->text());
    QString hint;
    QColor colour = AppColors::offline;
    // With a packaging choice the two prices may be for different quantities, so their difference
    // would mean nothing. Requiring a purchase price above 0 also protects the division: a sale at
    // 1 500 for a purchase at 1 200 gains 300, and 300 / 1 200 gives 25 %.
    if (!applies && sale && purchase && *sale > 0 && *purchase > 0) {
        const double d = *sale - *purchase;
        if (d < 0) {
            hint = QStringLiteral("Attention : vous vendez moins cher que vous n'achetez — vous perdez ")
                + formatMoneyForDocument(-d, m_shop.currency) + QStringLiteral(" sur chaque.");
        } else if (d > 0) {
            hint = QStringLiteral("Vous gagnez ") + formatMoneyForDocument(d, m_shop.currency)
                + QStringLiteral(" sur chaque (") + formatPercent(d / *purchase, PercentRounding::wholeOfFraction)
                + QStringLiteral(" de marge sur l'achat).");
            colour = AppColors::primary;
        } else {
            hint = QStringLiteral("Vous ne gagnez rien sur ce produit (prix de vente = prix d'achat).");
        }
    }
    m_margin->setText(hint);
    setTextColor(m_margin, colour);
    m_margin->setVisible(!hint.isEmpty());

    const bool noSerial = !m_serial->isChecked();
    // Each condition for the kinds of product leaves out the box's own tick: a ticked box stays on
    // view and can be unticked, while the others disappear.
    m_batches->setVisible(!variants && !service && !parts && noSerial);
    m_batchesHint->setVisible(m_batches->isVisibleTo(m_form));
    m_variants->setVisible(noSerial && !batches && !service && !parts);
    m_variantsHint->setVisible(m_variants->isVisibleTo(m_form));
    m_axis1->setVisible(variants);
    m_axis2->setVisible(variants);
    m_service->setVisible(!variants && !batches && !parts && noSerial);
    m_serviceHint->setVisible(m_service->isVisibleTo(m_form));
    // This box is on view for a service alone. Its tick may outlive the service's, which is why
    // `submit` asks for both.
    m_freePrice->setVisible(service);
    m_freePriceHint->setVisible(service);
    m_parts->setVisible(!variants && !batches && !service && noSerial);
    m_partsHint->setVisible(m_parts->isVisibleTo(m_form));

    QString note;
    // The order decides which note wins. Serial tracking leaves the note empty because the number
    // collector takes that place on the form.
    if (service)
        note = QStringLiteral("Pas de stock à suivre pour un service — ce produit reste toujours vendable.");
    else if (serial)
        note = QString();
    else if (variants)
        note = QStringLiteral("Le stock se saisit par déclinaison, à l'écran suivant.");
    else if (parts)
        note = QStringLiteral("Le stock se compte en produits complets, à l'écran suivant.");
    else if (batches)
        note = QStringLiteral("Le stock se réceptionne par lot, à l'écran suivant.");
    m_stockNote->setText(note);
    m_stockNote->setVisible(!note.isEmpty());
    m_collector->setVisible(!service && serial);
    // The plain stock field is for products whose stock is a single quantity typed here. `submit`
    // chooses the starting stock by the same cases, so the two conditions have to change together.
    m_initialStock->setVisible(!service && !serial && !variants && !parts && !batches);
    m_initialStock->edit()->setPlaceholderText(
        decimalsAllowed() ? QStringLiteral("Quantité décimale acceptée, ex. 2,5") : QString());
    m_minStock->setVisible(!service);
    m_serial->setVisible(!applies && !variants && !batches && !service && !parts);
    m_serialHint->setVisible(m_serial->isVisibleTo(m_form));

    // A warning in the place of an error: a taken code never stops the creation.
    QList<Product> known = m_existingProducts;
    // Until the catalogue has been read, the known products are just those of this series, and the
    // warning can cover no others.
    const std::optional<Product> holder = m_codeDetector.quiPorte(known, m_barcode->text());
    warnOfTakenBarcode(m_barcode, holder);

    m_expiry->setVisible(!batches && !service);

    m_packagingSize->setVisible(unitRequiresPackagingSize(m_unit->unit()));
    m_packagingSize->labelWidget()->setText(
        packagingSizeLabelFor(m_unit->unit()).value_or(QStringLiteral("Taille du conditionnement"))
        + QStringLiteral(" — optionnel"));

    // `m_error` holds the message and this is where it is drawn, so code that changes it has to
    // call `refresh` afterwards.
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    m_add->setLoading(m_saving);
    m_add->setDisabledFlag(m_saving);
    // Variants, batches and parts each lead to a screen of their own, which would break the chain
    // of entries. A screen opened with a barcode is meant for that one product.
    m_addAnother->setVisible(!variants && !batches && !parts && !m_initialBarcode);
    m_addAnother->setEnabled(!m_saving);
    const qsizetype n = m_series.size();
    // One product gives "Terminer (1 ajouté)", two give "Terminer (2 ajoutés)"; with none the
    // button is hidden.
    m_finish->setText(QStringLiteral("Terminer (") + QString::number(n) + QStringLiteral(" ajouté")
        + (n >= 2 ? QStringLiteral("s") : QString()) + QLatin1Char(')'));
    m_finish->setVisible(n >= 1);
    m_finish->setEnabled(!m_saving);
    rebuildModes();
}

// The signal goes out once, when the last load has ended, in whatever order they finish.
void AddProductScreen::loadEnded()
{
    m_loadsLeft -= 1;
    if (m_loadsLeft == 0)
        emit chargementsTermines();
}

QCoro::Task<> AddProductScreen::loadCustomUnits()
{
    const ScreenGuard guard(this);
    // The task is kept in a local, so it lives in the coroutine's frame for as long as the await
    // lasts.
    auto reading = m_unit->loadCustomUnits();
    co_await guard(reading);
    loadEnded();
}

QCoro::Task<> AddProductScreen::loadExistingProducts()
{
    const ScreenGuard guard(this);
    auto reading = readOrNone(m_container.read(catalogRepositoryProvider).localProducts(m_shop.id));
    const std::optional<QList<Product>> products = co_await guard(reading);
    // When the reading gives nothing, `m_existingLoaded` stays false and the tip stays hidden, but
    // the load still counts as ended.
    if (products) {
        // The products of this series are added to what was read, so one created while the reading
        // was under way is still known to the barcode check.
        m_existingProducts = *products + m_series;
        m_existingLoaded = true;
        refresh();
    }
    loadEnded();
}

QCoro::Task<> AddProductScreen::loadShopCategories()
{
    const ScreenGuard guard(this);
    auto reading = m_category->loadShopCategories(m_container, m_shop.id);
    co_await guard(reading);
    loadEnded();
}

// The message takes the place of the one on display instead of waiting behind it. Without a
// navigator nothing is shown.
void AddProductScreen::showMessage(const QString& text, int durationMs)
{
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        SnackBar bar;
        bar.message = text;
        bar.durationMs = durationMs;
        navigator->showSnackBar(bar);
    }
}

// Creates the product first, then does what its kind needs: a photo, variants, batch tracking,
// parts, or the next entry of a series. Whatever fails after the creation is told as a message
// about a saved product, not as an error of the form.
QCoro::Task<> AddProductScreen::submit(bool continuer)
{
    // The flags are tested before the validation, so a tap during a save or a closing does not
    // even touch the form's error texts.
    if (m_saving || m_closing || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    // Set before the first await and shown at once by `refresh`, so the buttons are already
    // disabled when control returns to the event loop.
    m_saving = true;
    m_error.reset();
    refresh();

    // Everything typed is copied into locals and into `fiche` before the first await; what is
    // changed in the form while the request runs does not mix into this product.
    const bool batches = m_batches->isChecked();
    const bool variants = m_variants->isChecked();
    const bool service = m_service->isChecked();
    const bool parts = m_parts->isChecked();
    // Visibility stands for the other conditions of `refresh`: a tick whose box was hidden by a
    // packaging choice does not turn tracking on.
    const bool serial = m_serial->isChecked() && m_serial->isVisibleTo(m_form);
    const std::optional<double> size = packagingSizeValue();
    ProductCreatedPayload fiche;
    fiche.name = m_name->text().trimmed();
    const QString unit = m_unit->unit();
    fiche.unitOfMeasure = unit;
    fiche.salePrice
        = resolveRetailPrice(m_saleMode->mode(), size, unit, lireNombreSaisi(m_salePrice->text()).value_or(0));
    if (const std::optional<double> purchase = lireNombreSaisi(m_purchasePrice->text()))
        // A service's cost is what the service costs, never per packaging.
        fiche.purchasePrice = service ? *purchase : resolveRetailPrice(m_purchaseMode->mode(), size, unit, *purchase);
    // With serial numbers the stock is their count: three numbers give 3. For variants, batches
    // and parts it stays 0 here, as their stock is entered on the next screen.
    double initialStock = 0;
    if (serial)
        initialStock = m_serialNumbers.size();
    else if (!variants && !batches && !service && !parts)
        initialStock = resolveRetailQuantity(
            m_stockMode->mode(), size, unit, lireNombreSaisi(m_initialStock->text()).value_or(0));
    fiche.minStock = service
        ? 0
        : resolveRetailQuantity(m_stockMode->mode(), size, unit, lireNombreSaisi(m_minStock->text()).value_or(0));
    fiche.category = m_category->category();
    fiche.barcode = trimmedOrNone(m_barcode->text());
    fiche.description = trimmedOrNone(m_description->text());
    // The date field is hidden for batches and services, so a date picked before the tick is left
    // out.
    fiche.expiryDate = isoDate(batches || service ? std::nullopt : m_expiry->date());
    fiche.packagingSize = size;
    const WholesaleInput wholesale = m_wholesale->input();
    fiche.wholesalePrice = wholesale.price;
    fiche.wholesaleMinQuantity = wholesale.minQuantity;
    fiche.isService = service;
    fiche.freePrice = service && m_freePrice->isChecked();
    fiche.tracksSerialNumbers = serial;
    // Numbers collected before the tracking was turned off are not sent.
    const QStringList serialNumbers = serial ? m_serialNumbers : QStringList();
    const QString axis1 = m_axis1->text().trimmed();
    const std::optional<QString> axis2 = trimmedOrNone(m_axis2->text());
    const std::optional<ProductPhoto> photo = m_photoPicked;

    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    // Marks the point of no return: it is empty until the creation has succeeded, and the last
    // handler uses it to tell a failed creation from a failed follow-up.
    std::optional<Product> created;
    try {
        auto adding = catalog.addProduct(m_shop.id, fiche, initialStock, serialNumbers);
        created = co_await guard(adding);
        if (photo) {
            auto sending
                = sendProductPhoto(catalog, *photo, created->id, m_shop.id, QStringLiteral("Produit enregistré"));
            const std::optional<QString> notSent = co_await guard(sending);
            // A photo that was not sent is announced, and the rest of the steps go on.
            if (notSent)
                showMessage(*notSent, 4000);
        }
        if (variants) {
            std::exception_ptr failure;
            // This step has its own handler so that its failure comes with words and advice about
            // variants, instead of the general message of the outer one.
            try {
                auto enabling = catalog.enableVariants(created->id, m_shop.id, axis1, axis2, {});
                co_await guard(enabling);
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (failure) {
                produitCreeSansLaSuite(*created, QStringLiteral("les déclinaisons n'ont pas pu être activées"), failure,
                    QStringLiteral("Une fois le produit arrivé sur le serveur, ouvrez-le dans le catalogue, touchez « "
                                   "Modifier » puis « Déclinaisons »."));
            } else {
                // `created` dates from before the variants were enabled, so the next screen gets a
                // copy that carries the axis names.
                Product product = *created;
                product.variantAxis1Label = axis1;
                product.variantAxis2Label = axis2;
                finish({ product, ProductFollowUp::variants });
            }
        } else if (batches) {
            std::exception_ptr failure;
            std::optional<Product> tracked;
            try {
                auto enabling = catalog.enableBatchTracking(created->id, m_shop.id);
                // Unlike the variants, this call gives back the product, and that newer value is
                // the one passed on.
                tracked = co_await guard(enabling);
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            if (failure)
                produitCreeSansLaSuite(*created, QStringLiteral("le suivi par lots n'a pas pu être activé"), failure);
            else
                finish({ *tracked, ProductFollowUp::batches });
        } else if (parts) {
            finish({ *created, ProductFollowUp::parts });
        } else if (continuer) {
            preparerLeSuivant(*created);
        } else {
            finish({ *created, std::nullopt });
        }
    } catch (const std::exception&) {
        // Once the product exists, keeping the form open for a retry would create it a second
        // time; it is therefore closed with an explanation. Without a product, the error is shown
        // in the form and the input stays.
        if (created)
            produitCreeSansLaSuite(
                *created, QStringLiteral("la suite de la saisie n'a pas pu être faite"), std::current_exception());
        else
            m_error = serverMessageOr(
                std::current_exception(), QStringLiteral("Impossible d'ajouter le produit. Réessayez."));
    }
    // `finish` runs up to its first suspension before control comes back here, so `m_closing` is
    // already set and still blocks a new submission after this reset.
    m_saving = false;
    refresh();
    // Sent after a success and after a failure alike, but not for a call turned away at the top.
    emit creationTerminee();
}

// Throws the stored error again to choose the reason by its type: a creation still waiting to
// reach the server, a `StateError` whose own text is shown, or anything else through
// `serverMessageOr`. The message reads "Produit enregistré, mais …", then the reason and any
// advice, and the screen closes without a follow-up.
void AddProductScreen::produitCreeSansLaSuite(
    const Product& product, const QString& words, std::exception_ptr error, const QString& conseil)
{
    QString reason;
    try {
        std::rethrow_exception(error);
    } catch (const CreationNonArrivee&) {
        reason = QStringLiteral(
            "Le produit n'est pas encore arrivé sur le serveur (connexion lente ou coupée) : il partira seul.");
    } catch (const StateError& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = serverMessageOr(error, QStringLiteral("Réessayez depuis la fiche du produit."));
    }
    QString text = QStringLiteral("Produit enregistré, mais ") + words + QStringLiteral(". ") + reason;
    if (!conseil.isEmpty())
        text += QLatin1Char(' ') + conseil;
    showMessage(text, 10000);
    finish({ product, std::nullopt });
}

// Empties what belongs to one product, while the category and the unit are left as they are for
// the next one of the series.
void AddProductScreen::preparerLeSuivant(const Product& product)
{
    m_series.append(product);
    for (FormField* field : m_form->fields())
        field->setErrorText(QString());
    for (TextFormField* field : { m_name, m_salePrice, m_purchasePrice, m_barcode, m_description, m_packagingSize })
        field->setText(QString());
    m_wholesale->clear();
    m_initialStock->setText(QStringLiteral("0"));
    m_minStock->setText(QStringLiteral("0"));
    m_expiry->clear();
    m_photoPicked.reset();
    m_photo->setCurrentPhoto(std::nullopt);
    // The boxes for variants, batches and parts are not in this list, since `submit` comes here
    // when all three are off. The blocker keeps each untick from starting a `refresh`; the one at
    // the end covers them together.
    for (QCheckBox* box : { m_serial, m_service, m_freePrice }) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    m_serialNumbers.clear();
    m_collector->setSerialNumbers({});
    m_error.reset();
    // A new list, so that the code index is built again with this product's barcode taken.
    m_existingProducts = QList<Product>(m_existingProducts) << product;
    showMessage(QStringLiteral("« ") + product.name + QStringLiteral(" » ajouté (") + QString::number(m_series.size())
            + QStringLiteral(" dans cette série). Au suivant !"),
        3000);
    refresh();
    // Brings the name field back into view and ready for typing, so the next product can be
    // entered at once.
    m_scroll->verticalScrollBar()->setValue(0);
    m_name->edit()->setFocus();
}

// Serves the back arrow and the "Terminer" button. After a series it closes with the last product
// as the result and asks nothing, as everything added is already saved; otherwise the navigator's
// asking close is used.
void AddProductScreen::goBack()
{
    if (m_saving || m_closing)
        return;
    if (!m_series.isEmpty()) {
        finish({ m_series.last(), std::nullopt });
        return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->closeAsking(this);
}

// Sets the flag and the result before anything can suspend, so taps are ignored from then on and
// the result is in place when the screen closes.
QCoro::Task<> AddProductScreen::finish(ProductCreationResult result)
{
    m_closing = true;
    m_result = result;
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The follow-up opens over the form, which closes with true once it is done.
    if (result.followUp) {
        // When there is no screen for the follow-up, the form closes straight away.
        if (QWidget* next = ecranDeLaSuite(m_container, m_shop, result.product, *result.followUp)) {
            auto opening = navigator->push(next);
            co_await guard(opening);
        }
    }
    // The navigator is looked up again because the form may have left it while the follow-up was
    // open.
    if (Navigator* still = Navigator::of(this))
        still->close(this, true);
}

#include "moc_add_product_screen.cpp"
