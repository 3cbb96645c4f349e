/*
 * Decodes the stock movements sent by the server and supplies the French labels for their codes.
 * Decoding keeps type and lossReason as raw text, and the label functions translate them only on
 * request, so a code the tables do not know does not make a movement unreadable. The two tables
 * also serve as ordered lists of choices.
 */
#include "features/inventory/domain/stock_movement.h"

#include "core/formatting/libelles.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

StockMovement StockMovement::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = StockMovement;
    // The wrapper is the contract with the server: requis marks a key that must be present, champ
    // one that may be missing and leaves its optional empty. Changing a champ to requis would make
    // older or partial replies fail. The list is built once and reused for each movement.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("shopId", &R::shopId),
        requis("productId", &R::productId), requis("type", &R::type), requis("quantityChange", &R::quantityChange),
        champ("note", &R::note), champ("lossReason", &R::lossReason), champ("transferId", &R::transferId),
        champ("relatedShopId", &R::relatedShopId), requis("balanceAfter", &R::balanceAfter),
        enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt),
        champ("recordedByUserId", &R::recordedByUserId), champ("recordedByUserEmail", &R::recordedByUserEmail),
        champ("productName", &R::productName), champ("unitCost", &R::unitCost) };
    return lire(json, champs);
}

// Passes fromJson as the decoder for each element, so a list follows the same required-key rules
// as a single movement.
QList<StockMovement> StockMovement::listFromJson(const QJsonArray& list)
{
    return listeDe<StockMovement>(QJsonValue(list), &StockMovement::fromJson);
}

const QList<LibelleDeCode>& typesDeMouvement()
{
    // Codes are matched as text, so they must stay exactly as the server writes them; the labels
    // can be reworded freely. The table is static, which keeps the returned reference valid after
    // the call.
    static const QList<LibelleDeCode> table {
        { QStringLiteral("SALE"), QStringLiteral("Vente") },
        { QStringLiteral("SALE_CANCELLED"), QStringLiteral("Annulation de vente") },
        { QStringLiteral("CUSTOMER_RETURN"), QStringLiteral("Retour client") },
        { QStringLiteral("INITIAL_STOCK"), QStringLiteral("Stock de départ") },
        { QStringLiteral("MANUAL_IN"), QStringLiteral("Entrée de stock") },
        { QStringLiteral("SUPPLIER_RECEIPT"), QStringLiteral("Réception fournisseur") },
        { QStringLiteral("MANUAL_OUT"), QStringLiteral("Sortie de stock") },
        { QStringLiteral("LOSS"), QStringLiteral("Perte") },
        { QStringLiteral("ADJUSTMENT"), QStringLiteral("Ajustement (inventaire)") },
        { QStringLiteral("TRANSFER_OUT"), QStringLiteral("Transfert (sortie)") },
        { QStringLiteral("TRANSFER_IN"), QStringLiteral("Transfert (entrée)") },
    };
    return table;
}

QString libelleDuTypeDeMouvement(const QString& code)
{
    // For example, "MANUAL_IN" gives "Entrée de stock".
    return libelleDe(typesDeMouvement(), code);
}

const QList<LibelleDeCode>& raisonsDePerte()
{
    // Order matters here: putting another reason first would change the preselected choice.
    static const QList<LibelleDeCode> table {
        { QStringLiteral("AVARIE"), QStringLiteral("Avarie") },
        { QStringLiteral("CASSE"), QStringLiteral("Casse") },
        { QStringLiteral("VOL"), QStringLiteral("Vol") },
    };
    return table;
}

QString libelleDeLaRaisonDePerte(const QString& code)
{
    return libelleDe(raisonsDePerte(), code);
}
