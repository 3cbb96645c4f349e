/*
 * Turns checked table lines into catalogue products, in steps that can be resumed after a failure.
 * A run creates the products one by one, then declares the variants of those that have some, then
 * saves the weights. What is created but unfinished stays in m_enAttente and m_poids, and finished
 * lines in m_lignesImportees, so the next call to importer takes up where the last one stopped.
 * The list of products to create and the count of red lines are worked out from that same state.
 * The catalogue's names must be given through connaitre before a run can create anything.
 */
#include "features/catalog/data/import_de_produits.h"

#include "core/formatting/pluriel.h"
#include "core/network/offline_guard.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/weight_pricing_repository.h"
#include "features/catalog/domain/import_names.h"

#include <QJsonObject>
#include <memory>

namespace {

// One weighed line is enough for the whole product to need a connection.
bool aUnPoids(const ProduitAImporter& produit)
{
    return std::any_of(
        produit.rows.cbegin(), produit.rows.cend(), [](const ImportRow& row) { return row.weightGrams.has_value(); });
}

} // namespace

QString nombreDeProduits(int n)
{
    return QString::number(n) + QStringLiteral(" produit") + marqueDuPluriel(n);
}

const QString ImportDeProduits::kNomsEnLecture = QStringLiteral(
    "Les produits de votre catalogue sont en cours de lecture : rien n’a été créé. Réessayez dans un instant.");
const QString ImportDeProduits::kNomsIllisibles = QStringLiteral(
    "Impossible de lire les produits déjà dans votre catalogue : rien n’a été créé, pour ne pas les créer en double. "
    "Réessayez.");

ImportDeProduits::ImportDeProduits(CatalogRepository& catalog, WeightPricingRepository& weights, QString shopId)
    : m_catalog(catalog), m_weights(weights), m_shopId(std::move(shopId))
{
}

// Names add up from one call to the next. Two empty lists lift the refusal as well: a catalogue
// without products is a known one.
void ImportDeProduits::connaitre(const QStringList& nomsActifs, const QStringList& nomsDesactives)
{
    for (const QString& name : nomsActifs)
        m_existants.insert(importNameKey(name));
    for (const QString& name : nomsDesactives)
        m_desactives.insert(importNameKey(name));
    m_nomsInconnus.reset();
}

// Changes the reason only while the names are still unknown; once connaitre has run, a later
// failed reading does not block imports again.
void ImportDeProduits::nomsIllisibles()
{
    if (m_nomsInconnus)
        m_nomsInconnus = kNomsIllisibles;
}

QList<ImportRow> ImportDeProduits::lignes(const ContexteDesLignes& c) const
{
    return buildImportRows(c.table, c.roles, m_existants, m_desactives, c.rayons, c.rates, c.today);
}

ImportPreview ImportDeProduits::preview(const ContexteDesLignes& contexte) const
{
    ImportPreview vu;
    vu.lignes = lignes(contexte);
    vu.rouges = lignesEnRouge(vu.lignes);
    vu.produits = produitsAFaire(vu.lignes);
    return vu;
}

std::function<ImportPreview()> ImportDeProduits::previewLater(ContexteDesLignes contexte) const
{
    // A copy of what the run knows (its names, its waiting and imported lines), shared, never changed by the
    // run afterwards: the copy's own are the ones read.
    return [copie = std::make_shared<const ImportDeProduits>(*this), contexte = std::move(contexte)] {
        return copie->preview(contexte);
    };
}

bool ImportDeProduits::estEnAttente(const QString& nameKey) const
{
    return std::any_of(
        m_enAttente.cbegin(), m_enAttente.cend(), [&](const auto& entry) { return entry.first == nameKey; });
}

// A waiting product is given with the rows it was created from, not with the table's present ones.
// Lines that share its name key are left out below, or the same product would appear twice.
QList<ProduitAImporter> ImportDeProduits::produitsAFaire(const QList<ImportRow>& lignes) const
{
    QList<ProduitAImporter> produits;
    for (const auto& [key, attente] : m_enAttente)
        produits.append(attente.groupe);
    QList<ImportRow> restantes;
    for (const ImportRow& row : lignes)
        if (row.isValid() && !m_lignesImportees.contains(row.position) && !estEnAttente(importNameKey(row.name)))
            restantes.append(row);
    produits.append(regrouperPourImport(restantes));
    return produits;
}

