/*
 * Runs an action when a whole frame is tapped, and lays out the row of a record. The tap test is
 * estUnTape, the same one the tappable cards use.
 */
#include "shared/widgets/cadre_a_taper.h"

#include "design/app_theme.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

CadreATaper::CadreATaper(std::function<void()> tap, QWidget* parent) : QFrame(parent), m_tap(std::move(tap))
{
    setCursor(Qt::PointingHandCursor);
}

void CadreATaper::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (estUnTape(this, event) && m_tap)
        m_tap();
}

// `card` must not have a layout yet, because the row installs itself as the card's layout. The
// texts hold the only stretch, so a widget the caller adds to the returned row without stretch is
// pushed to the far end.
QHBoxLayout* ligneDeFiche(QFrame* card, QWidget* avatar, const QString& title, const QString& subtitle, bool aLaLigne)
{
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title);
    titleLabel->setWordWrap(aLaLigne);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    auto* sub = new QLabel(subtitle);
    sub->setWordWrap(aLaLigne);
    setTextColor(sub, AppColors::onSurfaceVariant);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return row;
}

#include "moc_cadre_a_taper.cpp"
