/*
 * Checks the French wording of whole numbers and of amounts of money. The first table covers the
 * number words, the second adds the currency, the cents and the sign. The third checks
 * montantParle, which gives as a number the amount that the words say: 0.4 in a CFA currency is
 * worded "zéro franc" and comes back as 0.
 */
#include "core/formatting/montant_en_lettres.h"
#include "test_registry.h"

#include <QTest>
#include <limits>

namespace tst_montant_en_lettres {

class TestMontantEnLettres : public QObject
{
    Q_OBJECT
private slots:
    void nombres_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("mots");
        // The rows sit where the spelling changes. "et" joins 21, 61 and 71 but not 81 or 91.
        // "quatre-vingts" and "cents" keep their s at the end or before "millions", and lose it
        // before another number or "mille": 80000 is "quatre-vingt mille", 80000000 "quatre-vingts
        // millions". From 10^12 on, in either sign, digits replace the words. The smallest qint64
        // has no positive counterpart in that type, so its digits cannot come from a plain
        // negation.
        const QList<QPair<qint64, const char*>> cas = {
            { 0, "zéro" },
            { 17, "dix-sept" },
            { 21, "vingt et un" },
            { 22, "vingt-deux" },
            { 61, "soixante et un" },
            { 70, "soixante-dix" },
            { 71, "soixante et onze" },
            { 77, "soixante-dix-sept" },
            { 80, "quatre-vingts" },
            { 81, "quatre-vingt-un" },
            { 91, "quatre-vingt-onze" },
            { 99, "quatre-vingt-dix-neuf" },
            { 100, "cent" },
            { 101, "cent un" },
            { 200, "deux cents" },
            { 201, "deux cent un" },
            { 280, "deux cent quatre-vingts" },
            { 1000, "mille" },
            { 1500, "mille cinq cents" },
            { 2000, "deux mille" },
            { 21000, "vingt et un mille" },
            { 80000, "quatre-vingt mille" },
            { 80080, "quatre-vingt mille quatre-vingts" },
            { 200000, "deux cent mille" },
            { 1001000, "un million mille" },
            { 80000000, "quatre-vingts millions" },
            { 200000000, "deux cents millions" },
            { 2000000000, "deux milliards" },
            { 1000000001, "un milliard un" },
            { -5, "moins cinq" },
            { 999999999999LL,
                "neuf cent quatre-vingt-dix-neuf milliards neuf cent quatre-vingt-dix-neuf millions "
                "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf" },
            { 1000000000000LL, "1000000000000" },
            { -1000000000000LL, "moins 1000000000000" },
            { std::numeric_limits<qint64>::min(), "moins 9223372036854775808" },
        };
        // The texts are UTF-8 bytes and are decoded as such, for accents like that of "zéro".
        for (const auto& [n, mots] : cas)
            QTest::newRow(qPrintable(QString::number(n))) << n << QString::fromUtf8(mots);
    }
    void nombres()
    {
        QFETCH(qint64, n);
        QFETCH(QString, mots);
        QCOMPARE(nombreEnLettres(n), mots);
    }

    void montants_data()
    {
        QTest::addColumn<QString>("devise");
        QTest::addColumn<double>("montant");
        QTest::addColumn<QString>("mots");
        QTest::newRow("un franc") << "XAF" << 1.0 << "un franc";
        QTest::newRow("francs") << "XAF" << 12500.0 << "douze mille cinq cents francs";
        // The amount is rounded before it is worded, and zero takes the singular: 0.4 gives "zéro
        // franc".
        QTest::newRow("zéro franc") << "XOF" << 0.4 << "zéro franc";
        QTest::newRow("half rounds away") << "XAF" << 0.5 << "un franc";
        QTest::newRow("negative keeps sign") << "XAF" << -2.0 << "moins deux francs";
        QTest::newRow("moins un franc") << "XAF" << -1.0 << "moins un franc";
        // The cents follow the currency as a bare number: 12.5 splits into 12 and 50, and 1.05
        // into 1 and 5, read "cinq".
        QTest::newRow("euros cinquante") << "EUR" << 12.5 << "douze euros cinquante";
        QTest::newRow("un euro cinq") << "EUR" << 1.05 << "un euro cinq";
        QTest::newRow("zéro euro") << "EUR" << 0.5 << "zéro euro cinquante";
        QTest::newRow("negative euros") << "EUR" << -2.25 << "moins deux euros vingt-cinq";
        // The whole part of -0.5 is zero and cannot carry the sign, which has to be taken from the
        // amount itself.
        QTest::newRow("negative under one euro") << "EUR" << -0.5 << "moins zéro euro cinquante";
        QTest::newRow("dollars") << "USD" << 3.0 << "trois dollars";
        // A code without a French name is used as it stands, with no plural.
        QTest::newRow("other code") << "GBP" << 2.5 << "deux GBP cinquante";
        QTest::newRow("beyond words") << "XAF" << 5e12 << "5000000000000 francs";
        // 1e20 does not fit in 64 bits, so even the digits must be made without a qint64.
        QTest::newRow("beyond 64 bits") << "XAF" << 1e20 << "100000000000000000000 francs";
        QTest::newRow("infinite") << "XAF" << std::numeric_limits<double>::infinity() << "montant indéterminé";
        QTest::newRow("not a number") << "EUR" << std::numeric_limits<double>::quiet_NaN() << "montant indéterminé";
    }
    void montants()
    {
        QFETCH(QString, devise);
        QFETCH(double, montant);
        QFETCH(QString, mots);
        QCOMPARE(montantEnLettres(devise, montant), mots);
    }

    void parle_data()
    {
        QTest::addColumn<QString>("devise");
        QTest::addColumn<double>("montant");
        QTest::addColumn<double>("parle");
        QTest::newRow("CFA whole") << "XAF" << 0.4 << 0.0;
        QTest::newRow("CFA half away") << "XOF" << 2.5 << 3.0;
        QTest::newRow("CFA negative half away") << "XAF" << -2.5 << -3.0;
        QTest::newRow("euro to the cent") << "EUR" << 0.004 << 0.0;
        // Currencies with cents round at the second decimal, halves away from zero, where CFA
        // amounts round to the unit.
        QTest::newRow("euro cents") << "EUR" << 12.345 << 12.35;
        // An infinite amount is worded "montant indéterminé"; its numeric counterpart is 0.
        QTest::newRow("infinite says nothing") << "XAF" << std::numeric_limits<double>::infinity() << 0.0;
    }
    void parle()
    {
        QFETCH(QString, devise);
        QFETCH(double, montant);
        QFETCH(double, parle);
        QCOMPARE(montantParle(devise, montant), parle);
    }
};

QUARNET_GUILESS_TEST(TestMontantEnLettres)

} // namespace tst_montant_en_lettres

#include "tst_montant_en_lettres.moc"
