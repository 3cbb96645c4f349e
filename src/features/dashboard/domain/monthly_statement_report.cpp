/*
 * Lays out a shop's monthly statement as a PDF. formatBilanMensuelPdf sorts a copy of the history,
 * looks up the preceding month and lets contenu assemble the page blocks, which go into one flow
 * with a running header and a footer. The section functions read the statement through a shared
 * Redaction and return a block without changing anything, while contenu alone decides which
 * sections appear, in what order and under which number. Most figures are printed as the statement
 * holds them; what is computed here is mainly shares, remainders, changes against the previous
 * month and the chart's graduations.
 */
#include "features/dashboard/domain/monthly_statement_report.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"
#include "core/formatting/texte_en_morceaux.h"
#include "core/pdf/pdf_document.h"
#include "features/dashboard/domain/monthly_statement_report_pieces.h"
#include "features/dashboard/domain/statement_wording.h"
#include "features/expense/domain/expense_tables.h"
#include "features/sales/domain/payment_method_labels.h"
#include "platform/errors/app_errors.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace rapport_du_bilan {
namespace {

using pdf::BlockPtr;
using pdf::gap;

// Put before the label of a deducted row, whose amount then stays unsigned. The stock section
// instead puts it before the amount of a negative change.
const QString moins = QStringLiteral("\u2212 ");

// True when there is a value and it holds more than white space. The text itself is not trimmed,
// so a caller that wants it trimmed does so when printing, as entete does for the reference and
// the owner's name.
bool rempli(const std::optional<QString>& texte)
{
    return texte && !texte->trimmed().isEmpty();
}

// What every section body needs: the styles and the statement's way of writing amounts.
struct Redaction
{
    // Both members are references, so a Redaction must not outlive the styles and the statement it
    // was built from. contenu makes one on its stack and uses it only while building the blocks.
    const Styles& s;
    const MonthlyStatement& b;

