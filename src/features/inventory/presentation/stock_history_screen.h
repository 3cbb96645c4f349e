#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"
#include "features/inventory/domain/demande_ouverture_mouvements.h"
#include "features/inventory/domain/stock_movement.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppBar;
class HistoryFilterButton;
class Navigator;
class QToolButton;
class QVBoxLayout;
class SessionStore;
class ShopRepository;

// The filter of the stock history: both dates (used only when both are set) and a movement type.
struct FiltreMouvements
{
    std::optional<QDate> debut;
    std::optional<QDate> fin;
    std::optional<QString> type;
};

// The stock movements of one shop as the server records them, filtered by dates, type and product; the
// movements saved on the device show at once, the ones recorded offline are sent before the server is asked.
class StockHistoryScreen : public QWidget
{
    Q_OBJECT
public:
    StockHistoryScreen(ProviderContainer& container, Shop shop, std::optional<QString> productId = std::nullopt,
        QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<StockMovement>& movements() const { return m_movements; }
    QList<StockMovement> visibleMovements() const;
    const std::optional<QString>& errorMessage() const { return m_error; }
    bool fromCache() const { return m_fromCache; }
    int pendingCount() const { return m_pendingCount; }
    const std::optional<QString>& produitEnAvant() const { return m_produit; }
    std::optional<QString> nomDuProduitEnAvant() const;
    const FiltreMouvements& filtre() const { return m_filtre; }
    bool filtreActif() const;

    // Silent: a sync tick's reload, without the spinner nor the disabled refresh button.
    QCoro::Task<> load(bool silencieux = false);
    QCoro::Task<> openFilterSheet();
    void toutVoir();

signals:
    void chargementTermine();

private:
    void render();
    QWidget* buildCard(const StockMovement& movement) const;
    QWidget* banniereProduitEnAvant();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<StockMovement> m_movements;
    int m_pendingCount = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_fromCache = false;
    QDateTime m_dataTime;
    FiltreMouvements m_filtre;
    std::optional<QString> m_produit;
    // A reading that ends after a later one began shows nothing of what it read.
    LatestRequest m_loadRequest;

    AppBar* m_bar;
    HistoryFilterButton* m_filterButton;
    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PositionDeDefilement m_position;
};

// The shop of a request to open stock movements: only for an owner; from the local shops, else after one
// refresh of the shops from the server. None otherwise.
QCoro::Task<std::optional<Shop>> boutiqueDesMouvements(
    ShopRepository& shops, DemandeOuvertureMouvements demande, SessionStore& session);
// Opens the history of the request's shop with its product singled out, and waits until it closes.
QCoro::Task<> ouvrirMouvementsDemandes(
    ProviderContainer& container, DemandeOuvertureMouvements demande, QPointer<Navigator> navigator);
