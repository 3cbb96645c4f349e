#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/presentation/product_records_list.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

// The form of one variant: adds one when `variant` is none, else edits it. Gives {"axis1Value",
// "axis2Value" (when shown and not blank), "salePrice" (when typed; null when unreadable), "initialStock"
// (when adding)}, or none when cancelled.
class VariantFormDialog
{
public:
    static QCoro::Task<std::optional<QJsonObject>> show(
        QWidget* context, Product product, std::optional<ProductVariant> variant = std::nullopt);
};

// The variants of one product: their stock and price; adding, changing, withdrawing and correcting them.
class ProductVariantsScreen : public ProductRecordsScreen
{
    Q_OBJECT
public:
    ProductVariantsScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent = nullptr);

    QList<ProductVariant> variants() const { return m_variants.items; }
    QString errorText() const { return m_message.value_or(QString()); }

private:
    QCoro::Task<> load() override;
    QCoro::Task<> lireLeRole() override;
    void render() override;
    QCoro::Task<> run(QCoro::Task<ActionOutcome> action, QString fallback);
    QCoro::Task<> addVariant();
    QCoro::Task<> editVariant(ProductVariant variant);
    QCoro::Task<> toggleActive(ProductVariant variant);
    QCoro::Task<> adjustStock(ProductVariant variant);
    QWidget* buildRow(const ProductVariant& variant);

    ProductRecords<ProductVariant> m_variants;
    bool m_weightMenu = false;
};
