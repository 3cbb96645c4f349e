#include "features/catalog/data/copie_des_produits.h"

#include "core/errors/app_errors.h"
#include "core/local_db/recherche_pliee.h"
#include "core/local_db/sql_executor.h"
#include "core/scan/code_lu.h"
#include "features/catalog/data/catalog_repository_detail.h"
#include "features/catalog/domain/pending_stock.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>

using namespace catalog_detail;

namespace {

// The folded forms the search compares, computed by SQLite with the very expressions of a query by
// condition: the name, and a code without its spaces and hyphens.
const QString kNomPlie = QStringLiteral("plie_nom");
const QString kCodePlie = QStringLiteral("plie_code");
const QString kActif = QStringLiteral("plie_actif");
const QString kCodeSansSeparateurs = QStringLiteral("plier_recherche(REPLACE(REPLACE(barcode, ' ', ''), '-', ''))");

// The search as typed, folded, and the keys its code may be stored under: without separators, and, for a
// code of 8 to 14 digits written with leading zeros, without them too.
QStringList clesDeCode(const QString& recherchePliee)
{
    static const QRegularExpression separateurs(QStringLiteral("[._/]"));
    static const QRegularExpression codeAZeros(QStringLiteral("^0\\d{7,13}$"));
    static const QRegularExpression zerosDeTete(QStringLiteral("^0+"));
    const QString k = plierPourRecherche(cleSouple(recherchePliee)).remove(separateurs);
    QStringList cles;
    if (!k.isEmpty())
        cles.append(k);
    if (codeAZeros.match(k).hasMatch())
        cles.append(QString(k).remove(zerosDeTete));
    return cles;
}

// Where `aiguille` (not empty) first stands in `botte` from `depuis`, or -1. Its byte seldomest in the texts is
// looked for with memchr and the whole needle compared there: a search is a few characters, and a general
// substring search (QByteArrayView::indexOf, memmem) sets itself up again on each of the thousands of calls a
// broad search makes; looking for the seldomest byte keeps a code's "0001" from stopping at every zero.
qsizetype chercherOctets(const QByteArray& botte, qsizetype depuis, const QByteArray& aiguille,
    const std::array<qsizetype, 256>& frequences)
{
    qsizetype k = 0;
    for (qsizetype i = 1; i < aiguille.size(); ++i) {
        if (frequences[uchar(aiguille.at(i))] < frequences[uchar(aiguille.at(k))])
            k = i;
    }
    const char* const debut = botte.constData();
    const char* const fin = debut + botte.size();
    const char rare = aiguille.at(k);
    const qsizetype apres = aiguille.size() - 1 - k;
    for (const char* p = debut + depuis + k; fin - p > apres;) {
        p = static_cast<const char*>(std::memchr(p, rare, size_t(fin - p - apres)));
        if (!p)
            return -1;
        if (std::equal(aiguille.cbegin(), aiguille.cend(), p - k))
            return p - k - debut;
        ++p;
    }
    return -1;
}

} // namespace

void CopieDesProduits::Textes::ajouter(const QString& texte, int proprietaire)
{
    const QByteArray utf8 = texte.toUtf8();
    for (const char octet : utf8)
        ++frequences[uchar(octet)];
    octets.append(utf8);
    fins.push_back(octets.size());
    proprietaires.push_back(proprietaire);
}

void CopieDesProduits::Textes::marquer(const QByteArray& aiguille, std::vector<char>& trouves) const
{
    // As SQL's instr: an empty search is in every text, however short.
    if (aiguille.isEmpty()) {
        for (const int proprietaire : proprietaires)
            trouves[size_t(proprietaire)] = 1;
        return;
    }
    size_t segment = 0;
    qsizetype depuis = 0;
    while (segment < fins.size()) {
        const qsizetype position = chercherOctets(octets, depuis, aiguille, frequences);
        if (position < 0)
            return;
        while (fins[segment] <= position)
            ++segment;
        // UTF-8 on both sides: a match of the bytes is a match of the characters. One that runs into the next
        // text is no match.
        if (position + aiguille.size() <= fins[segment]) {
            trouves[size_t(proprietaires[segment])] = 1;
            depuis = fins[segment];
            ++segment;
        } else {
            depuis = position + 1;
        }
    }
}

