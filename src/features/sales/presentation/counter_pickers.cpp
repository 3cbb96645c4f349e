/*
 * Builds the sheets where the cashier picks a variant, a whole set or one of its parts, or one
 * unit by its serial number. The first two subtract what the cart already holds from the stock,
 * build their rows once, and let a click on a row close the sheet with that row's value. The
 * serial picker stays live: each change of text filters its list and may start a timer. The timer,
 * the Enter key and a click on a row can each lead to choose, which lets only the first of them
 * through.
 */
#include "features/sales/presentation/counter_pickers.h"

#include "core/formatting/money_format.h"
#include "core/scan/code_lu.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Complete sets in the cart use up parts too. With a stock of 10, 1 sold alone and 2 sets taking 3
// each, 10 - 1 - 2 × 3 = 3 are left. A part absent from the cart counts as 0, and the result can
// fall below zero.
double leftOf(const ProductPart& part, const QHash<QString, double>& partsInCart, double completeInCart)
{
    return part.currentStock - partsInCart.value(part.id) - completeInCart * part.quantityPerUnit;
}

// One choice of a picker: its title, its subtitle under it and its price at the right. A row with nothing
// left is disabled, its title struck through and its subtitle in red.
class LigneDeChoix : public QPushButton
{
public:
    // The base class receives the whole text although paintEvent draws the three pieces itself:
    // the button's natural size is still worked out from it.
    LigneDeChoix(const QString& title, const QString& subtitle, const QString& price, bool available)
        : QPushButton(literalButtonText(title + QStringLiteral("\n") + subtitle + QStringLiteral("    ") + price)),
          m_title(title),
          m_subtitle(subtitle),
          m_price(price)
    {
        // A disabled button sends no click, so a row with nothing left cannot close the sheet;
        // paintEvent reads the same state to choose its colours.
        setEnabled(available);
        setMinimumHeight(56);
        setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleName(title);
        setAccessibleDescription(subtitle + QStringLiteral(", ") + price);
    }

protected:
    // Draws the whole row without calling the base class, which would paint the button's own text
    // under these.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool available = isEnabled();
        if (available && (underMouse() || isDown())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::secondaryContainer);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        }
        const QRect inner = rect().adjusted(16, 8, -16, -8);
        QFont titleFont = AppTypography::font(15, 600);
        titleFont.setStrikeOut(!available);
        const QFont priceFont = AppTypography::font(14, 600);
        // The price is measured first and never cut; title and subtitle share what remains. In a
        // row 300 wide, the inner width is 268, and a price of 60 leaves 268 - 60 - 12 = 196.
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(m_price);
        painter.setFont(priceFont);
        painter.setPen(available ? AppColors::onSurface : AppColors::neutralGrey);
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, m_price);
        const int textWidth = std::max(1, inner.width() - priceWidth - 12);
        // The subtitle gets the height minus this half, so an odd height loses no pixel: 41 splits
        // into 20 and 21.
        const int half = inner.height() / 2;
        painter.setFont(titleFont);
        painter.setPen(available ? AppColors::onSurface : AppColors::neutralGrey);
        painter.drawText(QRect(inner.left(), inner.top(), textWidth, half), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, textWidth));
        const QFont subtitleFont = AppTypography::font(13, 400);
        painter.setFont(subtitleFont);
        painter.setPen(available ? AppColors::onSurfaceVariant : AppColors::error);
        painter.drawText(QRect(inner.left(), inner.top() + half, textWidth, inner.height() - half),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(subtitleFont).elidedText(m_subtitle, Qt::ElideRight, textWidth));
    }

private:
    QString m_title;
    QString m_subtitle;
    QString m_price;
};

// The click's function keeps its own copy of the result, so the lists the sheet was built from
// need not outlive its constructor. With the sheet as context, the connection ends when the sheet
// is destroyed.
QPushButton* ligneDeChoix(const QString& key, const QString& title, const QString& subtitle, const QString& price,
    bool available, QWidget* sheet, const QVariant& result)
{
    auto* row = new LigneDeChoix(title, subtitle, price, available);
    row->setObjectName(key);
    QObject::connect(row, &QPushButton::clicked, sheet, [sheet, result] {
        if (Navigator* navigator = Navigator::of(sheet))
            navigator->close(sheet, result);
    });
    return row;
}

