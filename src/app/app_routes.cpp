/*
 * Connects the features to the application in two places. applicationRoutes gives the root widget
 * the functions it calls to show the login screen or the shop choice and to open the screens that
 * notifications lead to. installApplication fills the navigation object of the auth feature, then
 * hands the menu registry or the whole container to each feature's registration function. The
 * lambdas build their screens when called, not while the routes are being set up.
 */
#include "app/app_routes.h"

#include "core/push/push_notification_service.h"
#include "features/administration/presentation/administration_menu_entry.h"
#include "features/advice/presentation/advice_screen.h"
#include "features/auth/presentation/account_menu_entries.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/login_screen.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/catalog_registration.h"
#include "features/catalog/presentation/price_tools_registration.h"
#include "features/catalog/presentation/outils_du_catalogue.h"
#include "features/customer/presentation/customer_menu_entries.h"
#include "features/dashboard/presentation/cash_forecast_registration.h"
#include "features/dashboard/presentation/dashboard_registration.h"
#include "features/dashboard/presentation/evening_summary_screen.h"
#include "features/dashboard/presentation/monthly_statement_registration.h"
#include "features/dashboard/presentation/monthly_statement_report_bar.h"
#include "features/expense/presentation/conges_et_commissions.h"
#include "features/expense/presentation/expense_menu_entries.h"
#include "features/expense/presentation/paie_menu_entries.h"
#include "features/expense/presentation/staff_menu_entries.h"
#include "features/inventory/presentation/inventory_registration.h"
#include "features/invoice/presentation/invoice_registration.h"
#include "features/legal/presentation/legal_menu_entries.h"
#include "features/mobile_payment/presentation/mobile_payment_registration.h"
#include "features/printing/presentation/printing_menu_entry.h"
#include "features/sales/presentation/cash_session_menu_entry.h"
#include "features/sales/presentation/layaway_registration.h"
#include "features/sales/presentation/sales_registration.h"
#include "features/savings/presentation/savings_registration.h"
#include "features/shop/presentation/shop_menu_entries.h"
#include "features/shop/presentation/shop_switcher_screen.h"
#include "features/supplier/presentation/supplier_installation.h"
#include "shared/widgets/menu_principal.h"

// The two screen factories set no parent: the widget that receives the screen, such as StartupGate
// through its layout, has to take it over. QuarnetApp tests a route before calling it, so one left
// unset here makes the request disappear without an error.
RootRoutes applicationRoutes()
{
    RootRoutes routes;
    routes.loginScreen = [](ProviderContainer& c) { return new LoginScreen(c); };
    routes.shopSwitcher = [](ProviderContainer& c) { return new ShopSwitcherScreen(c); };
    routes.openStockMovements = ouvrirMouvementsDeStock;
    routes.openEveningSummary = ouvrirBilanDuSoir;
    return routes;
}

void installApplication(ProviderContainer& container)
{
    // The two lambdas below keep this address after the function has returned, so the container
    // must live as long as the navigation object that holds them.
    ProviderContainer* c = &container;
    // A reference, so the assignments reach the object kept in the container; with a copy they
    // would be lost.
    AuthNavigation& auth = container.read(authNavigationProvider);
    auth.shopSwitcher = [c] { return new ShopSwitcherScreen(*c); };
    // The service is read when the function is called, not now. StartupGate makes the same call
    // itself when it finds a session already open at startup.
    auth.startPushRegistration = [c] { c->read(pushNotificationServiceProvider).initializeAndRegister(); };

    // What the main menu offers: each feature registers the screens of its entries.
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    // Functions that take the menu only need the registry read above; those that take the
    // container can look up other providers as well. A new feature needs its call in this list.
    enregistrerEcransDeBoutique(menu);
    enregistrerEntreesDuCompte(menu);
    enregistrerTextesLegaux(menu);
    enregistrerAdministration(menu);
    installerLesDepenses(container);
    installerLesFournisseurs(container);
    enregistrerEpargne(container);
    enregistrerLeStock(container);
    enregistrerClients(container);
    enregistrerPresenceEtAvances(container);
    enregistrerLeCatalogue(container);
    enregistrerEcransDuCatalogue(container);
    enregistrerCreationEtPrix(container);
    enregistrerCaisse(container);
    enregistrerVentes(container);
    enregistrerEpargnesClients(container);
    enregistrerImprimante(menu);
    enregistrerCongesEtCommissions(container);
    enregistrerLaPaie(container);
    enregistrerPaiementMobile(container);
    enregistrerArgentDans30Jours(container);
    enregistrerLesBilansDuMois(container);
    enregistrerLeRapportDuBilan(container);
    enregistrerLesOutilsDuCatalogue(container);
    enregistrerLaFacture(container);
    enregistrerLAccueil(container);
    enregistrerEcransDeConseils(container);
    enregistrerLeBilanDuSoir(container);
}
