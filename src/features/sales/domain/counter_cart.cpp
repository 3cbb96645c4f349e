/*
 * Holds the counter's cart: its lines, the discount as typed, and what is needed to tell how much
 * stock remains. Lines enter through add, addSerialUnit, restore or replace, and these do nothing
 * while the cart is frozen. Totals are not stored but worked out on each call from the lines and
 * the discount text. Stock answers combine the catalogue, the stocks known by part and by variant,
 * and the quantities already in the cart, so they follow each change of the lines.
 */
#include "features/sales/domain/counter_cart.h"

#include "core/validation/nombre_saisi.h"
#include "features/catalog/domain/tolerance_de_stock.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

// A line of the product at that price; an ordinary line also carries the product's wholesale terms.
CartLine ligneDuPanier(const Product& product, double unitPrice, double quantity, bool wholesaleTerms = true)
{
    // The caller chooses the price, since a part, a variant or a free amount may replace the
    // product's own.
    CartLine line;
    line.productId = product.id;
    line.productName = product.name;
    line.currency = product.currency;
    line.category = product.category;
    line.unitPrice = unitPrice;
    line.quantity = quantity;
    // A free-price line must go without these terms: with them, effectiveUnitPrice would swap the
    // typed amount for the wholesale price once the quantity reached the minimum.
    if (wholesaleTerms) {
        line.wholesaleUnitPrice = product.wholesalePrice;
        line.wholesaleMinQuantity = product.wholesaleMinQuantity;
    }
    return line;
}

} // namespace

void CounterCart::setCatalogue(std::shared_ptr<const ProductList> products)
{
    m_catalogue = std::move(products);
}

std::optional<Product> CounterCart::findProduct(const QString& productId) const
{
    // Without a catalogue no product is found, which availableStockFor turns into "no known
    // limit". The product is returned as a copy, so it outlives a later setCatalogue.
    if (m_catalogue)
        for (const Product& product : *m_catalogue)
            if (product.id == productId)
                return product;
    return std::nullopt;
}

void CounterCart::add(const Product& product, double quantity, std::optional<ProductPart> part,
    std::optional<ProductVariant> variant, std::optional<double> prixForfait)
{
    if (m_frozen)
        return;
    // Handled before the search for a matching line, so that two free amounts of one product stay
    // two lines. The fresh id makes each identity unique, which setFreePrice relies on to find the
    // right one.
    if (prixForfait) {
        CartLine line = ligneDuPanier(product, *prixForfait, quantity, false);
        line.freePrice = true;
        line.forfaitId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_lines.append(line);
        return;
    }
    const std::optional<QString> variantId = variant ? std::optional<QString>(variant->id) : std::nullopt;
    const std::optional<QString> partId = part ? std::optional<QString>(part->id) : std::nullopt;
    // Absent ids compare equal, so a plain product joins only a plain line, and a variant or part
    // only its own. Adding 3 to a line of 2 gives one line of 5 that keeps its existing price.
    auto same = std::find_if(m_lines.begin(), m_lines.end(), [&](const CartLine& line) {
        return line.productId == product.id && line.variantId == variantId && line.partId == partId && !line.freePrice;
    });
    if (same != m_lines.end()) {
        *same = same->copyWith(same->quantity + quantity);
        return;
    }
    // A part's price goes before a variant's, and the product's own price serves when neither is
    // given.
    CartLine line = ligneDuPanier(product,
        part          ? part->salePrice
            : variant ? variant->salePrice
                      : product.salePrice,
        quantity);
    if (variant) {
        line.variantId = variant->id;
        line.variantLabel = variant->label();
    }
    if (part) {
        line.partId = part->id;
        line.partLabel = part->name;
    }
    m_lines.append(line);
}

void CounterCart::addSerialUnit(const Product& product, const QString& serialNumber)
{
    if (m_frozen)
        return;
    const auto line = std::find_if(
        m_lines.begin(), m_lines.end(), [&product](const CartLine& l) { return l.productId == product.id; });
    if (line != m_lines.end()) {
        *line = line->withAdditionalSerialNumber(serialNumber);
        return;
    }
    // Starts at one unit for the one serial number it carries.
    CartLine added = ligneDuPanier(product, product.salePrice, 1);
    added.serialNumbers = { serialNumber };
    m_lines.append(added);
}