// Installs the sheet's layout and hands it back for the caller to add its rows. To be called once
// per sheet, since a widget takes only one layout.
QVBoxLayout* enTete(QWidget* sheet, const QString& title, const QString& subtitle)
{
    auto* layout = new QVBoxLayout(sheet);
    auto* name = new QLabel(title);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    if (!subtitle.isEmpty())
        layout->addWidget(new QLabel(subtitle));
    return layout;
}

} // namespace

VariantPickerSheet::VariantPickerSheet(const Product& product, const QList<ProductVariant>& variants,
    const QHash<QString, double>& inCart, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variant-picker"));
    // Missing or blank axis labels are skipped. "Taille" and "Couleur" give "Choisir : Taille /
    // Couleur", and with no label at all the subtitle is left out.
    QStringList axes;
    for (const auto& axis : { product.variantAxis1Label, product.variantAxis2Label })
        if (axis && !axis->trimmed().isEmpty())
            axes.append(*axis);
    QVBoxLayout* layout
        = enTete(this, product.name, axes.isEmpty() ? QString() : QStringLiteral("Choisir : ") + axes.join(" / "));
    for (const ProductVariant& variant : variants) {
        // The cart's own quantity is taken off first: 5 in stock with 5 in the cart gives 0, and
        // the variant is listed as "Rupture" and cannot be clicked.
        const double left = variant.currentStock - inCart.value(variant.id);
        layout->addWidget(ligneDeChoix(QStringLiteral("variante-") + variant.id, variant.label(),
            left > 0 ? formatQuantity(left) + QStringLiteral(" en stock") : QStringLiteral("Rupture"),
            formatMoneyForDocument(variant.salePrice, variant.currency), left > 0, this, QVariant::fromValue(variant)));
    }
    layout->addStretch();
}

// The scarcest part decides how many sets can be made. With 7 left of a part used twice and 4 of a
// part used once, the counts are 3 and 4, so the answer is 3. An empty list or a single inactive
// part gives 0.
double ensemblesAssemblables(
    const QList<ProductPart>& parts, const QHash<QString, double>& partsInCart, double completeInCart)
{
    if (parts.isEmpty())
        return 0;
    std::optional<double> smallest;
    for (const ProductPart& part : parts) {
        if (!part.active)
            return 0;
        // A quantity per set of 0 counts as no set, which also avoids the division. A part already
        // below zero gives a negative count, so the result should be compared with 0 rather than
        // taken as a plain quantity.
        const double count = part.quantityPerUnit > 0
            ? std::floor(leftOf(part, partsInCart, completeInCart) / part.quantityPerUnit)
            : 0;
        smallest = smallest ? std::min(*smallest, count) : count;
    }
    // The list is not empty at this point and each turn of the loop sets a value, so there is one
    // to read.
    return *smallest;
}