std::shared_ptr<const CopieDesProduits> CopieDesProduits::lire(SqlExecutor& sql, const QString& shopId)
{
    auto copie = std::make_shared<CopieDesProduits>();
    // The order of a query by condition: by name, equal names in the order of the rows.
    const SqlRows lignes = sql.rawQuery(QStringLiteral("SELECT *, active = 1 AS ") + kActif
            + QStringLiteral(", plier_recherche(name) AS ") + kNomPlie + QStringLiteral(", ") + kCodeSansSeparateurs
            + QStringLiteral(" AS ") + kCodePlie + QStringLiteral(" FROM products WHERE shop_id = ? ORDER BY name ASC"),
        { shopId });
    QList<Product> produits;
    produits.reserve(lignes.size());
    copie->m_actif.reserve(size_t(lignes.size()));
    QHash<QString, int> parId;
    parId.reserve(lignes.size());
    for (const SqlRow& ligne : lignes) {
        const int position = int(produits.size());
        produits.append(Product::fromRow(ligne));
        parId.insert(produits.last().id, position);
        copie->m_actif.push_back(ligne.value(kActif).toInt() == 1);
        copie->m_noms.ajouter(ligne.value(kNomPlie).toString(), position);
        const QVariant code = ligne.value(kCodePlie);
        if (!code.isNull())
            copie->m_codes.ajouter(code.toString(), position);
    }
    for (const QString& table : { kVariants, kParts }) {
        const SqlRows codes = sql.rawQuery(QStringLiteral("SELECT product_id, ") + kCodeSansSeparateurs
                + QStringLiteral(" AS ") + kCodePlie + QStringLiteral(" FROM ") + table
                + QStringLiteral(" WHERE shop_id = ? AND barcode IS NOT NULL"),
            { shopId });
        for (const SqlRow& ligne : codes) {
            const auto produit = parId.constFind(ligne.value(QStringLiteral("product_id")).toString());
            if (produit != parId.cend())
                copie->m_codes.ajouter(ligne.value(kCodePlie).toString(), *produit);
        }
    }
    copie->m_listes = copie->listes(completerLesProduits(sql, shopId, std::move(produits)));
    return copie;
}

CopieDesProduits::Listes CopieDesProduits::listes(QList<Product> tous) const
{
    if (tous.isSharedWith(m_listes.tous))
        return m_listes;
    Listes listes;
    listes.tous = std::move(tous);
    if (std::all_of(m_actif.cbegin(), m_actif.cend(), [](char actif) { return actif; })) {
        listes.actifs = listes.tous;
        return listes;
    }
    for (qsizetype i = 0; i < listes.tous.size(); ++i) {
        if (m_actif[size_t(i)])
            listes.actifs.append(listes.tous.at(i));
    }
    return listes;
}

ProduitsTrouves CopieDesProduits::trouver(bool includeInactive, const QString& recherche, const Listes& listes) const
{
    const QString q = plierPourRecherche(recherche.trimmed());
    const QList<Product>& eligibles = includeInactive ? listes.tous : listes.actifs;
    if (q.isEmpty())
        return ProduitsTrouves(eligibles);
    std::vector<char> trouves(m_actif.size(), 0);
    m_noms.marquer(q.toUtf8(), trouves);
    for (const QString& cle : clesDeCode(q))
        m_codes.marquer(cle.toUtf8(), trouves);
    QList<int> positions;
    for (size_t i = 0; i < trouves.size(); ++i) {
        if (trouves[i] && (includeInactive || m_actif[i]))
            positions.append(int(i));
    }
    // Everything found: the list itself.
    if (positions.size() == eligibles.size())
        return ProduitsTrouves(eligibles);
    return ProduitsTrouves(listes.tous, std::move(positions));
}

