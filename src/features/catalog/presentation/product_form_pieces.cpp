/*
 * Supplies the smaller parts of a product form: text field helpers, checks on typed numbers, the
 * photo upload message, and the rows for expiry date, unit of measure and category. The unit and
 * category fields work at once from built-in lists, then a separate load call adds the entries of
 * the organisation or shop. A failed load leaves the present list alone, and a late one keeps the
 * user's choice. The three widgets update their state and display before they emit their signal,
 * so a listener can read the new value directly.
 */
#include "features/catalog/presentation/product_form_pieces.h"

#include "core/providers/core_providers.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/product_category.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/presentation/product_form_fields.h"
#include "features/shop/data/shop_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stands in the unit list beside real codes and ids, so it must differ from them; the field
// catches it and does not keep it as the unit.
const QString addCustomUnitChoice = QStringLiteral("__add_custom_unit__");
// Compared as text with the drop-down's value to decide whether the free category field is shown
// and read.
const QString otherCategories = QStringLiteral("Autres");

} // namespace

QLabel* productFormHint(const QString& text)
{
    auto* label = wrappingLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::onSurfaceVariant.name()));
    return label;
}

TextFormField* productTextField(const QString& label, const QString& key, const QString& text)
{
    auto* field = new TextFormField(label);
    field->setObjectName(key);
    field->setText(text);
    return field;
}

// Returns an empty string for a valid price, and zero is valid. With `optional`, blank text passes
// before it reaches the number reader.
QString typedPriceError(const QString& text, bool optional)
{
    if (optional && text.trimmed().isEmpty())
        return {};
    const std::optional<double> value = lireNombreSaisi(text);
    return !value || *value < 0 ? QStringLiteral("Entrez un prix valide.") : QString();
}

