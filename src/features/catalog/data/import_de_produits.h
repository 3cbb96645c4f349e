#pragma once

#include "features/catalog/domain/import_rows.h"
#include "features/catalog/domain/weight_pricing.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class CatalogRepository;
class WeightPricingRepository;

// What a finished import hands back: the lines left aside and the products created.
struct ResultatImport
{
    int ignores = 0;
    int importes = 0;
};

// A product created with variants whose variants are not declared yet.
struct ProduitEnAttente
{
    ProduitAImporter groupe;
    QString productId;
};

// What the lines are checked against, besides the catalogue's names the run keeps.
struct ContexteDesLignes
{
    ImportTable table;
    QList<ImportColumn> roles;
    QStringList rayons;
    QList<WeightRate> rates;
    QDate today;
};

// What the check screen shows of a list: its lines as they read now, how many are red, the products to create.
struct ImportPreview
{
    QList<ImportRow> lignes;
    int rouges = 0;
    QList<ProduitAImporter> produits;
};

// The import of checked lines into the catalogue, one product at a time. It outlives the screen that
// started it and remembers what it created, so that pressing again never creates a product twice.
class ImportDeProduits
{
public:
    // Refuses to import until the catalogue's names are known.
    ImportDeProduits(CatalogRepository& catalog, WeightPricingRepository& weights, QString shopId);

    // The lines as they stand: checked against the names known now, created ones included.
    QList<ImportRow> lignes(const ContexteDesLignes& contexte) const;
    // Waiting products first, then the valid lines not imported yet, grouped.
    QList<ProduitAImporter> produitsAFaire(const QList<ImportRow>& lignes) const;
    // Lines with errors that are neither imported nor waiting for their variants.
    int lignesEnRouge(const QList<ImportRow>& lignes) const;
    bool estEnAttente(const QString& nameKey) const;
    ImportPreview preview(const ContexteDesLignes& contexte) const;
    // The same, worked out later on any thread from what the run knows now: a list of thousands of lines is
    // read again off the interface's thread.
    std::function<ImportPreview()> previewLater(ContexteDesLignes contexte) const;

    // The catalogue's names, active and deactivated; more may be learnt later.
    void connaitre(const QStringList& nomsActifs, const QStringList& nomsDesactives);
    // Reading the names failed: until they are known, an import is refused with a message that says so.
    void nomsIllisibles();
    bool nomsConnus() const { return !m_nomsInconnus; }

    // A new table: imported lines, created count and error are reset; waiting work is kept.
    void nouvelleTable();

    // Runs the import; answers the result when finished, none when it did nothing or stopped on a failure
    // (the error then says why).
    QCoro::Task<std::optional<ResultatImport>> importer(ContexteDesLignes contexte);

    bool enCours() const { return m_enCours; }
    const std::optional<QString>& erreur() const { return m_erreur; }
    int fait() const { return m_fait; }
    int total() const { return m_total; }
    int crees() const { return m_crees; }
    // Positions of the table's rows already turned into products.
    const QSet<int>& lignesImportees() const { return m_lignesImportees; }
    const QList<WeightItem>& poidsAEnregistrer() const { return m_poids; }
    int nombreEnAttente() const { return int(m_enAttente.size()); }

    // Called after every step, so that a screen still shown redraws.
    std::function<void()> changed;

    static const QString kNomsEnLecture;
    static const QString kNomsIllisibles;

private:
    QCoro::Task<> declarerLesVariantes();
    QCoro::Task<> enregistrerLesPoids();
    void signaler();

    CatalogRepository& m_catalog;
    WeightPricingRepository& m_weights;
    QString m_shopId;
    QSet<QString> m_existants;
    QSet<QString> m_desactives;
    QList<std::pair<QString, ProduitEnAttente>> m_enAttente; // by name key, in the order recorded
    QSet<int> m_lignesImportees; // by position, not line number
    std::optional<QString> m_nomsInconnus = kNomsEnLecture; // why nothing may be imported yet
    QList<WeightItem> m_poids;
    int m_crees = 0;
    int m_fait = 0;
    int m_total = 0;
    bool m_enCours = false;
    std::optional<QString> m_erreur;
};

// "3 produits", "1 produit"
QString nombreDeProduits(int n);
