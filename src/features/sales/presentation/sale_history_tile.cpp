/*
 * Builds the card of one sale in a single pass of the constructor, from static helpers that read
 * only the sale they are given. The debt flag and the net amount are worked out once there and
 * then drive the badge, title, chips and buttons, so these agree with each other. The button
 * callbacks are connected to clicks, while the tap callback is kept and called from
 * mouseReleaseEvent. The sale itself is not kept, so a changed sale needs a new tile.
 */
#include "features/sales/presentation/sale_history_tile.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/user_display_name.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/sales/domain/payment_method_labels.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Keeps the first word of the display name drawn from the address: "Awa Diop" gives "Awa". With no
// name, or a blank one, the whole address is returned.
QString prenom(const QString& email)
{
    const QString name = displayNameFromEmail(email).value_or(QString()).trimmed();
    const QString first = name.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return first.isEmpty() ? email : first;
}

// The label is created without a parent; the layout it is added to gives it its owner.
QLabel* grisTuile(const QString& text, const QString& name)
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, AppColors::onSurfaceVariant);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Both totals are doubles, so a gap under 0.005 counts as no return: 5000 against 4999.998 gives
// nothing, 5000 against 4200 gives 4200.
std::optional<double> SaleHistoryTile::netApresRetours(const Sale& sale)
{
    if (!sale.netTotalAmount || std::abs(sale.totalAmount - *sale.netTotalAmount) < 0.005)
        return std::nullopt;
    return sale.netTotalAmount;
}

// The test reads settled and not amountDue, so code that lowers amountDue locally must update
// settled as well.
bool SaleHistoryTile::inDebt(const Sale& sale)
{
    return !sale.cancelled && sale.creditAmount > 0 && !sale.settled;
}

// Compares labels and not codes, so two methods with the same label are written once, in order of
// first appearance. No payments give an empty text.
QString SaleHistoryTile::methodsText(const Sale& sale)
{
    QStringList labels;
    for (const SalePayment& payment : sale.payments) {
        const QString label = paymentMethodLabel(payment.method);
        if (!labels.contains(label))
            labels.append(label);
    }
    return labels.join(QStringLiteral(" + "));
}

// Absent or empty parts are left out before joining, so no separator is left hanging. The count is
// of the sale's lines, not of quantities: one line of ten units counts as one.
QString SaleHistoryTile::detailText(const Sale& sale, bool showCustomer)
{
    QStringList parts;
    if (sale.documentNumber && !sale.documentNumber->isEmpty())
        parts.append(*sale.documentNumber);
    const QString customer = sale.customerName.value_or(QString()).trimmed();
    if (showCustomer && !customer.isEmpty())
        parts.append(customer);
    if (!sale.items.isEmpty())
        parts.append(
            QString::number(sale.items.size()) + QStringLiteral(" produit") + marqueDuPluriel(sale.items.size()));
    return parts.join(QStringLiteral(" · "));
}

QString SaleHistoryTile::authorText(const Sale& sale)
{
    // A cancelled sale names who cancelled it and does not fall back on the seller. The explicit
    // QString gives both branches one type even where string concatenation yields a builder type.
    if (sale.cancelled)
        return sale.cancelledByUserEmail ? QString(QStringLiteral("Annulée par ") + prenom(*sale.cancelledByUserEmail))
                                         : QString();
    return sale.createdByUserEmail ? QString(QStringLiteral("Par ") + prenom(*sale.createdByUserEmail)) : QString();
}

