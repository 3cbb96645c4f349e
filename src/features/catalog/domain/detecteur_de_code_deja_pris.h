#pragma once

#include "features/catalog/domain/index_des_codes.h"

#include <optional>

// Warns a product form that the barcode being typed already belongs to another product. The index is
// kept between keystrokes and rebuilt only when the product list or the excluded product changes.
class DetecteurDeCodeDejaPris
{
public:
    std::optional<Product> quiPorte(
        const QList<Product>& produits, const QString& code, const std::optional<QString>& sauf = std::nullopt);

private:
    std::optional<IndexDesCodes> m_index;
    // Held so that its storage stays alive: the same storage means the same list.
    QList<Product> m_produits;
    std::optional<QString> m_sauf;
};