int ImportDeProduits::lignesEnRouge(const QList<ImportRow>& lignes) const
{
    int n = 0;
    for (const ImportRow& row : lignes)
        if (!row.isValid() && !m_lignesImportees.contains(row.position) && !estEnAttente(importNameKey(row.name)))
            ++n;
    return n;
}

// The known names stay too, so products created from the previous table are still recognised in
// the new one.
void ImportDeProduits::nouvelleTable()
{
    m_lignesImportees.clear();
    m_crees = 0;
    m_erreur.reset();
}

void ImportDeProduits::signaler()
{
    if (changed)
        changed();
}

QCoro::Task<std::optional<ResultatImport>> ImportDeProduits::importer(ContexteDesLignes contexte)
{
    // One run at a time: a second call while one is under way does nothing and leaves its state
    // and error alone.
    if (m_enCours)
        co_return std::nullopt;
    const QList<ProduitAImporter> produits = produitsAFaire(lignes(contexte));
    // Weights left over from an earlier run are reason enough to go on, even with no product left
    // to create.
    if (produits.isEmpty() && m_poids.isEmpty())
        co_return std::nullopt;
    // Without the catalogue's names every line would look new: a second import would create everything again.
    if (m_nomsInconnus) {
        m_erreur = *m_nomsInconnus;
        signaler();
        co_return std::nullopt;
    }

    // Weights are saved online only: check before anything is created.
    if (!m_poids.isEmpty() || std::any_of(produits.cbegin(), produits.cend(), aUnPoids)) {
        m_enCours = true; // no second run while the connection is asked
        auto question = m_catalog.enLigne();
        const bool enLigne = co_await std::move(question);
        // Lowered for the offline exit. When online it is raised again below with no suspension in
        // between, so no other run can slip in.
        m_enCours = false;
        if (!enLigne) {
            m_erreur = QStringLiteral(
                "Les produits avec un poids s’enregistrent avec une connexion Internet. Rien n’a été créé : "
                "connectez-vous puis réessayez, ou retirez la colonne du poids pour importer ces produits sans lui.");
            signaler();
            co_return std::nullopt;
        }
    }

    m_enCours = true;
    m_erreur.reset();
    m_fait = 0;
    // Waiting products count in the total and move the progress on too. The total is 0 when only
    // weights are left to save.
    m_total = int(produits.size());
    signaler();
    try {
        for (const ProduitAImporter& produit : produits) {
            // A waiting product was already created by an earlier run: only its variants are
            // missing, so it is passed over here.
            if (!estEnAttente(produit.nameKey)) {
                const ImportRow& first = produit.rows.first();
                const bool decline = produit.decline();
                ProductCreatedPayload fiche;
                fiche.name = first.name;
                fiche.unitOfMeasure = first.unit;
                fiche.salePrice = produit.prixDeVente();
                fiche.purchasePrice = first.purchasePrice;
                fiche.minStock = first.minStock;
                fiche.category = first.category;
                fiche.description = first.description;
                // With variants, the barcode belongs to each row and is sent by
                // declarerLesVariantes, not on the product.
                if (!decline) {
                    fiche.barcode = first.barcode;
                    fiche.wholesalePrice = first.wholesalePrice;
                    fiche.wholesaleMinQuantity = first.wholesaleMinQuantity;
                    if (first.expiryDate)
                        fiche.expiryDate = first.expiryDate->toString(Qt::ISODate);
                }
                // A product with variants starts at 0 because each variant brings its own stock:
                // rows of 4 and 6 give a product created with 0, then variants of 4 and 6.
                auto creation = m_catalog.addProduct(m_shopId, fiche, decline ? 0 : first.stock);
                const Product cree = co_await std::move(creation);
                if (decline) {
                    // Recorded as soon as the product exists, so a failure further on leads back
                    // to its variants and not to a second creation. It joins m_crees only once
                    // they are declared.
                    m_enAttente.append({ produit.nameKey, { produit, cree.id } });
                } else {
                    if (first.weightGrams && first.weightRateId)
                        m_poids.append({ cree.id, std::nullopt, *first.weightGrams, *first.weightRateId });
                    // The name becomes a known one just below, so this line would now clash with
                    // its own product; its recorded position keeps it out of both the red count
                    // and the next run.
                    m_lignesImportees.insert(first.position);
                    ++m_crees;
                    m_existants.insert(produit.nameKey);
                }
            }
            ++m_fait;
            signaler();
        }
        // Variants go before weights, since declaring them adds weights that need the new
        // variants' ids.
        if (!m_enAttente.isEmpty())
            co_await declarerLesVariantes();
        if (!m_poids.isEmpty())
            co_await enregistrerLesPoids();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        m_enCours = false;
        const QString raison = serverMessageOr(failure, QStringLiteral("vérifiez votre connexion"));
        const QString suite = QStringLiteral(". Appuyez à nouveau : les fiches ne seront pas recréées.");
        // The earliest unfinished step picks the message: with 2 products waiting for variants and
        // 3 weights unsaved, only the 2 products are mentioned.
        if (const int v = nombreEnAttente(); v > 0)
            m_erreur = nombreDeProduits(v) + QStringLiteral(" créé") + marqueDuPluriel(v)
                + QStringLiteral(", mais leurs variantes ne sont pas enregistrées : ") + raison + suite;
        else if (const int w = int(m_poids.size()); w > 0)
            m_erreur = QStringLiteral("Les produits sont créés, mais les poids de ") + QString::number(w)
                + QStringLiteral(" pièce") + marqueDuPluriel(w) + QStringLiteral(" ne sont pas enregistrés : ") + raison
                + suite;
        else if (m_crees == 0)
            m_erreur = QStringLiteral("Aucun produit n’a pu être créé. Réessayez.");
        else
            m_erreur = nombreDeProduits(m_crees) + QStringLiteral(" créé") + marqueDuPluriel(m_crees)
                + QStringLiteral(", puis une erreur est survenue. Appuyez à nouveau pour importer les suivants : ceux "
                                 "qui sont créés ne le seront pas deux fois.");
        signaler();
        co_return std::nullopt;
    }
    m_enCours = false;
    // The lines are read again with the names learnt during the run. m_crees covers all runs on
    // this table: 3 products before a failure and 2 after it give 5.
    const ResultatImport resultat { lignesEnRouge(lignes(contexte)), m_crees };
    signaler();
    co_return resultat;
}

