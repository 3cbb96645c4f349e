#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/produits_trouves.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class AppBar;
class QCheckBox;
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
    std::optional<QString> message() const { return m_message; }
    QLineEdit* searchField() const { return m_search; }
    QCheckBox* deactivatedSwitch() const { return m_showDeactivated; }

signals:
    void chargementTermine();
    void filtreApplique();
    void roleLu();

private:
    // Silent: a background reload that shows no spinner and redraws only what changed.
    QCoro::Task<> load(bool silencieux = false);
    QCoro::Task<> applyLocalFilter(bool seulementSiChange = false);
    QCoro::Task<> lireLeRole();
    QCoro::Task<> loadCustomUnits();
    QCoro::Task<> reactivate(Product product);
    QCoro::Task<> ouvrir(QWidget* screen, bool reloadOnlyOnTrue);
    QCoro::Task<> ouvrirEcranLie(QString nom, QVariantMap argument, bool reload);
    QCoro::Task<std::optional<QStringList>> nomsDesactives();
    QCoro::Task<> ouvrirOutil(QString nom);

    void render();
    QWidget* buildChips();
    QWidget* buildExpiringCard();
    QWidget* buildCompletionCard();
    QWidget* buildList();
    QWidget* buildTile(const Product& product);
    bool proposerPourCompleter() const;
    ProduitsTrouves affiches() const;
    QVariantMap argumentDeBoutique() const;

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
    QPushButton* m_fab;

    ProduitsTrouves m_products;
    std::optional<QList<Product>> m_activeProducts;
    int m_expiringBatches = 0;
    bool m_variantsUnavailable = false;
    bool m_loading = true;
    std::optional<QString> m_message;
    std::optional<QString> m_selectedRayon;
    bool m_suggestionsHidden = false;
    bool m_mayChangePrices = false;
    bool m_weightPricing = false;
    PositionDeDefilement m_position;
};
