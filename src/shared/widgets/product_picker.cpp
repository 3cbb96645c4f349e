/*
 * Lets the user choose a product from a searchable bottom sheet, and offers a form field that
 * opens it. The sheet closes its own navigator entry with the chosen entry as the result; show
 * waits for that result and turns it into an optional, which the field stores and reports. Every
 * keystroke goes through render, which filters m_entries into m_shown, the list that the visible
 * rows are built from.
 */
#include "shared/widgets/product_picker.h"

#include "core/local_db/recherche_pliee.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

QList<ProductPickerEntry> filterPickerEntries(const QList<ProductPickerEntry>& entries, const QString& query)
{
    // The query is folded once, before the loop. One matching text is enough for an entry, which
    // is added once and keeps its place in the order; a blank query returns the whole list.
    const QString q = plierPourRecherche(query.trimmed());
    if (q.isEmpty())
        return entries;
    QList<ProductPickerEntry> found;
    for (const ProductPickerEntry& entry : entries) {
        if (std::any_of(entry.searchedTexts.cbegin(), entry.searchedTexts.cend(),
                [&q](const QString& text) { return contientLaRecherche(text, q); }))
            found.append(entry);
    }
    return found;
}

ProductPickerSheet::ProductPickerSheet(
    const QList<ProductPickerEntry>& entries, const QString& title, CreerProduit onCreer, QWidget* parent)
    : QWidget(parent), m_entries(entries), m_onCreer(std::move(onCreer))
{
    setObjectName(QStringLiteral("product-picker"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-produit-choix"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher par nom ou code-barres"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    if (m_onCreer) {
        m_create = new QPushButton(appIcon(AppIcon::add, AppColors::primary), QString());
        m_create->setObjectName(QStringLiteral("creer-produit"));
        m_create->setStyleSheet(QStringLiteral("text-align:left; padding:6px 12px;"));
        connect(m_create, &QPushButton::clicked, this, [this] { creer(); });
        layout->addWidget(m_create);
    }
    // A catalogue of thousands: only the rows in view are built, at each keystroke too.
    ListeEnColonnes::Options options;
    // No view is wide enough for two columns of this minimum width, so the products stay in a
    // single column.
    options.minColumn = std::numeric_limits<int>::max();
    options.rowSpacing = 6;
    // Starts with no items: m_shown is still empty until the call to render below. The callback
    // reads m_shown when a row is built, not now.
    m_list = new ListeEnColonnes(
        0, [this](int index) { return row(m_shown.at(index)); }, options);
    layout->addWidget(m_list, 1);
    m_empty = new QLabel;
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_empty, 1);
    connect(m_search, &QLineEdit::textChanged, this, &ProductPickerSheet::render);
    render();
    m_search->setFocus();
}

// The entries, title and callback are taken by value because a coroutine may outlive its caller's
// arguments; the context pointer is used only before the first wait.
QCoro::Task<std::optional<ProductPickerEntry>> ProductPickerSheet::show(
    QWidget* context, QList<ProductPickerEntry> entries, QString title, CreerProduit onCreer)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto showing = navigator->showBottomSheet(new ProductPickerSheet(entries, title, std::move(onCreer)));
    const QVariant chosen = co_await std::move(showing);
    // A sheet dismissed without a choice completes with an invalid QVariant, which ends here as no
    // entry.
    if (!chosen.canConvert<ProductPickerEntry>())
        co_return std::nullopt;
    co_return chosen.value<ProductPickerEntry>();
}

void ProductPickerSheet::render()
{
    const QString typed = m_search->text().trimmed();
    if (m_create)
        m_create->setText(typed.isEmpty()
                ? QStringLiteral("Créer un nouveau produit\nIl n’est pas encore au catalogue")
                : QStringLiteral("Créer « ") + typed + QStringLiteral(" »\nIl n’est pas encore au catalogue"));
    // m_shown must be replaced before the item count is set, since rows are looked up in it by
    // index and an old, shorter list would be read past its end.
    m_shown = filterPickerEntries(m_entries, m_search->text());
    m_list->setItemCount(int(m_shown.size()), ListeEnColonnes::Scroll::toTop);
    // The list and the message have the same stretch and exactly one of them is visible, so the
    // message takes the list's room.
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    m_empty->setText(m_entries.isEmpty() ? QStringLiteral("Aucun produit dans ce catalogue.")
                                         : QStringLiteral("Aucun produit ne correspond à cette recherche."));
}

