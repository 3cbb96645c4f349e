/*
 * Counts stock in memory from scanned codes. The constructor files each product that can be
 * counted by scan under its rayon; traiterCode then takes every read code and either opens a rayon
 * from its shelf sign or finds the product and adds one. Counts are kept in m_comptes and the
 * order of display in m_scannes, and a method that adds or removes an entry in one does the same
 * in the other. A product with no entry is still to count, while an entry of 0 is a finished
 * count.
 */
#include "features/inventory/domain/comptage_par_scan.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "features/catalog/domain/rayons.h"
#include "features/inventory/domain/inventaire_guide.h"

#include <QSet>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Counted one scan at a time: not a service, no serial numbers, no variants, not composed.
bool seCompteParScan(const Product& p)
{
    // An inactive product belongs to no rayon here, so it is neither listed as remaining nor set
    // to zero.
    return p.active && !p.isService && !p.tracksSerialNumbers && !p.variantAxis1Label && !p.composed;
}

} // namespace

// m_positions and m_parRayon hold indexes into m_produits, so that list must keep its order and
// size afterwards. The body reads m_produits because the parameter has already been moved from.
ComptageParScan::ComptageParScan(
    QString shopId, QList<Product> produits, QList<ProductVariant> variantes, std::optional<QString> rayon)
    : m_shopId(std::move(shopId)), m_produits(std::move(produits)), m_variantes(std::move(variantes))
{
    m_positions.reserve(m_produits.size());
    for (qsizetype i = 0; i < m_produits.size(); ++i) {
        const Product& p = m_produits.at(i);
        m_positions.insert(p.id, i);
        if (seCompteParScan(p))
            m_parRayon[rayonDInventaire(p)].append(i);
    }
    // A starting rayon with nothing to count by scan is ignored: no rayon opens and m_retour stays
    // unset.
    if (rayon && !produitsDuRayon(*rayon).isEmpty()) {
        m_rayons.append(*rayon);
        m_retour = phraseDuRayon(*rayon);
    }
}

ComptageParScan::~ComptageParScan() = default;

const IndexDesCodes& ComptageParScan::index()
{
    // Built on first use and then kept, since neither list changes after construction.
    if (!m_index) {
        m_index = std::make_unique<IndexDesCodes>(activeProducts(m_produits), m_variantes);
    }
    return *m_index;
}

// Null for an unknown id. The pointer leads into m_produits, so it must not outlive this object.
const Product* ComptageParScan::produit(const QString& productId) const
{
    const auto it = m_positions.constFind(productId);
    return it == m_positions.cend() ? nullptr : &m_produits.at(*it);
}

QList<Product> ComptageParScan::produitsDuRayon(const QString& rayon) const
{
    const QList<qsizetype> positions = m_parRayon.value(rayon);
    QList<Product> out;
    out.reserve(positions.size());
    for (const qsizetype i : positions)
        out.append(m_produits.at(i));
    return out;
}

QList<Product> ComptageParScan::restantsDuRayon(const QString& rayon) const
{
    QList<Product> out;
    for (const qsizetype i : m_parRayon.value(rayon)) {
        // Tests the presence of a count, not its value: a product set to zero is no longer
        // remaining.
        if (!m_comptes.contains(m_produits.at(i).id))
            out.append(m_produits.at(i));
    }
    return out;
}

qsizetype ComptageParScan::tailleDuRayon(const QString& rayon) const
{
    return m_parRayon.value(rayon).size();
}

qsizetype ComptageParScan::comptesDuRayon(const QString& rayon) const
{
    const QList<qsizetype> positions = m_parRayon.value(rayon);
    return std::count_if(
        positions.cbegin(), positions.cend(), [this](qsizetype i) { return m_comptes.contains(m_produits.at(i).id); });
}

// Products already at 0 are left out, as a count would change nothing. Uncounted stocks of 5, 0
// and -2 give the first and the last.
QList<Product> ComptageParScan::restantsAMettreAZero() const
{
    QList<Product> out;
    for (const QString& rayon : m_rayons) {
        for (const Product& p : restantsDuRayon(rayon)) {
            if (p.stockOnHand() != 0)
                out.append(p);
        }
    }
    return out;
}

// Wider than the rayons: products with serial numbers or variants and composed ones are included,
// though a scan never counts them, so scanning alone may not bring this to 0.
int ComptageParScan::nonScannes() const
{
    int n = 0;
    for (const Product& p : std::as_const(m_produits)) {
        if (p.active && !p.isService && !m_comptes.contains(p.id))
            ++n;
    }
    return n;
}

double ComptageParScan::totalCompte() const
{
    double total = 0;
    for (const QString& id : m_scannes)
        total += m_comptes.value(id);
    return total;
}

QString ComptageParScan::phraseDuRayon(const QString& rayon) const
{
    const int n = int(produitsDuRayon(rayon).size());
    const int r = int(restantsDuRayon(rayon).size());
    QString phrase = QStringLiteral("Rayon « ") + rayon + QStringLiteral(" » : ") + QString::number(n)
        + QStringLiteral(" produit") + marqueDuPluriel(n) + QStringLiteral(" à compter");
    // The remainder appears once something is counted: with 12 products, 12 left adds nothing and
    // 4 left adds the figure 4.
    if (r < n)
        phrase += QStringLiteral(", ") + QString::number(r) + QStringLiteral(" restant") + marqueDuPluriel(r);
    return phrase + QStringLiteral(". Scannez-les un par un.");
}

