/*
 * Pasted product lists go in as text and come out as checked import rows, whose values, errors and
 * warnings these tests compare with exact French messages. The check helper parses the text into a
 * table, then builds the rows using the columns the table itself recognised from its titles.
 * Catalogue names, rayons and weight rates are passed in as plain arguments, empty by default, so
 * a test supplies just what it needs. The variants test goes one step further and gathers the rows
 * into one group per product.
 */
#include "features/catalog/domain/import_names.h"
#include "features/catalog/domain/import_rows.h"
#include "test_registry.h"

#include <QTest>

namespace tst_import_rows {

namespace {

// A fixed day keeps the expiry cases stable: 15/06/2027 is still accepted, 14/06/2027 is already
// past.
const QDate kToday(2027, 6, 15);

// Rows of a pasted list, separated by ";", its first line the titles.
QList<ImportRow> check(const QString& text, const QList<WeightRate>& rates = {}, const QStringList& rayons = {},
    const QSet<QString>& existants = {}, const QSet<QString>& desactives = {})
{
    const ImportTable table = parseImportText(text);
    return buildImportRows(table, table.columns, existants, desactives, rayons, rates, kToday);
}

// The id doubles as the name, so a test can tell which rate a row took; 12 g at 1000 per gram
// gives 12000.
WeightRate rate(const QString& id, double perGram)
{
    WeightRate r;
    r.id = id;
    r.name = id;
    r.pricePerGram = perGram;
    r.roundingStep = 1;
    return r;
}

} // namespace

class TestImportRows : public QObject
{
    Q_OBJECT

private slots:
    void sameProductTwice()
    {
        const auto rows = check(u"Nom;Prix\nSavon  Noir;0\nsavon noir;100"_qs);
        QCOMPARE(rows.at(0).errors, QStringList { u"Le prix de vente doit être supérieur à zéro."_qs });
        QCOMPARE(rows.at(1).errors, QStringList { u"Déjà dans la liste (ligne 2)."_qs });
    }

    void variants()
    {
        const auto rows = check(u"Nom;Prix;Taille\nChemise;5000;M\nChemise;5000;L\nChemise;5000;\nChemise;5000;m"_qs);
        QVERIFY(rows.at(0).isValid());
        QCOMPARE(rows.at(0).variantText().value_or(QString()), u"Taille M"_qs);
        QCOMPARE(
            rows.at(2).errors, QStringList { u"« Taille » manquant : les autres lignes de « Chemise » en ont un."_qs });
        // A blank cell leaves the value unset rather than holding an empty text.
        QVERIFY(!rows.at(2).axis1Value);
        QCOMPARE(rows.at(3).errors, QStringList { u"Déjà dans la liste (ligne 2) : même variante de « Chemise »."_qs });

        // The title's number is dropped from the axis label: "Variante 1" becomes "Variante".
        const auto generic = check(u"Nom;Prix;Variante 1\nBague;100;50"_qs);
        QCOMPARE(generic.at(0).axis1Label.value_or(QString()), u"Variante"_qs);
        // This title has 46 characters; the label is cut to 30.
        const auto longue = check(u"Nom;Prix;Pointure de la chaussure pour les grands pieds\nBotte;100;44"_qs);
        QCOMPARE(longue.at(0).axis1Label.value_or(QString()).size(), 30);

        // The two Chemise rows are gathered although Savon stands between them, and the groups
        // follow the order in which names first appear.
        const auto groups
            = regrouperPourImport(check(u"Nom;Prix;Taille\nChemise;6000;M\nSavon;500;\nChemise;5000;L"_qs));
        // Savon has no size while Chemise has: Savon is a plain product.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).rows.size(), 2);
        // The rows hold 6000 then 5000, so the group's price is not simply that of its first row.
        QCOMPARE(groups.at(0).prixDeVente(), 5000.0);
        QVERIFY(groups.at(0).decline());
        QCOMPARE(groups.at(1).nameKey, u"savon"_qs);
    }

