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

class QVBoxLayout;

// The one text of a batch's expiry: "Périme demain", "Périmé depuis 2 jours", "Sans péremption"...
QString expiryLabel(const StockBatch& batch, const Clock& clock = Clock::system());

// The batches of one product (or of one of its variants): stock per batch, reception of a batch, and the
// correction or removal of a batch's expiry date.
class ProductBatchesScreen : public QWidget
{
    Q_OBJECT
public:
    ProductBatchesScreen(ProviderContainer& container, Shop shop, Product product,
        std::optional<QString> variantId = std::nullopt, QWidget* parent = nullptr);

    QList<StockBatch> batches() const { return m_batches.items; }
    std::optional<QString> message() const { return m_message; }

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> load();
    QCoro::Task<> lireLeRole();
    QCoro::Task<> receiveBatch();
    QCoro::Task<> corrigerLaDate(StockBatch batch, bool retirer);
    // Busy while the change runs, then the list read again; its failure described above the list.
    QCoro::Task<> runChange(
        QCoro::Task<ActionOutcome> change, std::function<QString(const std::exception_ptr&)> describe);
    void render();
    QWidget* buildTile(const StockBatch& batch);

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;
    std::optional<QString> m_variantId;
    ProductRecords<StockBatch> m_batches;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_mayCorrectDates = false;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