CounterCart::QuantityChange CounterCart::changeQuantity(int index, double change)
{
    if (m_frozen || index < 0 || index >= m_lines.size())
        return {};
    const CartLine line = m_lines[index];
    const double quantity = line.quantity + change;
    // Going down to 0 or below takes the line out, so no line is left with an empty or negative
    // quantity by this method.
    if (quantity <= 0) {
        m_lines.removeAt(index);
        return { QuantityChange::removed, std::nullopt };
    }
    // Only an increase is checked, so a line already above the stock can still be brought down.
    // With 5 in stock and a line of 8, a change of -1 gives 7, while +1 is refused and 5 is
    // returned for display. An unknown stock sets no limit.
    if (change > 0) {
        const std::optional<double> available = availableStockFor(line);
        if (available && depasseLeStock(quantity, *available))
            return { QuantityChange::refused, available };
    }
    m_lines[index] = line.copyWith(quantity);
    return { QuantityChange::changed, std::nullopt };
}

std::optional<CartLine> CounterCart::removeAt(int index)
{
    if (m_frozen || index < 0 || index >= m_lines.size())
        return std::nullopt;
    // The removed line is handed back so that the caller can pass it to restore with the same
    // index.
    return m_lines.takeAt(index);
}

bool CounterCart::restore(int index, const CartLine& line)
{
    if (m_frozen)
        return false;
    // The cart may have shrunk since the removal: an index past the end puts the line last, and a
    // negative one puts it first.
    m_lines.insert(std::clamp<qsizetype>(index, 0, m_lines.size()), line);
    return true;
}

bool CounterCart::setFreePrice(const QString& identity, double amount)
{
    if (m_frozen)
        return false;
    for (CartLine& line : m_lines)
        if (line.identity() == identity && line.freePrice) {
            line = line.copyWith(std::nullopt, std::nullopt, amount);
            return true;
        }
    return false;
}

void CounterCart::replace(QList<CartLine> lines, const QString& discountType, const QString& discountText)
{
    if (m_frozen)
        return;
    // Lines and discount are replaced together, because a discount only has meaning against the
    // subtotal of its own lines.
    m_lines = std::move(lines);
    m_discountType = discountType;
    m_discountText = discountText;
}

void CounterCart::clear()
{
    // Unlike the other changes, this one does not consult m_frozen, and it leaves that state as it
    // was.
    m_lines.clear();
    m_discountType = QStringLiteral("NONE");
    m_discountText = QStringLiteral("0");
}

double CounterCart::discountValue() const
{
    // The text stays as typed and is parsed at each call; one that does not read as a number
    // counts as 0.
    return lireNombreSaisi(m_discountText).value_or(0);
}

std::optional<SaleDiscount> CounterCart::saleDiscount() const
{
    if (m_discountType == QLatin1String("NONE"))
        return std::nullopt;
    // The value is the typed one, not yet bounded; totals gets its bounds from cartTotals.
    return SaleDiscount { m_discountType, discountValue() };
}

CartTotals CounterCart::totals() const
{
    return cartTotals(m_lines, m_discountType, discountValue());
}

double CounterCart::quantityOf(const QString& productId) const
{
    for (const CartLine& line : m_lines)
        if (line.productId == productId)
            return line.quantity;
    return 0;
}

double CounterCart::completeQuantityInCart(const QString& productId) const
{
    double sum = 0;
    // Lines sold as a part are left out: what remains counts whole units, each of which uses up
    // some of every part.
    for (const CartLine& line : m_lines)
        if (line.productId == productId && !line.partId)
            sum += line.quantity;
    return sum;
}

QHash<QString, double> CounterCart::cartQuantitiesByPart(const QString& productId) const
{
    QHash<QString, double> found;
    for (const CartLine& line : m_lines)
        if (line.productId == productId && line.partId)
            found[*line.partId] += line.quantity;
    return found;
}