    void valueChecks()
    {
        const auto rows = check(u"Nom;Prix;Achat;Stock;Unité;Gros;Qté gros;Péremption\n"
                                "A;100;0;2,5;Kg;;;15/06/2027\n"
                                "B;100;150;2,5;Pièce;;;14/06/2027\n"
                                "C;100;;2,5;bouteilles de 1L;50;;\n"
                                "D;100;;1;;150;2;\n"_qs);
        QVERIFY(rows.at(0).isValid());
        // A purchase price of 0 counts as not given, and the row stays valid.
        QVERIFY(!rows.at(0).purchasePrice);
        QCOMPARE(rows.at(0).stock, 2.5);
        QCOMPARE(rows.at(0).expiryDate, QDate(2027, 6, 15));
        // The whole list is compared, so the order counts too: stock error first, then expiry.
        QCOMPARE(rows.at(1).errors,
            (QStringList {
                u"Stock « 2,5 » impossible en Pièce : ce produit se compte en nombre entier. Choisissez une unité comme Kg ou Litre."_qs,
                u"Date de péremption dépassée : « 14/06/2027 »."_qs }));
        // Buying at 150 and selling at 100 is a warning, not an error.
        QCOMPARE(
            rows.at(1).warnings, QStringList { u"Prix d'achat supérieur au prix de vente : colonnes inversées ?"_qs });
        QCOMPARE(rows.at(2).warnings.at(0),
            u"Unité « bouteilles de 1L » inconnue : Pièce sera utilisée. Choisissez dans la liste (Pièce, Kg, Litre…)."_qs);
        QVERIFY(rows.at(2).errors.contains(
            u"Le prix de gros et la quantité minimale vont ensemble : renseignez les deux, ou aucun des deux."_qs));
        QVERIFY(rows.at(3).errors.contains(
            u"Le prix de gros ne peut pas dépasser le prix de vente : colonnes inversées ?"_qs));
        // A wholesale price of 150 above the sale price of 100 drops both wholesale fields,
        // including the quantity of 2 typed next to it.
        QVERIFY(!rows.at(3).wholesalePrice && !rows.at(3).wholesaleMinQuantity);
    }

    void weights()
    {
        // With a single rate known, the row needs no rate column: 12 g × 1000 = 12000.
        const QList<WeightRate> one { rate(u"Or"_qs, 1000) };
        const auto computed = check(u"Nom;Poids\nBague;12"_qs, one);
        QVERIFY(computed.at(0).isValid());
        QCOMPARE(computed.at(0).salePrice, 12000.0);
        QVERIFY(computed.at(0).priceFromWeight);
        QCOMPARE(computed.at(0).weightRateId, u"Or"_qs);

        // Two rates leave the choice open, so the row is refused instead of taking the first.
        const auto two = check(u"Nom;Poids\nBague;12"_qs, { rate(u"Or"_qs, 1000), rate(u"Argent"_qs, 50) });
        QCOMPARE(two.at(0).errors,
            QStringList { u"Quel tarif au poids pour cette ligne ? Ajoutez la colonne « Tarif au poids »."_qs });

        // A price in the file is not overwritten by the computed 12000; the gap only warns. The
        // weight limit is inclusive: 10 000 g passes, 10 000,5 does not. The space inside the
        // number is accepted.
        const auto both = check(u"Nom;Poids;Prix\nBague;12;11000\nChaîne;10 000;\nBracelet;10 000,5;"_qs, one);
        QCOMPARE(both.at(0).warnings,
            QStringList {
                u"Le prix du fichier (11000) diffère du calcul (12000) : « Recalculer les prix » le remplacera."_qs });
        QVERIFY(!both.at(0).priceFromWeight);
        QVERIFY(both.at(1).isValid());
        QCOMPARE(
            both.at(2).errors, QStringList { u"Poids invraisemblable : « 10 000,5 » (il s’écrit en grammes)."_qs });
    }

    void catalogueAndRayons()
    {
        // Both sets hold name keys, not raw names. Sucre is in both and gets just the "already in
        // the catalogue" error; Sel is only among the deactivated ones.
        const auto rows = check(u"Nom;Prix;Rayon\nRiz;100;alimentation\nSel;100;Épicerie fine\nSucre;100;"_qs, {},
            { u"Alimentation"_qs }, { importNameKey(u"Sucre"_qs) },
            { importNameKey(u"Sel"_qs), importNameKey(u"Sucre"_qs) });
        // A known rayon takes the catalogue's spelling, while an unknown one is kept as typed,
        // with one warning.
        QCOMPARE(rows.at(0).category.value_or(QString()), u"Alimentation"_qs);
        QCOMPARE(rows.at(1).category.value_or(QString()), u"Épicerie fine"_qs);
        QCOMPARE(rows.at(1).warnings.size(), 1);
        QCOMPARE(rows.at(1).errors, QStringList { u"Désactivé dans votre catalogue : réactivez-le plutôt."_qs });
        QCOMPARE(rows.at(2).errors, QStringList { u"Déjà dans votre catalogue."_qs });
        QCOMPARE(
            check(u"Prix;Stock\n100;2"_qs).at(0).errors.at(0), u"Aucune colonne de nom : choisissez-la plus haut."_qs);
    }
};

QUARNET_GUILESS_TEST(TestImportRows)

} // namespace tst_import_rows

#include "tst_import_rows.moc"