// Refusals leave the open rayons as they were. An accepted sign moves its rayon to the front, and
// removing it first keeps a sign scanned twice from listing it twice.
QString ComptageParScan::lirePanneau(const QString& shopId, const QString& rayon)
{
    if (shopId != m_shopId)
        return QStringLiteral("Ce panneau vient d’une autre boutique : il ne sert pas à compter ici.");
    if (produitsDuRayon(rayon).isEmpty())
        return QStringLiteral("Le rayon « ") + rayon + QStringLiteral(" » n’a aucun produit à compter ici.");
    m_rayons.removeAll(rayon);
    m_rayons.prepend(rayon);
    return phraseDuRayon(rayon);
}

QString ComptageParScan::traiterCode(const QString& code)
{
    // Each return inside the lambda ends up in m_retour, so no outcome can skip the stored
    // sentence. Shelf signs are tried before the index of codes.
    m_retour = [&]() -> QString {
        if (const std::optional<CodeDeRayon> panneau = lireCodeDeRayon(code))
            return lirePanneau(panneau->shopId, panneau->rayon);
        const QList<CodeTrouve> hits = index().trouver(code);
        if (hits.isEmpty())
            return QStringLiteral("Code ") + code
                + QStringLiteral(" inconnu : aucun produit de votre catalogue ne le porte.");
        // A hit on the product itself wins: variants and parts bearing the same code matter only
        // when no such hit exists.
        QList<CodeTrouve> seuls;
        for (const CodeTrouve& hit : hits) {
            if (!hit.variante && !hit.partie)
                seuls.append(hit);
        }
        if (seuls.isEmpty()) {
            const CodeTrouve& first = hits.first();
            if (first.variante)
                return first.libelle() + QStringLiteral(" est une déclinaison : comptez-la depuis l’inventaire guidé.");
            return first.libelle()
                + QStringLiteral(" est un morceau d’un produit composé : comptez-le depuis l’inventaire guidé.");
        }
        // Several hits on one product make a single id and go on; two different ids are ambiguous,
        // so nothing is counted.
        QSet<QString> ids;
        for (const CodeTrouve& hit : seuls)
            ids.insert(hit.produit.id);
        if (ids.size() > 1)
            return QStringLiteral("Ce code désigne plusieurs produits : comptez-les depuis l’inventaire guidé.");
        // The refusals below match the kinds seCompteParScan leaves out. A kind added there must
        // be refused here too, or a scan would count a product that its rayon does not list.
        const Product& p = seuls.first().produit;
        if (p.isService)
            return QStringLiteral("« ") + p.name + QStringLiteral(" » est un service : il n’a pas de stock à compter.");
        if (p.tracksSerialNumbers)
            return QStringLiteral("« ") + p.name
                + QStringLiteral(
                    " » se compte appareil par appareil (numéros de série) : utilisez l’inventaire guidé.");
        if (p.variantAxis1Label || p.composed)
            return QStringLiteral("« ") + p.name
                + QStringLiteral(" » est décliné ou composé : scannez les étiquettes de ses déclinaisons ou comptez-le "
                                 "depuis l’inventaire guidé.");
        // A product without a count starts from 0, so its first scan gives 1; a typed 2.5 becomes
        // 3.5.
        const double count = m_comptes.value(p.id) + 1;
        m_comptes.insert(p.id, count);
        enTete(p.id);
        return p.name + QStringLiteral(" : ") + formatQuantity(count) + QStringLiteral(" compté(s).");
    }();
    return *m_retour;
}

// Removing before prepending keeps one entry per product.
void ComptageParScan::enTete(const QString& productId)
{
    m_scannes.removeAll(productId);
    m_scannes.prepend(productId);
}

// Unlike a scan, this keeps a listed product at its place. A count of 1 with a step of -1 is
// removed, and the product is remaining again.
void ComptageParScan::changer(const QString& productId, int pas)
{
    const double count = m_comptes.value(productId) + pas;
    if (count > 0) {
        m_comptes.insert(productId, count);
        if (!m_scannes.contains(productId))
            m_scannes.prepend(productId);
    } else {
        m_comptes.remove(productId);
        m_scannes.removeAll(productId);
    }
}

void ComptageParScan::saisir(const QString& productId, double quantite)
{
    if (quantite < 0)
        return;
    // A typed 0 means "not counted", unlike the 0 that mettreAZero stores as a count.
    if (quantite == 0) {
        m_comptes.remove(productId);
        m_scannes.removeAll(productId);
        return;
    }
    m_comptes.insert(productId, quantite);
    if (!m_scannes.contains(productId))
        m_scannes.prepend(productId);
}

// Counts already made in the rayon stay; its uncounted products are no longer set to zero by
// mettreAZero.
void ComptageParScan::fermerRayon(const QString& rayon)
{
    m_rayons.removeAll(rayon);
}

void ComptageParScan::mettreAZero()
{
    // The list is complete before the first insertion, so the loop does not disturb it. Its
    // products have no count and hence are not in m_scannes, which is why appending needs no
    // duplicate check.
    for (const Product& p : restantsAMettreAZero()) {
        m_comptes.insert(p.id, 0);
        m_scannes.append(p.id);
    }
}

QString progressionDuRayon(int comptes, int total)
{
    const QString fraction = QString::number(comptes) + QStringLiteral(" / ") + QString::number(total);
    // Without the test on total, an empty rayon would read as finished: 0 of 0 gives "0 / 0
    // comptés", 3 of 3 gives the finished sentence.
    if (total >= 1 && comptes >= total)
        return QStringLiteral("Rayon terminé : tout est compté (") + fraction + QLatin1Char(')');
    return fraction + QStringLiteral(" comptés");
}
