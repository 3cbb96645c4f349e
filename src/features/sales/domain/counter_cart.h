#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/cart_totals.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// The counter's cart: its lines in display order, its discount as typed, the stock of the parts and
// variants met on the counter, and the arithmetic its stock checks and totals need. The counter screen
// shows it and forwards the cashier's gestures. While the payment screen is open the cart is frozen:
// no gesture changes its lines, so what is paid is what was shown.
class CounterCart
{
public:
    // What a change of quantity did; `available` is the stock that refused an increase.
    struct QuantityChange
    {
        enum Outcome { changed, removed, refused, ignored };
        Outcome outcome = ignored;
        std::optional<double> available;
    };

    // The catalogue the lines' products are looked up in (a composed or simple product's stock).
    void setCatalogue(std::shared_ptr<const ProductList> products);
    std::optional<Product> findProduct(const QString& productId) const;

    const QList<CartLine>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    qsizetype size() const { return m_lines.size(); }

    // A quantity of a product, or of one of its parts or variants, merged into the line of the same article;
    // a free price (`prixForfait`) makes a line of its own every time.
    void add(const Product& product, double quantity, std::optional<ProductPart> part = std::nullopt,
        std::optional<ProductVariant> variant = std::nullopt, std::optional<double> prixForfait = std::nullopt);
    // One tracked unit: its serial number joins the product's line.
    void addSerialUnit(const Product& product, const QString& serialNumber);
    // A line's quantity plus the change: at 0 or below the line goes; an increase beyond the line's stock
    // (tolerance aside) is refused; a decrease is never compared with the stock.
    QuantityChange changeQuantity(int index, double change);
    // The line removed, for its undo; nothing when frozen or out of range.
    std::optional<CartLine> removeAt(int index);
    // An undone removal: the line back at its place, or last when the cart has become shorter.
    bool restore(int index, const CartLine& line);
    // A free-price line's new amount, found by its identity (the cart may have changed meanwhile).
    bool setFreePrice(const QString& identity, double amount);
    // A held cart taken back: its lines and discount replace the cart's.
    void replace(QList<CartLine> lines, const QString& discountType, const QString& discountText);
    // Empty, without discount: the next customer's cart. Also when frozen: a recorded sale empties it.
    void clear();

    const QString& discountType() const { return m_discountType; }
    void setDiscountType(const QString& type) { m_discountType = type; }
    const QString& discountText() const { return m_discountText; }
    void setDiscountText(const QString& text) { m_discountText = text; }
    // The typed discount read as a number, 0 when it does not read as one, without any bound.
    double discountValue() const;
    // The discount the sale carries: none for "NONE", else the type and the typed value.
    std::optional<SaleDiscount> saleDiscount() const;
    CartTotals totals() const;
    double subtotal() const { return totals().subtotal; }
    double discountAmount() const { return totals().discountAmount; }
    double total() const { return totals().total; }

    void freeze() { m_frozen = true; }
    void unfreeze() { m_frozen = false; }
    bool isFrozen() const { return m_frozen; }

    // The last stock known of a part or a variant, replaced each time it is read again.
    void rememberPartStock(const QString& partId, double stock) { m_partStock.insert(partId, stock); }
    void rememberVariantStock(const QString& variantId, double stock) { m_variantStock.insert(variantId, stock); }
    const QHash<QString, double>& variantStock() const { return m_variantStock; }

    // The quantity of the product's first line, 0 without one (a simple product has one line).
    double quantityOf(const QString& productId) const;
    // Complete units of a composed product: the lines of that product without a part.
    double completeQuantityInCart(const QString& productId) const;
    QHash<QString, double> cartQuantitiesByPart(const QString& productId) const;
    QHash<QString, double> cartQuantitiesByVariant(const QString& productId) const;
    QSet<QString> serialNumbersInCart(const QString& productId) const;
    // Complete units of a composed product still free; with `horsLigne`, the units of that line are not
    // counted against it. 0 without parts, or with an inactive part or one of no pieces per unit.
    double completeStockRestant(const Product& product, std::optional<double> horsLigne = std::nullopt) const;
    // The largest quantity the line may reach; none when no limit applies (a service, a variant or part
    // whose stock was never read, a product not in the catalogue).
    std::optional<double> availableStockFor(const CartLine& line) const;
    // What is left to add of a simple product, of a variant, of a part sold on its own.
    double stockLeft(const Product& product) const;
    double stockLeft(const Product& product, const ProductVariant& variant) const;
    double stockLeft(const Product& product, const ProductPart& part) const;
    // A simple product whose stock the cart already takes whole.
    bool isOutOfStock(const Product& product) const;

private:
    std::shared_ptr<const ProductList> m_catalogue;
    QList<CartLine> m_lines;
    QString m_discountType = QStringLiteral("NONE");
    QString m_discountText = QStringLiteral("0");
    bool m_frozen = false;
    QHash<QString, double> m_partStock;
    QHash<QString, double> m_variantStock;
};
