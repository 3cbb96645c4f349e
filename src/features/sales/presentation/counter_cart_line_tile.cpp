#include "features/sales/presentation/counter_cart_line_tile.h"
#include "shared/widgets/carte.h"

#include "core/formatting/money_format.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/sales/presentation/counter_product_tile.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CounterElidedLabel::CounterElidedLabel(QWidget* parent) : QLabel(parent)
{
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CounterElidedLabel::setFullText(const QString& text)
{
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    elide();
}

void CounterElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void CounterElidedLabel::elide()
{
    setText(width() > 0 && isVisible() ? fontMetrics().elidedText(m_full, Qt::ElideRight, width()) : m_full);
}

namespace {

QToolButton* boutonCounterCartLineTile(AppIcon glyph, const QColor& color, const QString& tip)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(counterIcon(glyph, color)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

CartLineTile::CartLineTile(Actions actions, QWidget* parent) : QFrame(parent), m_actions(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_divider = new QFrame;
    m_divider->setFixedHeight(1);
    m_divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::outlineVariant.name()));
    outer->addWidget(m_divider);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(8, 4, 8, 4);
    outer->addLayout(layout);

    auto* top = new QHBoxLayout;
    m_name = new CounterElidedLabel;
    top->addWidget(m_name, 1);
    m_total = new QLabel;
    top->addWidget(m_total);
    m_amount = new QPushButton;
    m_amount->setFlat(true);
    m_amount->setCursor(Qt::PointingHandCursor);
    m_amount->setToolTip(QStringLiteral("Modifier le montant"));
    m_amount->setStyleSheet(QStringLiteral("color:%1; text-decoration:underline;").arg(AppColors::primary.name()));
    connect(m_amount, &QPushButton::clicked, this, [this] {
        if (m_actions.onEditAmount)
            m_actions.onEditAmount(m_index);
    });
    top->addWidget(m_amount);
    layout->addLayout(top);

    auto* row = new QHBoxLayout;
    m_detail = new CounterElidedLabel;
    row->addWidget(m_detail, 1);
    m_minus = boutonCounterCartLineTile(AppIcon::removeCircle, AppColors::primary, QStringLiteral("Retirer une unité"));
    connect(m_minus, &QToolButton::clicked, this, [this] { m_actions.onRemoveOne(m_index); });
    row->addWidget(m_minus);
    m_quantity = new QLabel;
    m_quantity->setObjectName(QStringLiteral("quantite-ligne-panier"));
    m_quantity->setFont(AppTypography::font(14, 700));
    row->addWidget(m_quantity);
    m_plus = boutonCounterCartLineTile(AppIcon::addCircle, AppColors::primary, QStringLiteral("Ajouter une unité"));
    connect(m_plus, &QToolButton::clicked, this, [this] { m_actions.onAddOne(m_index); });
    row->addWidget(m_plus);
    m_bin = boutonCounterCartLineTile(AppIcon::deleteBin, AppColors::neutralGrey, QStringLiteral("Retirer la ligne"));
    connect(m_bin, &QToolButton::clicked, this, [this] { m_actions.onRemoveLine(m_index); });
    row->addWidget(m_bin);
    layout->addLayout(row);

    m_serials = new QLabel;
    m_serials->setWordWrap(true);
    layout->addWidget(m_serials);
}

void CartLineTile::setLine(const CartLine& line, int index)
{
    m_index = index;
    m_freePrice = line.freePrice && m_actions.onEditAmount;
    const QString number = QString::number(index);
    setObjectName(QStringLiteral("ligne-") + number);
    setProperty("identity", line.identity());
    setCursor(m_freePrice ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_divider->setVisible(index > 0);
    m_name->setFullText(line.displayName());
    const QString amount = formatAmountExact(line.lineTotal());
    m_total->setVisible(!m_freePrice);
    m_amount->setVisible(m_freePrice);
    m_total->setObjectName(m_freePrice ? QString() : QStringLiteral("montant-ligne-") + number);
    m_amount->setObjectName(m_freePrice ? QStringLiteral("montant-ligne-") + number : QString());
    m_total->setText(amount);
    m_amount->setText(amount);
    QString detail = formatMoneyForDocument(line.effectiveUnitPrice(), line.currency) + QStringLiteral(" × ")
        + formatQuantity(line.quantity);
    if (line.isAtWholesaleRate())
        detail += QStringLiteral("  •  tarif de gros");
    if (line.freePrice)
        detail += QStringLiteral("  •  forfait");
    m_detail->setObjectName(QStringLiteral("detail-ligne-") + number);
    m_detail->setFullText(detail);
    const bool serial = line.isSerialTracked();
    m_minus->setVisible(!serial);
    m_quantity->setVisible(!serial);
    m_plus->setVisible(!serial);
    m_minus->setObjectName(QStringLiteral("moins-") + number);
    m_plus->setObjectName(QStringLiteral("plus-") + number);
    m_bin->setObjectName(QStringLiteral("retirer-") + number);
    m_quantity->setText(formatQuantity(line.quantity));
    m_serials->setVisible(serial);
    if (serial) {
        m_serials->setText(QStringLiteral("IMEI : ") + line.serialNumbers.join(QStringLiteral(", ")));
        m_serials->setMaximumHeight(m_serials->fontMetrics().lineSpacing() * 2);
    }
}

void CartLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_freePrice && estUnTape(this, event))
        m_actions.onEditAmount(m_index);
}

#include "moc_counter_cart_line_tile.cpp"