// Only tap is moved out of actions; the other callbacks are still read from it further down.
SaleHistoryTile::SaleHistoryTile(
    const Sale& sale, const QString& when, Actions actions, bool showAuthor, bool showCustomer, QWidget* parent)
    : QFrame(parent), m_tap(std::move(actions.tap))
{
    setObjectName(QStringLiteral("vente-") + sale.id);
    setFrameShape(QFrame::StyledPanel);
    // The selector names the class so that the border and background stay on the card; bare
    // properties would also reach the widgets inside it.
    setStyleSheet(QStringLiteral("SaleHistoryTile { background:white; border:1px solid %1; border-radius:12px; }")
                      .arg(AppColors::outlineVariant.name()));
    const bool debt = inDebt(sale);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(4);

    // Kept as a member because mouseReleaseEvent tests its geometry: this block alone opens the
    // sale.
    m_upper = new QWidget;
    m_upper->setCursor(Qt::PointingHandCursor);
    auto* upper = new QHBoxLayout(m_upper);
    upper->setContentsMargins(0, 0, 0, 0);
    // These defaults stand for a sale with nothing owed. Late debt is tested before plain debt,
    // which would otherwise catch it, and the cancelled case can come last because inDebt()
    // excludes cancelled sales.
    QColor colour = QColor(0x2E7D32);
    AppIcon icon = AppIcon::receipt;
    QString etat = QStringLiteral("payee");
    if (debt && sale.overdue) {
        colour = AppColors::error;
        icon = AppIcon::warning;
        etat = QStringLiteral("en-retard");
    } else if (debt) {
        colour = AppColors::warning;
        icon = AppIcon::clock;
        etat = QStringLiteral("a-credit");
    } else if (sale.cancelled) {
        colour = AppColors::neutralGrey;
        icon = AppIcon::cancel;
        etat = QStringLiteral("annulee");
    }
    QColor background = colour;
    background.setAlphaF(0.15);
    auto* badge = new TuileAvatar(appIcon(icon, colour), 40, background, colour);
    badge->setObjectName(QStringLiteral("etat-") + etat);
    upper->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // After a return the card shows what the sale brought in: its total net of the returns.
    const std::optional<double> net = sale.cancelled ? std::nullopt : netApresRetours(sale);
    // With a total of 5000 and a net of 4200, the title shows 4200 and the returns chip below
    // shows the 800 taken off.
    const double shown = net.value_or(sale.totalAmount);
    QLabel* title = styledLabel(formatMoneyForDocument(shown, sale.currency), TextRole::titleMedium,
        sale.cancelled ? AppColors::neutralGrey : AppColors::onSurface);
    title->setObjectName(QStringLiteral("montant"));
    QFont font = title->font();
    font.setBold(true);
    font.setStrikeOut(sale.cancelled);
    title->setFont(font);
    texts->addWidget(title);
    texts->addWidget(grisTuile(when + QStringLiteral(" · ") + methodsText(sale), QStringLiteral("quand")));
    upper->addLayout(texts, 1);
    layout->addWidget(m_upper);

    const QString detail = detailText(sale, showCustomer);
    if (!detail.isEmpty()) {
        QLabel* label = grisTuile(detail, QStringLiteral("detailVente"));
        // Room for two lines of text and 2 pixels more, so that a long customer name cannot
        // stretch the card.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(label);
    }

    // Gathered in a list first, so a sale with nothing to flag gets no empty row. A late debt
    // carries two chips; a cancelled sale carries its own alone, since the other tests exclude it.
    QList<QWidget*> chips;
    if (sale.cancelled)
        chips.append(new StatusChip(QStringLiteral("Annulée"), AppColors::neutralGrey));
    if (debt)
        chips.append(new StatusChip(
            QStringLiteral("Reste dû : ") + formatMoneyForDocument(sale.amountDue, sale.currency), AppColors::warning));
    if (debt && sale.overdue)
        chips.append(new StatusChip(QStringLiteral("(en retard)"), AppColors::error));
    if (!sale.cancelled && sale.creditLimitExceeded)
        chips.append(new StatusChip(QStringLiteral("Limite de crédit dépassée"), AppColors::warning));
    if (!sale.cancelled && sale.priceAdjustment && *sale.priceAdjustment != 0)
        chips.append(new StatusChip(QStringLiteral("Prix modifié"), AppColors::warning));
    if (net)
        chips.append(new StatusChip(QStringLiteral("Retours et reprises : − ")
                + formatMoneyForDocument(sale.totalAmount - shown, sale.currency),
            AppColors::neutralGrey));
    if (!chips.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (QWidget* chip : chips)
            row->addWidget(chip);
        row->addStretch(1);
        layout->addLayout(row);
    }

    if (showAuthor) {
        const QString author = authorText(sale);
        if (!author.isEmpty())
            layout->addWidget(grisTuile(author, QStringLiteral("auteur")));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    int count = 0;
    // An empty std::function throws when called, so it is never connected and its button is
    // disabled. The captures by reference hold because the lambda is used only inside the
    // constructor.
    const auto bouton
        = [&](const QString& text, const QString& name, const std::function<void()>& action, const QColor& colour) {
              auto* button = new QPushButton(text);
              button->setObjectName(name);
              button->setProperty("variant", QStringLiteral("text"));
              // The {} passed by the callers is an invalid colour and leaves the button its usual
              // one.
              if (colour.isValid())
                  button->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
              button->setEnabled(bool(action));
              if (action)
                  connect(button, &QPushButton::clicked, this, action);
              buttons->addWidget(button);
              ++count;
          };
    if (debt)
        bouton(QStringLiteral("Rembourser"), QStringLiteral("rembourser"), actions.repay, {});
    // The list must offer the action and the sale itself must allow it.
    if (!sale.cancelled && actions.returnItems && sale.returnable)
        bouton(QStringLiteral("Retour"), QStringLiteral("retour"), actions.returnItems, {});
    if (!sale.cancelled && actions.cancel && sale.cancellable)
        bouton(QStringLiteral("Annuler"), QStringLiteral("annuler"), actions.cancel, AppColors::error);
    // Given more height than it asks, the tile keeps its lines together at the top and its buttons at the bottom.
    layout->addStretch(1);
    // The row has no owner until it is added to the layout, so an unused one has to be deleted
    // here.
    if (count > 0)
        layout->addLayout(buttons);
    else
        delete buttons;
}

// Position and geometry are both in the tile's coordinates. The release is what counts: a press on
// the upper block let go lower down opens nothing.
void SaleHistoryTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_tap && event->button() == Qt::LeftButton && m_upper->geometry().contains(event->position().toPoint()))
        m_tap();
}

#include "moc_sale_history_tile.cpp"