CopiesDesProduits::Copie& CopiesDesProduits::entree(SqlExecutor& sql, const QString& shopId)
{
    const quint64 ecritures = sql.ecrituresDe(kProducts) + sql.ecrituresDe(kVariants) + sql.ecrituresDe(kParts);
    for (qsizetype i = 0; i < m_copies.size(); ++i) {
        if (m_copies.at(i).shopId != shopId)
            continue;
        if (m_copies.at(i).ecritures == ecritures) {
            m_copies.move(i, 0);
            return m_copies.first();
        }
        m_copies.removeAt(i);
        break;
    }
    // Two shops at most: the counter's and the one a transfer or a comparison reads beside it.
    static constexpr qsizetype kCopiesGardees = 2;
    if (m_copies.size() >= kCopiesGardees)
        m_copies.removeLast();
    Copie copie;
    copie.shopId = shopId;
    copie.ecritures = ecritures;
    copie.produits = CopieDesProduits::lire(sql, shopId);
    m_copies.prepend(std::move(copie));
    return m_copies.first();
}

std::shared_ptr<const CopieDesProduits> CopiesDesProduits::copie(SqlExecutor& sql, const QString& shopId)
{
    return entree(sql, shopId).produits;
}

ProduitsTrouves CopiesDesProduits::trouver(SqlExecutor& sql, const QString& shopId, bool includeInactive,
    const QString& recherche, const QList<PendingOperation>& operations)
{
    Copie& copie = entree(sql, shopId);
    const auto memes = [](const QList<PendingOperation>& a, const QList<PendingOperation>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
            [](const auto& x, const auto& y) { return x.operationType == y.operationType && x.payload == y.payload; });
    };
    if (!copie.corriges || !memes(copie.operations, operations)) {
        copie.operations = operations;
        // Each product is corrected by the operations that name it alone, so the whole copy corrected then
        // searched gives what the search corrected gives. An operation that cannot be read fails only the
        // searches that find its product: those correct what they find, as below.
        try {
            copie.corriges
                = copie.produits->listes(produitsAvecStockEnAttente(operations, copie.produits->listes().tous));
        } catch (const ArgumentError&) {
            copie.corriges.reset();
        }
    }
    if (copie.corriges)
        return copie.produits->trouver(includeInactive, recherche, *copie.corriges);
    return ProduitsTrouves(
        produitsAvecStockEnAttente(operations, copie.produits->trouver(includeInactive, recherche).enListe()));
}

QList<Product> completerLesProduits(SqlExecutor& sql, const QString& shopId, QList<Product> products)
{
    if (products.isEmpty())
        return products;
    const bool composes = std::any_of(products.cbegin(), products.cend(), [](const Product& p) { return p.composed; });
    const bool declines = std::any_of(
        products.cbegin(), products.cend(), [](const Product& p) { return p.variantAxis1Label.has_value(); });
    if (composes) {
        const SqlRows rows = sql.rawQuery(
            QStringLiteral("SELECT * FROM product_parts WHERE shop_id = ? ORDER BY rowid ASC"), { shopId });
        QHash<QString, QList<ProductPart>> parProduit;
        for (const SqlRow& row : rows) {
            ProductPart part = ProductPart::fromRow(row);
            parProduit[part.productId].append(std::move(part));
        }
        for (Product& product : products) {
            if (!product.composed)
                continue;
            ProductChanges changes;
            changes.parts = parProduit.value(product.id);
            product = product.copy(changes);
        }
    }
    if (declines) {
        const SqlRows rows
            = sql.rawQuery(QStringLiteral("SELECT product_id, SUM(current_stock) AS total, COUNT(*) AS variants FROM "
                                          "product_variants WHERE shop_id = ? AND active = 1 GROUP BY product_id"),
                { shopId });
        QHash<QString, QPair<int, double>> parProduit;
        for (const SqlRow& row : rows) {
            parProduit.insert(row.value(QStringLiteral("product_id")).toString(),
                { row.value(QStringLiteral("variants")).toInt(), row.value(QStringLiteral("total")).toDouble() });
        }
        for (Product& product : products) {
            if (!product.variantAxis1Label)
                continue;
            const QPair<int, double> totaux = parProduit.value(product.id, { 0, 0.0 });
            ProductChanges changes;
            changes.variantCount = totaux.first;
            changes.variantStock = totaux.second;
            product = product.copy(changes);
        }
    }
    return products;
}
