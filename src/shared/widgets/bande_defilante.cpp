/*
 * Scrolls a strip of widgets sideways from wheel and drag input. suivre() installs this object as
 * event filter on the viewport and on the widgets below it, so a drag is seen even when it starts
 * on a chip. eventFilter() then records the press, turns a long enough move into scrolling, and
 * swallows the release that ends it.
 */
#include "shared/widgets/bande_defilante.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

BandeDefilante::BandeDefilante(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // At its own size, so that the chips keep their width and the strip scrolls when they overflow.
    setWidgetResizable(false);
    suivre(viewport());
}

void BandeDefilante::poserContenu(QWidget* contenu)
{
    // The scroll area does not resize its widget here, so the content must have its size before it
    // is placed.
    contenu->adjustSize();
    setWidget(contenu);
    suivre(contenu);
}

// Recursive, because a mouse event goes first to the innermost widget. Widgets added later are
// caught through ChildAdded.
void BandeDefilante::suivre(QObject* objet)
{
    objet->installEventFilter(this);
    for (QObject* enfant : objet->children())
        if (enfant->isWidgetType())
            suivre(enfant);
}

void BandeDefilante::wheelEvent(QWheelEvent* event)
{
    const QPoint pas = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    QScrollBar* barre = horizontalScrollBar();
    // A sideways movement wins over a vertical one. A wheel step of -120 downwards raises the
    // value by 120.
    barre->setValue(barre->value() - (pas.x() != 0 ? pas.x() : pas.y()));
    event->accept();
}

bool BandeDefilante::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* enfant = static_cast<QChildEvent*>(event)->child(); enfant->isWidgetType())
            suivre(enfant);
        break;
    case QEvent::MouseButtonPress: {
        auto* souris = static_cast<QMouseEvent*>(event);
        if (souris->button() == Qt::LeftButton) {
            m_presse = true;
            m_glisse = false;
            // Global, because the chip itself moves during the drag and its local coordinates
            // would shift with it.
            m_departDuGlisser = souris->globalPosition().x();
            m_valeurAuDepart = horizontalScrollBar()->value();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* souris = static_cast<QMouseEvent*>(event);
        if (!m_presse || !(souris->buttons() & Qt::LeftButton))
            break;
        // Pressed at 200 with the bar at 50, then moved to 170: the difference is -30 and the bar
        // goes to 80.
        const int ecart = qRound(souris->globalPosition().x() - m_departDuGlisser);
        if (!m_glisse && std::abs(ecart) >= QApplication::startDragDistance()) {
            m_glisse = true;
            // The chip under the finger is no longer pressed: letting go does not choose it.
            if (auto* puce = qobject_cast<QAbstractButton*>(watched))
                puce->setDown(false);
        }
        if (m_glisse) {
            horizontalScrollBar()->setValue(m_valeurAuDepart - ecart);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_presse = false;
        // The end of a drag chooses nothing.
        if (std::exchange(m_glisse, false))
            return true;
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

#include "moc_bande_defilante.cpp"
