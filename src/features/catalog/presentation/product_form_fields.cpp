/*
 * Builds the larger inputs of a product form: the choice between retail sub-unit and whole
 * packaging, the wholesale block, the photo, and the dialog that creates a custom unit. The
 * wholesale block keeps no copy of the form's packaging: it asks for it through a callback when it
 * validates, reads or redraws, so the form has to call refresh() once the size or unit changes. A
 * chosen mode is stored first, then travels through callbacks to refresh(), which remakes the
 * drop-down that sent it. The photo field reports picks and removals to its owner and uploads
 * nothing itself. The unit dialog hands its result back through its closing value.
 */
#include "features/catalog/presentation/product_form_fields.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/packaging_rules.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/product_form_pieces.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

DropdownFormField* modeField(const QString& label, const QString& mode, std::function<void(QString)> onChosen,
    const QString& retailEntry, const QString& packageEntry)
{
    auto* field = new DropdownFormField(label);
    field->setChoices({ { kModeRetail, retailEntry }, { kModePackage, packageEntry } });
    field->setValue(mode);
    // Connected after setValue, so putting the initial mode in place cannot reach onChosen.
    QObject::connect(field, &DropdownFormField::chosen, field, [onChosen](const QString& value) { onChosen(value); });
    return field;
}

// `size` must hold a value, since it is dereferenced unchecked; both callers test
// packagingUnitChoiceApplies first. With the labels "Carton" and "pièce" and a size formatted as
// "12", the entry reads "Carton entier (= 12 pièce)".
QString packageEntry(std::optional<double> size, const QString& unit)
{
    return unitLabelFor(unit) + QStringLiteral(" entier (= ") + formatQuantity(*size) + QLatin1Char(' ')
        + retailUnitLabelFor(unit).value_or(QString()) + QLatin1Char(')');
}

