/*
 * Ties one screen to three triggers: a zero timer and the automatic reloading run `charger`, the
 * sync tick runs `relireLaCopie`.
 */
#include "shared/widgets/ecran_suivi.h"

#include "core/providers/core_providers.h"
#include "shared/widgets/relecture_automatique.h"

#include <QTimer>
#include <QWidget>

RelectureAutomatique* suivreLEcran(QWidget* ecran, ProviderContainer& container, std::function<void()> charger,
    std::function<bool()> occupe, std::function<void()> relireLaCopie)
{
    RelectureAutomatique* relecture = RelectureAutomatique::pourLEcran(
        ecran,
        [charger, occupe] {
            // `occupe` is asked at each automatic reload; the first load does not ask it.
            if (!occupe())
                charger();
        },
        clockOf(container));
    container.listen<int>(syncTickProvider, ecran, [relireLaCopie](const int&, const int&) { relireLaCopie(); });
    // With `ecran` as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, ecran, charger);
    relecture->demarrer();
    return relecture;
}
