#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include "shared/widgets/navigator.h"

#include <QPointer>

QCoro::Task<bool> verifierLeDroitDeCorriger(QWidget* screen, QCoro::Task<std::optional<QString>> refus)
{
    QPointer<QWidget> alive(screen);
    const std::optional<QString> refusal = co_await std::move(refus);
    if (!refusal)
        co_return true;
    if (!alive || !alive->isVisible())
        co_return false;
    if (Navigator* navigator = Navigator::of(alive)) {
        navigator->hideCurrentSnackBar();
        SnackBar shown;
        shown.message = *refusal;
        shown.durationMs = 6000;
        navigator->showSnackBar(shown);
    }
    co_return false;
}
