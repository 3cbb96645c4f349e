/*
 * Limits the width of one child widget and places it by hand, without a layout. contentWidthFor()
 * is the shared rule: the size hints, heightForWidth() and place() all use it, so the announced
 * size matches the geometry given.
 */
#include "shared/widgets/boite_bornee.h"

#include "shared/widgets/colonnes_de_cartes.h"

#include <QEvent>

BoiteBornee::BoiteBornee(QWidget* content, int maxWidth, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_content(content), m_maxWidth(maxWidth), m_alignment(alignment)
{
    content->setParent(this);
    content->show();
    // Expanding lets the box take the full width, which leaves room to centre the content.
    QSizePolicy policy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BoiteBornee::setMaxWidth(int maxWidth)
{
    m_maxWidth = maxWidth;
    place();
    updateGeometry();
}

int BoiteBornee::contentWidthFor(int width) const
{
    // With a maximum of 600, a box of 800 gives 600, and place() centres it at x = 100.
    return m_maxWidth > 0 ? qMin(width, m_maxWidth) : width;
}

QSize BoiteBornee::sizeHint() const
{
    // The QPointer becomes null if the content is destroyed elsewhere.
    if (!m_content)
        return {};
    const QSize hint = m_content->sizeHint();
    return QSize(contentWidthFor(hint.width()), hint.height());
}

QSize BoiteBornee::minimumSizeHint() const
{
    if (!m_content)
        return {};
    const QSize hint = m_content->minimumSizeHint();
    return QSize(contentWidthFor(hint.width()), hint.height());
}

int BoiteBornee::heightForWidth(int width) const
{
    return m_content ? hauteurPour(m_content, contentWidthFor(width)) : 0;
}

void BoiteBornee::resizeEvent(QResizeEvent*)
{
    place();
}

bool BoiteBornee::event(QEvent* event)
{
    // With no layout to react when the content's hints change, the box must place it again and
    // announce its own new size.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

void BoiteBornee::place()
{
    if (!m_content)
        return;
    const int width = contentWidthFor(this->width());
    const int x = (m_alignment & Qt::AlignHCenter) ? (this->width() - width) / 2 : 0;
    m_content->setGeometry(x, 0, width, height());
}

#include "moc_boite_bornee.cpp"
