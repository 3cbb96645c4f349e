#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/inventory/domain/count_progress_entry.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppBar;
class ChampDeCodeInventaire;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// The guided inventory of a shop, rayon by rayon: every validated count is queued at once as a stock
// adjustment and saved as the rayon's progress on the device, so that a rayon resumes where it stopped.
class GuidedInventoryScreen : public QWidget
{
    Q_OBJECT
public:
    GuidedInventoryScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    // What the screen shows, for tests.
    bool isLoading() const { return m_loading; }
    const QList<Product>& produits() const { return m_produits; }
    QStringList categories() const;
    const std::optional<QString>& rayonSelectionne() const { return m_rayon; }
    QList<Product> produitsDuRayon() const;
    bool estCompte(const QString& productId) const { return m_comptes.contains(productId); }
    int comptesDuRayon() const;
    QString texteCompte(const QString& productId) const { return m_editeurs.value(productId); }
    void setTexteCompte(const QString& productId, const QString& text);
    int enAttente() const { return m_enAttente; }
    int refuses() const { return m_refuses; }
    QString titre() const;
    bool nonComptesSeulement() const { return m_nonComptesSeulement; }
    void basculerLeFiltre();
    ChampDeCodeInventaire* champDeCode() const { return m_champ; }

    QCoro::Task<> load();
    QCoro::Task<> selectCategory(QString rayon);
    // The rayon's progress kept on the device; none when it cannot be read.
    QCoro::Task<QList<CountProgressEntry>> progressionDuRayon(QString rayon);
    QCoro::Task<> submitCount(QString productId);
    QCoro::Task<> showQuickCountDialog(QString productId);
    QCoro::Task<> traiterCodeLu(QString code);
    QCoro::Task<> showRayonSummary();
    QCoro::Task<> leaveRayon();
    QCoro::Task<> ouvrirLeComptageParScan();
    QCoro::Task<> refreshSyncCounts();
    bool ressembleAUnCodeBarres(const QString& texte);

signals:
    void chargementTermine();
    void comptageEnregistre();
    void actionTerminee();

private:
    const IndexDesCodes& index();
    QCoro::Task<QList<ProductVariant>> lireVariantes();
    QCoro::Task<> relireDuCache(QString productId);
    QCoro::Task<> envoyerPuisCompter();
    // Waits for a queued count, saves it as the rayon's progress and starts sending; false when refused
    // (said in a snack bar) or the screen went.
    QCoro::Task<bool> mettreEnFile(QCoro::Task<> mouvement, Product product, double quantite);
    // Once a count is queued: saves its progress (a failure is told, the count stays done), then sends.
    QCoro::Task<> apresLeComptage(Product product, double compte, double systeme);
    QCoro::Task<bool> enregistrerLeComptage(Product product, double quantite);
    QCoro::Task<> ouvrirLeResultat(CodeTrouve hit);
    QCoro::Task<> showScannedProductChoice(Product product);
    QCoro::Task<> showScannedPartChoice(Product product, ProductPart part);
    QCoro::Task<> showScannedVariantChoice(Product product, ProductVariant variant);
    // "Compter …" runs `compterLElement`; "Voir …" opens the screen `ecran` of the product, then reloads.
    QCoro::Task<> choixDUnElement(QString titre, QString compter, QString voir, QString ecran, QString productId,
        std::function<QCoro::Task<>()> compterLElement);
    QCoro::Task<> compterLeMorceau(Product product, ProductPart part);
    QCoro::Task<> compterLaDeclinaison(Product product, ProductVariant variant);
    // Asks the count of a part or a variant, then sends `corriger` with it.
    QCoro::Task<> compterUnElement(
        QCoro::Task<std::optional<double>> demande, QString libelle, std::function<QCoro::Task<>(double)> corriger);
    // An online stock correction: its confirmation and a reload, or the reason it failed.
    QCoro::Task<> corrigerEnLigne(QCoro::Task<> correction, QString confirmation);
    QCoro::Task<> compterDesEnsemblesComplets(Product product);
    QCoro::Task<> submitSerialInventory(Product product);
    QCoro::Task<std::optional<Product>> produitDesactiveDeCode(QString code);
    QCoro::Task<> codeIntrouvable(QString code);
    QCoro::Task<> showFailedMovementsDetail();
    QCoro::Task<> dismissFailedMovements();
    // Opens a screen another feature registered by name, then reloads; false when none is registered.
    QCoro::Task<bool> ouvrirEcranLie(QString nom, QVariantMap argument);
    QCoro::Task<> ouvrirPuisRecharger(QString nom, QString productId);
    QVariantMap argumentProduit(const QString& productId) const;
    void afficherLeComptage(const QString& productId, double quantite);
    void remplacer(const Product& product);
    const Product* trouver(const QString& productId) const;
    QString noteDuRayon() const;
    void snack(const QString& text, int ms = 4000);
    void render();
    void renderBanner(QVBoxLayout* into);
    void renderPicker();
    void renderRayon();
    QWidget* ligneDeProduit(const Product& product);

    ProviderContainer& m_container;
    Shop m_shop;
    QList<Product> m_produits;
    QList<ProductVariant> m_variantes;
    // The index and the generation of the lists it was built from.
    std::unique_ptr<IndexDesCodes> m_index;
    int m_generation = 0;
    int m_generationDeLIndex = -1;
    bool m_loading = true;
    std::optional<QString> m_rayon;
    QHash<QString, QString> m_editeurs;
    QSet<QString> m_comptes;
    bool m_nonComptesSeulement = false;
    int m_enAttente = 0;
    int m_refuses = 0;

    AppBar* m_bar;
    QToolButton* m_filtre;
    QToolButton* m_bilan;
    QStackedLayout* m_pages;
    QVBoxLayout* m_picker;
    QVBoxLayout* m_bannerRayon;
    QVBoxLayout* m_lignes;
    ChampDeCodeInventaire* m_champ;
};
