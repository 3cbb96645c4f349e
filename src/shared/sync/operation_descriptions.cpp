#include "shared/sync/operation_descriptions.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/sync/sync_queue_service.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {

const QString tiret = QStringLiteral(" — ");

std::optional<QString> texteOperationDescriptions(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<double> nombre(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double read = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return std::nullopt;
    return read;
}

std::optional<QString> nomDuProduit(const QJsonObject& payload, const NomsDesProduits& noms)
{
    const std::optional<QString> id = texteOperationDescriptions(payload.value(QStringLiteral("productId")));
    if (!id || !noms.contains(*id))
        return std::nullopt;
    return noms.value(*id);
}

// Either part alone when the other is missing.
std::optional<QString> joindre(const std::optional<QString>& first, const std::optional<QString>& second)
{
    if (first && second)
        return *first + tiret + *second;
    return first ? first : second;
}

QString accorde(const QString& word, double quantity)
{
    return std::abs(quantity) >= 2 ? word + QLatin1Char('s') : word;
}

std::optional<QString> gesteStock(const QJsonObject& payload)
{
    const QString kind = payload.value(QStringLiteral("kind")).toString();
    const auto quantite = [&](const QString& mot) -> std::optional<QString> {
        const std::optional<double> q = nombre(payload.value(QStringLiteral("quantity")));
        if (!q)
            return std::nullopt;
        return formatQuantity(*q) + QLatin1Char(' ') + accorde(mot, *q);
    };
    if (kind == QLatin1String("ENTRY"))
        return quantite(QStringLiteral("ajouté"));
    if (kind == QLatin1String("EXIT"))
        return quantite(QStringLiteral("retiré"));
    if (kind == QLatin1String("LOSS"))
        return quantite(QStringLiteral("perdu"));
    if (kind == QLatin1String("ADJUSTMENT")) {
        const std::optional<double> counted = nombre(payload.value(QStringLiteral("countedQuantity")));
        if (!counted)
            return std::nullopt;
        return QStringLiteral("compté : ") + formatQuantity(*counted);
    }
    if (kind == QLatin1String("COMPOSED_ADJUSTMENT")) {
        const std::optional<double> units = nombre(payload.value(QStringLiteral("countedCompleteUnits")));
        if (!units)
            return std::nullopt;
        return QStringLiteral("compté : ") + formatQuantity(*units) + QLatin1Char(' ')
            + accorde(QStringLiteral("entier"), *units);
    }
    if (kind == QLatin1String("SERIAL_INVENTORY")) {
        const QJsonValue serials = payload.value(QStringLiteral("serialNumbers"));
        if (!serials.isArray())
            return std::nullopt;
        const qsizetype count = serials.toArray().size();
        if (count == 1)
            return QStringLiteral("1 numéro scanné");
        return QString::number(count) + QStringLiteral(" numéros scannés");
    }
    return std::nullopt;
}

std::optional<QString> detailVente(const QJsonObject& payload, const NomsDesProduits& noms)
{
    const QJsonValue items = payload.value(QStringLiteral("items"));
    if (!items.isArray() || items.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray lines = items.toArray();
    QStringList names;
    for (const QJsonValue& line : lines) {
        const std::optional<QString> name = nomDuProduit(line.toObject(), noms);
        if (name && !names.contains(*name))
            names.append(*name);
    }
    if (names.isEmpty())
        return lines.size() == 1 ? QStringLiteral("1 article")
                                 : QString::number(lines.size()) + QStringLiteral(" articles");
    if (names.size() <= 2)
        return names.join(QStringLiteral(", "));
    const qsizetype others = names.size() - 2;
    return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" et ") + QString::number(others)
        + (others == 1 ? QStringLiteral(" autre") : QStringLiteral(" autres"));
}

// Whole quantities without decimals, others as a plain decimal number with a point.
QString quantiteBrute(double quantity)
{
    if (quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', 15);
}

// The product name, then " — " and `suite` when it is known; no line without the name.
std::optional<QString> nomPuis(
    const QJsonObject& payload, const NomsDesProduits& noms, const std::optional<QString>& suite)
{
    const std::optional<QString> name = nomDuProduit(payload, noms);
    return name && suite ? joindre(name, suite) : name;
}

std::optional<QString> detailLot(const QJsonObject& payload, const NomsDesProduits& noms)
{
    const std::optional<double> quantity
        = nombre(payload.value(QStringLiteral("batch")).toObject().value(QStringLiteral("quantity")));
    return nomPuis(payload, noms,
        quantity ? std::optional<QString>(quantiteBrute(*quantity) + QStringLiteral(" reçus")) : std::nullopt);
}

std::optional<QString> detailDeclinaison(const QJsonObject& payload, const NomsDesProduits& noms)
{
    return nomPuis(payload, noms,
        texteOperationDescriptions(
            payload.value(QStringLiteral("variant")).toObject().value(QStringLiteral("axis1Value"))));
}

std::optional<QString> detailNom(const QJsonObject& payload, const NomsDesProduits&)
{
    return texteOperationDescriptions(payload.value(QStringLiteral("name")));
}

const QString avertissementGeneral = QStringLiteral(
    "Cette donnée n’est jamais arrivée au serveur et n’existe que sur ce téléphone. L’abandonner l’efface "
    "définitivement — les chiffres de ce téléphone redeviendront ceux de la boutique.");

DescriptionsDOperations construireStandard()
{
    const QString vente = QStringLiteral(
        "Cette vente n’est jamais arrivée au serveur. L’abandonner l’efface définitivement : elle ne comptera ni "
        "dans le chiffre d’affaires, ni dans la caisse, ni dans le crédit du client — et le stock vendu ne sera "
        "pas déduit. Le client, lui, est déjà reparti avec la marchandise.");
    const QString argent = QStringLiteral(
        "Ce mouvement d’argent n’est jamais arrivé au serveur. L’abandonner l’efface définitivement : l’argent "
        "sorti ou reçu ne figurera plus nulle part, ni dans la caisse, ni dans vos comptes.");
    const QString caisse = QStringLiteral(
        "Cette caisse n’est jamais arrivée au serveur. L’abandonner l’efface définitivement : la journée restera "
        "sans ouverture ni comptage, et les ventes qu’elle portait apparaîtront hors caisse.");
    const auto produit
        = [](const QJsonObject& payload, const NomsDesProduits& noms) { return nomDuProduit(payload, noms); };
    const auto mouvement = [](const QJsonObject& payload, const NomsDesProduits& noms) {
        return joindre(nomDuProduit(payload, noms), gesteStock(payload));
    };

    struct Ligne
    {
        const char* type;
        QString libelle;
        std::optional<QString> avertissement = std::nullopt;
        decltype(DescriptionDOperation::detail) detail = {};
    };
    const QList<Ligne> lignes {
        { "SALE_CREATED", QStringLiteral("Vente"), vente, detailVente },
        { "STOCK_MOVEMENT_CREATED", QStringLiteral("Correction de stock"), std::nullopt, mouvement },
        { "EXPENSE_RECORDED", QStringLiteral("Sortie d’argent"), argent },
        { "CASH_SESSION_OPENED", QStringLiteral("Ouverture de caisse"), caisse },
        { "CASH_SESSION_CLOSED", QStringLiteral("Clôture de caisse"), caisse },
        { "PRODUCT_CREATED", QStringLiteral("Nouveau produit"), std::nullopt, detailNom },
        { "PARTS_DECLARED", QStringLiteral("Morceaux d’un produit"), std::nullopt, produit },
        { "BATCH_TRACKING_ENABLED", QStringLiteral("Suivi des lots d’un produit"), std::nullopt, produit },
        { "BATCH_RECEIVED", QStringLiteral("Lot reçu (péremption)"), std::nullopt, detailLot },
        { "VARIANTS_DECLARED", QStringLiteral("Déclinaisons d’un produit"), std::nullopt, produit },
        { "VARIANT_ADDED", QStringLiteral("Nouvelle déclinaison"), std::nullopt, detailDeclinaison },
        { "CUSTOMER_CREATED", QStringLiteral("Nouveau client"), std::nullopt, detailNom },
        { "CUSTOMER_REMINDER_RECORDED", QStringLiteral("Relance d’un client") },
        { "LAYAWAY_PAYMENT_RECORDED", QStringLiteral("Versement d’épargne"), argent },
        { "SUPPLIER_CREATED", QStringLiteral("Nouveau fournisseur") },
        { "SUPPLIER_UPDATED", QStringLiteral("Fiche fournisseur modifiée") },
        { "SUPPLIER_DEACTIVATED", QStringLiteral("Fournisseur retiré") },
        { "SUPPLIER_REACTIVATED", QStringLiteral("Fournisseur remis") },
        { "SUPPLIER_ORDER_CREATED", QStringLiteral("Commande fournisseur") },
        { "SUPPLIER_ORDER_UPDATED", QStringLiteral("Commande fournisseur modifiée") },
        { "SUPPLIER_ORDER_SENT", QStringLiteral("Commande fournisseur envoyée") },
        { "SUPPLIER_ORDER_RECEIVED", QStringLiteral("Réception fournisseur") },
        { "SUPPLIER_ORDER_PARTIAL", QStringLiteral("Réception partielle") },
        { "SUPPLIER_ORDER_CANCELLED", QStringLiteral("Commande fournisseur annulée") },
        { "SUPPLIER_ORDER_CLOSED", QStringLiteral("Commande fournisseur clôturée") },
        { "SUPPLIER_INVOICE_CREATED", QStringLiteral("Facture fournisseur") },
        { "SUPPLIER_INVOICE_CANCELLED", QStringLiteral("Facture fournisseur annulée") },
        { "SUPPLIER_PAYMENT_RECORDED", QStringLiteral("Règlement fournisseur"), argent },
        { "MOBILE_MONEY_CHECK_MARKED", QStringLiteral("Pointage Mobile Money") },
        { "SALARY_ADVANCE_GIVEN", QStringLiteral("Avance sur salaire"), argent },
        { "ATTENDANCE_STARTED", QStringLiteral("Début de journée (présence)") },
        { "ATTENDANCE_ENDED", QStringLiteral("Fin de journée (présence)") },
    };
    DescriptionsDOperations descriptions;
    for (const Ligne& ligne : lignes)
        descriptions.add(QString::fromLatin1(ligne.type), { ligne.libelle, ligne.avertissement, ligne.detail });
    return descriptions;
}

} // namespace

const DescriptionsDOperations& DescriptionsDOperations::standard()
{
    static const DescriptionsDOperations table = construireStandard();
    return table;
}

void DescriptionsDOperations::add(const QString& operationType, DescriptionDOperation description)
{
    m_types.insert(operationType, std::move(description));
}

QString DescriptionsDOperations::libelle(const QString& operationType) const
{
    const auto it = m_types.constFind(operationType);
    return it == m_types.cend() ? operationType : it->libelle;
}

QString DescriptionsDOperations::avertissement(const QString& operationType) const
{
    const auto it = m_types.constFind(operationType);
    if (it == m_types.cend() || !it->avertissement)
        return avertissementGeneral;
    return *it->avertissement;
}

std::optional<QString> DescriptionsDOperations::detail(
    const PendingOperation& operation, const NomsDesProduits& noms) const
{
    const auto it = m_types.constFind(operation.operationType);
    if (it == m_types.cend() || !it->detail)
        return std::nullopt;
    return it->detail(operation.payload, noms);
}

const Provider<DescriptionsDOperations> descriptionsDOperationsProvider("descriptionsDOperationsProvider",
    [](ProviderContainer&) { return std::make_unique<DescriptionsDOperations>(DescriptionsDOperations::standard()); });

QString libelleOperation(const QString& operationType)
{
    return DescriptionsDOperations::standard().libelle(operationType);
}

QString avertissementAbandon(const QString& operationType)
{
    return DescriptionsDOperations::standard().avertissement(operationType);
}

QString ligneDernierEnvoi(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return QStringLiteral("Ce téléphone n’a encore jamais rien envoyé au serveur.");
    return QStringLiteral("Dernier envoi réussi : ") + formatDateTime(instant->toLocalTime()) + QLatin1Char('.');
}
