#pragma once

#include "boutique_de_test.h"
#include "features/expense/presentation/ecran_du_mois.h"
#include "features/shop/domain/shop.h"
#include "screen_test.h"
#include "test_waits.h"

#include <QSignalSpy>

// The shop "s1" of organisation "org-1" that the staff screens open.
inline Shop boutiqueDuPersonnel()
{
    Shop shop = boutiqueDeLOrganisation();
    shop.id = "s1";
    shop.name = "Akwa";
    return shop;
}

// Shows `ecran` alone and waits for its first read of the server to end.
template <typename Ecran> Ecran* montrerLEcranDuMois(ScreenHarness& harness, Ecran* ecran)
{
    QSignalSpy fin(ecran, &EcranDuMois::chargementTermine);
    harness.show(ecran);
    if (fin.isEmpty())
        fin.wait(quarnetWaitCeilingMs);
    harness.settle();
    return ecran;
}
