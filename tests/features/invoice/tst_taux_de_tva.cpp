/*
 * Checks the VAT rate as typed and as displayed. `validerTauxTva` returns an error message, empty
 * when the text is valid, and `tauxTvaSaisi` then gives the number; `formatTaux` goes the other
 * way, and what it writes must pass validation again.
 */
#include "features/invoice/domain/taux_de_tva.h"
#include "test_registry.h"

#include <QTest>

namespace tst_taux_de_tva {

class TestTauxDeTva : public QObject
{
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("erreur");
        // Holds a meaningful value only in rows without an error; the refused ones carry 0.0,
        // which isn't compared.
        QTest::addColumn<double>("envoye");
        const QString forme = QStringLiteral("Indiquez le taux, ex. 19,25");
        const QString bornes = QStringLiteral("Entre 0 et 100 %");
        QTest::newRow("trailing zeros do not count") << "19,250" << QString() << 19.25;
        QTest::newRow("three decimals") << "19,255"
                                        << "Deux décimales au plus" << 0.0;
        // Both bounds are excluded: 0 and 100 are refused just like values beyond them.
        QTest::newRow("zero") << "0" << bornes << 0.0;
        QTest::newRow("hundred") << "100" << bornes << 0.0;
        QTest::newRow("point accepted") << "19.5" << QString() << 19.5;
        QTest::newRow("blanks around") << "  18 " << QString() << 18.0;
        QTest::newRow("letters") << "abc" << forme << 0.0;
        QTest::newRow("no digit before the comma") << ",5" << forme << 0.0;
        QTest::newRow("empty") << "" << forme << 0.0;
        // A sign or an exponent is a fault of shape, not of range, even though "1e1" would convert
        // to 10 as a number.
        QTest::newRow("negative") << "-5" << forme << 0.0;
        QTest::newRow("exponent") << "1e1" << forme << 0.0;
        // The shape is checked before the range: 150,123 is out of range before it has too many decimals.
        QTest::newRow("range before decimals") << "150,123" << bornes << 0.0;
    }
    void validation()
    {
        QFETCH(QString, texte);
        QFETCH(QString, erreur);
        QFETCH(double, envoye);
        QCOMPARE(validerTauxTva(texte), erreur);
        // Only accepted texts are converted. The fallback of -1 matches no expected rate, so a
        // missing value fails the comparison.
        if (erreur.isEmpty())
            QCOMPARE(tauxTvaSaisi(texte).value_or(-1), envoye);
    }

    void affichage_data()
    {
        QTest::addColumn<double>("taux");
        QTest::addColumn<QString>("texte");
        QTest::newRow("whole") << 18.0 << "18";
        QTest::newRow("two decimals") << 19.25 << "19,25";
        QTest::newRow("one decimal") << 5.5 << "5,5";
        // 0.1 has no exact binary form; it must show as "0,1", without a tail of digits.
        QTest::newRow("shortest digits") << 0.1 << "0,1";
    }
    void affichage()
    {
        QFETCH(double, taux);
        QFETCH(QString, texte);
        QCOMPARE(formatTaux(taux), texte);
        // Closes the loop: a stored rate put back into the field has to be accepted as it stands.
        QCOMPARE(validerTauxTva(formatTaux(taux)), QString());
    }
};

QUARNET_GUILESS_TEST(TestTauxDeTva)

} // namespace tst_taux_de_tva

#include "tst_taux_de_tva.moc"
