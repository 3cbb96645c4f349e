/*
 * Declares the screen that lists a shop's expiring batches, with the state its drawing reads.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/stock_batch.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

// Every batch of the shop that is expired or expires soon and still has stock, to sell off first.
class ExpiringBatchesScreen : public QWidget
{
    Q_OBJECT
public:
    ExpiringBatchesScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QList<StockBatch> batches() const { return m_batches; }

signals:
    // Sent at the end of each load, refreshed or offline.
    void chargementTermine();

private:
    QCoro::Task<> load();
    QCoro::Task<> lireLeCache();
    QCoro::Task<> ouvrir(Product product, std::optional<QString> variantId);
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    QList<StockBatch> m_batches;
    // By product id, to find the product of a batch.
    QHash<QString, Product> m_products;
    // True from the start, so the first drawing does not claim that nothing expires.
    bool m_loading = true;
    std::optional<QString> m_message;
    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
