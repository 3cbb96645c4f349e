#include "shared/widgets/bouton_flottant.h"

#include "shared/widgets/menu_principal.h"

#include <QEvent>

BoutonFlottant::BoutonFlottant(const QIcon& icon, const QString& texte, QWidget* ecran)
    : QPushButton(icon, texte, ecran)
{
    setMinimumHeight(56);
    setCursor(Qt::PointingHandCursor);
    ecran->installEventFilter(this);
    placer();
}

bool BoutonFlottant::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // What the screen draws after the button stays under it.
        if (watched == parent() && static_cast<QChildEvent*>(event)->child() != this)
            raise();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        placer();
        break;
    default:
        break;
    }
    return QPushButton::eventFilter(watched, event);
}

void BoutonFlottant::placer()
{
    auto* ecran = parentWidget();
    if (!ecran)
        return;
    int bas = ecran->height();
    if (auto* menu = ecran->findChild<MenuPrincipal*>()) {
        // Its moves and sizes are heard too: the screen's layout places it after the screen's own resize.
        menu->installEventFilter(this);
        // Once the layout has placed it (a bar at the top of the screen is one not placed yet).
        const int haut = menu->mapTo(ecran, QPoint(0, 0)).y();
        if (!menu->isHidden() && haut > 0)
            bas = std::min(bas, haut);
    }
    adjustSize();
    move(ecran->width() - width() - 16, bas - height() - 16);
    raise();
}

#include "moc_bouton_flottant.cpp"