QCoro::Task<> ImportDeProduits::declarerLesVariantes()
{
    auto envoi = m_catalog.flushCreations();
    co_await std::move(envoi);
    while (!m_enAttente.isEmpty()) {
        // A copy, not a reference: the key and the group are still read after the entry leaves the
        // list.
        const auto [key, attente] = m_enAttente.first();
        const ProduitAImporter& groupe = attente.groupe;
        const double prix = groupe.prixDeVente();
        QList<QJsonObject> variantes;
        for (const ImportRow& row : groupe.rows) {
            QJsonObject v { { QStringLiteral("axis1Value"), row.axis1Value.value_or(QString()) } };
            if (row.axis2Value)
                v.insert(QStringLiteral("axis2Value"), *row.axis2Value);
            // Only a price that differs from the product's is sent: with a product at 500, a row
            // at 500 sends none and a row at 600 sends 600.
            if (row.salePrice && *row.salePrice != prix)
                v.insert(QStringLiteral("salePrice"), *row.salePrice);
            if (row.barcode)
                v.insert(QStringLiteral("barcode"), *row.barcode);
            v.insert(QStringLiteral("initialStock"), row.stock);
            variantes.append(v);
        }
        auto declaration = m_catalog.enableVariants(
            attente.productId, m_shopId, groupe.axis1Label(), groupe.axis2Label(), variantes);
        const QList<ProductVariant> creees = co_await std::move(declaration);
        // Variants are matched to rows by index, which means nothing unless there are as many of
        // each; otherwise no weight is recorded for this group.
        if (creees.size() == groupe.rows.size())
            for (qsizetype i = 0; i < creees.size(); ++i) {
                const ImportRow& row = groupe.rows.at(i);
                if (row.weightGrams && row.weightRateId)
                    m_poids.append({ attente.productId, creees.at(i).id, *row.weightGrams, *row.weightRateId });
            }
        for (const ImportRow& row : groupe.rows)
            m_lignesImportees.insert(row.position);
        // The entry leaves the list only after the declaration has been answered. If that throws,
        // it stays first and the next run starts again from it.
        m_enAttente.removeFirst();
        m_existants.insert(key);
        ++m_crees;
        signaler();
    }
}

QCoro::Task<> ImportDeProduits::enregistrerLesPoids()
{
    auto envoi = m_catalog.flushCreations();
    co_await std::move(envoi);
    auto enregistrement = m_weights.assign(m_poids, m_shopId);
    co_await std::move(enregistrement);
    // Cleared only after a successful save: on a failure the whole list is kept and sent again by
    // the next run.
    m_poids.clear();
}
