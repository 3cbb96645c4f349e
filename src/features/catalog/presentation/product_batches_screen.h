#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/stock_batch.h"
#include "features/catalog/presentation/product_records_list.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

// The one text of a batch's expiry: "Périme demain", "Périmé depuis 2 jours", "Sans péremption"...
QString expiryLabel(const StockBatch& batch, const Clock& clock = Clock::system());

// The batches of one product (or of one of its variants): stock per batch, reception of a batch, and the
// correction or removal of a batch's expiry date.
class ProductBatchesScreen : public ProductRecordsScreen
{
    Q_OBJECT
public:
    ProductBatchesScreen(ProviderContainer& container, Shop shop, Product product,
        std::optional<QString> variantId = std::nullopt, QWidget* parent = nullptr);

    QList<StockBatch> batches() const { return m_batches.items; }
    std::optional<QString> message() const { return m_message; }

private:
    QCoro::Task<> load() override;
    QCoro::Task<> lireLeRole() override;
    void render() override;
    QCoro::Task<> receiveBatch();
    QCoro::Task<> corrigerLaDate(StockBatch batch, bool retirer);
    QWidget* buildTile(const StockBatch& batch);

    std::optional<QString> m_variantId;
    ProductRecords<StockBatch> m_batches;
    bool m_mayCorrectDates = false;
};
