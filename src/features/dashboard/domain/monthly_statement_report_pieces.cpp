/*
 * Builds the blocks of a monthly statement's PDF report: tables, figure cards, legends, the
 * sellers' section and the weekday bars. styles() turns the document's fonts into one set of text
 * styles, which is then passed to the pieces that print text. Tables go through tableau, which
 * hands each cell to cellule, and that either prints text or draws a Part as a share bar. vendeurs
 * combines a pie, its legend and up to two tables into one column.
 */
#include "features/dashboard/domain/monthly_statement_report_pieces.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"

#include <algorithm>

namespace rapport_du_bilan {
namespace {

pdf::TextStyle style(const QFont& police, qreal taille, const QColor& teinte, qreal espacement = 0)
{
    return pdf::TextStyle { police, taille, teinte, espacement };
}

pdf::TextOptions alignement(bool aDroite)
{
    pdf::TextOptions options;
    options.align = aDroite ? pdf::Align::End : pdf::Align::Start;
    return options;
}

// A solid strip: a box of that height filled with the colour.
pdf::BlockPtr bande(const QColor& teinte, qreal hauteur)
{
    pdf::BoxStyle b;
    b.background = teinte;
    b.height = hauteur;
    return pdf::box(pdf::gap(hauteur), b);
}

// Draws one table cell. With a barre, the valeur and style arguments are ignored: the cell becomes
// a filled strip, an empty strip and a percentage in a box 28 wide, so the bars of a column end at
// the same place whether the figure has one digit or three. A montant of 30 on a total of 200
// gives weights 150 and 850 and the figure 15 %.
pdf::BlockPtr cellule(
    const Styles& s, const QString& valeur, bool aDroite, const pdf::TextStyle& style, const std::optional<Part>& barre)
{
    if (barre) {
        QList<pdf::BlockPtr> morceaux { pdf::flex(bande(barre->couleur, 6), barre->poidsRempli()) };
        if (barre->poidsRempli() < 1000)
            morceaux.append(pdf::flex(bande(couleur::fondDeTete, 6), barre->poidsVide()));
        morceaux.append(pdf::hgap(6));
        pdf::BoxStyle boite;
        boite.width = 28;
        morceaux.append(pdf::box(pdf::text(pourcentage(barre->fraction()), s.petiteNote, alignement(true)), boite));
        return pdf::row(morceaux, { 0, pdf::Cross::Center });
    }
    // A row may carry the marker with no Part registered for it; the cell is then left blank.
    return pdf::text(valeur == marqueurDePart() ? QString() : valeur, style, alignement(aDroite));
}

} // namespace

Styles styles(const PolicesDocument& p)
{
    using namespace couleur;
    // The values fill Styles by position, so this order must follow the order of its fields. They
    // all have the same type, and swapping two would still compile while giving texts the wrong
    // look.
    return Styles {
        style(p.semibold, 7.5, discret, 2.0),
        style(p.bold, 20, vertSombre, 0.2),
        style(p.bold, 11.5, encre),
        style(p.bold, 11, encre),
        style(p.bold, 11, vert),
        style(p.semibold, 6.8, discret, 0.9),
        style(p.bold, 13.5, encre),
        style(p.regular, 8.6, encre),
        style(p.semibold, 8.6, encre),
        style(p.regular, 8.6, discret),
        style(p.regular, 7.0, discret),
        style(p.regular, 6.2, discret),
        style(p.semibold, 8.0, encre, 1.1),
        style(p.semibold, 7.4, vertSombre, 0.5),
        style(p.bold, 8.2, vertSombre),
        style(p.bold, 10, encre),
    };
}

double Part::fraction() const
{
    // A total of zero or less gives 0 instead of a division by zero, and the clamp keeps a montant
    // above the total, or below zero, inside the bar.
    return total <= 0 ? 0 : std::clamp(montant / total, 0.0, 1.0);
}

int Part::poidsRempli() const
{
    // Works in thousandths of the bar. The floor of 4 keeps a sliver visible for a tiny or zero
    // share: 1 out of 1000 gives 1 and is raised to 4, while the printed figure still comes from
    // fraction().
    return std::clamp(int(arrondiEntier(fraction() * 1000)), 4, 1000);
}

int Part::poidsVide() const
{
    return 1000 - poidsRempli();
}

const QString& marqueurDePart()
{
    // The leading null character sets the marker apart from ordinary text, so a cell that simply
    // reads "part" is printed as usual.
    static const QString marqueur = QChar(u'\0') + QStringLiteral("part");
    return marqueur;
}

QString pourcentage(double fraction)
{
    return formatPercent(fraction, PercentRounding::wholeOfFraction);
}

// The headers set the number of columns. A shorter row or total is filled up with blank cells,
// extra cells are dropped, and a column with no width given gets 1. Bars are looked up by row
// index in lignes, so sorting or filtering the rows means rebuilding options.barres to match.
pdf::BlockPtr tableau(const Styles& s, const QSet<int>& aDroite, const QStringList& entetes,
    const QList<qreal>& largeurs, const QList<QStringList>& lignes, const OptionsDeTableau& options)
{
    pdf::TableOptions table;
    for (qsizetype j = 0; j < entetes.size(); ++j)
        table.columns.append({ 0, j < largeurs.size() ? largeurs.at(j) : 1 });
    table.cellPadding = QMarginsF(7, 5, 7, 5);

    pdf::TableRow tete;
    for (qsizetype j = 0; j < entetes.size(); ++j)
        tete.cells.append(cellule(s, entetes.at(j), aDroite.contains(int(j)), s.enTeteDeTableau, {}));
    tete.background = couleur::fondDeTete;
    tete.bottom = { 0.9, couleur::vert };

    QList<pdf::TableRow> rangees;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QStringList& ligne = lignes.at(i);
        pdf::TableRow rangee;
        // Highlighting compares the text of the first cell, so every row sharing that text is
        // marked, and it wins over the alternating stripe.
        const bool surlignee = options.surligner && !ligne.isEmpty() && ligne.first() == *options.surligner;
        rangee.background = surlignee ? couleur::surligne : i % 2 ? couleur::fondPale : QColor(Qt::white);
        if (i > 0)
            rangee.top = { 0.4, couleur::filet };
        for (qsizetype j = 0; j < entetes.size(); ++j) {
            std::optional<Part> barre;
            if (j == options.colonneDesBarres && options.barres.contains(int(i)))
                barre = options.barres.value(int(i));
            rangee.cells.append(
                cellule(s, j < ligne.size() ? ligne.at(j) : QString(), aDroite.contains(int(j)), s.texte, barre));
        }
        rangees.append(rangee);
    }
    if (options.total) {
        pdf::TableRow total;
        total.background = couleur::fondDeTete;
        total.top = { 1.0, couleur::vert };
        for (qsizetype j = 0; j < entetes.size(); ++j) {
            const bool dernier = j == entetes.size() - 1;
            // Takes a copy, since the last cell's colour is changed below and s is shared with the
            // other pieces.
            pdf::TextStyle style = dernier ? s.totalFinal : s.totalDeTableau;
            if (dernier)
                style.color = options.couleurDuTotal;
            total.cells.append(cellule(
                s, j < options.total->size() ? options.total->at(j) : QString(), aDroite.contains(int(j)), style, {}));
        }
        rangees.append(total);
    }
    return pdf::table(table, tete, rangees);
}

