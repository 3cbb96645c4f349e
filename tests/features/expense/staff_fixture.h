#pragma once

#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "features/expense/presentation/ecran_du_mois.h"
#include "screen_test.h"
#include "signed_in_fixture.h"
#include "test_tasks.h"

// The shop "s1" of organisation "org-1", "Akwa", in CFA francs, that the staff screens open.
inline Shop boutiqueDuPersonnel()
{
    return deLOrganisation(boutiqueNommee(QStringLiteral("s1"), QStringLiteral("Akwa")));
}

// A device signed in as `role`.
struct AppareilDuPersonnel : SignedInFixture
{
    explicit AppareilDuPersonnel(const QString& role, bool online = true) : SignedInFixture(online, role) { }

    // Keeps shop "s1" on the device, as a sign-in that listed it does.
    void garderAkwa()
    {
        await(local.execute("INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES "
                            "('s1', 'org-1', 'Akwa', 'XAF', 'Africa/Douala')"));
    }

    LocalDatabase& local = database.open();
};

// The same, with the window the staff's month screens are shown in.
struct EcransDuPersonnel : AppareilDuPersonnel
{
    explicit EcransDuPersonnel(const QString& role) : AppareilDuPersonnel(role), harness(QSize(1280, 720), t.clock) { }

    // Shows `ecran` and waits for its first month.
    template <typename Screen> Screen* ouvrir(Screen* ecran)
    {
        harness.showAndWait(ecran, &EcranDuMois::chargementTermine);
        return ecran;
    }

    ScreenHarness harness;
};