QWidget* ProductPickerSheet::row(const ProductPickerEntry& entry)
{
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("produit-") + entry.id);
    row->setMinimumHeight(44);
    auto* rowLayout = new QHBoxLayout(row);
    auto* name = new QLabel;
    // Lets the label shrink below its text's width, so a long name does not force the row wider.
    name->setMinimumWidth(1);
    name->setText(name->fontMetrics().elidedText(entry.name, Qt::ElideRight, 320));
    name->setToolTip(entry.name);
    rowLayout->addWidget(name, 1);
    rowLayout->addWidget(new QLabel(entry.shownText));
    // The entry is captured by copy: the reference points into m_shown, which the next keystroke
    // replaces.
    connect(row, &QPushButton::clicked, this, [this, entry] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant::fromValue(entry));
    });
    return row;
}

QCoro::Task<> ProductPickerSheet::creer()
{
    const ScreenGuard guard(this);
    // The creator receives the trimmed search text, which is empty when nothing was typed.
    auto creating = m_onCreer(m_search->text().trimmed());
    const std::optional<ProductPickerEntry> created = co_await guard(creating);
    // Nothing created leaves the sheet as it was; a sheet closed meanwhile is not touched.
    if (!created)
        co_return;
    // Closes with the same type of result as a tapped row, so show handles a created product just
    // like a chosen one.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(*created));
}

// The base class is initialised before the members, so options.label is read before options is
// moved into m_options.
ProductPickerField::ProductPickerField(const QString& key, std::function<void(const ProductPickerEntry&)> onPicked,
    const QList<ProductPickerEntry>& entries, const std::optional<ProductPickerEntry>& shown, Options options,
    QWidget* parent)
    : FormField(options.label, parent),
      m_onPicked(std::move(onPicked)),
      m_entries(entries),
      m_options(std::move(options)),
      m_value(shown)
{
    setObjectName(key);
    m_frame = new QPushButton;
    m_frame->setObjectName(key + QStringLiteral("-cadre"));
    m_frame->setProperty("variant", QStringLiteral("field"));
    auto* frameLayout = new QHBoxLayout(m_frame);
    m_text = new QLabel;
    m_text->setMinimumWidth(1);
    frameLayout->addWidget(m_text, 1);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::search, AppColors::onSurfaceVariant).pixmap(20, 20));
    frameLayout->addWidget(icon);
    setInput(m_frame);
    connect(m_frame, &QPushButton::clicked, this, [this] { pick(); });
    setShown(shown);
}

void ProductPickerField::setShown(const std::optional<ProductPickerEntry>& shown)
{
    if (shown) {
        m_shownName = shown->name;
        m_text->setToolTip(shown->name);
        m_text->setPalette(QPalette()); // the field's own colour again
    } else {
        // The prompt goes through m_shownName like a product's name, so a resize cuts it with an
        // ellipsis in the same way.
        m_shownName = QStringLiteral("Appuyer pour choisir");
        m_text->setToolTip(QString());
        setTextColor(m_text, AppColors::neutralGrey);
    }
    elide();
    // An entry with the id already held refreshes only the text and leaves m_value as it was.
    if (shown && (!m_value || m_value->id != shown->id))
        m_value = shown;
}

void ProductPickerField::resizeEvent(QResizeEvent* event)
{
    FormField::resizeEvent(event);
    elide();
}

// One line cut with an ellipsis at the width the frame leaves.
void ProductPickerField::elide()
{
    // Cuts from the full name in m_shownName, not from the label's current text, so a widened
    // field shows more of it again. The floor of 60 pixels keeps some text when the label has
    // hardly any width yet.
    m_text->setText(m_text->fontMetrics().elidedText(m_shownName, Qt::ElideRight, qMax(60, m_text->width())));
}

// The validator also runs when nothing has been chosen, so it must accept an empty optional.
QString ProductPickerField::validationError() const
{
    return m_options.validator ? m_options.validator(m_value) : QString();
}

QCoro::Task<> ProductPickerField::pick()
{
    const ScreenGuard guard(this);
    auto showing = ProductPickerSheet::show(this, m_entries, m_options.sheetTitle, m_options.onCreer);
    const std::optional<ProductPickerEntry> picked = co_await guard(showing);
    if (!picked)
        co_return;
    // The value is stored before the signal and the callback, so both find the new choice when
    // they read the field. The text shown is not touched here; it changes through setShown.
    m_value = picked;
    emit changed();
    if (m_onPicked)
        m_onPicked(*picked);
}

#include "moc_product_picker.cpp"