pdf::BlockPtr carte(const Styles& s, const QString& libelle, const QString& valeur, const std::optional<QString>& bas,
    const QColor& couleurDuChiffre)
{
    pdf::TextStyle chiffre = s.valeurDeCarte;
    chiffre.color = couleurDuChiffre;
    QList<pdf::BlockPtr> contenu { pdf::text(libelle.toUpper(), s.etiquette), pdf::gap(5), pdf::text(valeur, chiffre) };
    if (bas)
        contenu << pdf::gap(3) << pdf::text(*bas, s.petiteNote);
    pdf::BoxStyle boite;
    boite.padding = QMarginsF(9, 8, 9, 8);
    boite.background = couleur::fondPale;
    boite.top = { 2, couleur::vert };
    return pdf::box(pdf::column(contenu), boite);
}

pdf::BlockPtr rangeeDeCartes(const QList<pdf::BlockPtr>& cartes, qreal hauteur)
{
    QList<pdf::BlockPtr> rangee;
    for (const pdf::BlockPtr& c : cartes) {
        if (!rangee.isEmpty())
            rangee.append(pdf::hgap(8));
        rangee.append(pdf::flex(c));
    }
    pdf::BoxStyle boite;
    boite.height = hauteur;
    return pdf::box(pdf::row(rangee, { 0, pdf::Cross::Stretch }), boite);
}

pdf::BlockPtr legende(const Styles& s, const QColor& teinte, const QString& texte)
{
    return pdf::legendEntry(teinte, texte, s.petiteNote, 9, 4);
}

pdf::BlockPtr note(const Styles& s, const QString& texte)
{
    return pdf::text(texte, s.petiteNote);
}

