#pragma once

#include "core/providers/provider_container.h"
#include "core/async/latest_request.h"
#include "features/sales/domain/layaway.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QPushButton;
class QVBoxLayout;

// "Épargnes clients": the shop's layaways, running ones first, under the money held for customers.
class LayawayListScreen : public QWidget
{
    Q_OBJECT
public:
    LayawayListScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const std::optional<QList<Layaway>>& shownLayaways() const { return m_layaways; }
    const std::optional<QString>& errorText() const { return m_error; }
    // The paid amounts of the active layaways shown, queued instalments included.
    double detenu() const;

signals:
    void chargementTermine();

private:
    QCoro::Task<> charger();
    QCoro::Task<> ouvrir(Layaway layaway);
    QCoro::Task<> nouvelle();
    void render();
    QWidget* contenu();
    QWidget* tuile(const Layaway& layaway);

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<QList<Layaway>> m_layaways;
    std::optional<QString> m_error;
    bool m_loading = true;
    LatestRequest m_generation;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
};