// Bytes that cannot be decoded give a fully transparent square rather than a null pixmap, so the
// caller can set the result without a check.
QPixmap roundedThumbnail(const QByteArray& bytes, int side)
{
    const QImage image = QImage::fromData(bytes);
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    if (image.isNull())
        return result;
    // Expanding makes the shorter side equal to `side` and lets the longer one overflow; the
    // source rectangle below then cuts out the centre. For a side of 72, a 200 x 100 image becomes
    // 144 x 72 and is read from x = (144 - 72) / 2 = 36, y = 0.
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
    // The clip must be set before drawing: it is what rounds the corners, and the pixels outside
    // it keep the transparent fill.
    painter.setClipPath(path);
    painter.drawImage(
        QPoint(0, 0), scaled, QRect((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
    return result;
}

// What was typed in the unit dialog, copied out of its widgets so that the request does not read
// them again while it runs. `sizeLabel` is set only with `packaging`, and `subUnit` only when
// retail sale was ticked.
struct UniteSaisie
{
    QString organizationId;
    QString name;
    bool decimal = false;
    bool packaging = false;
    std::optional<QString> sizeLabel;
    std::optional<QString> subUnit;
};

// Sends the new unit and settles the dialog: success closes it with the unit as its answer,
// failure leaves it open with the typed text for another try. The arguments are taken by value
// because the coroutine outlives the click that starts it; the container is a plain pointer and
// must outlive the request.
QCoro::Task<> creerLUnite(ProviderContainer* c, QPointer<AppDialog> dialog, UniteSaisie saisie, QPointer<QLabel> error,
    QPointer<LoadingFilledButton> add, QPointer<QPushButton> cancel)
{
    const ScreenGuard guard(dialog);
    std::optional<CustomUnit> created;
    std::exception_ptr failure;
    // Only exceptions derived from std::exception become a message in the dialog; one of another
    // type leaves the coroutine.
    try {
        auto task = c->read(customUnitRepositoryProvider)
                        .createCustomUnit(saisie.organizationId, saisie.name, saisie.decimal, saisie.packaging,
                            saisie.sizeLabel, saisie.subUnit);
        created = co_await guard(task);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (created) {
        Navigator::of(dialog)->close(dialog, QVariant::fromValue(*created));
        co_return;
    }
    error->setText(messageOuRepli(failure,
        QStringLiteral("Impossible de créer cette unité. Vérifiez votre connexion (et que ce nom n'est pas déjà "
                       "utilisé) et réessayez.")));
    error->show();
    // Undoes what the add action did before the request, so that the user can try again or cancel.
    add->setLoading(false);
    cancel->setEnabled(true);
}

} // namespace

DropdownFormField* packagingPriceModeField(const QString& label, const QString& mode,
    std::function<void(QString)> onChosen, std::optional<double> packagingSize, const QString& unitCode)
{
    // This test must come before the entries are built, because packageEntry dereferences the
    // size. A null result means "no choice to offer", and callers have to check for it.
    if (!packagingUnitChoiceApplies(packagingSize, unitCode))
        return nullptr;
    return modeField(label, mode, std::move(onChosen),
        QStringLiteral("1 ") + retailUnitLabelFor(unitCode).value_or(QString()),
        QStringLiteral("1 ") + packageEntry(packagingSize, unitCode));
}

DropdownFormField* packagingUnitModeField(const QString& mode, std::function<void(QString)> onChosen,
    std::optional<double> packagingSize, const QString& unitCode, const QString& label)
{
    if (!packagingUnitChoiceApplies(packagingSize, unitCode))
        return nullptr;
    // Unlike the price version, the entries carry no leading "1 ": they name the unit a quantity
    // is counted in, not what one price buys.
    return modeField(label, mode, std::move(onChosen),
        retailUnitLabelFor(unitCode).value_or(QString()) + QStringLiteral(" (au détail)"),
        packageEntry(packagingSize, unitCode));
}

PackagingModeHolder::PackagingModeHolder(
    Kind kind, QString label, QString mode, std::function<void()> onChosen, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_label(std::move(label)), m_mode(std::move(mode)), m_onChosen(std::move(onChosen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hidden until rebuild() has a drop-down to show, so the empty holder takes no room in the
    // form's layout.
    hide();
}

void PackagingModeHolder::rebuild(const ProductFormPackaging& packaging, bool offered)
{
    // The old drop-down may be the one whose choice asked for this: it goes once its signal is over.
    for (QWidget* old : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        // Detaching takes the old field out of the layout and out of the next search for direct
        // children at once, although its deletion waits for the event loop. Without it, two
        // rebuilds in a row would find the same field twice.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The mode is stored before the callback runs, because the callback may come straight back
    // here. In the wholesale block, choosing the packaging entry sets m_mode, then refresh() reads
    // that mode for the quantity label and calls rebuild(), which builds a new drop-down already
    // set to it.
    auto choose = [this](QString mode) {
        m_mode = std::move(mode);
        if (m_onChosen)
            m_onChosen();
    };
    DropdownFormField* field = nullptr;
    if (offered)
        field = m_kind == Kind::price ? packagingPriceModeField(m_label, m_mode, choose, packaging.size, packaging.unit)
                                      : packagingUnitModeField(m_mode, choose, packaging.size, packaging.unit, m_label);
    if (field)
        layout()->addWidget(field);
    // The mode survives while no drop-down is shown: it is kept in m_mode, so a later rebuild for
    // a suitable packaging starts from the same choice.
    setVisible(field != nullptr);
}

WholesalePriceFields::WholesalePriceFields(std::function<ProductFormPackaging()> packaging)
    : m_packaging(std::move(packaging))
{
}

// Builds the block but does not call refresh(): until the form does, the mode drop-down stays
// hidden and the quantity label names no unit. The fields are created in display order, and the
// lambdas reach them through `block`, their parent once they are in its layout.
WholesalePriceFields* wholesalePriceFields(QString mode, std::optional<double> price, std::optional<double> minQuantity,
    std::function<ProductFormPackaging()> packaging, std::function<std::optional<double>()> retailPrice,
    std::function<void()> onModeChosen)
{
    auto* block = new WholesalePriceFields(std::move(packaging));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Tarif de gros (optionnel)"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(productFormHint(QStringLiteral(
        "Prix réduit appliqué automatiquement à partir d'une certaine quantité. Laissez vide si vous vendez au même "
        "prix quelle que soit la quantité.")));
    // The block refreshes itself before telling the form, so onModeChosen finds the label and
    // drop-down already in line with the new mode.
    block->m_mode = new PackagingModeHolder(PackagingModeHolder::Kind::price,
        QStringLiteral("Tarif de gros exprimé pour"), std::move(mode), [block, onModeChosen = std::move(onModeChosen)] {
            block->refresh();
            if (onModeChosen)
                onModeChosen();
        });
    layout->addWidget(block->m_mode);
    block->m_price = productTextField(
        QStringLiteral("Prix de gros"), QStringLiteral("prixDeGros"), price ? formatAmountForInput(*price) : QString());
    // The two inputs are checked against each other, so this validator reads m_minQuantity, which
    // is created further down; it must not run before the builder has finished. An error of none
    // is turned into an empty string, which stands for a valid field.
    block->m_price->setValidator([block, retailPrice = std::move(retailPrice)](const QString& t) {
        const ProductFormPackaging p = block->m_packaging();
        return validateWholesalePriceField(
            block->m_minQuantity->text(), block->mode(), p.size, t, retailPrice(), p.unit)
            .value_or(QString());
    });
    layout->addWidget(block->m_price);
    block->m_minQuantity = productTextField(QStringLiteral("À partir de"), QStringLiteral("gros-a-partir-de"),
        minQuantity ? formatQuantity(*minQuantity) : QString());
    block->m_minQuantity->setValidator([block](const QString& t) {
        const ProductFormPackaging p = block->m_packaging();
        return validateWholesaleMinQuantityField(t, block->mode(), p.size, block->m_price->text(), p.unit)
            .value_or(QString());
    });
    layout->addWidget(block->m_minQuantity);
    return block;
}

WholesaleInput WholesalePriceFields::input() const
{
    // The packaging is fetched at the time of the call, so the result follows the size and unit
    // the form holds now, even if refresh() has not run since.
    const ProductFormPackaging p = m_packaging();
    return resolveWholesaleInput(m_minQuantity->text(), mode(), p.size, m_price->text(), p.unit);
}

// Empties both amounts but leaves the chosen mode as it is.
void WholesalePriceFields::clear()
{
    m_price->setText(QString());
    m_minQuantity->setText(QString());
}

void WholesalePriceFields::refresh()
{
    const ProductFormPackaging p = m_packaging();
    const bool applies = packagingUnitChoiceApplies(p.size, p.unit);
    const std::optional<QString> retail = retailUnitLabelFor(p.unit);
    // The retail name is used if the unit has one and either no choice applies or the retail mode
    // is chosen; otherwise the packaging's own label is used, in lower case. With labels "Carton"
    // and "pièce" and a choice that applies, retail mode gives "À partir de (en pièce)" and
    // packaging mode "À partir de (en carton)".
    const QString unit = retail && (!applies || mode() == kModeRetail) ? *retail : unitLabelFor(p.unit).toLower();
    m_minQuantity->labelWidget()->setText(QStringLiteral("À partir de (en ") + unit + QLatin1Char(')'));
    m_minQuantity->edit()->setPlaceholderText(
        applies ? QStringLiteral("Ex. 1 ") + unit + QStringLiteral(" entier") : QString());
    m_mode->rebuild(p);
}

ProductPhotoField::ProductPhotoField(
    std::function<void(std::optional<ProductPhoto>)> onChanged, std::optional<QByteArray> currentPhoto, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_current(std::move(currentPhoto))
{
    setObjectName(QStringLiteral("photo-produit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Photo du produit (optionnel)"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    m_picture = new QLabel;
    m_picture->setFixedSize(72, 72);
    row->addWidget(m_picture);
    m_add = new QPushButton(QStringLiteral("Ajouter une photo"));
    m_add->setObjectName(QStringLiteral("ajouterPhoto"));
    m_replace = new QPushButton(QStringLiteral("Remplacer"));
    m_replace->setObjectName(QStringLiteral("remplacerPhoto"));
    m_remove = new QPushButton(QStringLiteral("Retirer"));
    m_remove->setObjectName(QStringLiteral("retirerPhoto"));
    m_remove->setProperty("tone", QStringLiteral("error"));
    for (QPushButton* b : { m_add, m_replace, m_remove }) {
        b->setProperty("variant", QStringLiteral("text"));
        row->addWidget(b);
    }
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_add, &QPushButton::clicked, this, [this] { pick(); });
    connect(m_replace, &QPushButton::clicked, this, [this] { pick(); });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // The flag is needed besides dropping the picked photo: without it, shownPhoto() would
        // fall back to m_current and the saved photo would reappear. The state is updated before
        // the callback, so an owner that calls shownPhoto() from it gets none.
        m_removed = true;
        m_picked.reset();
        render();
        m_onChanged(std::nullopt);
    });
    render();
}

// Meant for a photo that arrives after the field was built. It replaces only the saved photo, so
// an earlier pick or removal still decides what is shown, and the owner is not notified.
void ProductPhotoField::setCurrentPhoto(std::optional<QByteArray> bytes)
{
    m_current = std::move(bytes);
    render();
}

// The order carries the rule: a new pick wins, then a removal, then the saved photo. With saved
// photo A, picking B shows B, removing shows nothing rather than A, and picking C shows C.
std::optional<QByteArray> ProductPhotoField::shownPhoto() const
{
    if (m_picked)
        return m_picked;
    if (m_removed)
        return std::nullopt;
    return m_current;
}

void ProductPhotoField::render()
{
    const std::optional<QByteArray> shown = shownPhoto();
    m_picture->setVisible(shown.has_value());
    if (shown)
        m_picture->setPixmap(roundedThumbnail(*shown, 72));
    // Exactly one set of buttons is offered: adding when there is no photo, replacing and removing
    // when there is one. Bytes that cannot be decoded still count as a photo, so they can be
    // replaced or removed.
    m_add->setVisible(!shown);
    m_replace->setVisible(shown.has_value());
    m_remove->setVisible(shown.has_value());
}

QCoro::Task<> ProductPhotoField::pick()
{
    if (!demanderLaSourceDeLImage(this))
        co_return;
    const ScreenGuard guard(this);
    auto picking = pickImageFromUser(this);
    const std::optional<PickedImage> picked = co_await guard(picking);
    // Leaving here changes nothing: the photo shown before stays and the owner is not called. The
    // type is dereferenced below, so this check has to stay ahead of it.
    if (!picked || !isUploadableImageType(picked->contentType))
        co_return;
    m_picked = picked->bytes;
    // A new pick cancels an earlier removal.
    m_removed = false;
    render();
    m_onChanged(ProductPhoto { picked->bytes, *picked->contentType });
}

// The coroutine waits for the dialog's closing value, so `container` must outlive the dialog.
// Without a navigator above `context` no dialog is built and the answer is none.
QCoro::Task<std::optional<CustomUnit>> showAddCustomUnitDialog(
    QWidget* context, ProviderContainer& container, QString organizationId)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Ajouter une unité de mesure"));
    dialog->setObjectName(QStringLiteral("dialogue-unite"));
    auto* form = new Form;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* name = new TextFormField(QStringLiteral("Nom de l'unité (ex. \"Sac de charbon\")"));
    name->setObjectName(QStringLiteral("unite-nom"));
    name->setValidator(
        [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString(); });
    auto* decimal = new QCheckBox(QStringLiteral("Quantité décimale autorisée (ex. 2,5)"));
    auto* packaging = new QCheckBox(QStringLiteral("Porte une taille de conditionnement"));
    packaging->setObjectName(QStringLiteral("unite-conditionnement"));
    auto* sizeLabel = new TextFormField(QStringLiteral("Libellé du champ (ex. \"Nombre d'éléments dans le sac\")"));
    // The rule depends on the tick box, because the field is hidden while the box is clear; an
    // unconditional rule would block the form on a field the user cannot see. The sub-unit's
    // validator follows the same pattern.
    sizeLabel->setValidator([packaging](const QString& t) {
        return packaging->isChecked() && t.trimmed().isEmpty()
            ? QStringLiteral("Obligatoire pour une unité qui porte une taille de conditionnement.")
            : QString();
    });
    auto* retail = new QCheckBox(QStringLiteral("Vente au détail en sous-unité"));
    retail->setObjectName(QStringLiteral("unite-detail"));
    auto* subUnit = new TextFormField(QStringLiteral("Nom de la sous-unité (ex. \"pièce\")"));
    subUnit->setValidator([retail](const QString& t) {
        return retail->isChecked() && t.trimmed().isEmpty() ? QStringLiteral("Obligatoire pour la vente au détail.")
                                                            : QString();
    });
    auto* error = wrappingLabel();
    setTextColor(error, AppColors::error);
    error->hide();
    for (QWidget* w : std::initializer_list<QWidget*> { name, decimal, packaging, sizeLabel, retail, subUnit, error })
        formLayout->addWidget(w);
    // Clearing the packaging box also clears retail sale, which is hidden with it. That emits
    // toggled and enters this lambda a second time, but the nested call finds the box already
    // clear and goes no further. The visibilities are set afterwards, so they reflect the final
    // state of both boxes.
    auto refresh = [packaging, sizeLabel, retail, subUnit] {
        if (!packaging->isChecked())
            retail->setChecked(false);
        sizeLabel->setVisible(packaging->isChecked());
        retail->setVisible(packaging->isChecked());
        subUnit->setVisible(retail->isChecked());
    };
    QObject::connect(packaging, &QCheckBox::toggled, dialog, refresh);
    QObject::connect(retail, &QCheckBox::toggled, dialog, refresh);
    // The toggled signal fires only on a change, so the first state, with both boxes clear, has to
    // be applied by hand.
    refresh();
    dialog->content()->addWidget(form);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    auto* add = new LoadingFilledButton(QStringLiteral("Ajouter"));
    add->setObjectName(QStringLiteral("unite-ajouter"));
    dialog->content()->addWidget(add, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // A pointer, because the [=] capture below would copy the container itself if it were used
    // through the reference.
    ProviderContainer* c = &container;
    add->setAction([=]() -> void {
        if (!validerEtMontrer(form))
            return;
        add->setLoading(true);
        cancel->setEnabled(false);
        error->hide();
        // Text left in a field whose box was cleared again is not sent: the box decides, not the
        // text.
        UniteSaisie saisie { organizationId, name->text().trimmed(), decimal->isChecked(), packaging->isChecked(),
            packaging->isChecked() ? std::optional(sizeLabel->text().trimmed()) : std::nullopt,
            retail->isChecked() ? std::optional(subUnit->text().trimmed()) : std::nullopt };
        creerLUnite(c, dialog, saisie, error, add, cancel);
    });
    auto result = navigator->showDialog(dialog);
    // Has to come before the wait below, which suspends this coroutine until the dialog closes.
    name->edit()->setFocus();
    const QVariant answer = co_await std::move(result);
    // Cancelling closes the dialog without a value, so the conversion fails and the answer is
    // none; creerLUnite closes it with the created unit.
    if (!answer.canConvert<CustomUnit>())
        co_return std::nullopt;
    co_return answer.value<CustomUnit>();
}

#include "moc_product_form_fields.cpp"