// The report's palette; the screen's ring draws the same parts in its own.
QList<PartDeVendeur> partsDeVendeurs(const MonthlyStatement& bilan)
{
    static const QList<QColor> palette { couleur::vertSombre, couleur::ambre, QColor(0x2E7D8F), couleur::vertClair,
        QColor(0x7E6CA8), QColor(0x4A6FA5), couleur::rouge };
    return bilan_mensuel::partsDesVendeurs(bilan, palette, couleur::gris);
}

// Each share is p.valeur over the total passed in, so that total must be on the same basis as the
// values; vendeurs passes the revenue before returns. With a total of zero or less, a dash
// replaces the percentage.
pdf::BlockPtr legendeVendeurs(const Styles& s, const QList<PartDeVendeur>& parts, double total)
{
    QList<pdf::BlockPtr> rangees;
    for (const PartDeVendeur& p : parts) {
        pdf::BoxStyle carre;
        carre.background = p.couleur;
        carre.width = 7;
        carre.height = 7;
        carre.corners(1.5);
        pdf::BoxStyle marge;
        marge.padding = QMarginsF(0, 1.5, 5, 0);
        pdf::TextOptions deuxLignes;
        deuxLignes.maxLines = 2;
        const QString part = total <= 0 ? QStringLiteral("—") : pourcentage(p.valeur / total);
        pdf::BoxStyle bas;
        bas.padding = QMarginsF(0, 0, 0, 3.5);
        rangees.append(pdf::box(pdf::row({ pdf::box(pdf::box(pdf::gap(7), carre), marge),
                                    pdf::flex(pdf::text(p.nom, s.petiteNote, deuxLignes)), pdf::hgap(5),
                                    pdf::text(part, s.enTeteDeTableau) }),
            bas));
    }
    return pdf::column(rangees);
}

pdf::BlockPtr vendeurs(const Styles& s, const MonthlyStatement& b)
{
    const QList<StatementSellerLine>& liste = b.salesBySeller;
    const QString& devise = b.currency;
    const auto argent = [&](double montant) { return formatMoneyForDocument(montant, devise); };
    double recette = 0;
    for (const StatementSellerLine& v : liste)
        recette += v.revenue;
    const bool retours = b.aDesRetoursParVendeur();

    QList<pdf::BlockPtr> c;
    c << pdf::text(liste.size() == 1
            ? QStringLiteral("Une seule personne a vendu ce mois-ci.")
            : QString::number(liste.size()) + QStringLiteral(" personnes ont vendu ce mois-ci."),
        s.texteAppuye)
      << pdf::gap(3) << note(s, QStringLiteral("Les parts se comptent sur les ventes, avant retours.")) << pdf::gap(6);

    const QList<PartDeVendeur> parts = partsDeVendeurs(b);
    if (parts.size() >= 2) {
        // The pie and its frame share this height. The floor of 118 holds up to six parts (14 × 6
        // + 30 = 114), seven give 128, eight give 142, and from nine on the ceiling of 150
        // applies.
        const qreal hauteur = std::clamp(14.0 * parts.size() + 30, 118.0, 150.0);
        QList<pdf::PieSlice> tranches;
        for (const PartDeVendeur& p : parts)
            tranches.append({ p.valeur, p.couleur });
        pdf::BoxStyle aDroite;
        aDroite.width = 185;
        pdf::BoxStyle cadre;
        cadre.height = hauteur;
        c << pdf::box(pdf::row({ pdf::pie(tranches, hauteur, Qt::white, 1.5), pdf::hgap(18),
                                   pdf::box(legendeVendeurs(s, parts, recette), aDroite) },
                          { 0, pdf::Cross::Center }),
            cadre)
          << pdf::gap(10);
    }

    QStringList entetes { QStringLiteral("Vendeur"), QStringLiteral("Ventes"), QStringLiteral("Montant") };
    QList<qreal> largeurs { 2.4, 1.0, 1.5 };
    // The retours test is repeated for the headers, the widths, the rows and the total. All four
    // must add the same cells in the same order, or figures would slide under the wrong heading.
    if (retours) {
        entetes << QStringLiteral("Retours") << QStringLiteral("Net");
        largeurs << 1.3 << 1.5;
    }
    entetes << QStringLiteral("Part");
    largeurs << 0.9;
    QSet<int> aDroite;
    for (int j = 1; j < entetes.size(); ++j)
        aDroite.insert(j);
    QList<QStringList> lignes;
    for (const StatementSellerLine& v : liste) {
        QStringList l { v.sellerName, QString::number(v.salesCount), argent(v.revenue) };
        if (retours)
            l << (v.returned > 0 ? argent(v.returned) : QStringLiteral("—")) << argent(v.net);
        l << (v.share ? pourcentage(*v.share) : QStringLiteral("—"));
        lignes.append(l);
    }
    QStringList total { QStringLiteral("Total"), QString::number(b.salesCount), argent(recette) };
    // The returns total is found by subtraction, so the row balances by construction: sellers at
    // 60 and 40 with a b.revenue of 90 show 100, 10 and 90.
    if (retours)
        total << argent(recette - b.revenue) << argent(b.revenue);
    // Fixed text, not a sum of the cells above, which are rounded one by one: three shares of a
    // third print 33 % each and would add up to 99.
    total << QStringLiteral("100 %");
    OptionsDeTableau options;
    options.total = total;
    c << tableau(s, aDroite, entetes, largeurs, lignes, options) << pdf::gap(6)
      << note(s,
             retours ? QStringLiteral("Un retour est retiré au vendeur de la vente d’origine, et non à celui qui l’a "
                                      "enregistré. Le total de la colonne Net est la recette du mois.")
                     : QStringLiteral("Le total est la recette du mois : aucune vente n’est laissée de côté."));

    if (b.aDesMargesParVendeur()) {
        QList<QStringList> marges;
        double somme = 0;
        for (const StatementSellerLine& v : liste) {
            // A seller without a margin is listed at 0 and adds 0 to the sum, so the rows and
            // their total agree.
            marges.append({ v.sellerName, argent(v.margin.value_or(0)) });
            somme += v.margin.value_or(0);
        }
        OptionsDeTableau totalDesMarges;
        totalDesMarges.total = QStringList { QStringLiteral("Total"), argent(somme) };
        c << pdf::gap(10) << pdf::text(QStringLiteral("Bénéfice réalisé par vendeur"), s.texteAppuye) << pdf::gap(4)
          << tableau(s, { 1 }, { QStringLiteral("Vendeur"), QStringLiteral("Bénéfice réalisé") }, { 3.0, 1.6 }, marges,
                 totalDesMarges)
          << pdf::gap(4)
          << note(s,
                 QStringLiteral("Prix de vente moins prix d’achat, retours déduits : la base sur laquelle se "
                                "calculent les commissions. Un produit sans prix d’achat n’y est pas compté."));
    }
    // The explanation hangs on an exact match with this label, accents included, so a change to
    // the name given to unattributed lines has to be repeated here.
    const bool nonAttribue = std::any_of(liste.begin(), liste.end(),
        [](const StatementSellerLine& v) { return v.sellerName == QStringLiteral("Non attribué"); });
    if (nonAttribue)
        c << pdf::gap(4)
          << note(s,
                 QStringLiteral("« Non attribué » regroupe les ventes dont l’application ne connaît pas l’auteur — "
                                "enregistrées avant la mise en place du suivi, ou par un compte depuis supprimé."));
    return pdf::column(c);
}