// Blank text gets no exemption here, unlike an optional price. A value of 2.5 passes the first
// test, then is refused if the unit allows no decimals; 2 passes both.
QString typedStockError(const QString& text, bool decimalsAllowed, const QString& message)
{
    const std::optional<double> value = lireNombreSaisi(text);
    if (!value || *value < 0)
        return message;
    if (hasFractionalPart(*value) && !decimalsAllowed)
        return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
    return {};
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

void labelPurchasePrice(TextFormField* field, bool service, const QString& currency)
{
    field->labelWidget()->setText(service
            ? QStringLiteral("Coût du service (") + currency + QStringLiteral(") — optionnel")
            : QStringLiteral("Prix d'achat (") + currency + QStringLiteral(") — optionnel"));
    // The placeholder is set in both cases so that going back from service to product removes the
    // service example.
    field->edit()->setPlaceholderText(
        service ? QStringLiteral("Ce que cette prestation vous coûte (encre, pièces...).") : QString());
}

// Passing no holder clears an earlier warning, so this should be called after a lookup that finds
// nothing too.
void warnOfTakenBarcode(TextFormField* barcode, const std::optional<Product>& holder)
{
    barcode->setErrorText(
        holder ? QStringLiteral("Déjà utilisé par « ") + holder->name + QStringLiteral(" »") : QString());
}

// Returns none on success and a text to show on failure, rather than throwing: the product is
// already saved, and `saved` opens the sentence that says so. The catalog is held by reference and
// must outlive the upload.
QCoro::Task<std::optional<QString>> sendProductPhoto(
    CatalogRepository& catalog, ProductPhoto photo, QString productId, QString shopId, QString saved)
{
    std::exception_ptr failure;
    try {
        // The file extension is whatever follows the last slash of the type: "image/jpeg" gives
        // "produit.jpeg".
        auto uploading = catalog.uploadProductPhoto(photo.bytes, photo.contentType,
            QStringLiteral("produit.") + photo.contentType.section(QLatin1Char('/'), -1), productId, shopId);
        co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    co_return saved + QStringLiteral(", mais la photo n'a pas pu être envoyée. ")
        + serverMessageOr(failure, QStringLiteral("Vous êtes hors ligne : ajoutez-la plus tard."));
}

ExpiryDateRow::ExpiryDateRow(ProviderContainer& container, std::optional<QDateTime> date, QWidget* parent)
    : QWidget(parent), m_container(container), m_date(std::move(date))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel;
    row->addWidget(m_text, 1);
    auto* calendar = new QToolButton;
    calendar->setObjectName(QStringLiteral("choisirPeremption"));
    calendar->setIcon(appIcon(AppIcon::calendar, AppColors::onSurfaceVariant));
    connect(calendar, &QToolButton::clicked, this, [this] { pick(); });
    row->addWidget(calendar);
    m_clear = new QToolButton;
    m_clear->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    connect(m_clear, &QToolButton::clicked, this, &ExpiryDateRow::clear);
    row->addWidget(m_clear);
    render();
}

void ExpiryDateRow::clear()
{
    m_date.reset();
    render();
    emit changed();
}

void ExpiryDateRow::render()
{
    m_text->setText(m_date ? QStringLiteral("Date de péremption : ") + m_date->toString(QStringLiteral("dd/MM/yyyy"))
                           : QStringLiteral("Date de péremption — optionnelle"));
    m_clear->setVisible(m_date.has_value());
}

QCoro::Task<> ExpiryDateRow::pick()
{
    const ScreenGuard guard(this);
    const QDate today = clockOf(m_container).now().toLocalTime().date();
    // A date already past opens the calendar on today, its first day.
    QDate initial = today;
    // Compared as local days, so the time of day plays no part. If today is 10 March, a date of 5
    // March opens the calendar on the 10th and one of 20 March on the 20th.
    if (m_date && m_date->toLocalTime().date() >= today)
        initial = m_date->toLocalTime().date();
    auto picking = ChoixDuJour::choisir(this, initial, today, QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await guard(picking);
    // Closing the calendar without a day keeps the present date and emits nothing; clear() is the
    // way to remove it.
    if (!day)
        co_return;
    // Stored as midnight, local time, of the chosen day.
    m_date = QDateTime(*day, QTime(0, 0));
    render();
    emit changed();
}

UnitOfMeasureField::UnitOfMeasureField(
    ProviderContainer& container, QString organizationId, QString unit, QWidget* parent)
    : DropdownFormField(QStringLiteral("Unité de mesure"), parent),
      m_container(container),
      m_organizationId(std::move(organizationId)),
      m_unit(std::move(unit))
{
    setObjectName(QStringLiteral("uniteDeMesure"));
    connect(this, &DropdownFormField::chosen, this, [this](const QString& value) {
        if (value == addCustomUnitChoice) {
            // The drop-down now shows the "add" entry, so the list is rebuilt to put m_unit back
            // before the dialog opens. If the dialog is cancelled, the earlier unit is still shown
            // and still held.
            setItems();
            addCustomUnit();
            return;
        }
        m_unit = value;
        emit unitChanged();
    });
    setItems();
}

// Rebuilds the whole list from m_customUnits and m_unit, so both must be up to date before the
// call. The "add" entry goes last.
void UnitOfMeasureField::setItems()
{
    QList<Choice> items;
    QStringList values;
    for (const BuiltInUnit& unit : builtInUnits()) {
        items.append({ unit.code, unit.label });
        values.append(unit.code);
    }
    for (const CustomUnit& unit : m_customUnits) {
        items.append({ unit.id, unit.name });
        values.append(unit.id);
    }
    // A unit whose list has not arrived, or that is no longer offered, still shows.
    if (!values.contains(m_unit))
        items.append({ m_unit, unitLabelFor(m_unit) });
    items.append({ addCustomUnitChoice, QStringLiteral("+ Ajouter une unité...") });
    // Blocks this field's signals, unitChanged included, until the function returns. Callers
    // therefore emit unitChanged after it, not before.
    const QSignalBlocker quiet(this);
    setChoices(items);
    setValue(m_unit);
}

QCoro::Task<> UnitOfMeasureField::loadCustomUnits()
{
    const ScreenGuard guard(this);
    auto reading = readOrNone(m_container.read(customUnitRepositoryProvider).listCustomUnits(m_organizationId));
    const std::optional<QList<CustomUnit>> units = co_await guard(reading);
    if (!units)
        co_return;
    m_customUnits = *units;
    registerCustomUnits(m_customUnits);
    setItems();
    // Sent although m_unit keeps its value: listeners should take it as a cue to read the unit and
    // its label again, not as proof of a new choice.
    emit unitChanged();
}

QCoro::Task<> UnitOfMeasureField::addCustomUnit()
{
    const ScreenGuard guard(this);
    auto asking = showAddCustomUnitDialog(this, m_container, m_organizationId);
    const std::optional<CustomUnit> unit = co_await guard(asking);
    if (!unit)
        co_return;
    m_customUnits.append(*unit);
    registerCustomUnits(m_customUnits);
    m_unit = unit->id;
    setItems();
    emit unitChanged();
}

CategoryFields::CategoryFields(std::optional<QString> category, QWidget* parent)
    : QWidget(parent), m_category(std::move(category)), m_options(defaultCategories())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_dropdown = new DropdownFormField(QStringLiteral("Catégorie / rayon"));
    m_dropdown->setObjectName(QStringLiteral("categorie"));
    layout->addWidget(m_dropdown);
    connect(m_dropdown, &DropdownFormField::chosen, this, [this](const QString& value) { choose(value); });
    m_custom
        = productTextField(QStringLiteral("Catégorie personnalisée — optionnel"), QStringLiteral("categoriePerso"));
    layout->addWidget(m_custom);
    // Typing a category is a choice too: a late list of options leaves it alone.
    connect(m_custom->edit(), &QLineEdit::textEdited, this, [this] { m_picked = true; });
    m_help = productFormHint(QStringLiteral(
        "Un intitulé précis (ex. \"Cosmétiques\", \"Jouets\") aide à retrouver ce produit lors de l'inventaire — "
        "laissé vide, il rejoint \"Sans catégorie\" avec tous les autres."));
    m_help->setObjectName(QStringLiteral("aide-categorie"));
    layout->addWidget(m_help);
    m_value = resolveCategoryDropdownValue(m_category, m_options);
    // A category that resolves to "Autres" keeps its own name in the free field. If "Jouets"
    // resolves that way, the field is filled with "Jouets" and category() returns it unchanged.
    m_custom->setText(m_value == otherCategories ? m_category.value_or(QString()) : QString());
    showChoices();
    render();
}

void CategoryFields::choose(const QString& value)
{
    m_value = value;
    m_picked = true;
    m_dropdown->setValue(m_value);
    render();
    emit changed();
}

// None is possible only under "Autres" with a blank free field; other choices are returned as they
// stand.
std::optional<QString> CategoryFields::category() const
{
    return m_value == otherCategories ? trimmedOrNone(m_custom->text()) : std::optional(m_value);
}

void CategoryFields::showChoices()
{
    QList<DropdownFormField::Choice> choices;
    for (const QString& option : m_options)
        choices.append({ option, option });
    // Filling the list is not a choice by the user; without the blocker, a signal from it could
    // reach choose() and set m_picked.
    const QSignalBlocker quiet(m_dropdown);
    m_dropdown->setChoices(choices);
    m_dropdown->setValue(m_value);
}

void CategoryFields::render()
{
    const bool custom = m_value == otherCategories;
    m_custom->setVisible(custom);
    m_help->setVisible(custom);
}

QCoro::Task<> CategoryFields::loadShopCategories(ProviderContainer& container, QString shopId)
{
    const ScreenGuard guard(this);
    auto reading = readOrNone(container.read(shopRepositoryProvider).listCategories(shopId));
    const std::optional<QList<ShopCategory>> categories = co_await guard(reading);
    if (!categories)
        co_return;
    QStringList names;
    for (const ShopCategory& c : *categories)
        names.append(c.name);
    m_options = mergeCategoryOptions(names);
    // Without a choice by the user, the original category is resolved again, since it may now
    // match one of the shop's own. This is why m_category is kept apart from m_value. setText does
    // not emit textEdited, so filling the free field here does not count as a choice.
    if (!m_picked) {
        m_value = resolveCategoryDropdownValue(m_category, m_options);
        m_custom->setText(m_value == otherCategories ? m_category.value_or(QString()) : QString());
    }
    showChoices();
    render();
    emit changed();
}

#include "moc_product_form_pieces.cpp"
