/*
 * Stores held carts as rows and brings their lines back within the stock when they are taken up
 * again. One table of fields drives both `toRow` and `fromRow`, so a column is declared once for
 * the two directions. `plafondsDeStockPourReprise` gives the ceilings of simple products in the
 * form `revalidateHeldCartLines` takes, and that function returns the lines to keep with an
 * adjustment for each one reduced or dropped. Totals are worked out from the lines and discount at
 * each call.
 */
#include "features/sales/domain/held_cart.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "features/catalog/domain/tolerance_de_stock.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace {

// Only ever a row of this device: the JSON keys are not used.
const QList<champs_declares::Champ<HeldCart>>& champsDuPanierMisDeCote()
{
    using namespace champs_declares;
    static const QList<Champ<HeldCart>> liste {
        texte("", "id", &HeldCart::id),
        texte("", "shop_id", &HeldCart::shopId),
        texteOptionnel("", "label", &HeldCart::label),
        texteOu("", "discount_type", &HeldCart::discountType, "NONE"),
        nombreOu("", "discount_value", &HeldCart::discountValue, 0),
        champs_declares::liste("", "lines_json", &HeldCart::lines, &CartLine::fromJson),
        // An instant the device no longer reads leaves the cart shown, without its time.
        { {},
            [](HeldCart& cart, const QVariantMap& row) {
                const std::optional<QDateTime> at = parseIsoInstant(row.value(QStringLiteral("held_at")).toString());
                cart.heldAt = at ? at->toLocalTime() : QDateTime();
            },
            [](const HeldCart& cart, QVariantMap& row) {
                row.insert(QStringLiteral("held_at"), localIsoText(cart.heldAt));
            },
            {} },
    };
    return liste;
}

} // namespace

CartTotals HeldCart::totals() const
{
    return cartTotals(lines, discountType, discountValue);
}

QString HeldCart::displayLabel() const
{
    if (label && !label->trimmed().isEmpty())
        return label->trimmed();
    return QStringLiteral("Panier de ") + heldAt.toString(QStringLiteral("HH'h'mm"));
}

QVariantMap HeldCart::toRow() const
{
    return champs_declares::versLigne(*this, champsDuPanierMisDeCote());
}

HeldCart HeldCart::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDuPanierMisDeCote());
}

HeldCartRevalidation revalidateHeldCartLines(const QList<CartLine>& lines,
    const std::optional<QSet<QString>>& availableSerialNumbers, const QHash<QString, double>& productCeilings,
    const QHash<QString, double>& variantStock)
{
    // Working copies that go down as lines are served: with 5 in stock, two lines of 3 of the same
    // article get 3, then 2 with an adjustment.
    QHash<QString, double> freeProducts = productCeilings;
    QHash<QString, double> freeVariants = variantStock;
    HeldCartRevalidation result;
    for (const CartLine& line : lines) {
        // Lines with serial numbers are checked number by number, not by amount. When no set of
        // available numbers is given, they go on to the stock checks below instead.
        if (!line.serialNumbers.isEmpty() && availableSerialNumbers) {
            QStringList kept;
            for (const QString& number : line.serialNumbers)
                if (availableSerialNumbers->contains(number))
                    kept.append(number);
            if (kept.size() == line.serialNumbers.size()) {
                result.lines.append(line);
                continue;
            }
            result.adjustments.append({ line.displayName(), line.quantity, double(kept.size()) });
            // The quantity follows the numbers kept: three units of which one is gone become 2.
            // With none left the line goes, but its adjustment remains.
            if (!kept.isEmpty())
                result.lines.append(line.copyWith(double(kept.size()), kept));
            continue;
        }
        // A part is served from its product's parts, never from the product's own stock.
        if (line.partId) {
            result.lines.append(line);
            continue;
        }
        QHash<QString, double>& free = line.variantId ? freeVariants : freeProducts;
        const QString key = line.variantId.value_or(line.productId);
        const auto found = free.find(key);
        // No known ceiling means no limit: services and composed products are absent from the
        // result of `plafondsDeStockPourReprise`, so their lines pass unchanged.
        if (found == free.end()) {
            result.lines.append(line);
            continue;
        }
        const double available = found.value();
        if (depasseLeStock(line.quantity, available)) {
            result.adjustments.append({ line.displayName(), line.quantity, std::max(available, 0.0) });
            // A remainder within the tolerance counts as nothing: the line is dropped and only its
            // adjustment tells of it.
            if (available > toleranceDeStock) {
                found.value() = 0;
                result.lines.append(line.copyWith(available));
            }
        } else {
            // This can end slightly below 0 when the tolerance let the line through, which is why
            // an adjustment bounds the kept quantity at 0.
            found.value() = available - line.quantity;
            result.lines.append(line);
        }
    }
    return result;
}

QHash<QString, double> plafondsDeStockPourReprise(const ProductList& products)
{
    QHash<QString, double> ceilings;
    for (const Product& product : products)
        if (!product.variantAxis1Label && !product.composed && !product.isService)
            ceilings.insert(product.id, product.currentStock);
    return ceilings;
}

QString texteDeRemiseReprise(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (value == std::floor(value))
        return QString::number(value, 'f', 1);
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written "0.3".
    return QString::number(value, 'g', 15);
}