// Scales the bars to the largest amount, which gets 36 pt: with a peak of 300, a day at 100 gets
// 12. Missing days count as 0, and the floor of 2 leaves a stub for a day, or a whole week,
// without sales.
pdf::BlockPtr barresDeLaSemaine(const Styles& s, const QList<double>& montants, std::optional<qint64> meilleurJour)
{
    static const QStringList lettres { QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"),
        QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"), QStringLiteral("D") };
    double plusHaut = 0;
    for (double m : montants)
        plusHaut = std::max(plusHaut, m);
    pdf::TextOptions centre;
    centre.align = pdf::Align::Center;
    QList<pdf::BlockPtr> jours;
    for (int i = 0; i < 7; ++i) {
        const double montant = i < montants.size() ? montants.at(i) : 0;
        const qreal hauteur = plusHaut <= 0 ? 2 : std::clamp(montant * 36 / plusHaut, 2.0, 36.0);
        pdf::BoxStyle marges;
        marges.padding = QMarginsF(14, 0, 14, 0);
        // meilleurJour counts from 1 for Monday while i counts from 0: a value of 3 colours the
        // third bar, Wednesday.
        const QColor teinte = meilleurJour && *meilleurJour == i + 1 ? couleur::vert : couleur::vertClair;
        // Main::End packs each column against the bottom, so bars of different heights stand on
        // one line above their letters.
        jours.append(pdf::flex(pdf::column(
            { pdf::box(bande(teinte, hauteur), marges), pdf::gap(3), pdf::text(lettres.at(i), s.petiteNote, centre) },
            { 0, pdf::Cross::Stretch, pdf::Main::End })));
    }
    pdf::BoxStyle cadre;
    cadre.height = 52;
    return pdf::box(pdf::row(jours, { 0, pdf::Cross::Stretch }), cadre);
}

} // namespace rapport_du_bilan