    // Uses the currency of the statement being printed. The rows of evolution cover other months
    // and therefore write their amounts with each month's own currency.
    QString argent(double montant) const { return formatMoneyForDocument(montant, b.currency); }
    BlockPtr texte(const QString& t) const { return pdf::text(t, s.texte); }
    BlockPtr appuye(const QString& t) const { return pdf::text(t, s.texteAppuye); }
    BlockPtr discret(const QString& t) const { return pdf::text(t, s.texteDiscret); }
    // The namespace is spelled out because this member hides the free function of the same name;
    // an unqualified call would find only the member, which takes a single argument.
    BlockPtr note(const QString& t) const { return rapport_du_bilan::note(s, t); }
    // A two-column table: label and a right-aligned figure.
    BlockPtr deuxColonnes(const QString& tete, const QString& colonne, qreal largeur, const QList<QStringList>& lignes,
        const std::optional<QStringList>& total = {}, const QColor& couleurDuTotal = couleur::encre) const
    {
        // The total is optional, and its colour matters only when there is one. largeur is the
        // width given to the figure column, beside a fixed 3 for the label.
        OptionsDeTableau options;
        options.total = total;
        options.couleurDuTotal = couleurDuTotal;
        return tableau(s, { 1 }, { tete, colonne }, { 3, largeur }, lignes, options);
    }
};

// The number comes from the caller: contenu counts the sections, so a body never needs to know its
// own position.
BlockPtr section(const Styles& s, int numero, const QString& titre)
{
    return pdf::column({ pdf::row({ pdf::text(QString::number(numero), s.numeroDeSection), pdf::hgap(6),
                                      pdf::flex(pdf::text(titre, s.titreDeSection)) },
                             { 0, pdf::Cross::End }),
        gap(4), pdf::rule(1.2, couleur::vert), gap(8) });
}

// The large heading of the first page. It belongs to the body of the flow, not to its repeated
// header, which is why the header callback in formatBilanMensuelPdf gives nothing for page 1.
BlockPtr entete(const Styles& s, const MonthlyStatement& b)
{
    QList<BlockPtr> haut { pdf::flex(pdf::column({ pdf::text(QStringLiteral("BILAN DU MOIS"), s.surtitre), gap(3),
        pdf::text(bilan_mensuel::avecMajuscule(b.monthLabel), s.titreDuMois) })) };
    // A missing or blank reference leaves out both the barcode and the text under it, and the
    // title then has the row to itself.
    if (rempli(b.reference)) {
        const QString reference = b.reference->trimmed();
        QList<BlockPtr> code;
        // A reference Code 128 cannot hold leaves the header without its barcode, never without a report.
        try {
            // If the barcode throws, nothing has been appended yet, not even the gap, so the
            // column holds only the printed reference.
            code << pdf::barcode(pdf::Symbology::Code128, reference, 118, 22, Qt::black) << gap(2);
        } catch (const ArgumentError&) {
        }
        pdf::TextOptions centre;
        centre.align = pdf::Align::Center;
        code << pdf::text(reference, s.texteDeReference, centre);
        haut << pdf::hgap(14) << pdf::column(code, { 0, pdf::Cross::Center });
    }

    QList<BlockPtr> gauche { pdf::text(b.shopName, s.boutique) };
    // The name and the contact line are tested separately inside the block, so an owner known by
    // only one of them gets no blank line for the other.
    if (b.aUnProprietaire()) {
        gauche << gap(2);
        if (rempli(b.ownerName))
            gauche << pdf::text(b.ownerName->trimmed(), s.texteAppuye);
        const QString coordonnees = b.coordonneesDuProprietaire();
        if (!coordonnees.isEmpty())
            gauche << pdf::text(coordonnees, s.texteDiscret);
    }
    pdf::TextOptions aDroite;
    aDroite.align = pdf::Align::End;
    // The time of establishment is converted to the local zone of the machine that renders the
    // report, while the closing day is a plain text written as a day, with no zone conversion.
    const BlockPtr droite = pdf::column(
        { pdf::text(QStringLiteral("Arrêté au ") + bilan_mensuel::jour(b.closedOn), s.texteAppuye, aDroite),
            pdf::text(
                QStringLiteral("Établi le ") + formatDateTime(b.generatedAt.toLocalTime()), s.texteDiscret, aDroite) },
        { 0, pdf::Cross::End });
    return pdf::column({ pdf::row(haut, { 0, pdf::Cross::Start }), gap(9), pdf::rule(1.4, couleur::vert), gap(9),
        pdf::row({ pdf::flex(pdf::column(gauche)), pdf::hgap(14), droite }) });
}

// The short header for the pages after the first: shop, month and, when filled, the reference as
// text without its barcode.
BlockPtr bandeauDeSuite(const Styles& s, const MonthlyStatement& b)
{
    QList<BlockPtr> rangee { pdf::flex(
        pdf::text(b.shopName + QStringLiteral(" · Bilan de ") + b.monthLabel, s.texteAppuye)) };
    if (rempli(b.reference))
        rangee << pdf::hgap(12) << pdf::text(b.reference->trimmed(), s.petiteNote);
    return pdf::column(
        { pdf::row(rangee, { 0, pdf::Cross::Center }), gap(6), pdf::rule(0.7, couleur::filet), gap(14) });
}

// Built anew for each page, since the page number changes. The page total comes from the flow,
// which passes both numbers to the footer callback.
BlockPtr pied(const Styles& s, int page, int pages)
{
    return pdf::column({ pdf::rule(0.5, couleur::filet), gap(5),
        pdf::row({ pdf::flex(pdf::text(QStringLiteral("Document interne de gestion, établi par Zelvora à partir des "
                                                      "ventes enregistrées. Ce n’est pas une pièce comptable ni une "
                                                      "déclaration fiscale."),
                       s.petiteNote)),
                     pdf::hgap(12), pdf::text(QStringLiteral("Page %1 sur %2").arg(page).arg(pages), s.petiteNote) },
            { 0, pdf::Cross::Center }) });
}

// A framed box with a coloured bar on its left edge: a title and its lines.
BlockPtr encadre(const Styles& s, const QString& titre, const QList<BlockPtr>& lignes, const QColor& fond,
    const QColor& barre, const std::optional<QColor>& bord)
{
    pdf::BoxStyle boite;
    boite.padding = QMarginsF(10, 10, 10, 10);
    boite.background = fond;
    boite.left = { 3, barre };
    // Without a border colour the box keeps only its coloured left bar. With one, thin lines are
    // added on the three other sides and the bar stays as it is.
    if (bord) {
        boite.top = { 0.6, *bord };
        boite.right = { 0.6, *bord };
        boite.bottom = { 0.6, *bord };
    }
    return pdf::box(pdf::column(QList<BlockPtr> { pdf::text(titre, s.etiquette), gap(5) } + lignes), boite);
}

// Collects the warnings that affect how the figures are read. It does not handle an empty list,
// which would give a box with a title alone; contenu calls it only when aDesReserves is true.
BlockPtr reserves(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QStringList phrases;
    // The flag alone triggers this sentence; the number of products is only written into it.
    if (b.profitIsPartial) {
        const qint64 n = b.productsWithoutPurchasePrice;
        phrases << QStringLiteral("Le bénéfice ci-dessous est SURÉVALUÉ : ") + QString::number(n)
                + QStringLiteral(" fiche") + marqueDuPluriel(n)
                + QStringLiteral(" produit sans prix d’achat. Le coût de cette marchandise n’a pas pu être déduit.");
    }
    // The plural ending is asked for three times because the noun and both participles agree: for
    // 3 sessions the sentence starts "3 caisses ouvertes dans le mois et jamais fermées". Zero
    // sessions give no sentence.
    if (const qint64 n = b.unclosedCashSessions; n > 0)
        phrases << QString::number(n) + QStringLiteral(" caisse") + marqueDuPluriel(n) + QStringLiteral(" ouverte")
                + marqueDuPluriel(n) + QStringLiteral(" dans le mois et jamais fermée") + marqueDuPluriel(n)
                + QStringLiteral(" : ses ventes ne sont peut-être pas toutes ici.");
    phrases << b.arrivagesTardifs();
    QList<BlockPtr> lignes;
    for (const QString& p : phrases)
        lignes << r.texte(QStringLiteral("• ") + p) << gap(2);
    return encadre(r.s, QStringLiteral("À SAVOIR AVANT DE LIRE CES CHIFFRES"), lignes, QColor(0xFFF8E6), couleur::ambre,
        QColor(0xF0DCA8));
}

BlockPtr aFaire(const Redaction& r)
{
    QList<BlockPtr> lignes;
    // The numbers follow the order of the statement's actions and start at 1, hence the i + 1.
    // contenu skips the box when there are no actions.
    for (qsizetype i = 0; i < r.b.actions.size(); ++i)
        lignes << r.texte(QString::number(i + 1) + QStringLiteral(". ") + r.b.actions.at(i).text) << gap(3);
    return encadre(r.s, QStringLiteral("À FAIRE CE MOIS-CI"), lignes, QColor(0xF5F5F5), couleur::vert, std::nullopt);
}

BlockPtr bandeauDeChiffres(const Redaction& r, const std::optional<MonthlyStatementSummary>& precedent)
{
    const MonthlyStatement& b = r.b;
    // The history entry takes priority and the statement's own previous month is the fallback.
    // Both bases come from the same source, so revenue and profit are never compared with two
    // different months. With neither source they stay none and ecart writes no comparison.
    std::optional<double> baseDeRecette;
    std::optional<double> baseDeBenefice;
    if (precedent) {
        baseDeRecette = precedent->revenue;
        baseDeBenefice = precedent->profit;
    } else if (b.previous) {
        baseDeRecette = b.previous->revenue;
        baseDeBenefice = b.previous->profit;
    }
    // A loss is told by the label and the red colour, so the amount is shown without its sign. The
    // comparison still gets the signed profit: a loss of 50 000 after a profit of 100 000 shows 50
    // 000 with a change of (-50 000 - 100 000) / 100 000, that is minus 150 %.
    const bool perte = b.profit < 0;
    return rangeeDeCartes(
        {
            carte(r.s, QStringLiteral("Chiffre d’affaires"), r.argent(b.revenue), ecart(b.revenue, baseDeRecette)),
            carte(r.s, perte ? QStringLiteral("Perte du mois") : QStringLiteral("Bénéfice du mois"),
                r.argent(std::abs(b.profit)), ecart(b.profit, baseDeBenefice), perte ? couleur::rouge : couleur::vert),
            carte(r.s, QStringLiteral("Panier moyen"), r.argent(b.averageBasket),
                formatAmountWhole(double(b.salesCount)) + QStringLiteral(" vente") + marqueDuPluriel(b.salesCount)),
            carte(r.s, QStringLiteral("Reste dû par les clients"), r.argent(b.creditOutstandingEnd),
                b.creditOverdue > 0 ? QStringLiteral("dont ") + r.argent(b.creditOverdue) + QStringLiteral(" en retard")
                                    : QStringLiteral("rien en retard"),
                b.creditOverdue > 0 ? couleur::brun : couleur::encre),
        },
        68);
}

// Draws the split of the revenue as one bar with a legend. With 0.60 for goods, 0.25 for expenses
// and losses and 0.15 for profit, the pieces weigh 600, 250 and 150. A loss has no piece of its
// own: 0.80, 0.35 and -0.15 give two pieces of 800 and 350, and only the legend tells the 15 %
// loss.
BlockPtr barreDeRepartition(const Styles& st, const RepartitionDeLaRecette& rep)
{
    // Flex weights are whole numbers, so a fraction is scaled by 1000 to keep a tenth of a
    // percent. The clamp keeps the weight between 0 and 10 000 even when the costs are many times
    // the revenue or a fraction is negative. Weights are relative to each other and need not add
    // up to 1000.
    const auto poids = [](double x) { return int(arrondiEntier(std::clamp(x, 0.0, 10.0) * 1000)); };
    QList<QPair<QColor, int>> morceaux { { couleur::gris, poids(rep.marchandise) },
        { couleur::ambre, poids(rep.depensesEtPertes) } };
    if (rep.benefice >= 0)
        morceaux.append({ couleur::vert, poids(rep.benefice) });
    QList<BlockPtr> barre;
    for (const auto& [teinte, p] : morceaux) {
        // A share too small to weigh anything, such as 0.0004, gets no piece, but the legend still
        // names it.
        if (p == 0)
            continue;
        pdf::BoxStyle plein;
        plein.background = teinte;
        plein.height = 8;
        barre.append(pdf::flex(pdf::box(gap(8), plein), p));
    }
    QList<BlockPtr> legendes { legende(st, couleur::gris, QStringLiteral("Marchandise ") + tauxEcrit(rep.marchandise)),
        legende(st, couleur::ambre, QStringLiteral("Dépenses et pertes ") + tauxEcrit(rep.depensesEtPertes)) };
    legendes << (rep.benefice >= 0
            ? legende(st, couleur::vert, QStringLiteral("Bénéfice ") + tauxEcrit(rep.benefice))
            : legende(st, couleur::rouge, QStringLiteral("Perte ") + tauxEcrit(std::abs(rep.benefice))));
    QList<BlockPtr> c;
    // When no piece is left there is no row to stretch, and the legend stands alone.
    if (!barre.isEmpty())
        c << pdf::row(barre, { 0, pdf::Cross::Stretch });
    c << gap(4) << pdf::wrap(legendes, { 12, 3, pdf::Cross::Center });
    return pdf::column(c);
}

// Shows how the revenue leads to the profit. The total row prints the statement's profit; it is
// not recomputed from the rows above, so adding a row here does not change the result.
BlockPtr resultat(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes { { QStringLiteral("Chiffre d’affaires"), r.argent(b.revenue) },
        { moins + QStringLiteral("Marchandise vendue, à son prix d’achat"), r.argent(b.costOfGoodsSold) },
        { moins + QStringLiteral("Dépenses de la boutique"), r.argent(b.expenses) } };
    // The row appears only when there is a loss of stock, whereas goods and expenses are listed
    // even at zero.
    if (b.stockLosses > 0)
        lignes.append({ moins + QStringLiteral("Pertes de stock (casse, péremption, vol)"), r.argent(b.stockLosses) });
    const bool perte = b.profit < 0;
    QList<BlockPtr> c { r.deuxColonnes(QStringLiteral("Ce qui entre, ce qui sort"), QStringLiteral("Montant"), 1.1,
        lignes,
        QStringList { perte ? QStringLiteral("PERTE DU MOIS") : QStringLiteral("BÉNÉFICE DU MOIS"),
            r.argent(std::abs(b.profit)) },
        perte ? couleur::rouge : couleur::vert) };
    // The gross margin rate decides on the whole margin block. The net rate is not tested: when it
    // is missing, tauxEcrit writes a dash. The bar also needs a revenue above 0, without which
    // repartitionDeLaRecette returns none.
    if (b.grossMarginRate) {
        c << gap(8)
          << r.deuxColonnes(QStringLiteral("Vos marges"), QStringLiteral("Part de la recette"), 1.1,
                 { { QStringLiteral("Marge brute (après la marchandise vendue)"), tauxEcrit(b.grossMarginRate) },
                     { QStringLiteral("Bénéfice net (après tout)"), tauxEcrit(b.netMarginRate) } });
        if (const auto repartition = b.repartitionDeLaRecette())
            c << gap(8) << barreDeRepartition(r.s, *repartition);
    }
    if (b.servicesRevenue > 0)
        c << gap(6)
          << r.note(QStringLiteral("Dont ") + r.argent(b.servicesRevenue) + QStringLiteral(" de prestations et ")
                 + r.argent(b.goodsRevenue)
                 + QStringLiteral(" de marchandise. La marge d’un service et celle d’un produit n’ont rien à voir : "
                                  "mélangées, elles cachent sur quoi vous gagnez vraiment."));
    return pdf::column(c);
}

// A table of shares: one row per entry with a share bar of the entries' sum.
BlockPtr tableauDeParts(const Redaction& r, const QStringList& entetes, const QList<AmountByKey>& entrees,
    const std::function<QString(const QString&)>& libelle, const std::function<QColor(const QString&)>& teinte,
    const std::optional<QStringList>& total = {})
{
    // Shares are measured against the sum of the listed entries, whatever total the caller prints
    // below. Entries of 30 000 and 10 000 are therefore 30 000 and 10 000 out of 40 000.
    double somme = 0;
    for (const AmountByKey& e : entrees)
        somme += e.amount;
    OptionsDeTableau options;
    options.colonneDesBarres = 1;
    options.total = total;
    QList<QStringList> lignes;
    for (const AmountByKey& e : entrees) {
        // Bars are stored by row index, and the current size of lignes is the index of the row
        // about to be added. The insert must come before the append, or each bar would land one
        // row too low.
        options.barres.insert(int(lignes.size()), Part { e.amount, somme, teinte(e.key) });
        lignes.append({ libelle(e.key), marqueurDePart(), r.argent(e.amount) });
    }
    return tableau(r.s, { 2 }, entetes, { 2, 2, 1.2 }, lignes, options);
}

// Credit sales are listed among the payment methods, so they count in the sum behind the share
// bars: 60 000 in cash and 40 000 on credit give 60 and 40 % of the total. The suffix, the amber
// colour and the note keep the reader from taking that part for money received.
BlockPtr encaisse(const Redaction& r)
{
    if (r.b.paymentSplits.isEmpty())
        return r.discret(QStringLiteral("Aucun paiement enregistré."));
    const QString credit = QStringLiteral("CREDIT");
    return pdf::column(
        { tableauDeParts(
              r, { QStringLiteral("Mode de paiement"), QStringLiteral("Part"), QStringLiteral("Montant") },
              r.b.paymentSplits,
              // QString, not the builder: a builder would outlive the temporaries it points to.
              [&](const QString& cle) -> QString {
                  return paymentMethodLabel(cle) + (cle == credit ? QStringLiteral(" — dû, non encaissé") : QString());
              },
              [&](const QString& cle) { return cle == credit ? couleur::ambre : couleur::vert; }),
            gap(6),
            r.note(QStringLiteral(
                "Le crédit est ce que vos clients doivent, pas ce qui est entré dans le tiroir : la somme "
                "de cette colonne n’est donc pas votre encaisse.")) });
}

// Each row depends on its own optional value, so a statement that lacks the best day can still
// give the best weekday. contenu shows the section as soon as there are daily sales, even if some
// of these rows are missing.
BlockPtr rythme(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes;
    if (b.bestDay)
        lignes.append({ QStringLiteral("Meilleur jour · ") + jourEnClair(b.bestDay->day),
            r.argent(b.bestDay->revenue) + QStringLiteral(" · ") + QString::number(b.bestDay->salesCount)
                + QStringLiteral(" vente") + marqueDuPluriel(b.bestDay->salesCount) });
    if (b.bestWeekday)
        lignes.append({ QStringLiteral("Jour de la semaine le plus fort"), nomDuJourDeSemaine(*b.bestWeekday) });
    if (b.daysWithoutSales)
        lignes.append({ QStringLiteral("Jours sans aucune vente"), QString::number(*b.daysWithoutSales) });
    QList<BlockPtr> c { r.deuxColonnes(QStringLiteral("Le rythme des ventes"), QString(), 1.6, lignes) };
    // The weekday bars need exactly one value per day of the week. With a list of any other size,
    // including an empty one, both the bars and their explanation are left out.
    if (b.weekdayRevenue.size() == 7)
        c << gap(8) << barresDeLaSemaine(r.s, b.weekdayRevenue, b.bestWeekday) << gap(4)
          << r.note(QStringLiteral("Recette brute de chaque jour de la semaine, tous les jours du mois cumulés."));
    return pdf::column(c);
}

// Serves both rankings, by revenue and by margin; derniere names what the amount column means in
// each case.
BlockPtr palmares(const Redaction& r, const QList<StatementProductLine>& produits, const QString& derniere)
{
    if (produits.isEmpty())
        return r.discret(QStringLiteral("Aucun produit vendu ce mois-ci."));
    // The share compares the listed products with each other, not with the month's revenue.
    // Amounts of 50 000, 30 000 and 20 000 give bars of 50, 30 and 20 %, even in a month that
    // brought in 400 000.
    double somme = 0;
    for (const StatementProductLine& p : produits)
        somme += p.amount;
    OptionsDeTableau options;
    options.colonneDesBarres = 2;
    QList<QStringList> lignes;
    for (const StatementProductLine& p : produits) {
        // The index is taken before the row is appended, so that the bar belongs to this product.
        // The marker sits in column 2, the one named by colonneDesBarres, and the two must move
        // together.
        options.barres.insert(int(lignes.size()), Part { p.amount, somme, couleur::vert });
        lignes.append({ p.productName, formatQuantity(p.quantity) + u' ' + uniteEcrite(p.unitLabel), marqueurDePart(),
            r.argent(p.amount) });
    }
    return tableau(r.s, { 1, 3 },
        { QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Part"), derniere },
        { 2.4, 1, 1.6, 1.2 }, lignes, options);
}

// Expects the unit as uniteEcrite writes it, not the raw code: the lookup is case-sensitive, so
// "Kg" is found and "KG" is not. An unlisted unit falls back to "en " followed by its name, for
// instance "en Bobine".
QString phraseDUnite(const QString& unite)
{
    // Being static, the table is built on the first call and reused afterwards.
    static const QHash<QString, QString> phrases {
        { "Pièce", "à la pièce" },
        { "Kg", "au kilo" },
        { "Litre", "au litre" },
        { "Mètre", "au mètre" },
        { "Carton", "au carton" },
        { "Sac", "au sac" },
        { "Packet", "au paquet" },
        { "Palette", "à la palette" },
        { "Bouteille", "à la bouteille" },
        { "Casier", "au casier" },
        { "Canette", "à la canette" },
        { "Plaquette", "à la plaquette" },
        { "Plateau", "au plateau" },
        { "Rouleau", "au rouleau" },
        { "Boîte", "à la boîte" },
        { "Sachet", "au sachet" },
        { "Flacon", "au flacon" },
        { "Tube", "au tube" },
        { "Pot", "au pot" },
        { "Bidon", "au bidon" },
        { "Seau", "au seau" },
        { "Fût", "au fût" },
        { "Verre", "au verre" },
        { "Portion", "à la portion" },
        { "Barquette", "à la barquette" },
        { "Paire", "à la paire" },
        { "Douzaine", "à la douzaine" },
        { "Lot", "au lot" },
        { "Tas", "au tas" },
        { "Botte", "à la botte" },
        { "Régime", "au régime" },
        { "Cuvette", "à la cuvette" },
    };
    return phrases.value(unite, QStringLiteral("en ") + unite);
}

BlockPtr quantites(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    if (b.quantitiesByUnit.isEmpty())
        return r.discret(QStringLiteral("Aucune marchandise n’est sortie ce mois-ci."));
    QList<QStringList> lignes;
    for (const StatementUnitQuantity& q : b.quantitiesByUnit) {
        // Converted once and used in both cells: the code "KG" becomes "Kg", which gives the label
        // "au kilo" and follows the quantity in the second column.
        const QString unite = uniteEcrite(q.unitLabel);
        lignes.append({ phraseDUnite(unite), formatQuantity(q.quantity) + u' ' + unite });
    }
    // French keeps the singular for 0 and 1, hence the test below 2: "1 article est passé", but "2
    // articles sont passés".
    return pdf::column({ r.appuye(formatAmountWhole(double(b.soldLineCount)) + QStringLiteral(" article")
                             + (b.soldLineCount < 2 ? QStringLiteral(" est passé") : QStringLiteral("s sont passés"))
                             + QStringLiteral(" en caisse ce mois-ci.")),
        gap(3),
        r.note(QStringLiteral("Vos produits ne se comptent pas tous de la même façon : voici les quantités sorties, "
                              "unité par unité.")),
        gap(7), r.deuxColonnes(QStringLiteral("Produits vendus…"), QStringLiteral("Quantité sortie"), 1.4, lignes) });
}

BlockPtr retours(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    // Returns and cancellations decide whether there is a table at all; the row for discounts is
    // only an addition to it.
    if (b.returnsCount == 0 && b.cancellationsCount == 0)
        return r.discret(QStringLiteral("Aucun retour, aucune annulation ce mois-ci."));
    // The number of returns has no amount of its own because the two rows below split it by what
    // happened to the money. Empty strings hold the place of those cells so that amounts stay in
    // the third column.
    QList<QStringList> lignes {
        { QStringLiteral("Retours, au total"), QString::number(b.returnsCount), QString() },
        { QStringLiteral("  dont remboursés — sortis de la caisse"), QString(), r.argent(b.returnsRefunded) },
        { QStringLiteral("  dont portés en avoir — dette effacée, aucun billet"), QString(),
            r.argent(b.returnsCredited) },
        { QStringLiteral("Ventes annulées"), QString::number(b.cancellationsCount), r.argent(b.cancellationsTotal) },
    };
    if (b.discountsGiven > 0)
        lignes.append({ QStringLiteral("Remises accordées sur les ventes"), QString(), r.argent(b.discountsGiven) });
    return pdf::column({ tableau(r.s, { 1, 2 },
                             { QStringLiteral("Ce qui est revenu ou a été effacé"), QStringLiteral("Nombre"),
                                 QStringLiteral("Montant") },
                             { 3, 0.8, 1.2 }, lignes),
        gap(6),
        r.note(QStringLiteral("Rembourser et porter en avoir ne sont pas la même chose : l’un vide le tiroir, "
                              "l’autre efface une dette sans qu’un seul billet ne bouge.")) });
}

// The balance and both rates are printed as the statement gives them. Following the formula in the
// note, 100 000 owed at the start, 50 000 granted and 60 000 repaid would give a recovery rate of
// 60 000 / 150 000, or 40 %, where dividing by the month's credit alone would give 120 %.
BlockPtr credit(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    // Follows the overdue amount and drives the total's colour and the text of the last card. That
    // card's colour follows the number of customers instead.
    const bool enRetard = b.creditOverdue > 0;
    return pdf::column(
        { r.deuxColonnes(QStringLiteral("L’ardoise de vos clients"), QStringLiteral("Montant"), 1.1,
              { { QStringLiteral("Reste dû au 1er du mois"), r.argent(b.creditOutstandingStart) },
                  { QStringLiteral("+ Crédit accordé dans le mois"), r.argent(b.creditGranted) },
                  { moins + QStringLiteral("Encaissé sur les ardoises"), r.argent(b.creditRepaid) } },
              QStringList { QStringLiteral("RESTE DÛ À LA FIN DU MOIS"), r.argent(b.creditOutstandingEnd) },
              enRetard ? couleur::brun : couleur::encre),
            gap(10),
            rangeeDeCartes(
                {
                    carte(r.s, QStringLiteral("Part des ventes à crédit"), tauxEcrit(b.creditShareOfSales)),
                    carte(r.s, QStringLiteral("Taux de recouvrement"), tauxEcrit(b.recoveryRate)),
                    carte(r.s, QStringLiteral("Clients en retard"), QString::number(b.overdueCustomersCount),
                        enRetard ? r.argent(b.creditOverdue) : QStringLiteral("aucun retard"),
                        b.overdueCustomersCount < 1 ? couleur::encre : couleur::brun),
                },
                62),
            gap(6),
            r.note(QStringLiteral("Taux de recouvrement = encaissé ÷ (reste dû au 1er + accordé dans le mois). Diviser "
                                  "par le seul crédit du mois dépasserait 100 % dès qu’une vieille dette rentre, et "
                                  "laisserait croire que tout a été récupéré.")) });
}

// Lists the customers to chase, then brings the table up to the overdue total with one row for the
// customers not listed. If 12 customers owe 100 000 late and the 10 listed owe 85 000, the extra
// row reads "2 autres clients" with 15 000.
BlockPtr clientsARelancer(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes;
    double montre = 0;
    for (const StatementCustomerToChase& c : b.customersToChase) {
        // A customer with 0 days late is written "échue" rather than "0 j": the due date has been
        // reached, but there is no delay to count yet.
        lignes.append({ rempli(c.customerName) ? *c.customerName : QStringLiteral("Client sans nom"),
            QString::number(c.salesCount),
            c.daysLate > 0 ? QString::number(c.daysLate) + QStringLiteral(" j") : QStringLiteral("échue"),
            r.argent(c.amountDue) });
        montre += c.amountDue;
    }
    const qint64 autres = b.overdueCustomersCount - b.customersToChase.size();
    // Listed balances above the overdue total leave nothing to write for the others, never a negative row.
    const double reste = b.creditOverdue - montre;
    // Both conditions are needed: someone left to count and something left to pay. The remainder
    // comes from subtracting sums of doubles, which can leave a tiny residue, so it is tested
    // through enCentimes and not as a raw value.
    if (autres > 0 && enCentimes(reste) > 0)
        lignes.append({ QString::number(autres) + QStringLiteral(" autre") + marqueDuPluriel(autres)
                + QStringLiteral(" client") + marqueDuPluriel(autres),
            QString(), QString(), r.argent(reste) });
    OptionsDeTableau options;
    options.total = QStringList { QStringLiteral("Total en retard"), QString(), QString(), r.argent(b.creditOverdue) };
    // contenu adds this block without a numbered heading and without keeping it on one page, so
    // the small title has to be tied to the table; otherwise it could be left alone at the foot of
    // a page.
    QList<BlockPtr> c { pdf::keepWithNext(pdf::column({ r.appuye(QStringLiteral("À relancer en priorité")), gap(5) })),
        tableau(r.s, { 1, 2, 3 },
            { QStringLiteral("Client"), QStringLiteral("Ventes"), QStringLiteral("Retard"),
                QStringLiteral("Montant dû") },
            { 2.6, 1, 1.3, 1.6 }, lignes, options) };
    // Depends on the number of customers only, so the pointer to the full list also appears when
    // the remainder was too small for a row.
    if (autres > 0)
        c << gap(5) << r.note(QStringLiteral("La liste complète est dans Clients."));
    return pdf::column(c);
}

BlockPtr fournisseurs(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    const StatementSuppliers& f = b.suppliers;
    QList<QStringList> lignes { { QStringLiteral("Acheté dans le mois"), r.argent(f.purchased) },
        { QStringLiteral("Payé dans le mois"), r.argent(f.paid) } };
    // The two rows go together: the combined total is shown only when some goods were also entered
    // as expenses. Otherwise the amount paid in the month stands by itself.
    if (b.merchandiseExpenses > 0)
        lignes << QStringList { QStringLiteral("Achats saisis en dépense"), r.argent(b.merchandiseExpenses) }
               << QStringList { QStringLiteral("Total payé en marchandise"), r.argent(b.merchandisePurchasesPaid) };
    lignes.append({ QStringLiteral("Reste dû à l’arrêté"), r.argent(f.outstanding) });
    // A part of the balance in the row above, not an amount to add to it.
    if (f.overdue > 0)
        lignes.append({ QStringLiteral("dont en retard · ") + QString::number(f.overdueSuppliers)
                + QStringLiteral(" fournisseur") + marqueDuPluriel(f.overdueSuppliers),
            r.argent(f.overdue) });
    QList<BlockPtr> c { r.deuxColonnes(
        QStringLiteral("Vos achats et vos dettes"), QStringLiteral("Montant"), 1.5, lignes) };
    if (!f.debts.isEmpty()) {
        QList<QStringList> dettes;
        for (const StatementSupplierLine& d : f.debts)
            dettes.append({ rempli(d.supplierName) ? *d.supplierName : QStringLiteral("Fournisseur supprimé"),
                QString::number(d.invoiceCount), r.argent(d.outstanding),
                d.overdue > 0 ? r.argent(d.overdue) : QStringLiteral("—") });
        c << gap(10)
          << tableau(r.s, { 1, 2, 3 },
                 { QStringLiteral("Fournisseur"), QStringLiteral("Factures"), QStringLiteral("Reste dû"),
                     QStringLiteral("dont en retard") },
                 { 2.4, 1, 1.5, 1.5 }, dettes);
    }
    // supplierCount may exceed the number of debts listed. With 8 suppliers and 5 listed, the note
    // speaks of "3 autres fournisseurs"; with nothing missing there is no note.
    if (const qint64 d = f.supplierCount - f.debts.size(); d > 0)
        c << gap(5)
          << r.note(QStringLiteral("Et ") + QString::number(d) + QStringLiteral(" autre") + marqueDuPluriel(d)
                 + QStringLiteral(" fournisseur") + marqueDuPluriel(d)
                 + QStringLiteral(" à qui vous devez encore quelque chose."));
    return pdf::column(c);
}

// Shows the goods customers have paid for in advance and not yet taken. The rows read as a running
// balance, for example 40 000 + 30 000 - 25 000 - 5 000 = 40 000, but the last figure is the
// statement's own and is not added up here.
BlockPtr epargne(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes { { QStringLiteral("Mis de côté au 1er du mois"), r.argent(b.layawayOutstandingStart) },
        { QStringLiteral("+ Versements reçus dans le mois"), r.argent(b.layawayDepositsReceived) } };
    // Hand-overs and cancellations are shown by their count, so a month without any does not carry
    // a row of zeros.
    if (const qint64 n = b.layawayHandedOverCount; n > 0)
        lignes.append({ moins + QStringLiteral("Marchandise remise (") + QString::number(n) + QStringLiteral(" épargne")
                + marqueDuPluriel(n) + QStringLiteral(" soldée") + marqueDuPluriel(n) + u')',
            r.argent(b.layawayHandedOverAmount) });
    if (const qint64 n = b.layawayCancelledCount; n > 0)
        lignes.append({ moins + QStringLiteral("Rendu aux clients qui ont renoncé (") + QString::number(n) + u')',
            r.argent(b.layawayRefunded) });
    QList<BlockPtr> c {
        r.deuxColonnes(QStringLiteral("Ce que vos clients ont mis de côté"), QStringLiteral("Montant"), 1.1, lignes,
            QStringList { QStringLiteral("RESTE À LIVRER À LA FIN DU MOIS"), r.argent(b.layawayOutstandingEnd) }),
        gap(6),
        r.note(QStringLiteral(
            "Un versement n’est pas une vente : l’argent entre dans le tiroir, mais la marchandise est encore en "
            "rayon. "
            "Elle devient du chiffre d’affaires le jour où le client vient la chercher — et ce jour-là, aucun billet "
            "n’entre. C’est l’inverse du crédit : là vous devez de la marchandise, ici on vous doit de l’argent."))
    };
    // The test below 2 picks the verb: "1 épargne est encore en cours", "3 épargnes sont encore en
    // cours".
    if (const qint64 a = b.layawayActiveCount; a > 0)
        c << gap(3)
          << r.note(QString::number(a) + QStringLiteral(" épargne")
                 + (a < 2 ? QStringLiteral(" est") : QStringLiteral("s sont"))
                 + QStringLiteral(" encore en cours à la fin du mois."));
    return pdf::column(c);
}

BlockPtr tresorerie(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    // The sign goes into the label and the colour, and the amount is printed without it. A net of
    // exactly 0 counts as money gained and is written in green.
    const bool enMoins = b.cashNet < 0;
    return pdf::column(
        { r.deuxColonnes(QStringLiteral("Ce qui a vraiment bougé"), QStringLiteral("Montant"), 1.3,
              { { QStringLiteral("Argent entré (ventes encaissées, crédits remboursés, épargnes)"),
                    r.argent(b.cashIn) },
                  { moins + QStringLiteral("Argent sorti (dépenses, fournisseurs, achats, remboursements)"),
                      r.argent(b.cashOut) } },
              QStringList { enMoins ? QStringLiteral("ARGENT EN MOINS") : QStringLiteral("ARGENT EN PLUS"),
                  r.argent(std::abs(b.cashNet)) },
              enMoins ? couleur::rouge : couleur::vert),
            gap(6),
            r.note(QStringLiteral("Ce n’est pas le bénéfice : seul compte l’argent qui a vraiment bougé. Le crédit non "
                                  "encaissé n’y est pas ; les achats de marchandise payés, eux, y sont.")) });
}

// Money set aside by the owner, as opposed to epargne, which covers what customers have deposited.
// The rows per institution are indented because they detail the contributions above them, and the
// total is the amount placed at the end of the month, not the sum of the rows.
BlockPtr cotisations(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes { { QStringLiteral("Cotisé ce mois-ci"), r.argent(b.savingsContributions) } };
    for (const AmountByKey& e : b.savingsByInstitution)
        lignes.append({ QStringLiteral("    ") + e.key, r.argent(e.amount) });
    if (b.savingsWithdrawals > 0)
        lignes.append({ QStringLiteral("Retiré de l’épargne"), r.argent(b.savingsWithdrawals) });
    return pdf::column({ r.deuxColonnes(QStringLiteral("Ce que vous avez placé"), QStringLiteral("Montant"), 1.3,
                             lignes,
                             QStringList { QStringLiteral("PLACÉ À LA FIN DU MOIS"), r.argent(b.savingsPlaced) }),
        gap(6),
        r.note(QStringLiteral("Cet argent est le vôtre : ce n’est pas une dépense et il ne baisse pas votre bénéfice. "
                              "Il est seulement placé ailleurs.")) });
}

// The rows arrive with their amounts already written in the statement's currency, so they are
// copied as text. contenu asks for the same rows beforehand to avoid a heading over an empty
// table.
BlockPtr aSurveiller(const Redaction& r)
{
    QList<QStringList> lignes;
    for (const StatementToWatch::Ligne& l : r.b.lignesASurveiller())
        lignes.append({ l.libelle, l.montant });
    QList<BlockPtr> c { r.deuxColonnes(
        QStringLiteral("Ce qu’il faut regarder de près"), QStringLiteral("Montant"), 1.3, lignes) };
    // Both the points to watch and their advice may be missing; testing the resulting text covers
    // the two cases with one condition.
    if (const QString conseil = r.b.toWatch ? r.b.toWatch->note() : QString(); !conseil.isEmpty())
        c << gap(6) << r.note(conseil);
    return pdf::column(c);
}

BlockPtr depenses(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    if (b.expensesByCategory.isEmpty())
        return r.discret(QStringLiteral("Aucune dépense enregistrée ce mois-ci."));
    // The bars compare the categories with each other, while the total row prints the month's
    // expenses as the statement holds them. The two agree only as long as the categories cover all
    // the expenses.
    QList<BlockPtr> c { tableauDeParts(
        r, { QStringLiteral("Catégorie"), QStringLiteral("Part"), QStringLiteral("Montant") }, b.expensesByCategory,
        libelleCategorieDepense, [](const QString&) { return couleur::ambre; },
        QStringList { QStringLiteral("TOTAL DES DÉPENSES"), QString(), r.argent(b.expenses) }) };
    if (b.recurringExpenses > 0)
        c << gap(6)
          << r.note(QStringLiteral("Dont ") + r.argent(b.recurringExpenses)
                 + QStringLiteral(" de dépenses fixes, créées toutes seules (") + tauxEcrit(b.recurringShareOfExpenses)
                 + QStringLiteral(" de vos dépenses) : elles tombent quoi qu’il arrive, le reste se pilote."));
    return pdf::column(c);
}

// The total is counted minus expected, so a negative figure means money was missing. The wording
// carries the sign and the amount is printed without it.
BlockPtr caisse(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    const double d = b.cashDiscrepancyTotal;
    const qint64 auSeuil = b.cashClosingsBeyondThreshold;
    const QString total = d == 0 ? QStringLiteral("AUCUN ÉCART SUR LE MOIS")
        : d < 0                  ? QStringLiteral("IL A MANQUÉ, AU TOTAL")
                                 : QStringLiteral("IL Y A EU EN TROP, AU TOTAL");
    // Green is for a total of exactly 0. Any other total turns red only if at least one closing
    // reached the alert threshold: -2 000 is written in plain ink with no such closing and in red
    // with one. A surplus follows the same rule as a shortage.
    const QColor teinte = d == 0 ? couleur::vert : auSeuil < 1 ? couleur::encre : couleur::rouge;
    // The example in the note is fixed and not taken from the month: 500 a day over 30 days makes
    // 15 000. Only its currency follows the statement, so the two numbers have to be changed
    // together.
    return pdf::column(
        { r.deuxColonnes(QStringLiteral("Ce que le tiroir a dit"), QStringLiteral("Nombre"), 1.1,
              { { QStringLiteral("Fermetures de caisse dans le mois"), QString::number(b.cashClosingsCount) },
                  { QStringLiteral("Fermetures dont l’écart atteint le seuil d’alerte"), QString::number(auSeuil) },
                  { QStringLiteral("Seuil d’alerte réglé pour cette boutique"), r.argent(b.cashAlertThreshold) } },
              QStringList { total, r.argent(std::abs(d)) }, teinte),
            gap(6),
            r.note(QStringLiteral(
                       "Écart = ce qui a été compté moins ce qui était attendu, cumulé sur le mois. Un écart de ")
                + r.argent(500) + QStringLiteral(" un soir n’est rien ; le même chaque jour fait ") + r.argent(15000)
                + u'.') });
}

BlockPtr stock(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    QList<QStringList> lignes { { QStringLiteral("Produits actifs au catalogue"), QString::number(b.productCount) },
        { QStringLiteral("Produits sous leur seuil d’alerte"), QString::number(b.lowStockCount) },
        { QStringLiteral("Produits en rupture"), QString::number(b.outOfStockCount) } };
    // The change needs both its amount and the previous month, whose name goes into the label. The
    // amount is printed without its sign, which is why the sign is written in front by hand.
    if (b.stockValueDelta && b.previous)
        lignes.append({ QStringLiteral("Valeur du stock depuis ") + b.previous->monthLabel,
            (*b.stockValueDelta >= 0 ? QStringLiteral("+ ") : moins) + r.argent(std::abs(*b.stockValueDelta)) });
    if (b.stockLosses > 0)
        lignes.append({ QStringLiteral("Pertes du mois (casse, péremption, vol)"), r.argent(b.stockLosses) });
    QString compte = QStringLiteral("Stock compté le ") + bilan_mensuel::jour(b.closedOn)
        + QStringLiteral(", au prix d’achat de ce jour-là.");
    // Despite the name, this is the signed change in revenue, so a drop is below 0. A missing
    // value becomes 0, which does not count as a drop.
    const double baisse = b.previous ? b.previous->revenueChange.value_or(0) : 0;
    // Both signs are required: stock value up by at least 10 % and revenue down. Changes of 0.12
    // and -0.05 add the sentence; 0.12 with steady or unknown sales does not.
    if (b.stockValueChange.value_or(0) >= 0.1 && baisse < 0)
        compte
            += QStringLiteral(" Le stock a grossi alors que les ventes ont baissé : surveillez ce qui ne se vend pas.");
    return pdf::column(
        { r.deuxColonnes(QStringLiteral("Ce que vous avez en rayon"), QStringLiteral("Nombre"), 1.1, lignes,
              QStringList { QStringLiteral("VALEUR DU STOCK, AU PRIX D’ACHAT"), r.argent(b.stockValue) }),
            gap(6), r.note(compte) });
}

BlockPtr dormants(const Redaction& r)
{
    const MonthlyStatement& b = r.b;
    const qint64 n = b.dormantProductCount;
    // Noun and verb agree with the number separately: "1 produit n’a rien vendu", "4 produits
    // n’ont rien vendu". The final full stop is added only after the optional amount.
    QString tete = QString::number(n) + QStringLiteral(" produit") + marqueDuPluriel(n) + QStringLiteral(" n’")
        + (n < 2 ? QStringLiteral("a") : QStringLiteral("ont"))
        + QStringLiteral(" rien vendu ce mois-ci : c’est de l’argent qui dort en rayon");
    // When the value is partial, "au moins" presents it as a minimum.
    if (b.dormantValue > 0)
        tete += QStringLiteral(" : ") + (b.dormantValueIsPartial ? QStringLiteral("au moins ") : QString())
            + r.argent(b.dormantValue) + QStringLiteral(" immobilisés");
    QList<BlockPtr> c { r.appuye(tete + u'.') };
    if (!b.dormantProductNames.isEmpty())
        c << gap(5) << r.texte(liste(b.dormantProductNames, n));
    return pdf::column(c);
}

BlockPtr peremptions(const Redaction& r)
{
    const StatementExpiry& e = r.b.expiringSoon;
    const qint64 n = e.count;
    QList<QStringList> lignes;
    for (const StatementExpiringLine& l : e.lines) {
        // Cuts day and month out of a text laid out as YYYY-MM-DD: positions 8-9, then 5-6, so an
        // ending of -03-14 becomes 14/03 and the year is dropped. Only the length is checked,
        // which is enough for both cuts to find their characters; a shorter or missing text gives
        // a dash.
        const QString date = l.expiryDate && l.expiryDate->size() >= 10
            ? l.expiryDate->mid(8, 2) + u'/' + l.expiryDate->mid(5, 2)
            : QStringLiteral("—");
        // A negative number of days means the date had passed at closing, while 0 is still written
        // "0 j". A missing value shows a dash, so that it is not read as goods worth nothing.
        lignes.append({ l.productName, texteEnMorceaux({ formatQuantity(l.quantity), l.unitLabel.value_or(QString()) }),
            date, l.daysLeft < 0 ? QStringLiteral("passé") : QString::number(l.daysLeft) + QStringLiteral(" j"),
            l.value ? r.argent(*l.value) : QStringLiteral("—") });
    }
    // The verb takes "nt" from 2 lines on. In the note, both alternatives are turned into QString
    // because concatenations of different shapes may have different types, and the conditional
    // needs a common one.
    QList<BlockPtr> c { r.appuye(QString::number(n) + QStringLiteral(" ligne") + marqueDuPluriel(n)
                            + QStringLiteral(" de stock périme") + (n >= 2 ? QStringLiteral("nt") : QString())
                            + QStringLiteral(" dans les 30 jours qui suivent l’arrêté.")),
        gap(3),
        r.note(e.valueIsPartial ? QString(QStringLiteral("Au moins ") + r.argent(e.value)
                   + QStringLiteral(" de marchandise, au prix d’achat — et plus en réalité : certaines fiches n’ont "
                                    "pas de prix d’achat."))
                                : QString(r.argent(e.value) + QStringLiteral(" de marchandise, au prix d’achat."))),
        gap(7),
        tableau(r.s, { 1, 2, 3, 4 },
            { QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Périme le"),
                QStringLiteral("Dans"), QStringLiteral("Valeur") },
            { 2.4, 1.2, 1.2, 0.9, 1.3 }, lignes) };
    // The count may be larger than the list of lines received. With 25 counted and 20 listed, the
    // note mentions 5 more.
    if (const qint64 reste = n - e.lines.size(); reste > 0)
        c << gap(5)
          << r.note(QStringLiteral("Et ") + QString::number(reste) + QStringLiteral(" autre") + marqueDuPluriel(reste)
                 + QStringLiteral(" ligne") + marqueDuPluriel(reste)
                 + QStringLiteral(" : la liste complète est dans Stock, écran des péremptions."));
    c << gap(6)
      << r.note(QStringLiteral("Cette liste est celle de l’arrêté. Lue des semaines plus tard, elle ne dit plus l’état "
                               "du rayon — c’est l’écran des péremptions qui le dit."));
    return pdf::column(c);
}

// Draws the whole series it is given, so the caller's history decides how many months appear. The
// series must already be sorted from oldest to newest: the chart takes it in that order, and the
// table reads it backwards to put the latest month first. A single month makes no curve, hence the
// early message.
BlockPtr evolution(const Redaction& r, const QList<MonthlyStatementSummary>& serie)
{
    if (serie.size() < 2)
        return r.discret(
            QStringLiteral("Un seul mois est enregistré pour l’instant : la courbe apparaîtra dès le bilan suivant."));
    pdf::ChartOptions graphique;
    graphique.height = 175;
    QList<qreal> recettes;
    QList<qreal> resultats;
    for (const MonthlyStatementSummary& m : serie) {
        graphique.categories.append(bilan_mensuel::moisCourt(m.month));
        recettes.append(m.revenue);
        resultats.append(m.profit);
    }
    graphique.ticks = graduations(serie);
    graphique.tickLabel = [](qreal v) { return court(v); };
    graphique.axisText = r.s.texteDAxe;
    graphique.gridColor = couleur::filet;
    graphique.gridWidth = 0.4;
    graphique.axisColor = couleur::filet;
    graphique.categoryMargin = 20;
    graphique.barWidth = 15;
    // graduations returns at least one value, so there is always a first one. It is 0 when no
    // month ended in a loss and negative otherwise, so bars start from the bottom of the scale.
    graphique.barBase = graphique.ticks.first();
    graphique.bars = { { QStringLiteral("Chiffre d’affaires"), couleur::vertClair, recettes, couleur::vert, 0.5 } };
    graphique.lines = { { QStringLiteral("Résultat"), couleur::brun, resultats, 1.6, 2.5 } };

    QList<QStringList> lignes;
    for (auto m = serie.crbegin(); m != serie.crend(); ++m) {
        // Past months may have been kept in another currency, so each row uses its own.
        const auto argent = [&](double montant) { return formatMoneyForDocument(montant, m->currency); };
        lignes.append({ bilan_mensuel::avecMajuscule(m->monthLabel), QString::number(m->salesCount), argent(m->revenue),
            argent(m->profit), argent(m->creditOutstandingEnd) });
    }
    OptionsDeTableau options;
    // The label must be written exactly as in the first cell of the rows above, initial capital
    // included, for the statement's own month to match its row.
    options.surligner = bilan_mensuel::avecMajuscule(r.b.monthLabel);
    return pdf::column({ pdf::chart(graphique), gap(6),
        pdf::row({ legende(r.s, couleur::vertClair, QStringLiteral("Chiffre d’affaires")), pdf::hgap(14),
            legende(r.s, couleur::brun, QStringLiteral("Résultat du mois")) }),
        gap(10),
        tableau(r.s, { 1, 2, 3, 4 },
            { QStringLiteral("Mois"), QStringLiteral("Ventes"), QStringLiteral("Chiffre d’affaires"),
                QStringLiteral("Résultat"), QStringLiteral("Reste dû") },
            { 1.6, 0.8, 1.4, 1.4, 1.4 }, lignes, options) });
}

// Fixes the order of the report. Warnings and actions come before the first figures, and a section
// without a guard here deals with its own empty case, usually with a sentence in place of the
// table.
QList<BlockPtr> contenu(const Styles& st, const MonthlyStatement& b, const QList<MonthlyStatementSummary>& serie,
    const std::optional<MonthlyStatementSummary>& precedent)
{
    const Redaction r { st, b };
    QList<BlockPtr> blocs { entete(st, b) };
    // Raised only when a section is really added, so skipped sections leave no hole: the
    // twelve-month section is number 4 when sellers are listed and number 3 when they are not.
    int numero = 0;
    // A numbered section keeps its heading and body on one page; one taller than a page is cut across pages.
    const auto titre = [&](const QString& t, const BlockPtr& corps, qreal avant = 18) {
        pdf::ColumnOptions ensemble;
        ensemble.keepTogether = true;
        if (avant > 0)
            blocs << gap(avant);
        blocs << pdf::column({ section(st, ++numero, t), corps }, ensemble);
    };
    if (b.aDesReserves())
        blocs << gap(12) << reserves(r);
    if (!b.actions.isEmpty())
        blocs << gap(12) << aFaire(r);
    blocs << gap(16) << bandeauDeChiffres(r, precedent) << gap(20);
    // The gap before this heading is set to 0 because the row of cards above already ends with
    // one.
    titre(QStringLiteral("Le résultat du mois"), resultat(r), 0);
    titre(QStringLiteral("Comment on a été payé"), encaisse(r));
    if (b.aDesVendeurs())
        titre(QStringLiteral("Qui a vendu"), vendeurs(st, b));
    titre(QStringLiteral("Les douze derniers mois"), evolution(r, serie));
    titre(QStringLiteral("Le crédit client"), credit(r));
    // Has no number because it continues the customer credit section, so it must stay right after
    // it.
    if (b.aDesClientsARelancer())
        blocs << gap(14) << clientsARelancer(r);
    if (b.aDesFournisseurs())
        titre(QStringLiteral("Vos fournisseurs"), fournisseurs(r));
    if (b.aDeLEpargne())
        titre(QStringLiteral("L’épargne de vos clients"), epargne(r));
    // Left out when nothing came in and nothing went out; movement in one direction is enough to
    // show it.
    if (b.cashIn > 0 || b.cashOut > 0)
        titre(QStringLiteral("L’argent entré et sorti"), tresorerie(r));
    if (b.aDesCotisations())
        titre(QStringLiteral("Épargne et cotisations"), cotisations(r));
    if (b.toWatch && !b.lignesASurveiller().isEmpty())
        titre(QStringLiteral("À surveiller"), aSurveiller(r));
    titre(QStringLiteral("Où est parti l’argent"), depenses(r));
    titre(QStringLiteral("Le stock"), stock(r));
    titre(QStringLiteral("La caisse"), caisse(r));
    titre(QStringLiteral("Retours et annulations"), retours(r));
    if (!b.dailySales.isEmpty())
        titre(QStringLiteral("Le rythme du mois"), rythme(r));
    titre(QStringLiteral("Ce qui se vend le plus"), palmares(r, b.topByRevenue, QStringLiteral("Recette")));
    titre(QStringLiteral("Ce qui rapporte le plus"),
        pdf::column({ b.topByMargin.isEmpty() ? r.discret(QStringLiteral("Aucun produit vendu ce mois-ci."))
                                              : palmares(r, b.topByMargin, QStringLiteral("Marge")),
            gap(6),
            r.note(QStringLiteral("Le produit qui fait le plus de chiffre n’est presque jamais celui qui rapporte le "
                                  "plus : c’est la raison d’être de ces deux tableaux.")) }));
    titre(QStringLiteral("Ce qui est sorti, par unité"), quantites(r));
    if (b.dormantProductCount > 0)
        titre(QStringLiteral("Ce qui ne s’est pas vendu ce mois-ci"), dormants(r));
    if (b.expiringSoon.count > 0)
        titre(QStringLiteral("Ce qui périme bientôt"), peremptions(r));
    return blocs;
}

} // namespace

// Finds the latest month strictly before the given one, in a history of any order. Months are
// compared as text, so they must be written in a form that sorts by time, such as YYYY-MM. Gaps
// are stepped over: with months 01, 02 and 05, the one before 05 is 02. If a month appears twice
// the first entry wins, and with no earlier month the result is none.
std::optional<MonthlyStatementSummary> moisPrecedent(
    const QList<MonthlyStatementSummary>& historique, const QString& mois)
{
    std::optional<MonthlyStatementSummary> trouve;
    for (const MonthlyStatementSummary& m : historique)
        if (m.month < mois && (!trouve || m.month > trouve->month))
            trouve = m;
    return trouve;
}

std::optional<QString> ecart(double courant, std::optional<double> base)
{
    // A base of 0 has no relative change, and dividing by it would give an infinite or undefined
    // figure.
    if (!base || *base == 0)
        return std::nullopt;
    // Dividing by the absolute base keeps the sign meaningful after a loss: going from -100 to -50
    // gives 50 / 100, an improvement of 50 %. Dividing by -100 itself would turn it into a fall.
    const double ecartRelatif = (courant - *base) / std::abs(*base);
    // The test is made on the rounded percentage, so a tiny change is called stable and does not
    // appear as a signed 0 %.
    if (arrondiPourCent(ecartRelatif) == 0)
        return QStringLiteral("stable vs mois précédent");
    return formatPercent(ecartRelatif, PercentRounding::wholeOfFraction, PercentSign::plusMinus)
        + QStringLiteral(" vs mois précédent");
}

// Rounds up to a readable step. b is the largest power of ten, from 1 up, that still fits at least
// twice into x, or 1 for small values. For 37 500, b reaches 10 000 and 3.75 rounds up to 4,
// giving 40 000; for 15 000, b stops at 1 000 and the result stays 15 000.
double plafond(double x)
{
    // Keeps the result above 0: graduations divides by it and moves forward by it, so a step of 0
    // would never reach the top.
    if (x <= 0)
        return 1;
    double b = 1;
    while (b * 10 <= x / 2)
        b *= 10;
    return std::ceil(x / b) * b;
}

// Computes evenly spaced graduations that include 0 and cover each month's revenue and profit.
// With a highest value of 150 000 and a lowest of -30 000, a quarter of the span is 45 000,
// rounded up to a step of 50 000, which gives -50 000, 0, 50 000, 100 000 and 150 000.
QList<double> graduations(const QList<MonthlyStatementSummary>& serie)
{
    // Both bounds start at 0, so the scale includes 0 even when all the values lie on one side of
    // it.
    double haut = 0;
    double bas = 0;
    for (const MonthlyStatementSummary& m : serie) {
        haut = std::max({ haut, m.revenue, m.profit });
        bas = std::min({ bas, m.revenue, m.profit });
    }
    // With no month, or nothing but zeros, the scale would shrink to a single point; 0 and 1 give
    // it some height.
    if (haut <= 0 && bas >= 0)
        return { 0, 1 };
    const double pas = plafond((haut - bas) / 4);
    const double sommet = std::ceil(haut / pas) * pas;
    double valeur = bas >= 0 ? 0 : -(std::ceil(std::abs(bas) / pas) * pas);
    QList<double> valeurs;
    // The half step of tolerance keeps the top graduation if repeated additions overshoot it
    // slightly, and is too small to let in another one.
    while (valeur <= sommet + pas / 2) {
        // Adding steps up from a negative start may leave a tiny residue where 0 is meant; it is
        // replaced by an exact 0.
        if (std::abs(valeur) < pas / 1000)
            valeur = 0;
        valeurs.append(valeur);
        valeur += pas;
    }
    return valeurs;
}

// Shortens an amount for the axis: 1 500 000 becomes "1,5 M", 12 400 000 becomes "12 M" and 45 300
// becomes "45 k". The thresholds look at the size without the sign, so losses are shortened the
// same way.
QString court(double v)
{
    if (std::abs(v) >= 1'000'000) {
        const double m = v / 1'000'000;
        // One decimal is kept below 10 million, where neighbouring graduations could otherwise get
        // the same label. QString::number writes a point in any locale, hence the replacement by a
        // comma.
        return QString::number(m, 'f', std::abs(m) < 10 ? 1 : 0).replace(u'.', u',') + QStringLiteral(" M");
    }
    if (std::abs(v) >= 1000)
        return QString::number(qint64(arrondiEntier(v / 1000))) + QStringLiteral(" k");
    return QString::number(qint64(arrondiEntier(v)));
}

// total counts all the names, including those not in the list: 3 names out of 12 are followed by
// "(+9 autres)". When total does not exceed the number of names, nothing is added.
QString liste(const QStringList& noms, qint64 total)
{
    const qint64 reste = total - noms.size();
    const QString joints = noms.join(QStringLiteral(", "));
    return reste < 1 ? joints : joints + QStringLiteral(" (+") + QString::number(reste) + QStringLiteral(" autres)");
}

} // namespace rapport_du_bilan

