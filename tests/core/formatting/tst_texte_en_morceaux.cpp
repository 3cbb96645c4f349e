/*
 * Checks that texteEnMorceaux trims the pieces of a list, drops those left empty and joins the
 * rest with one blank, through a table of lists and the texts expected from them.
 */
#include "core/formatting/texte_en_morceaux.h"
#include "test_registry.h"

#include <QTest>

namespace tst_texte_en_morceaux {

class TestTexteEnMorceaux : public QObject
{
    Q_OBJECT
private slots:
    void joinsWithOneBlank_data()
    {
        QTest::addColumn<QStringList>("morceaux");
        QTest::addColumn<QString>("texte");
        QTest::newRow("every piece") << QStringList { "Envoi refusé.", "Montant invalide.", "Vérifiez." }
                                     << "Envoi refusé. Montant invalide. Vérifiez.";
        QTest::newRow("empty piece inside")
            << QStringList { "Envoi refusé.", "", "Vérifiez." } << "Envoi refusé. Vérifiez.";
        QTest::newRow("empty piece at the end") << QStringList { "12", "" } << "12";
        // A piece made of blanks and a tab counts as empty: keeping it would leave more than one
        // blank between 12 and kg.
        QTest::newRow("blank piece") << QStringList { "12", "  \t", "kg" } << "12 kg";
        QTest::newRow("outer blanks of a piece") << QStringList { " 12 ", " kg " } << "12 kg";
        // Trimming stops at the ends of a piece, so the two blanks inside this one survive.
        QTest::newRow("blanks inside a piece kept") << QStringList { "Réf.  A1" } << "Réf.  A1";
        QTest::newRow("nothing") << QStringList { "", " " } << "";
    }
    void joinsWithOneBlank()
    {
        QFETCH(QStringList, morceaux);
        QFETCH(QString, texte);
        QCOMPARE(texteEnMorceaux(morceaux), texte);
    }
};

QUARNET_TEST(TestTexteEnMorceaux)

} // namespace tst_texte_en_morceaux

#include "tst_texte_en_morceaux.moc"
