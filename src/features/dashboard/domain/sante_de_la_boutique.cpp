/*
 * Turns the shop's health scores into what a screen can show: a band with its colour, verdict and
 * sentence, six weighted criterion lines, and one sentence on what to correct first. lignesDeSante
 * builds the lines and ranks them by pointsPerdus; aCorrigerEnPremier reads that ranking from the
 * top, so it must be given the ranked list, and texteACorriger words the line it returns. The
 * state kept between calls is limited to constant tables, indexed by the values of the enums.
 */
#include "features/dashboard/domain/sante_de_la_boutique.h"

#include "core/formatting/app_colors.h"
#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// A band includes its lower bound: 70 is bonne, 40 is aSurveiller. A score of 69.6 is aSurveiller
// although scoreEcrit writes it as 70 %.
BandeDeSante bandeDe(double score)
{
    if (score >= 70)
        return BandeDeSante::bonne;
    return score >= 40 ? BandeDeSante::aSurveiller : BandeDeSante::critique;
}

namespace {

// What each band shows: its colour, its verdict and its sentence.
struct AspectDeBande
{
    QColor couleur;
    const char* verdict;
    const char* phrase;
};

const AspectDeBande& aspectDe(BandeDeSante bande)
{
    // The enum's value is the index, so the rows must stay in the order bonne, aSurveiller,
    // critique. A new band needs its row here, or the read runs past the end of the array.
    static const AspectDeBande aspects[] = {
        { AppColors::primary, "Bonne santé", "Votre boutique est bien tenue. Continuez ainsi." },
        { AppColors::offline, "À surveiller", "Quelques points demandent votre attention." },
        { AppColors::error, "Situation critique", "Plusieurs points sont à corriger en priorité." },
    };
    return aspects[int(bande)];
}

} // namespace

QColor couleurDe(BandeDeSante bande)
{
    return aspectDe(bande).couleur;
}

QString verdictDe(BandeDeSante bande)
{
    // The texts hold accents in UTF-8; read as Latin-1 they would come out garbled.
    return QString::fromUtf8(aspectDe(bande).verdict);
}

QString phraseDe(BandeDeSante bande)
{
    return QString::fromUtf8(aspectDe(bande).phrase);
}

QString scoreEcrit(double score)
{
    return formatPercent(score, PercentRounding::whole);
}

QString nomDuCritere(CritereSante critere)
{
    // In the order of CritereSante, whose value is the index. The names are plain ASCII,
    // “depenses” without its accent, which is why fromLatin1 can read them.
    static const char* noms[] = { "stock", "dettes", "ventes", "ruptures", "depenses", "inventaire" };
    return QString::fromLatin1(noms[int(critere)]);
}

// The weight is the most a criterion can cost: a weight of 25 with a score of 60 loses 25 × 40 /
// 100 = 10 points. Without the clamp, a score above 100 would give a negative loss and one below 0
// would lose more than the weight.
double LigneSante::pointsPerdus() const
{
    return poids * (100 - std::clamp(score, 0.0, 100.0)) / 100;
}

namespace {

// None for a shop without products, since a count out of 0 says nothing. With 3 low products out
// of 40 it gives “3 produits sous leur seuil d’alerte sur 40”; the possessive becomes “leur” from
// 2 on.
std::optional<QString> detailDuStock(const StockSummary& stock)
{
    const int total = stock.totalProducts;
    const int bas = stock.lowStockCount;
    if (total == 0)
        return std::nullopt;
    if (bas == 0)
        return QStringLiteral("Aucun produit sous son seuil d’alerte");
    return QString::number(bas) + QStringLiteral(" produit") + marqueDuPluriel(bas) + QStringLiteral(" sous ")
        + (bas < 2 ? QStringLiteral("son") : QStringLiteral("leur")) + QStringLiteral(" seuil d’alerte sur ")
        + QString::number(total);
}

// Same three cases as detailDuStock: no product gives no detail, no stockout gives a sentence of
// its own, and otherwise the count is set against the total.
std::optional<QString> detailDesRuptures(const StockSummary& stock)
{
    const int total = stock.totalProducts;
    const int zero = stock.outOfStockCount;
    if (total == 0)
        return std::nullopt;
    if (zero == 0)
        return QStringLiteral("Aucun produit en rupture");
    return QString::number(zero) + QStringLiteral(" produit") + marqueDuPluriel(zero)
        + QStringLiteral(" en rupture sur ") + QString::number(total);
}

} // namespace

