/*
 * Serves the starter products a new shop can pick from, according to its business sector. One GET
 * route is installed on the demo's server; it checks the session, takes the sector code out of the
 * path and answers the matching fixed list. Nothing is read from or written to the store.
 */
#include "demo/demo_suggestions.h"

#include "demo_api.h"
#include "fake_api_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The name and category go through fromUtf8 because they carry accents, while the unit is a plain
// ASCII code. Left to its defaults, a product is counted by the piece, without serial numbers, and
// is not a service.
QJsonObject proposition(
    const char* name, const char* category, const char* unit = "PIECE", bool serial = false, bool service = false)
{
    return { { "name", QString::fromUtf8(name) }, { "category", QString::fromUtf8(category) },
        { "unitCode", QString::fromLatin1(unit) }, { "tracksSerialNumbers", serial }, { "isService", service } };
}

QJsonArray propositions(const QString& sector)
{
    if (sector == QLatin1String("ALIMENTATION"))
        return { proposition("Riz parfumé 25 kg", "Alimentation", "SAC"),
            proposition("Huile végétale 1 L", "Alimentation", "LITRE"),
            proposition("Sucre en morceaux 1 kg", "Alimentation"), proposition("Lait concentré sucré", "Alimentation"),
            proposition("Savon de ménage", "Hygiène & Santé"),
            proposition("Eau minérale 1,5 L", "Boissons", "BOUTEILLE"), proposition("Jus de fruits 1 L", "Boissons"),
            proposition("Livraison à domicile", "Services", "PIECE", false, true) };
    if (sector == QLatin1String("QUINCAILLERIE"))
        return { proposition("Ciment 50 kg", "Matériaux", "SAC"), proposition("Pointes 70 mm", "Quincaillerie", "KG"),
            proposition("Tuyau PVC 1 m", "Plomberie", "METRE") };
    if (sector == QLatin1String("COSMETIQUE"))
        return { proposition("Crème hydratante", "Beauté"), proposition("Mèches brésiliennes", "Beauté"),
            proposition("Tondeuse électrique", "Appareils", "PIECE", true) };
    // A sector without a list gets an empty array, so the route still answers normally instead of
    // with an error.
    return {};
}

} // namespace

void installDemoSuggestions(DemoApi& demo)
{
    // The handler keeps a reference to the demo, which must outlive the server's routes.
    demo.server().on("GET", "/api/organizations/business-sectors/*", [&demo](const RecordedRequest& r) {
        if (!demo.authorised(r))
            return demo.message(401, QStringLiteral("Session expirée."));
        // /api/organizations/business-sectors/{sector}/products
        const QString sector = r.path.section('/', 4, 4);
        // The route's wildcard also lets other endings through, so the part after the sector is
        // checked here.
        if (r.path.section('/', 5, 5) != QLatin1String("products"))
            return demo.message(404, QStringLiteral("Introuvable"));
        return FakeResponse::json(propositions(sector));
    });
}
