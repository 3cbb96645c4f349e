#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/catalog/data/import_de_produits.h"
#include "features/catalog/presentation/choisir_fichier.h"
#include "features/catalog/presentation/outils_du_catalogue.h"
#include "features/catalog/presentation/proposer_document.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppBar;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ListeEnColonnes;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class LoadingFilledButton;

// The template checklist of the paste step: a box per offered column with its title and hint, the name and
// the sale price always ticked; `onChange` receives a column and whether it is now ticked.
class ChoixDesColonnes : public QWidget
{
public:
    ChoixDesColonnes(const QSet<ImportColumn>& ticked, const QList<ImportColumn>& offered,
        std::function<void(ImportColumn, bool)> onChange, QWidget* parent = nullptr);
    // Shows only the boxes of `offered` (weight pricing may be offered once known).
    void offer(const QList<ImportColumn>& offered);

private:
    QMap<ImportColumn, QList<QWidget*>> m_lignes;
};

// What the import screen is opened with, besides the shop.
struct OuvertureImport
{
    std::optional<bool> prixAuPoids; // none: read when the screen opens
    std::optional<NomsDuCatalogue> noms; // none: read from the local catalogue; nothing is imported until then
    ChoixDeFichier choisirFichier; // none: the system's file-open dialog
    std::optional<RoutinesDocument> routines;
};

// Turns a workbook, a CSV file or a pasted list into catalogue products: paste step, then verify step with
// a card per line and the import. It closes with {"ignores", "importes"} once an import has finished.
class ImporterProduitsScreen : public QWidget
{
    Q_OBJECT

public:
    ImporterProduitsScreen(
        ProviderContainer& container, Shop shop, OuvertureImport ouverture, QWidget* parent = nullptr);

    // Shows a table as if read from a file or the pasted text.
    void montrer(const ImportTable& table);
    QList<ImportRow> lignes() const;
    const std::shared_ptr<ImportDeProduits>& run() const { return m_run; }

signals:
    void fichierLu();
    // The lines, as they read after the list or its columns changed, are shown.
    void lignesMontrees();
    void importTermine();
    void modeleEnregistre();

private:
    QWidget* etapeColler();
    QCoro::Task<> choisirUnFichier();
    QCoro::Task<> telechargerLeModele();
    QCoro::Task<> chargerLesTarifs();
    QCoro::Task<> chargerLesRayons();
    QCoro::Task<> lireCeQuiManque();
    QCoro::Task<> lireLesNoms();
    void offrirLePrixAuPoids(bool offert);
    void collerDepuisLePressePapiers();
    void redessiner();
    void redessinerVerification();
    void buildCheckView();
    void refreshCheckView();
    QCoro::Task<> readLinesAgain();
    void montrerLesLignes(ImportPreview apercu);
    void remplacerLaBarre();
    QWidget* carte(const ImportRow& row) const;
    QString resume(const ImportRow& row) const;
    QWidget* barreDuBas(const ImportPreview& apercu);
    void lancerLImport();
    ContexteDesLignes contexte() const;
    void dire(const QString& message);

    ProviderContainer& m_container;
    Shop m_shop;
    OuvertureImport m_ouverture;
    RoutinesDocument m_routines;
    std::shared_ptr<ImportDeProduits> m_run;

    QSet<ImportColumn> m_colonnesDuModele;
    std::optional<ImportTable> m_table;
    QList<ImportColumn> m_roles;
    std::optional<QList<WeightRate>> m_tarifs;
    QStringList m_rayonsConnus;
    std::optional<QString> m_erreurFichier;
    bool m_lecture = false;
    bool m_lectureDesNoms = false;
    ImportPreview m_apercu; // the lines shown, with their counts
    bool m_prixAuPoids = false;
    ChoixDesColonnes* m_choixDesColonnes = nullptr;

    AppBar* m_barre = nullptr;
    QStackedWidget* m_etapes = nullptr;
    QPlainTextEdit* m_texte = nullptr;
    QPushButton* m_choisir = nullptr;
    QLabel* m_erreur = nullptr;
    QPushButton* m_poserTitres = nullptr;
    QPushButton* m_lire = nullptr;
    QWidget* m_verification = nullptr;
    ListeEnColonnes* m_liste = nullptr;
    QWidget* m_barreDuBas = nullptr;
    QList<QComboBox*> m_menus; // one per column of the list
    bool m_pageARefaire = true; // a new list, or selectors that offer other columns
    LatestRequest m_relecture;
    QTimer* m_redessin = nullptr;
};
