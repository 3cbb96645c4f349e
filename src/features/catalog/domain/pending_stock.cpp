#include "features/catalog/domain/pending_stock.h"

#include "core/validation/record_fields.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {

const QString kVente = QStringLiteral("SALE_CREATED");
const QString kMouvement = QStringLiteral("STOCK_MOVEMENT_CREATED");
const QString kReception = QStringLiteral("SUPPLIER_ORDER_PARTIAL");

// The records indexed by identifier; a copy is made only at the first correction, and none when the list was
// handed over whole.
template <typename T> class Corrections
{
public:
    explicit Corrections(QList<T> records) : m_travail(std::move(records))
    {
        m_positions.reserve(m_travail.size());
        for (qsizetype i = 0; i < m_travail.size(); ++i)
            m_positions.insert(m_travail.at(i).id, i);
    }
    // Only the records named in `nommes` can be corrected: a long list is walked once, not indexed whole.
    Corrections(QList<T> records, const QSet<QString>& nommes) : m_travail(std::move(records))
    {
        for (qsizetype i = 0; i < m_travail.size(); ++i) {
            if (nommes.contains(m_travail.at(i).id))
                m_positions.insert(m_travail.at(i).id, i);
        }
    }

    const T* trouver(const QString& id) const
    {
        const auto it = m_positions.constFind(id);
        return it == m_positions.cend() ? nullptr : &m_travail.at(*it);
    }
    void remplacer(const QString& id, T record)
    {
        const auto it = m_positions.constFind(id);
        if (it == m_positions.cend())
            return;
        m_travail[*it] = std::move(record);
    }
    QList<T> resultat() { return std::move(m_travail); }

private:
    QList<T> m_travail;
    QHash<QString, qsizetype> m_positions;
};

// The items of a sale that are JSON objects; anything but a list has none.
QList<QJsonObject> articles(const QJsonObject& payload)
{
    QList<QJsonObject> out;
    const QJsonValue items = payload.value(QStringLiteral("items"));
    if (!items.isArray())
        return out;
    for (const QJsonValue& item : items.toArray()) {
        if (item.isObject())
            out.append(item.toObject());
    }
    return out;
}