PartPickerSheet::PartPickerSheet(const Product& product, const QList<ProductPart>& parts,
    const QHash<QString, double>& partsInCart, double completeInCart, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("part-picker"));
    QVBoxLayout* layout = enTete(this, product.name, QStringLiteral("Vendre l’ensemble, ou un morceau seul ?"));
    const double sets = ensemblesAssemblables(parts, partsInCart, completeInCart);
    QString reason;
    // The reason is worked out only when no set can be made, as it replaces the number of sets in
    // the row's subtitle.
    if (sets <= 0) {
        bool anyActive = false;
        bool allEmpty = true;
        QStringList missing;
        for (const ProductPart& part : parts) {
            const double left = leftOf(part, partsInCart, completeInCart);
            if (part.active) {
                anyActive = true;
                allEmpty = allEmpty && left <= 0;
            }
            // A part is named as missing when it cannot fill one set, even if some are left: 1
            // left where a set takes 2 is enough to be listed.
            if (!part.active || part.quantityPerUnit <= 0 || left < part.quantityPerUnit)
                missing.append(part.name);
        }
        // "Rupture" needs at least one active part and nothing left of any active one; otherwise
        // the parts that fall short are named. The last message is reached only with an empty list
        // of parts, since any other cause puts a name in missing.
        if (anyActive && allEmpty)
            reason = QStringLiteral("Rupture");
        else if (!missing.isEmpty())
            reason = QStringLiteral("Il manque : ") + missing.join(", ");
        else
            reason = QStringLiteral("Il manque un morceau");
    }
    // An empty PartChoice means the whole set; the rows below return one that holds their part.
    layout->addWidget(ligneDeChoix(QStringLiteral("partie-complet"), product.name + QStringLiteral(" complet"),
        sets > 0 ? formatQuantity(sets) + QStringLiteral(" assemblables") : reason,
        formatMoneyForDocument(product.salePrice, product.currency), sets > 0, this,
        QVariant::fromValue(PartChoice {})));
    for (const ProductPart& part : parts) {
        // An inactive part gets no row of its own, though it still prevents the whole set from
        // being sold.
        if (!part.active)
            continue;
        const double left = leftOf(part, partsInCart, completeInCart);
        layout->addWidget(ligneDeChoix(QStringLiteral("partie-") + part.id, part.name + QStringLiteral(" seul"),
            left > 0 ? formatQuantity(left) + QStringLiteral(" en stock") : QStringLiteral("Rupture"),
            formatMoneyForDocument(part.salePrice, product.currency), left > 0, this,
            QVariant::fromValue(PartChoice { part })));
    }
    layout->addStretch();
}

SerialUnitPickerDialog::SerialUnitPickerDialog(
    const QString& title, const QList<SerialUnit>& units, Clock& clock, QWidget* parent)
    : QWidget(parent), m_units(units), m_detecteur(clock), m_checkTimer(clock.createTimer(this))
{
    setObjectName(QStringLiteral("serial-unit-picker"));
    // Single-shot, so each start leads to one check at most.
    m_checkTimer->setSingleShot(true);
    QVBoxLayout* layout = enTete(this, title, QString());
    layout->addWidget(new QLabel(QStringLiteral("IMEI (douchette ou saisie)")));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("imei"));
    layout->addWidget(m_field);
    m_error = wrappingLabel();
    m_error->setObjectName(QStringLiteral("imei-erreur"));
    // The height stops at three lines of text, so a long message cannot push the list far down.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 3);
    setTextColor(m_error, QColor(0xC62828));
    m_error->hide();
    layout->addWidget(m_error);
    m_count = wrappingLabel();
    layout->addWidget(m_count);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(240);
    auto* listWidget = new QWidget;
    m_list = new QVBoxLayout(listWidget);
    m_list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(listWidget);
    layout->addWidget(scroll);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("annuler"));
    layout->addWidget(cancel, 0, Qt::AlignRight);

    connect(cancel, &QPushButton::clicked, this, [this] {
        // Set before closing, so that neither the timer nor a click on a row can give a second
        // answer.
        m_closed = true;
        m_checkTimer->stop();
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    connect(m_field, &QLineEdit::textChanged, this, &SerialUnitPickerDialog::surTexteChange);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Enter replaces the check that may be waiting; without the stop, that one could still run
        // after the message is shown.
        m_checkTimer->stop();
        check(m_field->text(), true);
    });
    // The timer belongs to this dialog: it dies with it, so no check runs after closing.
    connect(m_checkTimer, &ClockTimer::timeout, this, [this] {
        // A pause may fall in the middle of a number, so this check says nothing when it finds no
        // match; Enter asks for the explanation.
        if (!m_closed)
            check(m_field->text(), false);
    });
    // The filter is still empty, so the list opens with every unit.
    renderUnits();
    m_field->setFocus();
}

