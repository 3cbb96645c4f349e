/*
 * Builds a shop catalogue in which a product's name, prices, barcode and active flag follow from
 * its index alone, so separate callers get matching products without sharing any state. An index
 * picks a rayon, then a product, brand, size and variety from fixed tables. These parts meet in
 * one JSON object, which the list builders repeat and turn into model objects, and storeOnDevice
 * puts the result in the local catalogue. Changing a table or a formula changes which product
 * stands behind an index.
 */
#include "realistic_catalogue.h"

#include "core/local_db/database_helper.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "queued_sales.h"
#include "test_tasks.h"

#include <array>

namespace realistic {

namespace {

// Chooses the list of sizes a product draws from, so that rice comes in grams or kilograms and
// water in centilitres or litres.
enum class Measure { mass, volume, count };

// One section of the shop; its name is also the category of its products. name() divides by the
// length of each list here, so none may be empty, though lengths may differ from one rayon to the
// next.
struct Rayon
{
    QString name;
    QList<QPair<QString, Measure>> bases;
    QStringList varieties; // the empty one first: many products have none
    QStringList brands;
};

// The lists are static, so the reference returned stays valid after the call; name() relies on
// this when it keeps one.
const QStringList& sizes(Measure measure)
{
    static const QStringList mass { "100 g", "200 g", "250 g", "400 g", "500 g", "1 kg", "2 kg", "5 kg", "25 kg" };
    static const QStringList volume { "20 cl", "33 cl", "50 cl", "65 cl", "1 L", "1,5 L", "2 L", "5 L", "20 L" };
    static const QStringList count { "x1", "x2", "x4", "x6", "x10", "x12", "x24", "lot de 3", "format familial" };
    return measure == Measure::mass ? mass : measure == Measure::volume ? volume : count;
}

// Order matters as much as content: positions in these lists are what an index is decoded into.
// Inserting a rayon or a product renames much of the catalogue, and with it changes how many
// products a search finds.
const QList<Rayon>& rayons()
{
    static const QList<Rayon> all {
        { "Épicerie",
            { { "Riz parfumé", Measure::mass }, { "Riz brisé", Measure::mass }, { "Sucre en poudre", Measure::mass },
                { "Sucre en morceaux", Measure::mass }, { "Farine de blé", Measure::mass },
                { "Huile de palme raffinée", Measure::volume }, { "Huile d'arachide", Measure::volume },
                { "Spaghetti", Measure::mass }, { "Pâtes coquillettes", Measure::mass }, { "Sel iodé", Measure::mass },
                { "Cube bouillon", Measure::count }, { "Café moulu", Measure::mass },
                { "Thé vert à la menthe", Measure::count }, { "Chocolat en poudre", Measure::mass },
                { "Pâte à tartiner", Measure::mass }, { "Confiture de fraises", Measure::mass },
                { "Mayonnaise", Measure::mass }, { "Moutarde de Dijon", Measure::mass },
                { "Vinaigre d'alcool", Measure::volume }, { "Semoule de maïs", Measure::mass },
                { "Gari blanc", Measure::mass }, { "Arachides grillées", Measure::mass } },
            { "", "extra", "bio", "premier prix", "à l'ancienne", "qualité supérieure", "aux épices", "fin" },
            { "Jadida", "Mayor", "Panzani", "Lustucru", "Uncle Ben's", "Le Bon Riz", "Béghin Say", "Saint-Louis",
                "Lesieur", "Maggi", "Jumbo", "Nescafé", "Bonne Maman", "Amora", "Nutella", "Dangote" } },
        { "Boissons",
            { { "Eau minérale", Measure::volume }, { "Eau gazeuse", Measure::volume },
                { "Jus d'orange", Measure::volume }, { "Jus d'ananas", Measure::volume },
                { "Jus de mangue", Measure::volume }, { "Bière blonde", Measure::volume },
                { "Bière brune", Measure::volume }, { "Boisson gazeuse", Measure::volume },
                { "Limonade", Measure::volume }, { "Sirop de grenadine", Measure::volume },
                { "Boisson énergisante", Measure::volume }, { "Vin rouge", Measure::volume },
                { "Vin rosé", Measure::volume }, { "Whisky", Measure::volume }, { "Jus de bissap", Measure::volume },
                { "Lait de coco", Measure::volume } },
            { "", "sans sucre", "pétillante", "plate", "pur jus", "goût citron", "goût fraise", "light", "fraîcheur" },
            { "Tangui", "Supermont", "Source du Pays", "Castel", "33 Export", "Guinness", "Top", "Coca-Cola", "Fanta",
                "Djino", "Vitale", "Planète", "Mützig", "Beaufort", "Kadji", "Reaktor" } },
        { "Produits laitiers",
            { { "Crème fraîche épaisse", Measure::mass }, { "Crème fraîche liquide", Measure::volume },
                { "Lait en poudre", Measure::mass }, { "Lait concentré sucré", Measure::mass },
                { "Lait UHT", Measure::volume }, { "Beurre doux", Measure::mass }, { "Beurre demi-sel", Measure::mass },
                { "Fromage fondu", Measure::count }, { "Emmental râpé", Measure::mass },
                { "Yaourt nature", Measure::count }, { "Yaourt aux fruits", Measure::count },
                { "Camembert", Measure::mass }, { "Petits-suisses", Measure::count } },
            { "", "entier", "demi-écrémé", "allégé", "au lait cru", "vanille", "sucré", "nature" },
            { "Président", "Nido", "Bridel", "Candia", "Lactel", "Danone", "La Vache qui rit", "Elle & Vire", "Gloria",
                "Peak", "Nestlé", "Yoplait", "Bonnet Rouge", "Mamie Nova" } },
        { "Conserves",
            { { "Sardines à l'huile", Measure::mass }, { "Sardines à la tomate", Measure::mass },
                { "Thon au naturel", Measure::mass }, { "Maquereaux à la tomate", Measure::mass },
                { "Pâté de foie", Measure::mass }, { "Corned-beef", Measure::mass },
                { "Tomate concentrée", Measure::mass }, { "Haricots rouges", Measure::mass },
                { "Petits pois", Measure::mass }, { "Maïs doux", Measure::mass },
                { "Champignons émincés", Measure::mass }, { "Macédoine de légumes", Measure::mass },
                { "Cassoulet", Measure::mass }, { "Raviolis pur bœuf", Measure::mass },
                { "Pois chiches", Measure::mass } },
            { "", "à l'huile d'olive", "pimentée", "extra-fins", "sans sel ajouté", "au naturel", "à la provençale" },
            { "Hénaff", "Saupiquet", "Petit Navire", "Connétable", "Pâturages", "Bonduelle", "D'aucy", "Cassegrain",
                "Ligeia", "Nuestra Señora", "Jadida", "Zaatar", "William Saurin", "Marie" } },
        { "Boulangerie",
            { { "Biscuits fourrés", Measure::mass }, { "Biscuits sablés", Measure::mass },
                { "Pain de mie", Measure::mass }, { "Brioche tranchée", Measure::mass },
                { "Madeleines", Measure::count }, { "Gaufrettes", Measure::mass }, { "Crêpes", Measure::count },
                { "Céréales du petit-déjeuner", Measure::mass }, { "Croissants", Measure::count },
                { "Pain d'épices", Measure::mass }, { "Cookies", Measure::mass },
                { "Galettes bretonnes", Measure::mass }, { "Pain au lait", Measure::count },
                { "Barres de céréales", Measure::count } },
            { "", "au chocolat", "à la vanille", "pur beurre", "aux céréales", "complet", "goût noisette", "nature" },
            { "LU", "Biscuiterie Ebène", "Harrys", "Pasquier", "St Michel", "Bonne Maman", "Kellogg's", "Milka",
                "Prince", "Pépito", "Bastogne", "Délichoc", "Chocodi", "Tartine & Co" } },
        { "Hygiène",
            { { "Savon de Marseille", Measure::mass }, { "Savon antiseptique", Measure::mass },
                { "Gel douche", Measure::volume }, { "Shampooing", Measure::volume }, { "Dentifrice", Measure::volume },
                { "Brosse à dents", Measure::count }, { "Déodorant", Measure::volume },
                { "Lait corporel", Measure::volume }, { "Crème hydratante", Measure::volume },
                { "Papier hygiénique", Measure::count }, { "Serviettes hygiéniques", Measure::count },
                { "Coton-tiges", Measure::count }, { "Mouchoirs", Measure::count },
                { "Rasoirs jetables", Measure::count }, { "Huile de karité", Measure::volume } },
            { "", "peaux sensibles", "à l'aloe vera", "fraîcheur", "au citron", "éclaircissant", "menthe", "douceur" },
            { "Le Chat", "Le Petit Marseillais", "Dove", "Palmolive", "Colgate", "Signal", "Nivea", "Rexona", "Lux",
                "Dettol", "Always", "Lotus", "Gillette", "Carotone", "Vaseline", "Mama Africa" } },
        { "Entretien",
            { { "Lessive en poudre", Measure::mass }, { "Lessive liquide", Measure::volume },
                { "Eau de Javel", Measure::volume }, { "Liquide vaisselle", Measure::volume },
                { "Désodorisant", Measure::volume }, { "Insecticide", Measure::volume }, { "Éponges", Measure::count },
                { "Sacs poubelle", Measure::count }, { "Allumettes", Measure::count }, { "Bougies", Measure::count },
                { "Piles alcalines", Measure::count }, { "Serpillière", Measure::count },
                { "Nettoyant multi-surfaces", Measure::volume } },
            { "", "citron", "lavande", "fraîcheur marine", "concentré", "anti-moustiques", "parfum pin", "écologique" },
            { "Omo", "Ariel", "Persil", "La Croix", "Mir", "Paic", "Sopalin", "Baygon", "Mortein", "Duracell",
                "Energizer", "Spontex", "Saint-Marc", "Harpic" } },
        { "Bébé",
            { { "Couches bébé", Measure::count }, { "Lait infantile", Measure::mass },
                { "Petits pots légumes", Measure::count }, { "Lingettes", Measure::count },
                { "Céréales bébé", Measure::mass }, { "Biberon", Measure::count },
                { "Compote de pommes", Measure::count }, { "Savon bébé", Measure::mass }, { "Talc", Measure::mass },
                { "Crème pour le change", Measure::mass }, { "Tétine", Measure::count },
                { "Eau pour biberon", Measure::volume }, { "Gel lavant bébé", Measure::volume },
                { "Farine lactée", Measure::mass } },
            { "", "1er âge", "2e âge", "croissance", "sans parfum", "à la poire", "taille 4", "nuit" },
            { "Pampers", "Huggies", "Guigoz", "Nestlé", "Blédina", "Gallia", "Molfix", "Mustela", "Bébisol",
                "Peaudouce", "Milumel", "Cérélac", "Dodot", "Physiolac" } },
    };
    return all;
}

// Twelve digits and their EAN-13 check digit, as every code printed on a packet carries.
QString ean13(const QString& twelve)
{
    // Digits at even positions, counted from 0, weigh 1 and the others 3. For 600000000001 the sum
    // is 6 + 1 * 3 = 9, so the check digit is 1. The text must hold twelve digits, as the loop
    // reads exactly that many.
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += (twelve.at(k).unicode() - u'0') * (k % 2 == 0 ? 1 : 3);
    // The outer remainder covers a sum that is already a multiple of ten: 600000000008 adds up to
    // 6 + 24 = 30, and 10 - 0 must give the digit 0, not 10.
    return twelve + QString::number((10 - sum % 10) % 10);
}

} // namespace

// Reads the index as a number whose digits have different bases: the rayon turns fastest, then the
// product, the brand, the size and last the variety. Each remainder picks an entry and each
// division passes on what is left. The index must not be negative.
QString name(int i)
{
    const QList<Rayon>& all = rayons();
    // With 8 rayons, indexes 0 and 8 both fall in the first one and differ only in their product.
    // That rayon has 22 products, so index 176 (8 * 22) returns to its first product with the
    // second brand.
    const Rayon& rayon = all.at(i % all.size());
    // Neighbouring products of one rayon differ in their product, then brand, size and variety: a list sorted
    // by name mixes them as a real one does.
    int k = i / int(all.size());
    const auto& [base, measure] = rayon.bases.at(k % rayon.bases.size());
    k /= int(rayon.bases.size());
    const QString& brand = rayon.brands.at(k % rayon.brands.size());
    k /= int(rayon.brands.size());
    const QStringList& sizesOf = sizes(measure);
    const QString& size = sizesOf.at(k % sizesOf.size());
    k /= int(sizesOf.size());
    // The slowest part to change: in the first rayon, with 22 products, 16 brands and 9 sizes, the
    // second variety first appears at index 8 * 22 * 16 * 9 = 25344. Smaller catalogues have only
    // plain names there.
    const QString& variety = rayon.varieties.at(k % rayon.varieties.size());
    QString text = base;
    if (!variety.isEmpty())
        text += QLatin1Char(' ') + variety;
    return text + QLatin1Char(' ') + brand + QLatin1Char(' ') + size;
}

// The index is padded to ten digits after the prefix 60, which makes the twelve that ean13() needs
// and gives each index its own code. Index 1 becomes 600000000001, then 6000000000011 with its
// check digit.
QString barcode(int i)
{
    return ean13(QStringLiteral("60%1").arg(i, 10, 10, QLatin1Char('0')));
}

// One product in fifty is inactive, the last of each block: 49, 99, 149 and so on.
bool active(int i)
{
    return i % 50 != 49;
}

// Counts with active() itself, so it stays right if that rule changes: 100 products give 98,
// without 49 and 99.
int sellableCount(int count)
{
    int sold = 0;
    for (int i = 0; i < count; ++i)
        sold += active(i) ? 1 : 0;
    return sold;
}

// Two indexes can give the same product: 48 and 49 both answer 48. A caller that needs distinct
// products must allow for it. Stepping back once is enough because two inactive products are never
// neighbours.
int sellable(int i)
{
    return active(i) ? i : i - 1; // the one before is sold: never past the catalogue's end
}

// Variants name their parent through this same text, so both sides must keep using it.
QString id(int i)
{
    return QStringLiteral("p%1").arg(i);
}

// The single description of a product, from which both the JSON list and the model objects are
// made, so the two forms agree for the same index and stock.
QJsonObject productJson(int i, double stock)
{
    const QList<Rayon>& all = rayons();
    // Both prices use the same step, (i * 37) % 40, from 0 to 39, so the sale price stays above
    // the purchase price. Index 1 has step 37: sold at 250 + 4625 = 4875, bought at 200 + 3700 =
    // 3900. As 37 and 40 share no factor, forty products in a row take forty different prices.
    return QJsonObject { { "id", id(i) }, { "shopId", kShopId }, { "name", name(i) },
        { "salePrice", 250 + (i * 37) % 40 * 125 }, { "purchasePrice", 200 + (i * 37) % 40 * 100 },
        { "currency", "XAF" }, { "currentStock", stock }, { "minStock", 5 }, { "active", active(i) },
        { "category", all.at(i % all.size()).name }, { "barcode", barcode(i) } };
}

QJsonArray productsJson(int count, double stock)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(productJson(i, stock));
    return list;
}

