/*
 * Holds the table that gives each queued operation type its French label, its warning before
 * abandonment and, where a feature supplied them, the functions that read its payload. The
 * standard table is built once with labels and warnings but no payload functions. The provider
 * hands out a copy of it, on which `describe` can attach those functions without touching the
 * standard one. Lookups go by type code and have a fallback for a missing entry: the code as
 * label, the general warning, no products or no detail. The free functions at the end read the
 * standard table directly or help compose detail lines.
 */
#include "shared/sync/operation_descriptions.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/sync/sync_queue_service.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {

const QString tiret = QStringLiteral(" — ");

// Used both for a type the table does not know and for a known type that has no warning of its
// own.
const QString avertissementGeneral = QStringLiteral(
    "Cette donnée n’est jamais arrivée au serveur et n’existe que sur ce téléphone. L’abandonner l’efface "
    "définitivement — les chiffres de ce téléphone redeviendront ceux de la boutique.");

// The label and the warning of each type; the detail lines are the features' own, read from their payloads.
DescriptionsDOperations construireStandard()
{
    const QString vente = QStringLiteral(
        "Cette vente n’est jamais arrivée au serveur. L’abandonner l’efface définitivement : elle ne comptera ni "
        "dans le chiffre d’affaires, ni dans la caisse, ni dans le crédit du client — et le stock vendu ne sera "
        "pas déduit. Le client, lui, est déjà reparti avec la marchandise.");
    // Shared by the types that record money paid or received: expenses, layaway payments, supplier
    // payments and salary advances.
    const QString argent = QStringLiteral(
        "Ce mouvement d’argent n’est jamais arrivé au serveur. L’abandonner l’efface définitivement : l’argent "
        "sorti ou reçu ne figurera plus nulle part, ni dans la caisse, ni dans vos comptes.");
    // Shared by the opening and the closing of a cash session.
    const QString caisse = QStringLiteral(
        "Cette caisse n’est jamais arrivée au serveur. L’abandonner l’efface définitivement : la journée restera "
        "sans ouverture ni comptage, et les ventes qu’elle portait apparaîtront hors caisse.");

    struct Ligne
    {
        const char* type;
        QString libelle;
        // The default lets a row stop after its label; such a type then gets the general warning.
        std::optional<QString> avertissement = std::nullopt;
    };
    // The first column is the lookup key and must equal the operation's `operationType` character
    // for character. A mistyped code raises no error: the operation simply shows its raw code and
    // the general warning. Were a code listed twice, the later row would win.
    const QList<Ligne> lignes {
        { "SALE_CREATED", QStringLiteral("Vente"), vente },
        { "STOCK_MOVEMENT_CREATED", QStringLiteral("Correction de stock") },
        { "EXPENSE_RECORDED", QStringLiteral("Sortie d’argent"), argent },
        { "CASH_SESSION_OPENED", QStringLiteral("Ouverture de caisse"), caisse },
        { "CASH_SESSION_CLOSED", QStringLiteral("Clôture de caisse"), caisse },
        { "PRODUCT_CREATED", QStringLiteral("Nouveau produit") },
        { "PARTS_DECLARED", QStringLiteral("Morceaux d’un produit") },
        { "BATCH_TRACKING_ENABLED", QStringLiteral("Suivi des lots d’un produit") },
        { "BATCH_RECEIVED", QStringLiteral("Lot reçu (péremption)") },
        { "VARIANTS_DECLARED", QStringLiteral("Déclinaisons d’un produit") },
        { "VARIANT_ADDED", QStringLiteral("Nouvelle déclinaison") },
        { "CUSTOMER_CREATED", QStringLiteral("Nouveau client") },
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
    // The empty last member leaves the detail function unset, so these types have no detail line
    // until `describe` gives them one.
    for (const Ligne& ligne : lignes)
        descriptions.add(QString::fromLatin1(ligne.type), { ligne.libelle, ligne.avertissement, {} });
    return descriptions;
}

} // namespace

