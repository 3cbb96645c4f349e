/*
 * Builds the category choices of a product form and picks the one to select. The shop's categories
 * and the default ones pass through the same duplicate filter, which also holds "Autres" back so
 * that the merge can add it once at the end. The same "Autres" is the answer when a product's
 * category is absent or not among the options.
 */
#include "features/catalog/domain/product_category.h"

namespace {

const QString kAutres = QStringLiteral("Autres");

// Compares exact text, so "maison" and "Maison" both stay. Duplicates inside one input list are
// dropped too, and the first occurrence sets the order.
void ajouterSansDoublon(QStringList& options, const QStringList& categories)
{
    for (const QString& categorie : categories) {
        if (categorie != kAutres && !options.contains(categorie))
            options.append(categorie);
    }
}

} // namespace

const QStringList& defaultCategories()
{
    static const QStringList categories {
        QStringLiteral("Alimentation"),
        QStringLiteral("Hygiène & Santé"),
        QStringLiteral("Maison"),
        QStringLiteral("Bricolage"),
        QStringLiteral("Technologie"),
        QStringLiteral("Mode"),
        QStringLiteral("Agriculture"),
        QStringLiteral("Automobile"),
        QStringLiteral("Energie"),
        QStringLiteral("Fournitures (scolaire & bureau)"),
        QStringLiteral("Boissons"),
        QStringLiteral("Boulangerie"),
        QStringLiteral("Parfumerie"),
        QStringLiteral("Pharmacie"),
        QStringLiteral("Frais"),
        QStringLiteral("Produits laitiers"),
        QStringLiteral("Téléphones"),
        QStringLiteral("TV"),
        QStringLiteral("Fruits & Légumes"),
        QStringLiteral("Boucherie & Poissonnerie"),
        QStringLiteral("Surgelés"),
        QStringLiteral("Céréales & Farines"),
        QStringLiteral("Épices & Condiments"),
        QStringLiteral("Plats cuisinés"),
        QStringLiteral("Bières"),
        QStringLiteral("Vins & Liqueurs"),
        QStringLiteral("Bébé & Puériculture"),
        QStringLiteral("Cosmétiques"),
        QStringLiteral("Mèches & Perruques"),
        QStringLiteral("Chaussures"),
        QStringLiteral("Bijoux & Accessoires"),
        QStringLiteral("Mercerie"),
        QStringLiteral("Electroménager"),
        QStringLiteral("Meubles"),
        QStringLiteral("Jouets & Cadeaux"),
        QStringLiteral("Sport & Loisirs"),
        QStringLiteral("Librairie"),
        QStringLiteral("Pièces auto"),
        QStringLiteral("Pièces moto"),
        QStringLiteral("Lubrifiants"),
        QStringLiteral("Matériaux de construction"),
        QStringLiteral("Plomberie & Sanitaire"),
        QStringLiteral("Électricité"),
        QStringLiteral("Peinture"),
        QStringLiteral("Gaz & Combustibles"),
        QStringLiteral("Élevage"),
        QStringLiteral("Services"),
        kAutres,
    };
    return categories;
}

// For a shop with "Tissus", "Autres" and "Maison", the result is "Tissus", "Maison", the defaults
// without "Maison", then "Autres". The shop's list must go in first to keep its place at the top.
QStringList mergeCategoryOptions(const QStringList& shopCategories)
{
    QStringList options;
    ajouterSansDoublon(options, shopCategories);
    ajouterSansDoublon(options, defaultCategories());
    options.append(kAutres);
    return options;
}

QString resolveCategoryDropdownValue(const std::optional<QString>& category, const std::optional<QStringList>& options)
{
    // Both branches are constant references to the same type, so no list is copied. A given but
    // empty list is used as it is and leads to "Autres".
    const QStringList& offertes = options ? *options : defaultCategories();
    if (category && offertes.contains(*category))
        return *category;
    return kAutres;
}
