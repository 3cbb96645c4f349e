#pragma once

#include "core/session/droits.h"
#include "features/dashboard/domain/accueil_employe.h"
#include "features/dashboard/domain/sante_de_la_boutique.h"
#include "features/dashboard/domain/shop_dashboard.h"
#include "features/sales/data/sales_repository.h"
#include "features/shop/presentation/cadre_d_accueil.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <optional>

class MenuPrincipal;
class QVBoxLayout;
class RelectureAutomatique;

// The home a shop opens on ("accueil-boutique"): the shop's figures for the owner and the shop manager,
// the employee's home for an employee, and without a shop the view of every shop. It reads the device's
// copy at once, then the server, and reads again every 120 seconds while it is in view, after each
// synchronisation and when "Accueil" is tapped again. No load waits for another.
class DashboardScreen : public QWidget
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
    QCoro::Task<> chargerCaisseDeLEmploye(bool serveur = true);

    // Read by tests and by the page.
    bool isLoading() const { return m_loading; }
    const std::optional<ShopDashboard>& dashboard() const { return m_dashboard; }
    const std::optional<ConsolidatedDashboard>& consolidated() const { return m_consolidated; }
    bool fromCache() const { return m_fromCache; }
    // None until the session is read.
    const std::optional<Droits>& droits() const { return m_droits; }
    const std::optional<EtatCaisse>& etatCaisse() const { return m_etatCaisse; }
    class TendanceDeLAccueil& tendance() const { return *m_tendance; }
    int topProductsCount() const { return m_topProductsCount; }
    const std::optional<Shop>& shop() const { return m_cadre->shop(); }
    MenuPrincipal* menu() const { return m_cadre->menu(); }

signals:
    // A load ended, whatever it found.
    void chargementTermine();
    // The page was drawn again from the state.
    void redessine();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Seen again once a screen pushed over it closes, whichever way (a sale, a return, a repayment, a till
    // closed; Escape or the back arrow): its figures are read again, forced.
    void showEvent(QShowEvent* event) override;

private:
    bool m_shownOnce = false;
    QCoro::Task<> initialize();
    QCoro::Task<> refreshIdentity();
    // Who is signed in, read again from the session.
    QCoro::Task<> lireLaSession();
    // Once the session is read: whether the user is the owner.
    bool ownerView() const;
    // Once the session is read: whether the user does not run the shop, and gets the employee's home.
    bool employeeView() const;
    QCoro::Task<> loadTopProductsPreference();
    QCoro::Task<> chargerVentesNonEnvoyees(bool apresEnvoi = false);
    QCoro::Task<> confirmerDeconnexion();
    QCoro::Task<bool> openNewSale();
    QCoro::Task<> openCatalog();
    QCoro::Task<> openCustomers();
    QCoro::Task<> openCashSession();
    QCoro::Task<> openReceivables();
    // The guided inventory, for who may correct the stock.
    QCoro::Task<> openGuidedInventory();
    // Pushes `screen` above the home and waits until it is closed; false when there is nothing to open.
    QCoro::Task<QVariant> empiler(QWidget* screen);
    QWidget* ecranParLibelle(const QString& libelle) const;
    QWidget* ecranLie(const QString& nom) const;

    void render();
    // A load ended: the page is drawn and the end announced.
    void finirChargement();
    QWidget* buildShopDashboard();
    QWidget* buildConsolidatedDashboard();
    QWidget* buildEmployeeMenuCard();
    QWidget* buildWelcomeLine();
    QWidget* buildPendingSalesLine();
    QWidget* buildOfflineCard();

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
    std::optional<Droits> m_droits;
    std::optional<QString> m_email, m_phone, m_firstName, m_lastName;
    std::optional<EtatCaisse> m_etatCaisse;
    bool m_caisseLueDuServeur = false;
    VentesNonEnvoyees m_ventesNonEnvoyees;
    bool m_beneficeOuvert = false;

    class TendanceDeLAccueil* m_tendance;
    RelectureAutomatique* m_relecture;
    QVBoxLayout* m_page;
    QWidget* m_body = nullptr;
    CadreDAccueil* m_cadre;
    class LogoDeLAccueil* m_logo = nullptr;
    class SuiviDesPremiersPas* m_premiersPas = nullptr; // with a shop only
    PositionDeDefilement m_position;
};
