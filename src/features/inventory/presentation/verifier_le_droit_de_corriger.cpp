/*
 * Asks whether the user may correct the stock and, if not, shows the refusal through the screen's
 * navigator before answering false.
 */
#include "features/inventory/presentation/verifier_le_droit_de_corriger.h"

#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "shared/widgets/navigator.h"

#include <QPointer>

QCoro::Task<bool> verifierLeDroitDeCorriger(QWidget* screen, ProviderContainer& container)
{
    // The screen can be destroyed during the wait; the QPointer then becomes null, where the raw
    // pointer would dangle.
    QPointer<QWidget> alive(screen);
    auto checking = container.read(peutCorrigerLeStockProvider)();
    if (co_await std::move(checking))
        co_return true;
    if (!alive || !alive->isVisible())
        co_return false;
    if (Navigator* navigator = Navigator::of(alive)) {
        navigator->hideCurrentSnackBar();
        SnackBar refusal;
        refusal.message = CorrectionDeStockRefusee::texte();
        refusal.durationMs = 6000;
        navigator->showSnackBar(refusal);
    }
    co_return false;
}
