/*
 * Checks the path of a scanned code: cleaning the raw reading, deriving a looser key for
 * comparison, validating a GTIN by its check digit, then finding rows in a table. One search can
 * return several positions, and it returns an empty list when nothing matches. The cascade test
 * covers exact codes, leading zeros, the looser key and a missing check digit on one shared table.
 */
#include "core/scan/code_lu.h"
#include "core/scan/table_de_codes.h"
#include "test_registry.h"

#include <QTest>

namespace tst_code_lu {

class TestCodeLu : public QObject
{
    Q_OBJECT
private slots:
    void nettoyage_data()
    {
        QTest::addColumn<QString>("lu");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cle");
        // The literal is split because a hex escape takes all the hex digits that follow it;
        // joined, the escape would swallow the digits of the code.
        QTest::newRow("controls and CR") << u"\x02"
                                            "3017620422003\r\n"_qs
                                         << u"3017620422003"_qs << u"3017620422003"_qs;
        QTest::newRow("zero-width") << u"\uFEFFab\u200Bc\u200D\x7F"_qs << u"abc"_qs << u"ABC"_qs;
        // The outer space is dropped before the prefix is recognised. A bracket, a letter and a
        // digit, here ]E0, then go, leaving 3017620422003.
        QTest::newRow("AIM prefix") << u" ]E03017620422003 "_qs << u"3017620422003"_qs << u"3017620422003"_qs;
        QTest::newRow("AIM prefix once") << u"]C1]C1X"_qs << u"]C1X"_qs << u"]C1X"_qs;
        QTest::newRow("AIM prefix then spaces") << u"]Q3  ab "_qs << u"ab"_qs << u"AB"_qs;
        QTest::newRow("not a prefix") << u"]1AB"_qs << u"]1AB"_qs << u"]1AB"_qs;
        QTest::newRow("bracket later") << u"A]C1"_qs << u"A]C1"_qs << u"A]C1"_qs;
        QTest::newRow("soft separators") << u"abc-123/4 ._x"_qs << u"abc-123/4 ._x"_qs << u"ABC1234X"_qs;
        QTest::newRow("only separators") << u" -./_ "_qs << u"-./_"_qs << u""_qs;
    }
    void nettoyage()
    {
        QFETCH(QString, lu);
        QFETCH(QString, code);
        QFETCH(QString, cle);
        QCOMPARE(nettoyerCodeLu(lu), code);
        QCOMPARE(cleSouple(lu), cle);
    }

    void gtin_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valide");
        // With weights 1 and 3 in turn, the first twelve digits add up to 57, and 3 more reaches
        // 60, the next multiple of ten; hence the check digit 3.
        QTest::newRow("EAN-13") << "3017620422003" << true;
        QTest::newRow("EAN-13 wrong check") << "3017620422004" << false;
        QTest::newRow("EAN-8") << "96385074" << true;
        QTest::newRow("UPC-A") << "036000291452" << true;
        // Weights count from the right, so a leading zero adds nothing and the check digit stays
        // 3.
        QTest::newRow("GTIN-14") << "03017620422003" << true;
        QTest::newRow("eleven digits") << "01234567890" << false;
        QTest::newRow("letters") << "30176204220O3" << false;
        // Unicode classes these as decimal digits too, so a test by digit category would let them
        // through; only 0 to 9 may pass.
        QTest::newRow("arabic-indic digits") << u"٣٠١٧٦٢٠٤٢٢٠٠٣"_qs << false;
    }
    void gtin()
    {
        QFETCH(QString, code);
        QFETCH(bool, valide);
        QCOMPARE(estGtinValide(code), valide);
    }

    void cascade()
    {
        TableDeCodes table;
        table.ajouter(u" 0012345678905 "_qs, 0); // 13 digits with two leading zeros
        table.ajouter(u"ABC-123/4"_qs, 1);
        table.ajouter(u"301762042200"_qs, 2); // an EAN-13 stored without its check digit
        table.ajouter(u"  "_qs, 3);
        table.ajouter(u"ABC-123/4"_qs, 4);
        QCOMPARE(table.trouver(u"0012345678905"_qs), QList<int> { 0 });
        QCOMPARE(table.trouver(u"12345678905"_qs), QList<int> { 0 });
        QCOMPARE(table.trouver(u"00012345678905"_qs), QList<int> { 0 });
        QCOMPARE(table.trouver(u"]E00012345678905\r"_qs), QList<int> { 0 });
        // Both spellings reduce to ABC1234, so the two rows holding ABC-123/4 come back together.
        QCOMPARE(table.trouver(u"abc1234"_qs), (QList<int> { 1, 4 }));
        // A valid GTIN also matches without its last digit: 301762042200 is row 2. The next search
        // ends in 4, a wrong check digit, and so finds nothing.
        QCOMPARE(table.trouver(u"3017620422003"_qs), QList<int> { 2 });
        QCOMPARE(table.trouver(u"3017620422004"_qs), QList<int> {});
        // Row 3 was added blank, and a blank search must not find it.
        QCOMPARE(table.trouver(u"   "_qs), QList<int> {});
        QCOMPARE(table.trouver(u"\x02\x03"_qs), QList<int> {});
        QCOMPARE(table.trouver(u"inconnu"_qs), QList<int> {});
    }

    // Grown far past its first buckets, reserved for fewer codes than it gets, the table still finds every
    // code by each of its keys, and codes that share a bucket never answer for each other.
    void aGrownTableFindsEveryCode()
    {
        TableDeCodes table;
        table.reserver(10);
        for (int i = 0; i < 5000; ++i)
            table.ajouter(QStringLiteral("CODE-%1").arg(i), i);
        table.ajouter(QStringLiteral("CODE-17"), 5000);
        for (int i = 0; i < 5000; i += 7) {
            const QList<int> expected = i == 17 ? QList<int> { 17, 5000 } : QList<int> { i };
            QCOMPARE(table.trouver(QStringLiteral("CODE-%1").arg(i)), expected);
            QCOMPARE(table.trouver(QStringLiteral("code %1").arg(i)), expected); // by its supple key
        }
        QCOMPARE(table.trouver(QStringLiteral("CODE-5000")), QList<int> {});
    }
};

QUARNET_GUILESS_TEST(TestCodeLu)

} // namespace tst_code_lu

#include "tst_code_lu.moc"
