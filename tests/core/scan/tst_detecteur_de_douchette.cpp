/*
 * Checks the detector that tells a barcode scanner from a person by the pace at which a field's
 * text grows. Each call passes the whole text so far; the detector sets it against the previous
 * text and the clock, answers true or false, and keeps a run length and a fast flag. Time moves
 * only when a test advances the fake clock, so the limits are exact to the millisecond.
 */
#include "core/scan/detecteur_de_douchette.h"
#include "fake_clock.h"
#include "test_registry.h"

#include <QTest>

namespace tst_detecteur_de_douchette {

class TestDetecteurDeDouchette : public QObject
{
    Q_OBJECT

    // Types `texte` one character at a time, `intervalMs` apart; the detector's answers in order.
    static QList<bool> taper(DetecteurDeDouchette& detecteur, FakeClock& horloge, const QString& texte, int intervalMs)
    {
        QList<bool> reponses;
        for (qsizetype i = 1; i <= texte.size(); ++i) {
            // No wait precedes the first character: twelve characters at 10 ms span eleven
            // intervals, or 110 ms.
            if (i > 1)
                horloge.advance(intervalMs);
            reponses << detecteur.texteChange(texte.left(i));
        }
        return reponses;
    }

private slots:
    void scannerBurst()
    {
        FakeClock horloge;
        DetecteurDeDouchette detecteur(horloge);
        const QList<bool> reponses = taper(detecteur, horloge, u"301762042200"_qs, 10);
        // The run must reach four characters before the answer turns true.
        QCOMPARE(reponses.mid(0, 3), (QList<bool> { false, false, false }));
        QVERIFY(!reponses.mid(3).contains(false));
        QVERIFY(detecteur.rapide());
        QCOMPARE(detecteur.serie(), 12);
    }

    void thresholds_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("scanner");
        // The limit is inclusive: a gap of 50 ms continues the run, while 51 ms restarts it at
        // each character, which leaves a length of 1 after 1234.
        QTest::newRow("exactly 50 ms") << 50 << true;
        QTest::newRow("51 ms") << 51 << false;
        QTest::newRow("person typing") << 200 << false;
    }
    void thresholds()
    {
        QFETCH(int, intervalMs);
        QFETCH(bool, scanner);
        FakeClock horloge;
        DetecteurDeDouchette detecteur(horloge);
        const QList<bool> reponses = taper(detecteur, horloge, u"1234"_qs, intervalMs);
        QCOMPARE(reponses.last(), scanner);
        QCOMPARE(detecteur.rapide(), scanner);
        QCOMPARE(detecteur.serie(), scanner ? 4 : 1);
    }

    void pastes()
    {
        FakeClock horloge;
        DetecteurDeDouchette detecteur(horloge);
        // A block of six characters in an empty field is accepted at once, yet it does not count
        // as fast typing.
        QVERIFY(detecteur.texteChange(u"123456"_qs));
        QCOMPARE(detecteur.serie(), 6);
        QVERIFY(!detecteur.rapide());
        horloge.advance(5);
        // Three more characters in one change, even after only 5 ms, break the run and bring its
        // length to 0.
        QVERIFY(!detecteur.texteChange(u"123456789"_qs));
        QCOMPARE(detecteur.serie(), 0);
    }

    // What ends a run typed at scanner speed: the next change is slow and the run starts again.
    void runEnds_data()
    {
        QTest::addColumn<bool>("reinitialise");
        QTest::addColumn<int>("apresMs");
        QTest::addColumn<QString>("suivant");
        QTest::addColumn<int>("serie");
        QTest::newRow("pause over 50 ms starts a new run") << false << 51 << u"123456"_qs << 1;
        QTest::newRow("deletion") << false << 10 << u"1234"_qs << 0;
        // 12346 does not extend 12345, so its last character starts no new run and the length is
        // 0, not 1.
        QTest::newRow("replaced character") << false << 10 << u"12346"_qs << 0;
        // No last change: the first character after a reset is slow, even at once.
        QTest::newRow("reset") << true << 0 << u"9"_qs << 1;
    }
    void runEnds()
    {
        QFETCH(bool, reinitialise);
        QFETCH(int, apresMs);
        QFETCH(QString, suivant);
        QFETCH(int, serie);
        FakeClock horloge;
        DetecteurDeDouchette detecteur(horloge);
        // Five characters pass the threshold of four, so each row begins from a fast run.
        taper(detecteur, horloge, u"12345"_qs, 10);
        QVERIFY(detecteur.rapide());
        if (reinitialise) {
            detecteur.reinitialiser();
            QCOMPARE(detecteur.serie(), 0);
            QVERIFY(!detecteur.rapide());
        }
        horloge.advance(apresMs);
        QVERIFY(!detecteur.texteChange(suivant));
        QCOMPARE(detecteur.serie(), serie);
        QVERIFY(!detecteur.rapide());
    }
};

QUARNET_GUILESS_TEST(TestDetecteurDeDouchette)

} // namespace tst_detecteur_de_douchette

#include "tst_detecteur_de_douchette.moc"