std::optional<QString> texteDe(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

double quantiteDe(const QJsonObject& json)
{
    return champs::nombreOu(json, QStringLiteral("quantity"), 0);
}

Product avecStock(const Product& p, double stock)
{
    ProductChanges changes;
    changes.currentStock = stock;
    return p.copy(changes);
}

// Complete units arriving (positive) or leaving: a composed product moves its parts.
Product avecUnites(const Product& p, double unites)
{
    return p.composed ? p.copyWithPartsDelta(unites) : avecStock(p, p.currentStock + unites);
}

void appliquerVente(Corrections<Product>& produits, const QJsonObject& payload)
{
    for (const QJsonObject& item : articles(payload)) {
        const std::optional<QString> productId = texteDe(item, QStringLiteral("productId"));
        const Product* p = productId ? produits.trouver(*productId) : nullptr;
        if (!p)
            continue;
        const double q = quantiteDe(item);
        if (q == 0)
            continue;
        if (const auto partId = texteDe(item, QStringLiteral("partId"))) {
            produits.remplacer(*productId, p->copyWithPartStock(*partId, -q));
        } else if (!texteDe(item, QStringLiteral("variantId"))) {
            produits.remplacer(*productId, avecUnites(*p, -q));
        } else if (p->variantStock) {
            ProductChanges changes;
            changes.variantStock = *p->variantStock - q;
            changes.variantCount = p->variantCount.value_or(0);
            produits.remplacer(*productId, p->copy(changes));
        }
    }
}

void appliquerMouvement(Corrections<Product>& produits, const QJsonObject& payload)
{
    const std::optional<QString> productId = texteDe(payload, QStringLiteral("productId"));
    const Product* p = productId ? produits.trouver(*productId) : nullptr;
    if (!p)
        return;
    const QString kind = payload.value(QStringLiteral("kind")).toString();
    const double q = quantiteDe(payload);
    if (kind == QLatin1String("ENTRY")) {
        produits.remplacer(*productId, avecUnites(*p, q));
    } else if (kind == QLatin1String("EXIT") || kind == QLatin1String("LOSS")) {
        produits.remplacer(*productId, avecStock(*p, p->currentStock - q));
    } else if (kind == QLatin1String("ADJUSTMENT")) {
        if (const auto compte = champs::nombreOptionnel(payload, QStringLiteral("countedQuantity")))
            produits.remplacer(*productId, avecStock(*p, *compte));
    } else if (kind == QLatin1String("COMPOSED_ADJUSTMENT")) {
        const auto unites = champs::nombreOptionnel(payload, QStringLiteral("countedCompleteUnits"));
        if (unites && p->composed)
            produits.remplacer(*productId, p->copyWithCountedCompleteUnits(*unites));
    } else if (kind == QLatin1String("SERIAL_INVENTORY")) {
        const QJsonValue numeros = payload.value(QStringLiteral("serialNumbers"));
        if (numeros.isArray())
            produits.remplacer(*productId, avecStock(*p, double(numeros.toArray().size())));
    }
}

void appliquerReception(Corrections<Product>& produits, const QJsonObject& payload)
{
    const QJsonValue delta = payload.value(QStringLiteral("stockDelta"));
    if (!delta.isObject())
        return;
    const QJsonObject parProduit = delta.toObject();
    for (auto it = parProduit.begin(); it != parProduit.end(); ++it) {
        const Product* p = produits.trouver(it.key());
        if (!p)
            continue;
        const double d = champs::nombreOu(parProduit, it.key(), 0);
        if (d != 0)
            produits.remplacer(it.key(), avecUnites(*p, d));
    }
}

bool sansRienACorriger(const QList<PendingOperation>& operations, qsizetype records)
{
    return operations.isEmpty() || records == 0;
}

// What the sales waiting name: a shop's 40,000 variants or parts are indexed only by the few the sales sold, never
// whole, and not at all when they sell none.
struct NamedBySales
{
    QSet<QString> products; // sold as complete units: no variant, no part
    QSet<QString> variants;
    QSet<QString> parts;
};

NamedBySales namedBySales(const QList<PendingOperation>& operations)
{
    NamedBySales named;
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            if (const auto partId = texteDe(item, QStringLiteral("partId"))) {
                named.parts.insert(*partId);
                continue;
            }
            const QJsonValue variante = item.value(QStringLiteral("variantId"));
            if (const auto variantId = texteDe(item, QStringLiteral("variantId")))
                named.variants.insert(*variantId);
            if (!variante.isUndefined() && !variante.isNull())
                continue;
            if (const auto productId = texteDe(item, QStringLiteral("productId")))
                named.products.insert(*productId);
        }
    }
    return named;
}

} // namespace

QList<Product> produitsAvecStockEnAttente(const QList<PendingOperation>& operations, QList<Product> produits)
{
    if (sansRienACorriger(operations, produits.size()))
        return produits;
    Corrections<Product> travail(std::move(produits), produitsTouchesParLesGestes(operations));
    for (const PendingOperation& operation : operations) {
        if (operation.operationType == kVente)
            appliquerVente(travail, operation.payload);
        else if (operation.operationType == kMouvement)
            appliquerMouvement(travail, operation.payload);
        else if (operation.operationType == kReception)
            appliquerReception(travail, operation.payload);
    }
    return travail.resultat();
}

QList<ProductVariant> variantsAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductVariant>& variantes)
{
    if (sansRienACorriger(operations, variantes.size()))
        return variantes;
    const QSet<QString> nommees = namedBySales(operations).variants;
    if (nommees.isEmpty())
        return variantes;
    Corrections<ProductVariant> travail(variantes, nommees);
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            const std::optional<QString> variantId = texteDe(item, QStringLiteral("variantId"));
            const ProductVariant* v = variantId ? travail.trouver(*variantId) : nullptr;
            if (!v)
                continue;
            const double q = quantiteDe(item);
            if (q == 0)
                continue;
            ProductVariant corrigee = *v;
            corrigee.currentStock -= q;
            travail.remplacer(*variantId, std::move(corrigee));
        }
    }
    return travail.resultat();
}