const DescriptionsDOperations& DescriptionsDOperations::standard()
{
    // Built on the first call, and C++ guarantees that concurrent first calls wait for that single
    // construction. It is const from then on, so references to it stay valid and unchanged while
    // the program runs.
    static const DescriptionsDOperations table = construireStandard();
    return table;
}

void DescriptionsDOperations::add(const QString& operationType, DescriptionDOperation description)
{
    // Replaces the whole entry, detail and product functions included. Calling this after
    // `describe` for the same type therefore loses what `describe` set, unless the new description
    // carries it.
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
    // The iterator is tested first, since an end iterator must not be dereferenced.
    if (it == m_types.cend() || !it->avertissement)
        return avertissementGeneral;
    return *it->avertissement;
}

void DescriptionsDOperations::describe(const QString& operationType, decltype(DescriptionDOperation::detail) detail,
    decltype(DescriptionDOperation::produits) produits)
{
    // The subscript creates an empty entry when the type is new, so a feature may describe a type
    // the core does not list.
    DescriptionDOperation& description = m_types[operationType];
    // A freshly created entry has no label; without this, `libelle` would find the entry and
    // return an empty text instead of falling back to the code.
    if (description.libelle.isEmpty())
        description.libelle = operationType;
    description.detail = std::move(detail);
    // Both functions are replaced together: describing a type again without `produits` clears the
    // earlier one, and its product names are then no longer looked up for the detail.
    description.produits = std::move(produits);
}

QStringList DescriptionsDOperations::produits(const PendingOperation& operation) const
{
    const auto it = m_types.constFind(operation.operationType);
    // An unset function must be caught here, because calling an empty std::function throws.
    if (it == m_types.cend() || !it->produits)
        return {};
    return it->produits(operation.payload);
}

std::optional<QString> DescriptionsDOperations::detail(
    const PendingOperation& operation, const NomsDesProduits& noms) const
{
    const auto it = m_types.constFind(operation.operationType);
    if (it == m_types.cend() || !it->detail)
        return std::nullopt;
    // The function may itself answer none, for instance when a payload holds nothing worth
    // showing, so callers see the same result as for a type without a detail function.
    return it->detail(operation.payload, noms);
}

std::optional<QString> knownProductName(const QString& productId, const NomsDesProduits& noms)
{
    const auto it = noms.constFind(productId);
    // None rather than an empty string, so the result can go straight into `joinedDetail` and
    // leave no dangling dash.
    return it == noms.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> joinedDetail(const std::optional<QString>& first, const std::optional<QString>& second)
{
    if (first && second)
        return *first + tiret + *second;
    // With one part missing the other is returned without the dash; with both missing the result
    // is none. A part that is present but empty still counts as present and is joined.
    return first ? first : second;
}

QString plural(const QString& word, double quantity)
{
    // French takes the plural from two on, so 1.5 stays singular while 2 does not. The absolute
    // value makes a quantity of -3 plural as well. Only a plain "s" is added, so words with
    // another plural form do not suit this function.
    return std::abs(quantity) >= 2 ? word + QLatin1Char('s') : word;
}

// A copy, so that what is registered on the container's table does not reach `standard()`, which
// is const and shared by the whole process.
const Provider<DescriptionsDOperations> descriptionsDOperationsProvider("descriptionsDOperationsProvider",
    [](ProviderContainer&) { return std::make_unique<DescriptionsDOperations>(DescriptionsDOperations::standard()); });

QString libelleOperation(const QString& operationType)
{
    // Reads the standard table, not the container's copy: a type registered only on that copy
    // comes back as its bare code.
    return DescriptionsDOperations::standard().libelle(operationType);
}

QString avertissementAbandon(const QString& operationType)
{
    // Also bound to the standard table, so a warning changed on the container's copy does not
    // appear here.
    return DescriptionsDOperations::standard().avertissement(operationType);
}

QString ligneDernierEnvoi(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return QStringLiteral("Ce téléphone n’a encore jamais rien envoyé au serveur.");
    // Converted to local time before formatting, so the user reads the hour of their own clock
    // whatever time zone the instant was stored in.
    return QStringLiteral("Dernier envoi réussi : ") + formatDateTime(instant->toLocalTime()) + QLatin1Char('.');
}
