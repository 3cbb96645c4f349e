#pragma once

#include "features/catalog/domain/product.h"

#include <QHashFunctions>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

// What a shelf sign's code says: the shop and the rayon it stands for.
struct CodeDeRayon
{
    QString shopId;
    QString rayon;
    bool operator==(const CodeDeRayon&) const = default;
};
size_t qHash(const CodeDeRayon& code, size_t seed = 0) noexcept;

// A rayon and how many products it holds.
struct ResumeDeRayon
{
    QString rayon;
    int produits = 0;
    bool operator==(const ResumeDeRayon&) const = default;
};

// The rayon of products without a category.
extern const QString kSansCategorie;

// "ZQRAYON:1:" + shop + ":" + the rayon name encoded as a URI component.
QString encoderCodeDeRayon(const QString& shopId, const QString& rayon);
// The shelf code a scanned text carries, or none when it is not one (bad escapes included).
std::optional<CodeDeRayon> lireCodeDeRayon(const QString& texteLu);
// Shown when a shelf sign is scanned where a product was expected.
QString phraseDePanneau(const CodeDeRayon& code);

// The colour of a rayon: a default category's own, or one chosen from its name.
QRgb couleurDuRayon(const QString& rayon);
// Whether a product counts in the rayon counts: active and not a service.
bool secompteEnRayon(const Product& product);
// The order rayons are listed in: by name, accents aside, "Sans catégorie" last.
bool rayonAvant(const QString& a, const QString& b);
// The rayons of the products that count and their number of products, "Sans catégorie" last.
QList<ResumeDeRayon> resumerLesRayons(const QList<Product>& products);
// The rayon a product's name suggests, or none.
std::optional<QString> suggererRayon(const QString& productName);