QList<ProductPart> morceauxAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductPart>& morceaux)
{
    if (sansRienACorriger(operations, morceaux.size()))
        return morceaux;
    const NamedBySales named = namedBySales(operations);
    // A part moves when it is sold itself, or when its product is sold as complete units.
    QSet<QString> touches = named.parts;
    QHash<QString, QStringList> parProduit;
    for (const ProductPart& part : morceaux) {
        if (named.products.contains(part.productId)) {
            parProduit[part.productId].append(part.id);
            touches.insert(part.id);
        }
    }
    if (touches.isEmpty())
        return morceaux;
    Corrections<ProductPart> travail(morceaux, touches);
    auto retirer = [&travail](const QString& id, double quantite) {
        if (const ProductPart* part = travail.trouver(id)) {
            ProductPart corrige = *part;
            corrige.currentStock -= quantite;
            travail.remplacer(id, std::move(corrige));
        }
    };
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            const double q = quantiteDe(item);
            if (q == 0)
                continue;
            if (const auto partId = texteDe(item, QStringLiteral("partId"))) {
                retirer(*partId, q);
                continue;
            }
            const QJsonValue variante = item.value(QStringLiteral("variantId"));
            if (!variante.isUndefined() && !variante.isNull())
                continue;
            const std::optional<QString> productId = texteDe(item, QStringLiteral("productId"));
            if (!productId)
                continue;
            // A complete unit sold consumes one set of its parts.
            for (const QString& id : parProduit.value(*productId)) {
                const ProductPart* part = travail.trouver(id);
                retirer(id, part->quantityPerUnit * q);
            }
        }
    }
    return travail.resultat();
}

QList<StockBatch> lotsAvecStockEnAttente(const QList<PendingOperation>& operations, const QList<StockBatch>& lots)
{
    if (sansRienACorriger(operations, lots.size()))
        return lots;
    // Only the batches of the products the sales name are walked for them.
    QSet<QString> vendus;
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            if (const auto productId = texteDe(item, QStringLiteral("productId")))
                vendus.insert(*productId);
        }
    }
    if (vendus.isEmpty())
        return lots;
    QList<double> reste;
    reste.reserve(lots.size());
    QHash<QString, QList<qsizetype>> parProduit;
    for (qsizetype i = 0; i < lots.size(); ++i) {
        reste.append(lots.at(i).quantity);
        if (vendus.contains(lots.at(i).productId))
            parProduit[lots.at(i).productId].append(i);
    }
    bool pris = false;
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            double q = quantiteDe(item);
            if (!(q > 0) || texteDe(item, QStringLiteral("partId")))
                continue;
            const std::optional<QString> productId = texteDe(item, QStringLiteral("productId"));
            if (!productId)
                continue;
            const std::optional<QString> variantId = texteDe(item, QStringLiteral("variantId"));
            QList<qsizetype> candidats;
            for (qsizetype i : parProduit.value(*productId)) {
                if (lots.at(i).variantId == variantId)
                    candidats.append(i);
            }
            std::stable_sort(candidats.begin(), candidats.end(),
                [&lots](qsizetype a, qsizetype b) { return premierExpirePremierSorti(lots.at(a), lots.at(b)); });
            for (qsizetype i : candidats) {
                if (!(q > 0))
                    break;
                if (!(reste.at(i) > 0))
                    continue;
                const double prise = std::min(q, reste.at(i));
                reste[i] -= prise;
                q -= prise;
                pris = true;
            }
        }
    }
    if (!pris)
        return lots;
    QList<StockBatch> out;
    out.reserve(lots.size());
    for (qsizetype i = 0; i < lots.size(); ++i)
        out.append(lots.at(i).copyWithQuantity(reste.at(i)));
    return out;
}

QSet<QString> produitsTouchesParLesGestes(const QList<PendingOperation>& operations)
{
    QSet<QString> ids;
    for (const PendingOperation& operation : operations) {
        if (const auto productId = texteDe(operation.payload, QStringLiteral("productId")))
            ids.insert(*productId);
        for (const QJsonObject& item : articles(operation.payload)) {
            if (const auto productId = texteDe(item, QStringLiteral("productId")))
                ids.insert(*productId);
        }
        const QJsonValue delta = operation.payload.value(QStringLiteral("stockDelta"));
        if (delta.isObject()) {
            const QStringList cles = delta.toObject().keys();
            for (const QString& cle : cles)
                ids.insert(cle);
        }
    }
    return ids;
}

QSet<QString> numerosVendusEnAttente(const QList<PendingOperation>& operations, const QString& productId)
{
    QSet<QString> vendus;
    for (const PendingOperation& operation : operations) {
        if (operation.operationType != kVente)
            continue;
        for (const QJsonObject& item : articles(operation.payload)) {
            if (texteDe(item, QStringLiteral("productId")) != productId)
                continue;
            for (const QJsonValue& numero : item.value(QStringLiteral("serialNumbers")).toArray())
                if (numero.isString())
                    vendus.insert(numero.toString());
        }
    }
    return vendus;
}

QStringList typesDesGestesDeStock()
{
    return { kMouvement, kVente, kReception };
}
