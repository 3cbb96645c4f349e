/*
 * Holds the state of one history screen in a single widget: the sales received, the page reached,
 * the filters, and the flags for loading, cache and error. Read-only accessors give that state
 * out, while the operations that wait are coroutines. The two signals carry no data, so whoever
 * follows them reads the accessors to learn what changed.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/domain/sale.h"
#include "features/sales/domain/seller.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

class ListeEnColonnes;
class QVBoxLayout;
class RelectureAutomatique;

// "Historique des ventes": the shop's sales by pages of 50, newest first, with date, payment method and
// seller filters; the last received first page when offline; the unsent sales of this device; each sale's
// detail, and for managers its return and cancellation; repayments of credit sales.
class SalesHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    // A set field makes estActif true whatever it holds: a from date alone is enough, and so would
    // be a paymentMethod holding an empty string. Blank input must therefore become nullopt before
    // it gets here, as historiqueDesVentes does.
    struct Filtres
    {
        std::optional<QDate> from;
        std::optional<QDate> to;
        std::optional<QString> paymentMethod;
        std::optional<QString> sellerId;
        bool estActif() const { return from || to || paymentMethod || sellerId; }
    };

    // The container is kept by reference and must outlive the screen; the shop and the filters are
    // kept as values.
    SalesHistoryScreen(ProviderContainer& container, Shop shop, Filtres filtres = {}, QWidget* parent = nullptr);

    const QList<Sale>& sales() const { return m_sales; }
    bool isLoading() const { return m_loading; }
    bool fromCache() const { return m_fromCache; }
    bool hasMore() const { return m_hasMore; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> role() const { return m_role; }
    const VentesNonEnvoyees& unsent() const { return m_unsent; }

    // The date line: "Aujourd’hui 09:05", "Hier 23:59", else "12/03/2026 09:05".
    static QString formatDate(const QDateTime& instant, const QDate& today);

    QCoro::Task<> load(bool silencieux = false);
    QCoro::Task<> loadMore();
    QCoro::Task<> applyFilters(Filtres filtres);
    // The sale is passed by value so that the coroutine keeps its own copy across its waits, even
    // if m_sales changes meanwhile.
    QCoro::Task<> cancel(Sale sale);
    QCoro::Task<> openReturn(Sale sale);
    QCoro::Task<> repay(Sale sale);
    QCoro::Task<> openDetail(Sale sale);

signals:
    void loaded();
    void actionFinished();

private:
    QCoro::Task<> loadSellers();
    QCoro::Task<> loadRole();
    QCoro::Task<> chargerVentesNonEnvoyees();
    QCoro::Task<> premierAffichageDepuisLeCache(int request, std::shared_ptr<bool> answered);
    QCoro::Task<> openFilterSheet();
    void rafraichirSiRegarde();
    SalesQuery query(int page) const;
    void showSnack(const QString& text);
    void render();
    QWidget* buildBody();
    QWidget* tile(int index);

    ProviderContainer& m_container;
    Shop m_shop;
    QList<Sale> m_sales;
    // True from construction, so an empty sales() before the first answer can be told from a shop
    // that has sold nothing.
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    QDateTime m_syncedAt;
    bool m_hasMore = false;
    bool m_loadingMore = false;
    int m_page = 0;
    LatestRequest m_requestCounter;
    Filtres m_filtres;
    QList<Seller> m_sellers;
    std::optional<QString> m_role;
    VentesNonEnvoyees m_unsent;
    RelectureAutomatique* m_relecture = nullptr;
    QWidget* m_filterButton = nullptr;
    QWidget* m_refreshButton = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};
