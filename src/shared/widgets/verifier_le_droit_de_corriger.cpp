/*
 * Waits for the answer of `refus`, then turns it into yes or no, telling the user why when it is
 * no.
 */
#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

QCoro::Task<bool> verifierLeDroitDeCorriger(QWidget* screen, QCoro::Task<std::optional<QString>> refus)
{
    const ScreenGuard guard(screen);
    const std::optional<QString> refusal = co_await guard(refus);
    if (!refusal)
        co_return true;
    // On a hidden screen the refusal is not shown, but the answer is still false.
    if (!screen->isVisible())
        co_return false;
    if (Navigator* navigator = Navigator::of(screen)) {
        navigator->hideCurrentSnackBar();
        SnackBar shown;
        shown.message = *refusal;
        shown.durationMs = 6000;
        navigator->showSnackBar(shown);
    }
    co_return false;
}
