/*
 * Drives a screen as a user would, through its search field and buttons, and checks the outcome
 * with QtTest. Actions watch a signal of the screen, act, and wait for that signal, so they return
 * once the screen has reacted. The search in other shops also needs the fake clock moved forward
 * before its request goes out.
 */
#include "pilote_de_fiches.h"

#include "test_waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

PiloteDeFiches::PiloteDeFiches(ScreenHarness& harness, FakeClock& clock, FakeApiServer& server, EcranDeFiches* screen)
    : m_harness(harness), m_clock(clock), m_server(server), m_screen(screen)
{
}

void PiloteDeFiches::chercher(const QString& text)
{
    QVERIFY(m_screen);
    // Watches before the text changes: a signal emitted at once is caught by the isEmpty check,
    // since wait only sees later ones.
    QSignalSpy filtered(m_screen.data(), &EcranDeFiches::filtreApplique);
    m_screen->searchField()->setText(text);
    QVERIFY(!filtered.isEmpty() || filtered.wait(quarnetWaitCeilingMs));
    m_harness.settle();
}

void PiloteDeFiches::synchroniser()
{
    QVERIFY(m_harness.clickAndWait(QStringLiteral("synchroniser"), m_screen.data(), &EcranDeFiches::chargementTermine));
}

void PiloteDeFiches::chercherAilleurs(
    const QString& chemin, const QString& terme, const QString& cleId, const QString& prefixeAjouter)
{
    QJsonArray autres;
    for (const QString name : { "Roger", "Romain", "Rosalie", "Robert", "Ronan" }) {
        const QString id = QStringLiteral("o") + QString::number(autres.size() + 1);
        autres.append(QJsonObject { { cleId, id }, { "shopId", "shop-2" }, { "shopName", "Bonapriso" },
            { "name", name }, { "phone", QString(QStringLiteral("65100000") + id.right(1)) } });
    }
    const QString path = chemin + QStringLiteral("/other-shops");
    m_server.on("GET", path, FakeResponse::json(autres));
    // Types the term without its last letter first: the single request checked below, carrying the
    // full term, shows that the unfinished text was not sent.
    chercher(terme.chopped(1));
    m_clock.advance(200);
    chercher(terme);
    QSignalSpy found(m_screen.data(), &EcranDeFiches::rechercheAilleursTerminee);
    m_clock.advance(EcranDeFiches::delaiRechercheAilleursMs);
    QVERIFY(!found.isEmpty() || found.wait(quarnetWaitCeilingMs));
    m_harness.settle();
    QCOMPARE(m_server.count("GET", path), 1);
    QCOMPARE(m_server.requestsTo("GET", path).first().query.queryItemValue("q"), terme);
    QVERIFY(m_harness.shows("Dans vos autres boutiques"));
    QVERIFY(m_harness.find(prefixeAjouter + "o3"));
    // Of the five answers, o1 to o5, three are shown: o3 is there, o4 is not, and 2 are left over.
    QVERIFY(!m_harness.find(prefixeAjouter + "o4"));
    QVERIFY(m_harness.shows("Et 2 autre(s) : précisez la recherche."));
}

void PiloteDeFiches::ajouterDeuxFois(const QString& bouton)
{
    QSignalSpy copied(m_screen.data(), &EcranDeFiches::copieTerminee);
    // Both taps land before any event runs, as the copy may end (and the row go) right after.
    QPointer<QWidget> add = m_harness.find(bouton);
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // The first tap may have deleted the button, which QPointer then shows as null.
    if (add)
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    QVERIFY(!copied.isEmpty() || copied.wait(quarnetWaitCeilingMs));
    m_harness.settle();
}