// Goes through the JSON form rather than filling Product directly, so the objects are read by the
// same fromJson as any other product JSON.
QList<Product> products(int count, double stock)
{
    QList<Product> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(Product::fromJson(productJson(i, stock)));
    return list;
}

// Gives every fifth product two variants, M and L: a count of 12 reaches products 0, 5 and 10 and
// makes six variants. These products are all active, since an inactive index ends in 9 and is
// never a multiple of five.
QJsonArray variantsJson(int count)
{
    QJsonArray variants;
    for (int i = 0; i < count; i += 5) {
        // Restarts for each product and ends the variant's code: 0 for M, 1 for L. With the prefix
        // 61 and nine digits of index, product 5 gives 6100000000506 and 6100000000513. The prefix
        // keeps these codes apart from the products' own, which start with 60.
        int n = 0;
        for (const char* size : { "M", "L" })
            variants.append(QJsonObject { { "id", QStringLiteral("v%1-%2").arg(i).arg(size) }, { "productId", id(i) },
                { "axis1Value", size }, { "salePrice", 500 }, { "currency", "XAF" }, { "currentStock", 1000 },
                { "barcode", ean13(QStringLiteral("61%1%2").arg(i, 9, 10, QLatin1Char('0')).arg(n++)) } });
    }
    return variants;
}

