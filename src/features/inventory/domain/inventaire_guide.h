#pragma once

#include "features/catalog/domain/index_des_codes.h"
#include "features/catalog/domain/product.h"
#include "features/inventory/domain/count_progress_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rayon a product is counted in: its category without surrounding blanks, or "Sans catégorie".
QString rayonDInventaire(const Product& product);

// A divisible product's stock in whole packagings and retail units: "3 cartons + 4 pièces"; none when the
// product is not sold by the piece or has no packaging.
std::optional<QString> equivalenceEnConditionnements(const Product& product);
// The line under a product's name in the guided inventory, by kind: its system stock and how it is counted.
QString ligneDuProduitAInventorier(const Product& product);
// The rayons of the products that count, by character codes (accented initials after plain letters),
// "Sans catégorie" last.
QStringList rayonsAInventorier(const QList<Product>& products);
// The products that count in `rayon`, in list order.
QList<Product> produitsDuRayonDInventaire(const QList<Product>& products, const QString& rayon);

// Whether a counted field's trimmed text is a code rather than a quantity: one to three digits (with up to
// three decimals) are always a quantity; a known code, or eight digits or more, is a code.
bool ressembleAUnCodeBarres(const QString& texte, const IndexDesCodes& index);

// The discrepancies of a rayon's saved counts, valued at purchase price (surpluses positive).
struct BilanDeRayon
{
    int comptes = 0;
    int ecarts = 0;
    double valeur = 0;
    int sansPrixDAchat = 0;
};
BilanDeRayon bilanDeRayon(const QList<CountProgressEntry>& entries, const QList<Product>& products);
// The summary's lines, the value written in `currency`.
QStringList lignesDuBilan(const BilanDeRayon& bilan, const QString& currency);
