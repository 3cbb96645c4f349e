#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"
#include "features/inventory/domain/mouvements_en_attente.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class AppBar;
class ListeEnColonnes;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
struct StockLineMeasures;

// The "Stock" section of one shop: products under their minimum or sold out, the whole catalogue searched,
// corrections of this device not sent yet, and the way to a product's stock, the history and the transfer.
class StockOverviewScreen : public QWidget
{
    Q_OBJECT
public:
    enum class FiltreStock { tous, bas, epuises };
    static constexpr int rafraichissementCatalogueMs = 120'000;

    StockOverviewScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool estimationHorsLigne() const { return m_estimationHorsLigne; }
    bool transfertPropose() const { return m_plusieursBoutiques; }
    const QList<Product>& lowStock() const { return m_lowStock; }
    const std::optional<QList<Product>>& catalogue() const { return m_catalogue; }
    const MouvementsNonEnvoyes& nonEnvoyes() const { return m_nonEnvoyes; }
    QLineEdit* searchField() const { return m_search; }

    FiltreStock filtreActif() const;
    void choisirFiltre(FiltreStock filtre);
    QList<Product> epuises() const;
    QList<Product> produitsAffiches() const;

    // The full load; also run by "Synchroniser" and when a screen opened here closes.
    QCoro::Task<> load();

signals:
    void chargementTermine();
    void shopsCounted();

private:
    struct Chargement;
    QCoro::Task<> checkShopCount();
    QCoro::Task<> chargerNonEnvoyes();
    QCoro::Task<> rafraichirCatalogue();
    QCoro::Task<std::optional<QList<Product>>> alerteDepuisLeCache();
    QCoro::Task<> estimer(std::shared_ptr<Chargement> chargement);
    QCoro::Task<QList<Product>> avecLesGestesEnAttente(QList<Product> serverList);
    bool catalogueConnu() const;
    // What the list shows: the chosen filter's products that the search finds.
    ProductList shownList() const;
    // The products the out-of-stock filter looks at: the catalogue once read, else the low-stock list.
    const QList<Product>& sourceDesEpuises() const;

    QCoro::Task<> ouvrir(QWidget* screen);
    void openProductStock(const Product& product);
    QCoro::Task<> openGuidedInventory();
    void openHistory();
    void openStockTransfer();

    void render();
    void renderHeader();
    void renderList();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<Product> m_lowStock;
    std::optional<QList<Product>> m_catalogue;
    std::optional<FiltreStock> m_filtre;
    bool m_loading = true;
    bool m_estimationHorsLigne = false;
    bool m_plusieursBoutiques = false;
    MouvementsNonEnvoyes m_nonEnvoyes;
    std::optional<QDateTime> m_dernierRafraichissement;
    ProductList m_affiches;
    // The lines' measures, kept from one keystroke to the next: the same names come back.
    std::shared_ptr<StockLineMeasures> m_lineMeasures;

    AppBar* m_bar;
    QToolButton* m_refresh;
    QStackedLayout* m_stack;
    ListeEnColonnes* m_list;
    QVBoxLayout* m_bannerHolder;
    QWidget* m_banner = nullptr;
    QWidget* m_transferTile;
    QLabel* m_heading;
    QWidget* m_searchRow;
    QLineEdit* m_search;
    QWidget* m_chipsRow;
    QList<QPushButton*> m_chips;
    QLabel* m_offline;
    QLabel* m_empty;
};
