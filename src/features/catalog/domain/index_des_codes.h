#pragma once

#include "core/scan/table_de_codes.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_list.h"
#include "features/catalog/domain/product_variant.h"

#include <QHash>
#include <QList>
#include <optional>

// One item a code names: a product, or one of its variants or parts.
struct CodeTrouve
{
    Product produit;
    std::optional<ProductVariant> variante;
    std::optional<ProductPart> partie;

    // The product's name, with " — " and the variant's label or the part's name.
    QString libelle() const;
};

// The products, active parts and active variants of a catalogue by their codes, read-only once built.
class IndexDesCodes
{
public:
    IndexDesCodes(const ProductList& produits, const QList<ProductVariant>& variantes);
    // The same, with what `previous` indexed when both lists hold the same codes in the same places (the
    // catalogue read again after a sale, other stock or prices): its codes are shared, not indexed again.
    IndexDesCodes(const ProductList& produits, const QList<ProductVariant>& variantes, const IndexDesCodes& previous);

    // Every item the scanned text names, products first, then parts and variants in catalogue order.
    QList<CodeTrouve> trouver(const QString& texte) const;
    bool contient(const QString& texte) const;

private:
    void indexAll();
    // Whether these lists name the same codes as this index, for the same products, parts and variants.
    bool sameCodes(const ProductList& produits, const QList<ProductVariant>& variantes) const;

    struct Porteur
    {
        int produit = -1;
        int variante = -1;
        int partie = -1;
    };

    ProductList m_produits;
    QList<ProductVariant> m_variantes;
    QList<Porteur> m_porteurs;
    TableDeCodes m_table;
};
