#include "shared/widgets/ecran_lie.h"

#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"

bool ouvrirLEcranLie(ProviderContainer& container, QWidget* depuis, const QString& nom, const QVariantMap& argument)
{
    const auto fabrique = container.read(registreDuMenuProvider).ecranLie(nom);
    Navigator* navigator = Navigator::of(depuis);
    if (!fabrique || !navigator)
        return false;
    QWidget* screen = fabrique(container, argument);
    if (!screen)
        return false;
    navigator->push(screen);
    return true;
}
