#include "features/inventory/domain/stock_movement.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

using namespace champs;

namespace {

QString libelleDans(const QList<LibelleDeCode>& table, const QString& code)
{
    for (const LibelleDeCode& entry : table) {
        if (entry.first == code)
            return entry.second;
    }
    return code;
}

} // namespace

StockMovement StockMovement::fromJson(const QJsonObject& json)
{
    StockMovement m;
    m.id = texte(json, QStringLiteral("id"));
    m.shopId = texte(json, QStringLiteral("shopId"));
    m.productId = texte(json, QStringLiteral("productId"));
    m.type = texte(json, QStringLiteral("type"));
    m.quantityChange = nombre(json, QStringLiteral("quantityChange"));
    m.note = texteOptionnel(json, QStringLiteral("note"));
    m.lossReason = texteOptionnel(json, QStringLiteral("lossReason"));
    m.transferId = texteOptionnel(json, QStringLiteral("transferId"));
    m.relatedShopId = texteOptionnel(json, QStringLiteral("relatedShopId"));
    m.balanceAfter = nombre(json, QStringLiteral("balanceAfter"));
    m.recordedAt = instant(json, QStringLiteral("recordedAt")).toLocalTime();
    m.recordedByUserId = texteOptionnel(json, QStringLiteral("recordedByUserId"));
    m.recordedByUserEmail = texteOptionnel(json, QStringLiteral("recordedByUserEmail"));
    m.productName = texteOptionnel(json, QStringLiteral("productName"));
    m.unitCost = nombreOptionnel(json, QStringLiteral("unitCost"));
    return m;
}

QList<StockMovement> StockMovement::listFromJson(const QJsonArray& list)
{
    QList<StockMovement> movements;
    movements.reserve(list.size());
    for (const QJsonValue& element : list) {
        if (!element.isObject())
            throw ArgumentError(QStringLiteral("Un mouvement de stock reçu n'est pas un objet."));
        movements.append(fromJson(element.toObject()));
    }
    return movements;
}

const QList<LibelleDeCode>& typesDeMouvement()
{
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
    return libelleDans(typesDeMouvement(), code);
}

const QList<LibelleDeCode>& raisonsDePerte()
{
    static const QList<LibelleDeCode> table {
        { QStringLiteral("AVARIE"), QStringLiteral("Avarie") },
        { QStringLiteral("CASSE"), QStringLiteral("Casse") },
        { QStringLiteral("VOL"), QStringLiteral("Vol") },
    };
    return table;
}

QString libelleDeLaRaisonDePerte(const QString& code)
{
    return libelleDans(raisonsDePerte(), code);
}