QByteArray formatBilanMensuelPdf(
    const MonthlyStatement& bilan, const QList<MonthlyStatementSummary>& historique, const PolicesDocument& polices)
{
    using namespace rapport_du_bilan;
    pdf::PdfDocument document(
        QStringLiteral("Bilan ") + bilan.monthLabel + QStringLiteral(" — ") + bilan.shopName, bilan.shopName);
    const Styles st = styles(polices);
    // Sorted as a copy, because the caller's list is constant and evolution relies on ascending
    // months. The sort is stable, so two entries for the same month keep the order they came in.
    QList<MonthlyStatementSummary> serie = historique;
    std::stable_sort(serie.begin(), serie.end(),
        [](const MonthlyStatementSummary& a, const MonthlyStatementSummary& b) { return a.month < b.month; });
    const std::optional<MonthlyStatementSummary> precedent = moisPrecedent(historique, bilan.month);

    pdf::Flow flot;
    flot.format = pdf::PageFormat::a4(QMarginsF(38, 34, 38, 34));
    flot.body = pdf::column(contenu(st, bilan, serie, precedent));
    // The styles and the statement are captured by value, so the callbacks hold their own copies
    // whenever the flow calls them. Page 1 gets no running header because the body starts with the
    // full one.
    flot.header = [st, bilan](int page, int) { return page == 1 ? nullptr : bandeauDeSuite(st, bilan); };
    flot.footer = [st](int page, int pages) { return pied(st, page, pages); };
    // The flow is handed over to the document and must not be used after this line; changes to the
    // header, footer or body belong before it.
    document.add(std::move(flot));
    return document.render();
}
