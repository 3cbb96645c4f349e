#pragma once

#include "features/dashboard/domain/accueil_employe.h"
#include "features/dashboard/domain/sante_de_la_boutique.h"
#include "features/dashboard/domain/shop_dashboard.h"
#include "features/sales/data/sales_repository.h"
#include "features/shop/presentation/shop_home_screen.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <optional>

class QVBoxLayout;
class RelectureAutomatique;

// The home a shop opens on ("accueil-boutique"): the shop's figures for the owner and the shop manager,
// the employee's home for an employee, and without a shop the view of every shop. It reads the device's
// copy at once, then the server, and reads again every 120 seconds while it is in view, after each
// synchronisation and when "Accueil" is tapped again. No load waits for another.
class DashboardScreen : public ShopHomeScreen
{
    Q_OBJECT
public:
    DashboardScreen(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent = nullptr);

    QCoro::Task<> loadDashboard(bool forceRefresh = false);
    QCoro::Task<> loadConsolidatedDashboard(bool forceRefresh = false);
    void refresh();
    // Runs `_loadDashboard` (or the view of every shop, or the employee's till) when the screen is in view.
    void rafraichirSiRegarde();

    QCoro::Task<> setTopProducts(int count);
    QCoro::Task<> agirSurLaSante(CritereSante critere);
    // Whether the screen acting on the criterion is part of the application (its button shows only then).
    bool peutAgirSurLaSante(CritereSante critere) const;
    QCoro::Task<> ouvrirEtapePremiersPas(QString id);
    QCoro::Task<> masquerPremiersPas();
    QCoro::Task<> reprendrePremiersPas();
    QCoro::Task<> chargerCaisseDeLEmploye(bool serveur = true);
    QCoro::Task<> pickAndUploadLogo();

    // Read by tests and by the page.
    bool isLoading() const { return m_loading; }
    const std::optional<ShopDashboard>& dashboard() const { return m_dashboard; }
    const std::optional<ConsolidatedDashboard>& consolidated() const { return m_consolidated; }
    bool fromCache() const { return m_fromCache; }
    const std::optional<QString>& role() const { return m_role; }
    const std::optional<EtatCaisse>& etatCaisse() const { return m_etatCaisse; }
    class TendanceDeLAccueil& tendance() const { return *m_tendance; }
    int topProductsCount() const { return m_topProductsCount; }

    static std::optional<QString> contentTypeForPath(const QString& path);

signals:
    // A load ended, whatever it found.
    void chargementTermine();
    // The page was drawn again from the state.
    void redessine();

protected:
    void ouvrirNouvelleVente() override;
    void signOut() override;
    void setShop(const Shop& shop) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> initialize();
    QCoro::Task<> refreshIdentity();
    QCoro::Task<> loadTopProductsPreference();
    QCoro::Task<> loadShopLogo();
    QCoro::Task<> chargerVentesNonEnvoyees(bool apresEnvoi = false);
    QCoro::Task<> chargerPremiersPas();
    QCoro::Task<> noterPremiersPas(ShopDashboard dashboard);
    QCoro::Task<> chargerCaisseDejaOuverte();
    // Puts the first steps aside (the resume button) or back (the card), and keeps the choice.
    QCoro::Task<> mettreDeCotePremiersPas(bool deCote);
    QCoro::Task<> confirmerDeconnexion();
    QCoro::Task<bool> openNewSale();
    QCoro::Task<> openCatalog();
    QCoro::Task<> openCustomers();
    QCoro::Task<> openCashSession();
    QCoro::Task<> openReceivables();
    // Pushes `screen` above the home and waits until it is closed; false when there is nothing to open.
    QCoro::Task<QVariant> empiler(QWidget* screen);
    QWidget* ecranParLibelle(const QString& libelle) const;
    QWidget* ecranLie(const QString& nom) const;

    void render();
    QWidget* buildShopDashboard();
    QWidget* buildConsolidatedDashboard();
    QWidget* buildEmployeeMenuCard();
    QWidget* buildWelcomeLine();
    QWidget* buildPendingSalesLine();
    QWidget* buildOfflineCard();
    QWidget* buildKpiCards(const ShopDashboard& d);
    QWidget* buildStockBlock(const ShopDashboard& d);
    QWidget* buildTopProductsSection(const ShopDashboard& d);
    QWidget* buildLowStockCard(const ShopDashboard& d);
    QWidget* buildShopLogoZone();
    void refreshLogoZone();

    ProviderContainer& m_container;
    std::optional<Shop> m_screenShop; // the shop the screen was opened with

    std::optional<ShopDashboard> m_dashboard;
    std::optional<int> m_pendingSalesCount;
    double m_pendingSalesAmount = 0;
    std::optional<ConsolidatedDashboard> m_consolidated;
    bool m_consolidatedFailed = false;
    bool m_fromCache = false;
    std::optional<QDateTime> m_syncedAt;
    bool m_consolidatedFromCache = false;
    std::optional<QDateTime> m_consolidatedSyncedAt;
    QHash<QString, Shop> m_shopsById;
    bool m_loading = true;
    int m_topProductsCount = 5;
    std::optional<QString> m_role;
    std::optional<QString> m_email, m_phone, m_firstName, m_lastName;
    std::optional<EtatCaisse> m_etatCaisse;
    bool m_caisseLueDuServeur = false;
    VentesNonEnvoyees m_ventesNonEnvoyees;
    std::optional<bool> m_premiersPasMasques;
    bool m_aDejaVendu = false;
    bool m_premiersPasTermines = false;
    bool m_caisseDejaOuverte = false;
    std::optional<QByteArray> m_logoBytes;
    bool m_logoLoading = false;
    bool m_beneficeOuvert = false;

    class TendanceDeLAccueil* m_tendance;
    RelectureAutomatique* m_relecture;
    QVBoxLayout* m_page;
    QWidget* m_body = nullptr;
    class QLabel* m_logoZone = nullptr;
    PositionDeDefilement m_position;
};
