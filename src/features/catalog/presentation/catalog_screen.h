#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/produits_trouves.h"
#include "features/catalog/domain/rayons.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class AppBar;
class ChipRow;
struct CatalogCardActions;
class ListeEnColonnes;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The products of one shop: the local copy at once, refreshed from the server in the background, with a
// search, rayon chips and the door to every catalogue tool.
class CatalogScreen : public QWidget
{
    Q_OBJECT
public:
    CatalogScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<Product> products() const { return m_products.enListe(); }
    // What the list shows: the products of the selected rayon, or all of them.
    QList<Product> shownProducts() const;
    // How many are shown, counted without copying them.
    qsizetype shownCount() const { return affiches().size(); }
    std::optional<QString> message() const { return m_message; }
    QLineEdit* searchField() const { return m_search; }
    QCheckBox* deactivatedSwitch() const { return m_showDeactivated; }

signals:
    void chargementTermine();
    void filtreApplique();
    void roleLu();

private:
    // What stands above the list; a search that leaves it as it was redraws only the list and the counts.
    struct Cadre
    {
        bool variantsUnavailable = false;
        int expiringBatches = 0;
        bool completion = false;
        std::optional<QString> message;
        bool operator==(const Cadre&) const = default;
    };

    // Silent: a background reload that shows no spinner and redraws only what changed.
    QCoro::Task<> load(bool silencieux = false);
    // A keystroke or the switch: the list shown is refilled where it stands rather than built again.
    QCoro::Task<> applyLocalFilter(bool seulementSiChange = false, bool recherche = false);
    QCoro::Task<> lireLeRole();
    QCoro::Task<> loadCustomUnits();
    QCoro::Task<> reactivate(Product product);
    QCoro::Task<> ouvrir(QWidget* screen, bool reloadOnlyOnTrue);
    QCoro::Task<> ouvrirEcranLie(QString nom, QVariantMap argument, bool reload);
    QCoro::Task<std::optional<QStringList>> nomsDesactives();
    QCoro::Task<> ouvrirOutil(QString nom);

    void render();
    // False when the screen needs more than new rows and counts: render() then draws it whole.
    bool renderSearch();
    Cadre cadre() const;
    // The row of rayon chips, empty; showChips() gives it the chips of the products found, changing the ones
    // already there rather than building them again.
    QWidget* buildChips();
    void showChips();
    QWidget* buildExpiringCard();
    QWidget* buildCompletionCard();
    QWidget* buildList();
    bool proposerPourCompleter() const;
    ProduitsTrouves affiches() const;
    QList<ResumeDeRayon> rayons();
    QVariantMap argumentDeBoutique() const;
    std::shared_ptr<const CatalogCardActions> cardActions();

    ProviderContainer& m_container;
    Shop m_shop;
    AppBar* m_bar;
    QToolButton* m_import = nullptr;
    QToolButton* m_changePrices = nullptr;
    QToolButton* m_weightRates = nullptr;
    QToolButton* m_sync;
    QLineEdit* m_search;
    QCheckBox* m_showDeactivated;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QWidget* m_chips = nullptr;
    ChipRow* m_chipRow = nullptr;
    QList<QPushButton*> m_chipButtons;
    // The rayon each chip stands for, none for "Tous".
    QList<std::optional<QString>> m_chipRayons;
    qsizetype m_chipsShown = 0;
    QPointer<ListeEnColonnes> m_list;
    // Shown instead of the list while a search finds nothing.
    QPointer<QWidget> m_noMatch;
    Cadre m_cadre;
    QPushButton* m_fab;

    ProduitsTrouves m_products;
    // What the current list shows, read by its tiles as they are built or refilled; a list being replaced keeps
    // its own.
    std::shared_ptr<ProduitsTrouves> m_shown;
    // What the product cards reach of the screen, with their texts' measures.
    std::shared_ptr<const CatalogCardActions> m_cardActions;
    std::optional<ProduitsTrouves> m_activeProducts;
    // Each product's rayon in the local copy, numbered once per copy: the chips of a search count numbers
    // rather than read a name per product.
    ProductList m_rayonSource;
    QList<int> m_rayonOf;
    QStringList m_rayonNames;
    int m_expiringBatches = 0;
    bool m_expiringBatchesRead = false;
    // The latest filter asked: an earlier one that ends after it (its read waited longer) is dropped.
    LatestRequest m_filterRequest;
    bool m_variantsUnavailable = false;
    bool m_loading = true;
    std::optional<QString> m_message;
    std::optional<QString> m_selectedRayon;
    bool m_suggestionsHidden = false;
    bool m_mayChangePrices = false;
    bool m_weightPricing = false;
    PositionDeDefilement m_position;
};