QList<LigneSante> lignesDeSante(
    const ShopHealthScore& score, const CustomerDebtSummary& dettes, const QString& currency, const StockSummary& stock)
{
    const int enRetard = dettes.overdueCustomersCount;
    const QString titreDettes = enRetard == 0 ? QStringLiteral("Aucune dette en retard")
                                              : QString::number(enRetard) + QStringLiteral(" dette(s) en retard");
    // Stays empty when no customer is late, so that no amount stands beside “Aucune dette en
    // retard”.
    std::optional<QString> detailDettes;
    if (enRetard != 0)
        detailDettes
            = formatMoneyWhole(dettes.overdueAmount, currency) + QStringLiteral(" à récupérer chez ces clients");
    // The values fill LigneSante by position and must follow the order of its fields. The weights
    // 25, 20, 20, 15, 10 and 10 add up to 100, which is what lets texteACorriger speak of points
    // “sur 100”; changing one means rebalancing the others. The entries stand in the order of
    // CritereSante, because the sort below keeps that order on a tie.
    QList<LigneSante> lignes {
        { CritereSante::stock, QStringLiteral("Stock maîtrisé"),
            QStringLiteral("Produits actifs au-dessus de leur seuil d'alerte"), detailDuStock(stock),
            score.stockControlScore, 25,
            QStringLiteral(
                "Réapprovisionnez les produits qui passent sous leur seuil : ce sont les prochaines ruptures."),
            QStringLiteral("Voir mes produits") },
        { CritereSante::dettes, titreDettes, QStringLiteral("Part de la dette clients qui n'est pas en retard"),
            detailDettes, score.debtControlScore, 20,
            QStringLiteral("Relancez vos clients en retard : une dette ancienne a de moins en moins de chances d’être "
                           "payée."),
            QStringLiteral("Voir l’argent dehors") },
        { CritereSante::ventes, QStringLiteral("Ventes régulières"),
            QStringLiteral("Jours avec au moins une vente, sur les 30 derniers jours"), std::nullopt,
            score.salesRegularityScore, 20,
            QStringLiteral("Une boutique qui vend un peu chaque jour est plus saine qu’une qui vend beaucoup un seul "
                           "jour."),
            QStringLiteral("Faire une vente") },
        { CritereSante::ruptures, QStringLiteral("Produits disponibles"),
            QStringLiteral("Produits actifs qui ne sont pas en rupture de stock"), detailDesRuptures(stock),
            score.stockoutScore, 15,
            QStringLiteral(
                "Un produit à zéro est une vente manquée. Recomptez, ou réapprovisionnez les plus demandés."),
            QStringLiteral("Voir mes produits") },
        { CritereSante::depenses, QStringLiteral("Dépenses maîtrisées"),
            QStringLiteral("Dépenses du mois rapportées au chiffre d'affaires"), std::nullopt,
            score.expenseControlScore, 10,
            QStringLiteral("Vos dépenses du mois pèsent lourd par rapport à vos ventes : regardez lesquelles se "
                           "répètent."),
            QStringLiteral("Voir les dépenses") },
        { CritereSante::inventaire, QStringLiteral("Inventaires récents"),
            QStringLiteral("Dernier ajustement de stock effectué il y a moins de 30 jours"), std::nullopt,
            score.recentInventoryScore, 10,
            QStringLiteral("Comptez vos rayons : tant que le stock affiché n’est pas vérifié, toutes les alertes "
                           "reposent sur du vide."),
            QStringLiteral("Faire l’inventaire") },
    };
    // Compared in millionths of a point: 25 × 35.6 and 20 × 44.5 both lose 8.9 and keep the criteria's order,
    // whatever the binary noise of each product.
    // Their places sorted rather than the lines themselves: GCC 12 takes a moved line's detail for uninitialised.
    const auto perte = [&lignes](int i) { return arrondiEntier(lignes[i].pointsPerdus() * 1e6); };
    QList<int> places(lignes.size());
    std::iota(places.begin(), places.end(), 0);
    // Greatest loss first. The sort has to be stable, as std::sort could swap two criteria that
    // lose the same. With stock at 80 (5 points lost) and debts at 50 (10 lost), the places begin
    // with 1, then 0.
    std::stable_sort(places.begin(), places.end(), [&perte](int a, int b) { return perte(a) > perte(b); });
    QList<LigneSante> classees;
    classees.reserve(lignes.size());
    for (const int place : std::as_const(places))
        classees.append(lignes[place]);
    return classees;
}

// The line returned need not have the lowest score: stock at 60 loses 10 points and comes before
// the inventory at 20, which loses 8. A line at 70 or more is passed over even when it loses more:
// stock at 70 loses 7.5, yet the inventory at 50, which loses 5, is returned.
std::optional<LigneSante> aCorrigerEnPremier(const QList<LigneSante>& lignes)
{
    for (const LigneSante& ligne : lignes)
        if (ligne.score < 70)
            return ligne;
    return std::nullopt;
}

QString texteACorriger(const LigneSante& ligne)
{
    // The same rounded number is written and drives the plural mark, so the figure and the word
    // agree. With 10 as the smallest weight, a line below 70 has lost more than 3 points, so the
    // sentence does not announce a loss of 0.
    const qint64 points = qint64(arrondiEntier(ligne.pointsPerdus()));
    return QStringLiteral("Il vous fait perdre ") + QString::number(points) + QStringLiteral(" point")
        + marqueDuPluriel(points) + QStringLiteral(" sur 100. ") + ligne.conseil;
}
