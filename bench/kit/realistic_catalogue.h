#pragma once

#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class ProviderContainer;

// A shop's catalogue as a grocery or general store of Central Africa names it: accented French names made of a
// product, often a variety, a brand and a size ("Crème fraîche épaisse Président 200 g", "Eau minérale Tangui
// 1,5 L"), in eight rayons, each product with its own 13-digit barcode. Product `i` is always the same product,
// and 100,000 of them are nearly all different names.
namespace realistic {

// "shop-1" with the signed-in session's organisation, in CFA francs.
inline const QString kShopId = QStringLiteral("shop-1");

QString name(int i);
// Product i's EAN-13 code, its check digit included.
QString barcode(int i);
// One product in fifty is no longer sold (deactivated), as in a shop's catalogue.
bool active(int i);
// Product i, or the one before it when i is no longer sold: what a scan at the counter reads.
int sellable(int i);
// How many of the first `count` products are still sold: what the counter and the catalogue list.
int sellableCount(int count);
QString id(int i);

// Product `i` as the server lists it; `stock` is its current stock.
QJsonObject productJson(int i, double stock = 1'000'000);
QJsonArray productsJson(int count, double stock = 1'000'000);
QList<Product> products(int count, double stock = 1'000'000);
// Two sizes ("M", "L") of one product in five, as the server lists them.
QJsonArray variantsJson(int count);

// What a cashier or a shopkeeper types in a search, accents typed or not, each a different search.
QStringList typedSearches();

// Writes the catalogue and its variants in the device's copy of "shop-1", as a read from the server leaves
// them, and records the shop as the organisation's.
void storeOnDevice(ProviderContainer& container, int count);

} // namespace realistic
