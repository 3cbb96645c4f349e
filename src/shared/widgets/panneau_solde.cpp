/*
 * Builds a rounded panel that stacks a small label, a large amount and, when one is given, a note.
 * The owing flag picks both the text colour and the background that paintEvent fills, so the two
 * go together.
 */
#include "shared/widgets/panneau_solde.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QLabel* tinted(const QString& text, QColor color, qreal alpha, qreal size, int weight)
{
    color.setAlphaF(static_cast<float>(alpha));
    auto* label = wrappingLabel(text);
    label->setFont(AppTypography::font(size, weight));
    // HexArgb writes the alpha into the style sheet (#AARRGGBB); the default name format would
    // drop it and the text would come out opaque.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace

PanneauSolde::PanneauSolde(
    const QString& label, const QString& amount, bool owing, const QString& note, QWidget* parent)
    : QWidget(parent), m_background(owing ? AppColors::errorContainer : AppColors::lightGreen)
{
    setObjectName(QStringLiteral("panneau-solde"));
    const QColor color = owing ? AppColors::error : AppColors::primary;
    m_amount = new TexteAjuste(amount, AppTypography::font(28, 800), color);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(4);
    layout->addWidget(tinted(label, color, 0.85, 13, 600));
    layout->addWidget(m_amount);
    // An empty note adds no label, so no extra spacing is left under the amount.
    if (!note.isEmpty())
        layout->addWidget(tinted(note, color, 0.8, 12.5, 400));
}

void PanneauSolde::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    remplirArrondi(painter, QRectF(rect()), 12, m_background);
}

#include "moc_panneau_solde.cpp"