void SerialUnitPickerDialog::surTexteChange(const QString& text)
{
    // Each change cancels the waiting check, so it runs checkDelayMs after the last change and
    // only on the text then in the field.
    m_checkTimer->stop();
    m_filter = text;
    m_error->clear();
    m_error->hide();
    renderUnits();
    // The detector is given every new text, and its answer alone decides whether a check is
    // scheduled.
    if (m_detecteur.texteChange(text))
        m_checkTimer->start(checkDelayMs);
}

// Looks for a unit whose whole serial number matches, both sides being passed through cleSouple
// first. With explain false, a miss changes nothing on screen.
void SerialUnitPickerDialog::check(const QString& text, bool explain)
{
    const QString code = nettoyerCodeLu(text);
    if (code.isEmpty())
        return;
    const QString key = cleSouple(code);
    for (const SerialUnit& unit : std::as_const(m_units)) {
        if (cleSouple(unit.serialNumber) == key) {
            // Returns the number as the unit holds it, not as it was typed.
            choose(unit.serialNumber);
            return;
        }
    }
    if (!explain)
        return;
    // Tells an incomplete number from an unknown one. An incomplete number keeps its text, so the
    // list stays filtered on the units the message asks the cashier to touch.
    const bool partial = std::any_of(m_units.cbegin(), m_units.cend(),
        [&key](const SerialUnit& unit) { return cleSouple(unit.serialNumber).contains(key); });
    if (partial) {
        m_error->setText(QStringLiteral("Touchez l'exemplaire voulu dans la liste, ou tapez l'IMEI en entier."));
    } else {
        {
            // With its signals blocked, clearing the field does not reach surTexteChange, so the
            // detector, the filter and the list are reset by hand just after. The field is then
            // empty for the next scan.
            const QSignalBlocker quiet(m_field);
            m_field->clear();
        }
        m_detecteur.reinitialiser();
        m_filter.clear();
        renderUnits();
        m_error->setText(
            QStringLiteral("IMEI ") + code + QStringLiteral(" : inconnu, déjà vendu, ou déjà dans le panier."));
        m_field->setFocus();
    }
    m_error->show();
}

// Builds the rows again from m_units and m_filter. The old ones are deleted at once, so it must
// not run from a row's own click; choose closes the sheet without coming through here.
void SerialUnitPickerDialog::renderUnits()
{
    // takeAt gives null once the layout is empty, which ends the loop. The final stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString filter = cleSouple(m_filter);
    int visible = 0;
    for (const SerialUnit& unit : std::as_const(m_units)) {
        // The filter may match anywhere in the number, so its last digits are enough to find a
        // unit.
        if (!filter.isEmpty() && !cleSouple(unit.serialNumber).contains(filter))
            continue;
        ++visible;
        auto* row = new QPushButton(
            appIcon(AppIcon::phone, AppColors::onSurfaceVariant), literalButtonText(unit.serialNumber));
        row->setObjectName(QStringLiteral("exemplaire-") + unit.serialNumber);
        row->setStyleSheet(QStringLiteral("text-align:left; padding:6px 12px;"));
        const QString serialNumber = unit.serialNumber;
        connect(row, &QPushButton::clicked, this, [this, serialNumber] { choose(serialNumber); });
        m_list->addWidget(row);
    }
    m_list->addStretch();
    // Counts the rows shown, not all the units: of 12 units with 3 matching the filter, the text
    // says 3.
    m_count->setText(visible > 0 ? QStringLiteral("ou choisissez dans les ") + QString::number(visible)
                + QStringLiteral(" exemplaire(s) en stock :")
                                 : QStringLiteral("Aucun exemplaire en stock ne correspond."));
}

// The flag lets a single answer through: a check by the timer and a click on a row can follow each
// other before the sheet is gone, and the second one finds m_closed set.
void SerialUnitPickerDialog::choose(const QString& serialNumber)
{
    if (m_closed)
        return;
    m_closed = true;
    m_checkTimer->stop();
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, serialNumber);
}

#include "moc_counter_pickers.cpp"
