#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/presentation/product_records_list.h"
#include "features/inventory/presentation/dialogues_de_comptage.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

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
class ProductVariantsScreen : public QWidget
{
    Q_OBJECT
public:
    ProductVariantsScreen(ProviderContainer& container, Shop shop, Product product, QWidget* parent = nullptr);

    QList<ProductVariant> variants() const { return m_variants.items; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool isBusy() const { return m_busy; }

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> load();
    QCoro::Task<> lireLeRole();
    QCoro::Task<> run(QCoro::Task<ActionOutcome> action, QString fallback);
    QCoro::Task<> addVariant();
    QCoro::Task<> editVariant(ProductVariant variant);
    QCoro::Task<> toggleActive(ProductVariant variant);
    QCoro::Task<> adjustStock(ProductVariant variant);
    void render();
    QWidget* buildRow(const ProductVariant& variant);

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;
    ProductRecords<ProductVariant> m_variants;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_weightMenu = false;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
