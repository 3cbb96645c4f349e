#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/inventory/domain/count_progress_entry.h"
#include "features/inventory/domain/guided_inventory.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppBar;
class GuidedInventoryCounting;
struct CountOutcome;
class InventoryRepository;
class ChampDeCodeInventaire;
class ListeEnColonnes;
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
    const QList<Product>& produits() const { return m_inventaire.products(); }
    QStringList categories() const { return m_inventaire.rayons(); }
    const std::optional<QString>& rayonSelectionne() const { return m_inventaire.rayon(); }
    QList<Product> produitsDuRayon() const { return m_inventaire.rayonProducts(); }
    bool estCompte(const QString& productId) const { return m_inventaire.isCounted(productId); }
    int comptesDuRayon() const { return m_inventaire.countedInRayon(); }
    QString texteCompte(const QString& productId) const { return m_inventaire.countText(productId); }
    void setTexteCompte(const QString& productId, const QString& text) { m_inventaire.setCountText(productId, text); }
    int enAttente() const { return m_inventaire.pending(); }
    int refuses() const { return m_inventaire.refusedMovements(); }
    QString titre() const { return m_inventaire.title(); }
    bool nonComptesSeulement() const { return m_inventaire.onlyUncounted(); }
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
    bool ressembleAUnCodeBarres(const QString& texte) { return m_inventaire.looksLikeBarcode(texte); }

signals:
    void chargementTermine();
    void comptageEnregistre();
    void actionTerminee();

private:
    QCoro::Task<QList<ProductVariant>> lireVariantes();
    // What a count gave said to the user; when it was recorded, the page drawn again and `comptageEnregistre`.
    // Whether it was recorded.
    bool direLIssue(const CountOutcome& outcome);
    // False when refused (said in a snack bar) or the screen went.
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
    void snack(const QString& text, int ms = 4000);
    void render();
    void renderBanner(QVBoxLayout* into);
    void renderPicker();
    void renderRayon();
    QWidget* ligneDeProduit(const Product& product);

    ProviderContainer& m_container;
    Shop m_shop;
    GuidedInventory m_inventaire;
    GuidedInventoryCounting* m_counting;
    bool m_loading = true;

    AppBar* m_bar;
    QToolButton* m_filtre;
    QToolButton* m_bilan;
    QStackedLayout* m_pages;
    QVBoxLayout* m_picker;
    QVBoxLayout* m_bannerRayon;
    ListeEnColonnes* m_lignes;
    QList<Product> m_produitsAffiches; // the lines of the list
    QString m_vueAffichee; // the rayon and the filter they are of
    QLabel* m_toutCompte;
    ChampDeCodeInventaire* m_champ;
};