// Mixes accented words, a word typed without its accents (the catalogue writes "Pâté de foie"),
// sizes, a decimal comma, an apostrophe and single words. The texts are typed key by key, so their
// lengths set the number of samples, and each needs its count from expectedFinds().
QStringList typedSearches()
{
    return { QStringLiteral("crème fraîche"), QStringLiteral("pate de foie"), QStringLiteral("eau minérale 1,5"),
        QStringLiteral("savon de marseille"), QStringLiteral("lait nido"), QStringLiteral("riz parfumé 25 kg"),
        QStringLiteral("sardines"), QStringLiteral("président"), QStringLiteral("jus d'orange"),
        QStringLiteral("huile") };
}

// Fills the device as if a server had sent the catalogue. Each step is awaited before the next, so
// the products and variants are stored when it returns.
void storeOnDevice(ProviderContainer& container, int count)
{
    connaitreLesBoutiques(*await(DatabaseHelper::instance().database()), { kShopId });
    CatalogRepository& catalog = container.read(catalogRepositoryProvider);
    await(catalog.applyRemoteProducts(kShopId, products(count)));
    // Variants go in after the products they refer to by productId. Both lists are built from the
    // same count, so each variant has its parent in the catalogue.
    QList<ProductVariant> variants;
    for (const QJsonValue& v : variantsJson(count))
        variants.append(ProductVariant::fromJson(v.toObject()));
    await(catalog.applyRemoteVariants(kShopId, variants));
}

} // namespace realistic
