/*
 * Lays out a label, with its detail below, beside an amount. The label column takes the spare
 * width through its stretch, while each resize caps the amount so that a long one wraps instead of
 * squeezing the label out.
 */
#include "shared/widgets/ligne_montant.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

LigneMontant::LigneMontant(const QString& label, const QString& amount, const QString& detail, bool emphasis,
    const QColor& color, QWidget* parent)
    : QWidget(parent), m_amount(new QLabel(amount))
{
    // The default argument is an invalid colour, which stands for the normal text colour.
    const QColor colour = color.isValid() ? color : AppColors::onSurface;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* title = wrappingLabel(label);
    title->setFont(AppTypography::font(emphasis ? 15 : 14, emphasis ? 700 : 500));
    setTextColor(title, colour);
    left->addWidget(title);
    if (!detail.isEmpty()) {
        auto* under = wrappingLabel(detail);
        under->setFont(AppTypography::font(12, 400));
        setTextColor(under, AppColors::neutralGrey);
        left->addWidget(under);
    }
    m_amount->setFont(AppTypography::font(emphasis ? 15 : 14, emphasis ? 800 : 600));
    setTextColor(m_amount, colour);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_amount->setWordWrap(true);
    layout->addLayout(left, 1);
    layout->addWidget(m_amount, 0, Qt::AlignTop);
}

void LigneMontant::resizeEvent(QResizeEvent* event)
{
    // In a row 300 pixels wide the amount gets at most 180.
    m_amount->setMaximumWidth(qMax(0, event->size().width() * 6 / 10));
    QWidget::resizeEvent(event);
}

#include "moc_ligne_montant.cpp"
