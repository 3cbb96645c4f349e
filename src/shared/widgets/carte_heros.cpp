/*
 * Paints a rounded gradient card with a coloured shadow, and lays an icon and white texts over it.
 * The constructor settles the two gradient colours from the flags, and paintEvent reads them at
 * each paint.
 */
#include "shared/widgets/carte_heros.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"
#include "shared/widgets/tuile_avatar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel* whiteLabel(const QString& text, qreal alpha, qreal size, int weight)
{
    auto* label = wrappingLabel(text);
    label->setFont(AppTypography::font(size, weight));
    // The colour is written as #AARRGGBB so that its opacity survives in the style sheet; the
    // transparent background lets the painted gradient show behind the text.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(AppColors::teinte(Qt::white, alpha).name(QColor::HexArgb)));
    return label;
}

} // namespace

CarteHeros::CarteHeros(const QString& label, const QString& value, const QString& detail, const QIcon& icon,
    bool danger, bool warning, QWidget* parent)
    : QWidget(parent),
      m_value(new TexteAjuste(value, AppTypography::font(32, 800), Qt::white)),
      m_start(danger    ? AppColors::error
              : warning ? AppColors::warning
                        : AppColors::primary),
      m_end(danger      ? AppColors::errorDark
              : warning ? AppColors::warningDark
                        : AppColors::primaryDark)
{
    setObjectName(QStringLiteral("carte-heros"));
    auto* layout = new QHBoxLayout(this);
    // The bottom margin includes the 4 that paintEvent keeps for the shadow: 18 above the content,
    // but 18 - 4 = 14 below it inside the painted card.
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(new TuileAvatar(icon, 40, AppColors::teinte(Qt::white, 0.18), Qt::white), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(whiteLabel(label, 0.85, 13, 500));
    texts->addWidget(m_value);
    if (!detail.isEmpty())
        texts->addWidget(whiteLabel(detail, 0.82, 12.5, 400));
    layout->addLayout(texts, 1);
}

void CarteHeros::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card stops 4 short of the widget's bottom to leave room for the shadow. In a widget 100
    // high the card is 96 high, and the shadow, moved down by 4, ends at 100 instead of being
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -4);
    QColor shadow = m_start;
    shadow.setAlphaF(0.25f);
    QPainterPath shadowPath;
    shadowPath.addRoundedRect(box.translated(0, 4), 16, 16);
    painter.fillPath(shadowPath, shadow);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    painter.fillPath(path, gradient);
}

#include "moc_carte_heros.cpp"
