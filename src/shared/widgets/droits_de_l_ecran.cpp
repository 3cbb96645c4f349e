#include "shared/widgets/droits_de_l_ecran.h"

#include "core/providers/core_providers.h"
#include "core/session/session_store.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> lireLesDroitsDeLEcran(
    QWidget* screen, ProviderContainer& container, std::function<void(const Droits&)> apply)
{
    QPointer<QWidget> self(screen);
    auto reading = lireLesDroits(container.read(sessionStoreProvider));
    const Droits droits = co_await std::move(reading);
    if (self)
        apply(droits);
}
