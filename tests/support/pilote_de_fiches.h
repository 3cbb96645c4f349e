#pragma once

#include "fake_api_server.h"
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/ecran_de_fiches.h"

#include <QPointer>

// A file screen of records (customers, suppliers) shown in a harness, driven as a user does: each step returns
// once the screen says it is done, and checks what every such screen must show on the way.
class PiloteDeFiches
{
public:
    PiloteDeFiches(ScreenHarness& harness, FakeClock& clock, FakeApiServer& server, EcranDeFiches* screen);

    // Types `text` into the search field; the device's list has been read again.
    void chercher(const QString& text);
    // Taps "synchroniser"; the load has ended.
    void synchroniser();
    // Five records of another shop ("o1" to "o5", under `cleId`) answer `chemin` + "/other-shops". `terme` is
    // typed in two goes 200 ms apart, then typing pauses: the server is asked once, with the whole term, and the
    // panel offers the first three (each with its button `prefixeAjouter` + id) and says how many more there are.
    void chercherAilleurs(
        const QString& chemin, const QString& terme, const QString& cleId, const QString& prefixeAjouter);
    // Taps "Ajouter" on `bouton` twice before any event runs; the copy has ended.
    void ajouterDeuxFois(const QString& bouton);

private:
    ScreenHarness& m_harness;
    FakeClock& m_clock;
    FakeApiServer& m_server;
    QPointer<EcranDeFiches> m_screen;
};
