/*
 * Checks how offline refusals and failed requests become French messages for the user. A fake
 * connectivity facility drives a real ConnectivityService: requireConnection either passes or
 * fails with a StateError worded by messageHorsLigne, and connectivityChanged reports what the
 * facility announces. The other tests hand-build HttpError and StateError values and pass them to
 * serverMessageOr and messageOuRepli, which return the error's own message or the fallback
 * "repli". Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows
 * for the slot of the same name.
 */
#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "fake_connectivity.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace tst_offline_guard {

class TestOfflineGuard : public QObject
{
    Q_OBJECT
private slots:
    // The first list expects d' and the second expects de, so "envoyer le logo" gives "Hors ligne
    // : impossible d'envoyer le logo." The action's capitals are kept. The choice goes letter by
    // letter, not by vowel sound: û and ô elide, while à, â, ù, ü and y do not.
    void elision_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        const QString d = QStringLiteral("Hors ligne : impossible d'");
        const QString de = QStringLiteral("Hors ligne : impossible de ");
        for (const QString& a : { QStringLiteral("envoyer le logo"), QStringLiteral("Écrire"), QStringLiteral("éditer"),
                 QStringLiteral("èx"), QStringLiteral("êtes"), QStringLiteral("ëx"), QStringLiteral("inviter"),
                 QStringLiteral("îx"), QStringLiteral("ïx"), QStringLiteral("ouvrir"), QStringLiteral("ôter"),
                 QStringLiteral("utiliser"), QStringLiteral("ûx"), QStringLiteral("Horodater"),
                 QStringLiteral("Annuler"), QStringLiteral("ÔTER"), QStringLiteral("Ûx") })
            QTest::newRow(qPrintable(a)) << a << d + a + QLatin1Char('.');
        for (const QString& a :
            { QStringLiteral("créer une boutique"), QStringLiteral("à venir"), QStringLiteral("âge"),
                QStringLiteral("ùx"), QStringLiteral("üx"), QStringLiteral("yaourt"), QStringLiteral("Rouvrir"),
                QStringLiteral("À venir"), QStringLiteral("Yx"), QStringLiteral("1 article") })
            QTest::newRow(qPrintable(a)) << a << de + a + QLatin1Char('.');
    }
    void elision()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        QCOMPARE(messageHorsLigne(action), expected);
    }

    void requireConnectionFollowsTheFacility()
    {
        FakeConnectivity facility(true);
        // Nothing here links the service to the fake, which is already in place when the service
        // is built: the service picks it up by itself.
        ConnectivityService service;
        QVERIFY(!failureOf(requireConnection(service, QStringLiteral("créer une boutique"))));
        // A "none" in the list means offline, even next to "wifi".
        facility.setKinds({ QStringLiteral("wifi"), QStringLiteral("none") });
        const auto failure = failureOf(requireConnection(service, QStringLiteral("créer une boutique")));
        QCOMPARE(messageOf(failure), QStringLiteral("Hors ligne : impossible de créer une boutique."));
        // The comparison above covers the text alone; rethrowing the captured exception checks its
        // type as well.
        try {
            std::rethrow_exception(failure);
        } catch (const StateError&) {
        } catch (...) {
            QFAIL("expected a StateError");
        }
    }

    // Going offline twice signals twice, so a listener must expect the same value again: the three
    // changes give false, false, true.
    void changeStreamIsNotFiltered()
    {
        FakeConnectivity facility(true);
        ConnectivityService service;
        QSignalSpy spy(&service, &ConnectivityService::connectivityChanged);
        facility.setOnline(false);
        facility.setOnline(false);
        facility.setKinds({ QStringLiteral("ethernet") });
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QCOMPARE(spy.at(2).at(0).toBool(), true);
    }

    void serverMessage_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << QJsonValue(QJsonObject { { "message", "Stock insuffisant" } })
                                 << "Stock insuffisant";
        // Blanks around a real message are kept, while a message made of nothing but blanks counts
        // as none and gives the fallback.
        QTest::newRow("kept blanks") << QJsonValue(QJsonObject { { "message", "  Refusé  " } }) << "  Refusé  ";
        QTest::newRow("blank") << QJsonValue(QJsonObject { { "message", "   " } }) << "repli";
        QTest::newRow("number") << QJsonValue(QJsonObject { { "message", 42 } }) << "repli";
        // The message is read from an object at the top of the body; one nested in a list is not
        // looked for.
        QTest::newRow("list") << QJsonValue(QJsonArray { QJsonObject { { "message", "x" } } }) << "repli";
        QTest::newRow("text body") << QJsonValue(QStringLiteral("Bad gateway")) << "repli";
    }
    void serverMessage()
    {
        QFETCH(QJsonValue, body);
        QFETCH(QString, expected);
        const HttpError error = HttpError::answered("POST", "/api/x", 400, body);
        QCOMPARE(serverMessageOr(error, QStringLiteral("repli")), expected);
        // The overload for a captured exception must answer as the one for a plain HttpError does.
        QCOMPARE(serverMessageOr(std::make_exception_ptr(error), QStringLiteral("repli")), expected);
    }

    void messagePickers()
    {
        // The timeout carries a text of its own, but no server wrote it, so the fallback is
        // returned.
        const HttpError timeout = HttpError::noAnswer("GET", "/api/x", "Délai de réception dépassé");
        QCOMPARE(serverMessageOr(timeout, "repli"), QStringLiteral("repli"));
        QCOMPARE(messageOuRepli(StateError(" Hors ligne : x. "), "repli"), QStringLiteral(" Hors ligne : x. "));
        QCOMPARE(messageOuRepli(StateError("  "), "repli"), QStringLiteral("repli"));
        // The text of a foreign exception such as "boom" is not shown to the user, whereas a
        // StateError's is, blanks included.
        QCOMPARE(messageOuRepli(std::make_exception_ptr(std::runtime_error("boom")), "repli"), QStringLiteral("repli"));
        const HttpError refused = HttpError::answered("GET", "/api/x", 409, QJsonObject { { "message", "Déjà fait" } });
        QCOMPARE(messageOuRepli(refused, "repli"), QStringLiteral("Déjà fait"));
    }
};

QUARNET_GUILESS_TEST(TestOfflineGuard)

} // namespace tst_offline_guard

#include "tst_offline_guard.moc"
