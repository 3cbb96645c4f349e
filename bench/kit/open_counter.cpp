/*
 * Opens the sale screen over a placeholder route and returns it once loaded and settled.
 */
#include "open_counter.h"

#include "boutique_de_test.h"
#include "event_loop_waits.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"

#include <QLabel>
#include <QSignalSpy>

NewSaleScreen* openCounter(ScreenHarness& harness, ProviderContainer& container)
{
    harness.show(new QLabel(QStringLiteral("Accueil")));
    auto* screen = new NewSaleScreen(container, boutiqueDeLOrganisation());
    // Listening starts before the push, so a load that finishes during it is still seen.
    QSignalSpy loaded(screen, &NewSaleScreen::productsLoaded);
    harness.navigator()->push(screen);
    runUntil([&] { return !loaded.isEmpty(); });
    runFor(500);
    return screen;
}
