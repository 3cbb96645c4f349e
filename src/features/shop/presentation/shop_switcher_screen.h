#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/shop/presentation/stale_operations_banner.h"
#include "shared/widgets/position_de_defilement.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

// "Mes boutiques": the user's home once signed in. Lists the organisation's shops (the device's first,
// then the server's), opens one, gives owners the shop actions, and warns about operations that wait.
class ShopSwitcherScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ShopSwitcherScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QList<Shop>& shops() const { return m_shops; }

    QCoro::Task<> loadShops();
    QCoro::Task<> checkStalePendingOperations();

signals:
    // A shop load, or a stale check, ended.
    void shopsLoaded();
    void staleCheckDone();

private:
    QCoro::Task<> initialize();
    void openShop(std::optional<Shop> shop);
    QCoro::Task<> openCreateShop();
    QCoro::Task<> openPendingOperations();
    QCoro::Task<> onShopTapped(Shop shop);
    QCoro::Task<> onOption(Shop shop, QString option);
    QCoro::Task<> callServer(std::function<QCoro::Task<>()> call, QString success);
    QCoro::Task<> rename(Shop shop);
    QCoro::Task<> close(Shop shop);
    QCoro::Task<> reopen(Shop shop);

    bool isOwner() const;
    bool seesConsolidatedView() const;
    void rebuild();
    QWidget* buildEmptyState();
    QWidget* buildListHeader();

    ProviderContainer& m_container;
    QList<Shop> m_shops;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    std::optional<QString> m_role;
    std::optional<QString> m_organizationId;
    OperationsEnSouffrance m_stale;
    bool m_staleCheckDone = false;

    QToolButton* m_create;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
    PositionDeDefilement m_position;
};