QHash<QString, double> CounterCart::cartQuantitiesByVariant(const QString& productId) const
{
    QHash<QString, double> found;
    for (const CartLine& line : m_lines)
        if (line.productId == productId && line.variantId)
            found[*line.variantId] += line.quantity;
    return found;
}

QSet<QString> CounterCart::serialNumbersInCart(const QString& productId) const
{
    for (const CartLine& line : m_lines)
        if (line.productId == productId)
            return QSet<QString>(line.serialNumbers.cbegin(), line.serialNumbers.cend());
    return {};
}

double CounterCart::completeStockRestant(const Product& product, std::optional<double> horsLigne) const
{
    if (product.parts.isEmpty())
        return 0;
    // Parts sold singly and parts taken by complete units both lower the stock. Leaving
    // `horsLigne` out of the complete units gives back what one line already uses, so the result
    // can be compared with that line's whole new quantity.
    const QHash<QString, double> byPart = cartQuantitiesByPart(product.id);
    const double complete = completeQuantityInCart(product.id) - horsLigne.value_or(0);
    std::optional<double> smallest;
    for (const ProductPart& part : product.parts) {
        // One inactive part is enough to make the complete product impossible to assemble; the
        // second test also prevents a division by zero below.
        if (!part.active || part.quantityPerUnit <= 0)
            return 0;
        const double stock = m_partStock.value(part.id, part.currentStock);
        // With 10 of a part, 2 per unit, 1 sold singly and 2 complete units in the cart, (10 - 1 -
        // 4) / 2 = 2.5 gives 2. The scarcest part decides, and the result is negative when the
        // cart takes more than the stock.
        const double units
            = std::floor((stock - byPart.value(part.id) - complete * part.quantityPerUnit) / part.quantityPerUnit);
        smallest = smallest ? std::min(*smallest, units) : units;
    }
    // Always set here, since an empty list of parts has already returned 0.
    return *smallest;
}

std::optional<double> CounterCart::availableStockFor(const CartLine& line) const
{
    // The most specific stock is looked up first. A variant or part with no known stock gives no
    // limit; it does not fall back on the product's stock.
    if (line.variantId) {
        const auto found = m_variantStock.constFind(*line.variantId);
        return found == m_variantStock.cend() ? std::nullopt : std::optional<double>(*found);
    }
    if (line.partId) {
        const auto found = m_partStock.constFind(*line.partId);
        return found == m_partStock.cend() ? std::nullopt : std::optional<double>(*found);
    }
    const std::optional<Product> product = findProduct(line.productId);
    if (!product || product->isService)
        return std::nullopt;
    // The line's own quantity is left out: in the example of completeStockRestant, a line of 2
    // gets (10 - 1) / 2 = 4.5, so 4 as its ceiling, not 2 more units.
    if (product->composed)
        return completeStockRestant(*product, line.quantity);
    return product->currentStock;
}

double CounterCart::stockLeft(const Product& product) const
{
    return product.currentStock - quantityOf(product.id);
}

double CounterCart::stockLeft(const Product& product, const ProductVariant& variant) const
{
    return variant.currentStock - cartQuantitiesByVariant(product.id).value(variant.id);
}

double CounterCart::stockLeft(const Product& product, const ProductPart& part) const
{
    // With 10 in stock, 1 sold singly and 2 complete units that take 2 each, 10 - 1 - 4 leaves 5.
    // The product's own stock serves when none is known for the part.
    return m_partStock.value(part.id, part.currentStock) - cartQuantitiesByPart(product.id).value(part.id)
        - completeQuantityInCart(product.id) * part.quantityPerUnit;
}

bool CounterCart::isOutOfStock(const Product& product) const
{
    // Services, products with variants and composed products are never reported here, as the
    // product's own stock does not decide for them. For the others the cart counts: 3 in stock
    // with 3 in the cart is out of stock.
    return !product.isService && !product.variantAxis1Label && !product.composed && stockLeft(product) <= 0;
}
