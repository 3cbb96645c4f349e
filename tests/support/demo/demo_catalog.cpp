/*
 * Fills the demo store with the catalogues of two shops and answers the requests that read or
 * change them. installDemoCatalog has catalogueOf build each shop's products, variants and
 * batches, copies them into the store, then registers handlers that share references to those
 * stored lists. A write is therefore seen by the next read, and by other demo code reading the
 * same store. The DemoApi and the store's lists must stay in place while the server answers, since
 * the handlers hold pointers and references to them.
 */
#include "demo_catalog.h"

#include "../demo_api.h"
#include "demo/demo_story.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <memory>

namespace {

// One line of a shop's shelf: name, rayon, sale and purchase price of the unit, unit, packaging size (0: none),
// stock, minimum. A packaged product is counted and sold by its retail sub-unit (the pieces of a carton, the
// kilograms of a sack): its stock and its prices are by sub-unit.
struct Article
{
    // Not owned: it points to a literal in kArticles, or to a local buffer when catalogueOf
    // renames a copy. product() copies the text, so the buffer need only last until that call
    // returns.
    const char* nom;
    const char* rayon;
    // For a packaged article this is the price of the whole package, and product() divides it by
    // the packaging size.
    double prix;
    double achat;
    const char* unite;
    double conditionnement;
    // Already in sub-units, unlike the prices: 300 for a 50 kg sack means six sacks.
    double stock;
    double minimum;
};

const Article kArticles[] = {
    { "Riz parfumé Uncle Sam 5 kg", "Alimentation", 4500, 3900, "SAC", 0, 24, 5 },
    { "Riz brisé 50 kg", "Alimentation", 21000, 18500, "SAC", 50, 300, 50 },
    { "Huile Mayor 1 L", "Alimentation", 1500, 1250, "BOUTEILLE", 0, 40, 10 },
    { "Huile Diamaor 5 L", "Alimentation", 6800, 6000, "BIDON", 0, 12, 3 },
    { "Sucre en morceaux Sosucam 1 kg", "Alimentation", 900, 750, "PACKET", 0, 60, 12 },
    { "Sucre en poudre 50 kg", "Alimentation", 32000, 29000, "SAC", 50, 150, 25 },
    { "Sel fin La Baleine 500 g", "Alimentation", 300, 220, "SACHET", 0, 80, 20 },
    { "Spaghetti Panzani 500 g", "Alimentation", 650, 520, "PACKET", 0, 70, 15 },
    { "Sardines Jadida 125 g", "Alimentation", 450, 360, "BOITE", 0, 96, 24 },
    { "Tomate concentrée Tomates Bella 70 g", "Alimentation", 150, 110, "BOITE", 0, 200, 48 },
    { "Lait Nido 400 g", "Produits laitiers", 3200, 2800, "BOITE", 0, 18, 6 },
    { "Lait concentré Bonnet Rouge 410 g", "Produits laitiers", 850, 700, "BOITE", 0, 48, 12 },
    { "Yaourt Candia nature", "Produits laitiers", 400, 300, "POT", 0, 36, 12 },
    { "Beurre Président 250 g", "Produits laitiers", 1800, 1500, "PLAQUETTE", 0, 3, 4 },
    { "Café Moka Nescafé 50 g", "Alimentation", 1200, 1000, "POT", 0, 0, 5 },
    { "Chocolat en poudre Tartina 400 g", "Alimentation", 1500, 1250, "POT", 0, 15, 5 },
    { "Cube Maggi (boîte de 100)", "Épices & Condiments", 2500, 2100, "BOITE", 0, 8, 3 },
    { "Arachides grillées 250 g", "Alimentation", 500, 350, "SACHET", 0, 30, 10 },
    { "Farine de blé La Pelle 1 kg", "Céréales & Farines", 700, 580, "PACKET", 0, 40, 10 },
    { "Semoule de maïs 1 kg", "Céréales & Farines", 600, 480, "PACKET", 0, 25, 8 },
    { "Plantain mûr (régime)", "Fruits & Légumes", 3500, 2500, "REGIME", 0, 6, 2 },
    { "Oignons (tas)", "Fruits & Légumes", 500, 350, "TAS", 0, 15, 5 },
    { "Piment frais (tas)", "Fruits & Légumes", 200, 120, "TAS", 0, 4, 5 },
    { "Eau minérale Tangui 1,5 L", "Boissons", 500, 380, "BOUTEILLE", 0, 120, 24 },
    { "Eau minérale Supermont 0,5 L", "Boissons", 300, 220, "BOUTEILLE", 0, 96, 24 },
    { "Coca-Cola 33 cl", "Boissons", 500, 400, "CANETTE", 0, 72, 24 },
    { "Fanta orange 33 cl", "Boissons", 500, 400, "CANETTE", 0, 48, 24 },
    { "Top Pamplemousse 60 cl", "Boissons", 600, 450, "BOUTEILLE", 0, 36, 12 },
    { "Malta Guinness 33 cl", "Boissons", 600, 470, "BOUTEILLE", 0, 24, 12 },
    { "Jus Foléré bissap 1 L", "Boissons", 1000, 700, "BOUTEILLE", 0, 12, 4 },
    { "Castel Beer 65 cl", "Bières", 650, 520, "BOUTEILLE", 0, 60, 24 },
    { "33 Export 65 cl", "Bières", 650, 520, "BOUTEILLE", 0, 48, 24 },
    { "Mützig 65 cl", "Bières", 700, 560, "BOUTEILLE", 0, 36, 24 },
    { "Guinness 33 cl", "Bières", 800, 640, "BOUTEILLE", 0, 24, 12 },
    { "Casier Castel Beer (12)", "Bières", 7200, 6200, "CASIER", 12, 120, 24 },
    { "Whisky Black & White 20 cl", "Vins & Liqueurs", 2500, 2000, "FLACON", 0, 10, 3 },
    { "Savon de Marseille Azur 400 g", "Hygiène & Santé", 400, 300, "PIECE", 0, 50, 12 },
    { "Dentifrice Signal 100 ml", "Hygiène & Santé", 900, 700, "TUBE", 0, 30, 8 },
    { "Lessive Omo 1 kg", "Hygiène & Santé", 1800, 1500, "PACKET", 0, 20, 5 },
    { "Eau de Javel La Croix 1 L", "Hygiène & Santé", 700, 550, "BOUTEILLE", 0, 18, 6 },
    { "Papier toilette Lotus (4 rouleaux)", "Hygiène & Santé", 1200, 950, "PACKET", 0, 25, 6 },
    { "Couches Pampers taille 3 (30)", "Bébé & Puériculture", 6500, 5600, "PACKET", 0, 8, 3 },
    { "Lait de toilette Caro White 500 ml", "Cosmétiques", 3500, 2800, "FLACON", 0, 12, 4 },
    { "Pommade Vaseline 250 ml", "Cosmétiques", 1500, 1150, "POT", 0, 15, 5 },
    { "Mèches Darling Super Star", "Mèches & Perruques", 2500, 1900, "PIECE", 0, 20, 5 },
    { "Paracétamol 500 mg (plaquette)", "Pharmacie", 300, 200, "PLAQUETTE", 0, 40, 10 },
    { "Pétrole lampant 1 L", "Gaz & Combustibles", 750, 620, "LITRE", 0, 60, 10 },
    { "Bouteille de gaz Tradex 12,5 kg (recharge)", "Gaz & Combustibles", 6500, 6000, "PIECE", 0, 6, 2 },
    { "Charbon de bois (sac)", "Gaz & Combustibles", 4000, 3000, "SAC", 0, 10, 3 },
    { "Allumettes (paquet de 10 boîtes)", "Maison", 250, 180, "PACKET", 0, 40, 10 },
    { "Ampoule LED 12 W", "Électricité", 1500, 1000, "PIECE", 0, 24, 6 },
    { "Piles Tiger R20 (paire)", "Électricité", 400, 280, "PAIRE", 0, 40, 10 },
    { "Cahier 100 pages", "Fournitures (scolaire & bureau)", 300, 200, "PIECE", 0, 100, 20 },
    { "Stylo Bic bleu", "Fournitures (scolaire & bureau)", 100, 60, "PIECE", 0, 150, 30 },
    { "Ciment Cimencam 50 kg", "Matériaux de construction", 5200, 4800, "SAC", 0, 40, 10 },
    { "Clous de 80 (kg)", "Matériaux de construction", 1200, 900, "KG", 0, 25, 5 },
    { "Crédit de recharge (service)", "Services", 0, 0, "PIECE", 0, 0, 0 },
};

// EAN-13 of a 12-digit stem, with its check digit.
QString ean13(const QString& stem)
{
    int sum = 0;
    // Digits at odd indexes weigh three. For the stem 630000000001 the sum is 6 + 9 + 3 = 18, so
    // the check digit is 2. The stem must have at least 12 digits, as at() does not accept an
    // index past the end.
    for (int i = 0; i < 12; ++i)
        sum += stem.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return stem + QString::number((10 - sum % 10) % 10);
}

QJsonObject product(const QString& shopId, const QString& id, const Article& a, int index)
{
    // An unpackaged article divides by 1 and keeps its prices. The 50 kg sack of rice at 21000,
    // bought at 18500, becomes 420 and 370 per kilogram.
    const double subUnits = a.conditionnement > 0 ? a.conditionnement : 1;
    QJsonObject p {
        { "id", id },
        { "shopId", shopId },
        { "name", QString::fromUtf8(a.nom) },
        { "salePrice", std::round(a.prix / subUnits) },
        { "purchasePrice", std::round(a.achat / subUnits) },
        { "currency", "XAF" },
        { "currentStock", a.stock },
        { "minStock", a.minimum },
        { "category", QString::fromUtf8(a.rayon) },
        { "active", true },
        { "unitOfMeasure", QString::fromLatin1(a.unite) },
        { "hasPhoto", false },
        { "isService", QString::fromUtf8(a.rayon) == QLatin1String("Services") },
        { "freePrice", QString::fromUtf8(a.rayon) == QLatin1String("Services") },
    };
    if (a.conditionnement > 0)
        p.insert("packagingSize", a.conditionnement);
    // A service has no code to scan. For the others, the index times 7919 is padded to eleven
    // digits after a 6: index 1001 gives 7926919 and the stem 600007926919. Callers must pass a
    // different index for each product, or two products would share a code.
    if (!p.value("isService").toBool())
        p.insert("barcode", ean13(QStringLiteral("6%1").arg(index * 7919 % 100000000000LL, 11, 10, QLatin1Char('0'))));
    return p;
}

// Holds its own lists while a catalogue is being built; CatalogueLists below only refers to the
// lists that end up in the store.
struct Catalogue
{
    QJsonArray products;
    QJsonArray variants;
    QJsonArray batches;
};

// A shop's catalogue as the demo's state holds it.
struct CatalogueLists
{
    // A reference, so a handler that changes it changes the store itself. It cannot be bound to
    // another list later.
    QJsonArray& products;
    QJsonArray& variants;
    QJsonArray& batches;
};

Catalogue catalogueOf(const QString& shopId, int shopNumber)
{
    Catalogue c;
    const QString prefix = shopId + QStringLiteral("-p");
    // Each shop numbers its products from its own thousand, 1001 or 2001 onwards, which keeps the
    // generated barcodes of the two shops apart as long as a shop has fewer than a thousand of
    // them.
    int index = shopNumber * 1000;
    // The second shop, a grocery, keeps the first forty lines.
    const int lines = shopNumber == 1 ? int(std::size(kArticles)) : 40;
    for (int i = 0; i < lines; ++i) {
        // A copy, because the table is constant and shared by both shops. In the second shop one
        // line in three drops to half its minimum, rounded down: the 50 kg rice, with a minimum of
        // 50, is left with 25.
        Article a = kArticles[i];
        // The grocery is short of many things.
        if (shopNumber != 1 && i % 3 == 1)
            a.stock = std::floor(a.minimum / 2);
        c.products.append(product(shopId, prefix + QString::number(i + 1), a, ++index));
    }

    // A few formats of the best sellers, so that the list scrolls and the search has work.
    const QStringList formats { QStringLiteral("(carton de 12)"), QStringLiteral("(lot de 6)"),
        QStringLiteral("(pack de 24)") };
    for (int i = 0; i < lines; ++i) {
        for (int f = 0; f < formats.size(); ++f) {
            // Lines at an even index get the carton and the pack of 24, lines at an odd index only
            // the lot of 6.
            if ((i + f) % 2)
                continue;
            Article a = kArticles[i];
            // A named local, because a.nom points into its buffer until product() has copied the
            // text; a temporary would be gone by then.
            const QByteArray nom = QByteArray(a.nom) + ' ' + formats[f].toUtf8();
            a.nom = nom.constData();
            const double fois = f == 0 ? 12 : f == 1 ? 6 : 24;
            // Buying several costs 5 percent less per piece, and the shop itself pays 10 percent
            // less. For the 1 L oil at 1500 and 1250, the carton of 12 comes to 17100 and 13500,
            // which product() brings back to 1425 and 1125 per bottle.
            a.prix *= fois * 0.95;
            a.achat *= fois * 0.9;
            // Formats sell seldom: a little of each, and no minimum to keep.
            a.stock = f == 0 ? double(1 + (i * 3 + f) % 9) * 12 : double(1 + (i * 3 + f) % 3);
            a.minimum = 0;
            a.unite = f == 0 ? "CARTON" : "LOT";
            // The carton is counted in pieces, so its stock set above is a multiple of twelve: at
            // i = 2 it is seven cartons, 84 pieces. Lots and packs have no sub-unit and are
            // counted whole, from one to three.
            a.conditionnement = f == 0 ? 12 : 0;
            if (QByteArray(kArticles[i].rayon) == "Services")
                continue;
            c.products.append(product(shopId, prefix + QStringLiteral("f") + QString::number(i * 10 + f), a, ++index));
        }
    }

    // Clothes with sizes and colours.
    const QString pagne = shopId + QStringLiteral("-pagne");
    // The product's own stock is 0 because its variants hold the pieces. Having a single axis
    // label, its variants fill in axis1Value alone.
    c.products.append(QJsonObject { { "id", pagne }, { "shopId", shopId }, { "name", "Pagne wax 6 yards" },
        { "salePrice", 9000 }, { "purchasePrice", 7000 }, { "currency", "XAF" }, { "currentStock", 0 },
        { "minStock", 2 }, { "category", "Mode" }, { "active", true }, { "unitOfMeasure", "PIECE" },
        { "variantAxis1Label", "Motif" } });
    const QString tshirt = shopId + QStringLiteral("-tshirt");
    c.products.append(QJsonObject { { "id", tshirt }, { "shopId", shopId }, { "name", "T-shirt Lions Indomptables" },
        { "salePrice", 5000 }, { "purchasePrice", 3500 }, { "currency", "XAF" }, { "currentStock", 0 },
        { "minStock", 3 }, { "category", "Mode" }, { "active", true }, { "unitOfMeasure", "PIECE" },
        { "variantAxis1Label", "Taille" }, { "variantAxis2Label", "Couleur" } });
    // Runs on through both products, 1 to 3 for the cloth and 4 to 9 for the T-shirts, because the
    // variants' barcodes are built from it. Starting again at 1 would give two variants the same
    // code.
    int v = 0;
    for (const char* motif : { "Fleurs bleues", "Ananas", "Kente rouge" }) {
        ++v;
        c.variants.append(
            QJsonObject { { "id", QString(pagne + QStringLiteral("-v") + QString::number(v)) }, { "productId", pagne },
                { "axis1Value", motif }, { "salePrice", 9000 }, { "hasOwnPrice", false }, { "currency", "XAF" },
                { "barcode", ean13(QStringLiteral("62%1").arg(shopNumber * 100 + v, 10, 10, QLatin1Char('0'))) },
                { "currentStock", 4 + v }, { "active", true } });
    }
    // Three sizes by two colours make six variants. Their stock v % 4 runs 0, 1, 2, 3, 0, 1, so
    // the green M and the green XL are out of stock. XL alone has its own price. The size is
    // wrapped in a QByteArray to compare its text, as two plain char pointers would be compared by
    // address.
    for (const char* taille : { "M", "L", "XL" }) {
        for (const char* couleur : { "Vert", "Jaune" }) {
            ++v;
            c.variants.append(QJsonObject { { "id", QString(tshirt + QStringLiteral("-v") + QString::number(v)) },
                { "productId", tshirt }, { "axis1Value", taille }, { "axis2Value", couleur },
                { "salePrice", QByteArray(taille) == "XL" ? 5500 : 5000 },
                { "hasOwnPrice", QByteArray(taille) == "XL" }, { "currency", "XAF" },
                { "barcode", ean13(QStringLiteral("62%1").arg(shopNumber * 100 + v, 10, 10, QLatin1Char('0'))) },
                { "currentStock", v % 4 }, { "active", true } });
        }
    }

    // Sold whole or by the piece: a packet of cigarettes and a box of stock cubes.
    c.products.append(QJsonObject { { "id", QString(shopId + QStringLiteral("-cigarettes")) }, { "shopId", shopId },
        { "name", "Cigarettes Benson & Hedges (paquet)" }, { "salePrice", 1500 }, { "purchasePrice", 1200 },
        { "currency", "XAF" }, { "currentStock", 0 }, { "minStock", 2 }, { "category", "Autres" }, { "active", true },
        { "unitOfMeasure", "PACKET" }, { "composed", true },
        { "barcode", ean13(QStringLiteral("6300%1").arg(shopNumber, 8, 10, QLatin1Char('0'))) },
        { "parts",
            QJsonArray { QJsonObject { { "id", QString(shopId + QStringLiteral("-cigarette")) },
                { "productId", QString(shopId + QStringLiteral("-cigarettes")) }, { "name", "Cigarette à l'unité" },
                { "salePrice", 100 }, { "quantityPerUnit", 20 }, { "currentStock", 130 }, { "active", true } } } } });
    // A composed product shows no stock of its own: its part counts the pieces. Here 180 sweets at
    // 50 a box make three boxes and 30 loose sweets; the 130 cigarettes above make six packets of
    // 20 and ten over.
    c.products.append(QJsonObject { { "id", QString(shopId + QStringLiteral("-bonbons")) }, { "shopId", shopId },
        { "name", "Bonbons Tic Tac (boîte de 50)" }, { "salePrice", 1000 }, { "purchasePrice", 750 },
        { "currency", "XAF" }, { "currentStock", 0 }, { "minStock", 1 }, { "category", "Alimentation" },
        { "active", true }, { "unitOfMeasure", "BOITE" }, { "composed", true },
        { "parts",
            QJsonArray { QJsonObject { { "id", QString(shopId + QStringLiteral("-bonbon")) },
                { "productId", QString(shopId + QStringLiteral("-bonbons")) }, { "name", "Bonbon à l'unité" },
                { "salePrice", 25 }, { "quantityPerUnit", 50 }, { "currentStock", 180 }, { "barcode", "BONBON-1" },
                { "active", true } } } } });

    // Dated stock of fresh goods, one batch close to its date.
    const QString yaourt = prefix + QStringLiteral("13");
    const QString lait = prefix + QStringLiteral("11");
    for (int i = 0; i < c.products.size(); ++i) {
        QJsonObject p = c.products.at(i).toObject();
        if (p.value("id").toString() == yaourt || p.value("id").toString() == lait) {
            p.insert("tracksBatches", true);
            // A QJsonArray hands out its objects by value, so the changed copy must be written
            // back or the flag would be lost.
            c.products[i] = p;
        }
    }
    // Builds a batch dated relative to today, so the demo does not go stale. A negative expiresIn
    // marks it expired, and 0 to 7 days marks it as expiring soon: 3 days does, 18 days does not.
    const auto batch = [&](const QString& productId, const char* suffix, double quantity, int expiresIn, double cost,
                           int receivedDaysAgo) {
        const QDate today = QDate::currentDate();
        return QJsonObject { { "id", QString(productId + QLatin1String(suffix)) }, { "productId", productId },
            { "quantity", quantity }, { "expiryDate", today.addDays(expiresIn).toString(Qt::ISODate) },
            { "expired", expiresIn < 0 }, { "expiringSoon", expiresIn >= 0 && expiresIn <= 7 }, { "unitCost", cost },
            { "currency", "XAF" },
            { "receivedAt", QDateTime(today.addDays(-receivedDaysAgo), QTime(8, 0)).toUTC().toString(Qt::ISODate) } };
    };
    // The batches hold the products' stock.
    const auto stockOf = [&c](const QString& id) {
        // The id must exist in the list, as the index found is used without a test. That holds for
        // the two products asked for below.
        return c.products.at(demo_story::indexOfId(c.products, id)).toObject().value("currentStock").toDouble();
    };
    const double yaourts = stockOf(yaourt);
    // The two yoghurt batches add up to the product's stock whatever it is: 36 pots split into 12
    // and 24, the rounding going to the second. The unit costs repeat the purchase prices of the
    // table. The first batch, 3 days from its date, falls within the 14 days that the advice looks
    // ahead; the second, at 18 days, does not.
    c.batches = QJsonArray { batch(yaourt, "-b1", std::floor(yaourts / 3), 3, 300, 12),
        batch(yaourt, "-b2", yaourts - std::floor(yaourts / 3), 18, 300, 4),
        batch(lait, "-b1", stockOf(lait), 300, 2800, 30) };
    // One product the shop no longer sells, listed only with "includeInactive".
    QJsonObject ancien = product(shopId, prefix + QStringLiteral("-ancien"),
        { "Savon Palmida 200 g", "Hygiène & Santé", 250, 180, "PIECE", 0, 3, 0 }, ++index);
    // product() makes every record active, so the flag is turned off afterwards; the product list
    // then leaves it out by default.
    ancien.insert("active", false);
    c.products.append(ancien);
    // Counting: the gas bottle is followed by serial number, and two drinks were given the same code.
    for (int i = 0; i < c.products.size(); ++i) {
        QJsonObject p = c.products.at(i).toObject();
        const QString id = p.value("id").toString();
        if (id == prefix + QStringLiteral("48"))
            p.insert("tracksSerialNumbers", true);
        else if (id == prefix + QStringLiteral("28"))
            p.insert("barcode",
                c.products.at(demo_story::indexOfId(c.products, prefix + QStringLiteral("27")))
                    .toObject()
                    .value("barcode"));
        c.products[i] = p;
    }
    return c;
}

// A product as the demo server keeps it, from a creation body.
QJsonObject created(const QJsonObject& body, const QString& shopId)
{
    // The body's other fields, the id among them, are kept as sent; the server makes up no id of
    // its own.
    QJsonObject p = body;
    p.insert("shopId", shopId);
    p.insert("currency", "XAF");
    // The opening stock becomes the current one, and the creation-only fields are removed below so
    // that reads do not show them. Without an initialStock the product starts at 0.
    p.insert("currentStock", body.value("initialStock").toDouble());
    p.insert("active", true);
    p.remove("initialStock");
    p.remove("serialNumbers");
    return p;
}

QJsonObject variantOf(QJsonObject v, const QJsonObject& product)
{
    v.insert("productId", product.value("id"));
    v.insert("currency", "XAF");
    // A missing price and an explicit null both mean that the variant follows its product. It then
    // receives a copy of the product's price: under a product at 5000 it is stored with 5000 and
    // hasOwnPrice false.
    v.insert("hasOwnPrice", v.contains("salePrice") && !v.value("salePrice").isNull());
    if (!v.value("hasOwnPrice").toBool())
        v.insert("salePrice", product.value("salePrice"));
    v.insert("currentStock", v.value("initialStock").toDouble());
    v.insert("active", true);
    v.remove("initialStock");
    return v;
}

// The catalogue's writes: each changes the shop's demo catalogue so that the next read shows it.
void acceptCatalogueWrites(
    FakeApiServer& server, DemoApi* api, std::shared_ptr<CatalogueLists> c, const QString& shopId)
{
    const QString base = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/products");
    // Adds the product, or replaces the one with the same id, so that sending a creation twice
    // does not list it twice. It returns the record, which lets the callers store and answer in
    // one expression.
    const auto store = [c](const QJsonObject& product) {
        const qsizetype i = demo_story::indexOfId(c->products, product.value("id").toString());
        if (i < 0)
            c->products.append(product);
        else
            c->products[i] = product;
        return product;
    };
    server.on("POST", base, [api, store, shopId](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(store(created(r.json().toObject(), shopId)), 201);
    });
    server.on("POST", base + "/bulk", [api, store, shopId](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        QJsonArray results;
        // Each product goes through the same steps as a single creation, and has its own result
        // with its id and status, in the order sent.
        for (const QJsonValue& body : r.json().toObject().value("products").toArray()) {
            results.append(QJsonObject { { "id", body.toObject().value("id") }, { "status", 201 },
                { "product", store(created(body.toObject(), shopId)) } });
        }
        return FakeResponse::json(QJsonObject { { "results", results } });
    });
    // One handler serves the changes below a product's path. It finds the product, then tries the
    // actions from the most specific to the general record change at the end, so the order of the
    // tests matters.
    const auto write = [api, c, base, shopId](const RecordedRequest& r) -> FakeResponse {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        // Past the base, "p1/variants/v2/deactivate" splits into the product id, the kind, the
        // record id and the verb. value() gives an empty string for a part that is absent, where
        // at() would not accept the index.
        const QStringList parts = r.path.mid(base.size() + 1).split('/');
        const qsizetype i = demo_story::indexOfId(c->products, parts.value(0));
        if (i < 0)
            return DemoApi::message(404, QStringLiteral("Produit introuvable."));
        QJsonObject product = c->products.at(i).toObject();
        const QString action = parts.mid(1).join('/');
        const QJsonObject body = r.json().toObject();
        // Writes the local copy back at the index found above and answers with it. The copy alone
        // changes nothing in the list, so each branch that alters the product ends here or does
        // the same assignment itself.
        const auto keep = [&](int status = 200) {
            c->products[i] = product;
            return FakeResponse::json(product, status);
        };
        if (r.method == "DELETE") {
            c->products.removeAt(i);
            return FakeResponse::empty();
        }
        if (r.method == "PUT" && action.isEmpty()) {
            // Merges instead of replacing: fields absent from the body keep their value, such as
            // the stock when only the name is sent.
            for (auto it = body.begin(); it != body.end(); ++it)
                product.insert(it.key(), it.value());
            return keep();
        }
        if (action == "batch-tracking") {
            product.insert("tracksBatches", true);
            // From here on the stock comes from the batches, so it restarts at 0 and grows with
            // each batch added.
            product.insert("currentStock", 0);
            return keep();
        }
        if (action == "deactivate" || action == "reactivate") {
            product.insert("active", action == "reactivate");
            return keep();
        }
        if (action == "photo") {
            // Only the flag is stored, not the picture that was sent.
            product.insert("hasPhoto", true);
            return keep();
        }
        if (action == "batches") {
            QJsonObject batch = body;
            batch.insert("productId", product.value("id"));
            batch.insert("currency", "XAF");
            batch.insert("receivedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            c->batches.append(batch);
            const qsizetype v = demo_story::indexOfId(c->variants, body.value("variantId").toString());
            // The quantity goes to the variant if the batch names a known one, otherwise to the
            // product, never to both. A batch of 24 on a product at 0 brings it to 24.
            if (v >= 0) {
                QJsonObject variant = c->variants.at(v).toObject();
                variant.insert(
                    "currentStock", variant.value("currentStock").toDouble() + body.value("quantity").toDouble());
                c->variants[v] = variant;
            } else {
                product.insert(
                    "currentStock", product.value("currentStock").toDouble() + body.value("quantity").toDouble());
                c->products[i] = product;
            }
            return FakeResponse::json(batch, 201);
        }
        if (action == "variants" || action == "variants/add") {
            // "variants" sends a list along with the axis labels, while "variants/add" sends a
            // single variant as the body itself. Wrapping that one in an array lets the same loop
            // serve both.
            const QJsonArray asked = action == "variants" ? body.value("variants").toArray() : QJsonArray { body };
            if (action == "variants") {
                product.insert("variantAxis1Label", body.value("axis1Label"));
                product.insert("variantAxis2Label", body.value("axis2Label"));
                // Once it has variants, the product holds no stock itself; each variant brings its
                // own initialStock.
                product.insert("currentStock", 0);
                c->products[i] = product;
            }
            QJsonArray made;
            for (const QJsonValue& v : asked) {
                made.append(variantOf(v.toObject(), product));
                c->variants.append(made.last());
            }
            // The answer mirrors the request: an array for "variants", the single record for
            // "variants/add", whose list holds exactly one.
            return FakeResponse::json(action == "variants" ? QJsonValue(made) : made.first(), 201);
        }
        if (action == "parts") {
            QJsonArray made;
            for (const QJsonValue& v : body.value("parts").toArray()) {
                QJsonObject part = v.toObject();
                part.insert("productId", product.value("id"));
                part.insert("currentStock", part.value("initialStock").toDouble());
                // A part that does not say how many pieces make a unit counts as one.
                part.insert("quantityPerUnit", part.value("quantityPerUnit").toDouble(1));
                part.insert("active", true);
                made.append(part);
            }
            product.insert("composed", true);
            // Parts are kept inside their product, not in a list of their own, and a new request
            // replaces the former set.
            product.insert("parts", made);
            c->products[i] = product;
            return FakeResponse::json(made, 201);
        }
        // Must be tested before the general case below, which would take
        // "variants/v1/stock/adjustments" for a change to the variant and merge the body into it.
        if (action.endsWith("/stock/adjustments"))
            return FakeResponse::empty();
        // A variant, a part or a batch of the product: the answer is the record as changed.
        const QString kind = parts.value(1);
        // Null for parts, which are searched inside the product, and for an unknown kind, whose
        // record stays empty and is answered with 404.
        QJsonArray* list = kind == "variants" ? &c->variants : kind == "batches" ? &c->batches : nullptr;
        QJsonObject record;
        qsizetype at = -1;
        if (list) {
            at = demo_story::indexOfId(*list, parts.value(2));
            record = at < 0 ? QJsonObject() : list->at(at).toObject();
        } else if (kind == "parts") {
            for (const QJsonValue& part : product.value("parts").toArray()) {
                if (part.toObject().value("id").toString() == parts.value(2))
                    record = part.toObject();
            }
        }
        if (record.isEmpty())
            return DemoApi::message(404, QStringLiteral("Introuvable."));
        // The path sets the flag first, then the body is merged over the record, so an "active" in
        // the body would win.
        if (parts.value(3) == "deactivate" || parts.value(3) == "reactivate")
            record.insert("active", parts.value(3) == "reactivate");
        for (auto it = body.begin(); it != body.end(); ++it)
            record.insert(it.key(), it.value());
        if (list)
            (*list)[at] = record;
        return FakeResponse::json(record);
    };
    // The three methods share the handler, which tells them apart by r.method and the rest of the
    // path.
    for (const char* method : { "POST", "PUT", "DELETE" })
        server.on(QString::fromLatin1(method), base + "/*", write);
}

// Rates by weight and bulk price changes: accepted and answered, the demo shops sell no jewellery.
void acceptPricing(FakeApiServer& server, DemoApi* api, std::shared_ptr<CatalogueLists> c, const QString& shopId)
{
    const QString weight = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/weight-pricing");
    // Two metals, so that the weight screens show content.
    QJsonArray* rates = &api->store().list(QStringLiteral("weight-rates/") + shopId);
    *rates
        = QJsonArray { QJsonObject { { "id", "rate-or" }, { "name", "Or jaune 18 carats" }, { "pricePerGram", 35000 },
                           { "makingFeeType", "PERCENT" }, { "makingFeeValue", 12 }, { "roundingStep", 500 } },
              QJsonObject { { "id", "rate-argent" }, { "name", "Argent 925" }, { "pricePerGram", 650 },
                  { "makingFeeType", "FIXED" }, { "makingFeeValue", 2000 }, { "roundingStep", 100 } } };
    // Like the rates, a pointer to the shop's list in the store. The handlers capture it by value,
    // so the list must keep its address.
    QJsonArray* items = &api->store().list(QStringLiteral("weight-items/") + shopId);
    server.on("GET", weight + "/rates", [api, rates](const RecordedRequest& r) {
        return api->authorised(r) ? FakeResponse::json(*rates)
                                  : DemoApi::message(401, QStringLiteral("Session expirée."));
    });
    server.on("GET", weight + "/items", [api, items](const RecordedRequest& r) {
        return api->authorised(r) ? FakeResponse::json(*items)
                                  : DemoApi::message(401, QStringLiteral("Session expirée."));
    });
    server.on("POST", weight + "/rates", [rates](const RecordedRequest& r) {
        QJsonObject rate = r.json().toObject();
        // The list only grows here, so its size gives a fresh number: after the two seeded rates,
        // the first one added is rate-3.
        rate.insert("id", QStringLiteral("rate-%1").arg(rates->size() + 1));
        rates->append(rate);
        return FakeResponse::json(rate, 201);
    });
    server.on("PUT", weight + "/items", [items](const RecordedRequest& r) {
        for (const QJsonValue& item : r.json().toObject().value("items").toArray())
            items->append(item);
        return FakeResponse::empty();
    });
    server.on("POST", weight + "/rates/*", [items](const RecordedRequest&) {
        // Reports how many items were considered and changes none, hence the two zeros.
        return FakeResponse::json(QJsonObject { { "considered", items->size() }, { "changed", 0 }, { "failed", 0 } });
    });
    for (const char* method : { "PUT", "DELETE" }) {
        server.on(QString::fromLatin1(method), weight + "/*", [rates](const RecordedRequest& r) {
            // The last segment of the path is the id: "rates/rate-or" gives "rate-or".
            const qsizetype i = demo_story::indexOfId(*rates, r.path.section('/', -1));
            if (r.method == "DELETE" || i < 0)
                return FakeResponse::empty();
            QJsonObject rate = r.json().toObject();
            // The body replaces the whole rate, so the stored id is put back; otherwise a body
            // without one would leave a rate that can no longer be found.
            rate.insert("id", rates->at(i).toObject().value("id"));
            (*rates)[i] = rate;
            return FakeResponse::json(rate);
        });
    }

    server.on("POST", QStringLiteral("/api/shops/") + shopId + QStringLiteral("/price-adjustments"),
        [api, c](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject ask = r.json().toObject();
            // With any other mode the value is an amount added to the price. At 5 percent, 1500
            // becomes 1575; with an amount of 50 it becomes 1550.
            const bool percent = ask.value("mode").toString() == "PERCENT";
            const double value = ask.value("value").toDouble();
            const double step = ask.value("roundingStep").toDouble();
            const QString category = ask.value("category").toString();
            QJsonArray changes;
            for (qsizetype i = 0; i < c->products.size(); ++i) {
                QJsonObject p = c->products.at(i).toObject();
                // An empty category means the whole catalogue, products no longer sold included.
                if (!category.isEmpty() && p.value("category").toString() != category)
                    continue;
                const double old = p.value("salePrice").toDouble();
                double price = percent ? old * (1 + value / 100) : old + value;
                // Rounds to the nearest multiple of the step: 1575 with a step of 100 gives 1600.
                // A step of 0 or less leaves the price as computed and avoids a division by zero.
                if (step > 0)
                    price = std::round(price / step) * step;
                changes.append(QJsonObject { { "productId", p.value("id") }, { "name", p.value("name") },
                    { "oldSalePrice", old }, { "newSalePrice", price } });
                // A dry run computes and returns the same changes but stores none, so it can serve
                // as a preview before the real request.
                if (!ask.value("dryRun").toBool()) {
                    p.insert("salePrice", price);
                    c->products[i] = p;
                }
            }
            return FakeResponse::json(QJsonObject { { "applied", !ask.value("dryRun").toBool() }, { "currency", "XAF" },
                { "changes", changes }, { "skipped", QJsonArray {} } });
        });
}

} // namespace

void installDemoCatalog(DemoApi& demo)
{
    FakeApiServer& server = demo.server();
    DemoApi* api = &demo;
    int number = 0;
    for (const QString& shopId : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        // The number goes up with each shop, so the first in the list becomes shop 1 with the full
        // shelf, and the second the short-stocked grocery.
        const Catalogue seeded = catalogueOf(shopId, ++number);
        DemoStore& store = demo.store();
        // This assignment, like the two after it, replaces the content of the store's list. It
        // comes before the routes are registered, so their first read finds the seeded catalogue.
        demo_story::products(store, shopId) = seeded.products;
        demo_story::variants(store, shopId) = seeded.variants;
        demo_story::batches(store, shopId) = seeded.batches;
        // Each handler holds a share of this object, which keeps it alive after the function
        // returns. The arrays it refers to belong to the store.
        auto catalogue = std::make_shared<CatalogueLists>(CatalogueLists { demo_story::products(store, shopId),
            demo_story::variants(store, shopId), demo_story::batches(store, shopId) });
        const QString base = QStringLiteral("/api/shops/") + shopId;
        server.on("GET", base + QStringLiteral("/products"), [api, catalogue](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            if (r.query.queryItemValue(QStringLiteral("includeInactive")) == QLatin1String("true"))
                return FakeResponse::json(catalogue->products);
            QJsonArray active;
            for (const QJsonValue& p : catalogue->products) {
                // A product without an "active" field counts as active.
                if (p.toObject().value("active").toBool(true))
                    active.append(p);
            }
            return FakeResponse::json(active);
        });
        server.on("GET", base + QStringLiteral("/product-variants"), [api, catalogue](const RecordedRequest& r) {
            return api->authorised(r) ? FakeResponse::json(catalogue->variants)
                                      : DemoApi::message(401, QStringLiteral("Session expirée."));
        });
        server.on("GET", base + QStringLiteral("/stock/batches"), [api, catalogue](const RecordedRequest& r) {
            return api->authorised(r) ? FakeResponse::json(catalogue->batches)
                                      : DemoApi::message(401, QStringLiteral("Session expirée."));
        });
        acceptCatalogueWrites(server, api, catalogue, shopId);
        acceptPricing(server, api, catalogue, shopId);
        // No demo product has a photo.
        server.on("GET", base + QStringLiteral("/products/*"), [](const RecordedRequest&) {
            return DemoApi::message(404, QStringLiteral("Aucune photo pour ce produit."));
        });
    }

    const QString units
        = QStringLiteral("/api/organizations/%1/custom-units").arg(QLatin1String(DemoApi::organizationId));
    // Units belong to the organisation, not to a shop, so they are stored and routed once, outside
    // the loop.
    QJsonArray* customUnits = &demo.store().list(QStringLiteral("custom-units"));
    *customUnits = QJsonArray {
        QJsonObject { { "id", "unit-demo-seau-5" }, { "name", "Seau de 5 L" }, { "decimalQuantity", false },
            { "requiresPackagingSize", false } },
        QJsonObject { { "id", "unit-demo-bassine" }, { "name", "Bassine" }, { "decimalQuantity", false },
            { "requiresPackagingSize", true }, { "packagingSizeLabel", "Nombre de tas dans la bassine" },
            { "retailUnitLabel", "tas" } },
    };
    server.on("GET", units, [api, customUnits](const RecordedRequest& r) {
        return api->authorised(r) ? FakeResponse::json(*customUnits)
                                  : DemoApi::message(401, QStringLiteral("Session expirée."));
    });
    server.on("POST", units, [api, customUnits](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        QJsonObject unit = r.json().toObject();
        // Trimmed for the test alone, so a name made of spaces is refused while a valid one is
        // stored as sent.
        if (unit.value("name").toString().trimmed().isEmpty())
            return DemoApi::message(400, QStringLiteral("Le nom de l'unité est obligatoire."));
        // Numbered from the size of the list: after the two seeded units, the next one is
        // unit-demo-3.
        unit.insert("id", QString(QStringLiteral("unit-demo-") + QString::number(customUnits->size() + 1)));
        customUnits->append(unit);
        return FakeResponse::json(unit, 201);
    });
}
