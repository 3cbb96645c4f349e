#pragma once

#include "core/network/reponse_serveur.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/domain/catalogue_payloads.h"

#include <QDateTime>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// What the catalogue repository's source files share.
namespace catalog_detail {

// The texts that thousands of products or variants repeat (the shop, the currency, the unit, the rayon, the
// axes and their values, a variant's product), kept once: each record shares the one text instead of holding its
// own.
class SharedTexts
{
public:
    Product product(Product p);
    ProductVariant variant(ProductVariant v);

private:
    void share(QString& text);
    void share(std::optional<QString>& text);
    QSet<QString> m_known;
};

// Tables of the device's copy of the catalogue.
inline const QString kProducts = QStringLiteral("products");
inline const QString kVariants = QStringLiteral("product_variants");
inline const QString kParts = QStringLiteral("product_parts");
inline const QString kBatches = QStringLiteral("stock_batches");

QString shopPath(const QString& shopId, const QString& suite);
// The product's own path, its identifier one segment of it, then `suite` ("/photo").
QString cheminDuProduit(const QString& shopId, const QString& productId, const QString& suite = QString());
// An instant as the local tables keep it.
QString horodatage(const QDateTime& instant);

} // namespace catalog_detail
