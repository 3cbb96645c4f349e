/*
 * Moves customers between the server's JSON, rows of the local table and the Customer struct, with
 * one shared field list behind all four conversions so that they keep the same fields. The copy
 * and text helpers work on the values already read and leave the original untouched. Customers of
 * another shop are only read, through a separate list of their own.
 */
#include "features/customer/domain/customer.h"

#include "core/validation/champs_declares.h"
#include "core/validation/champs_json.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<Customer>>& champsDuClient()
{
    using namespace champs_declares;
    // An entry ties a JSON key to its column and its member, so a field added here reaches reading
    // and writing on both sides at once. A column may differ from its key in more than case:
    // "type" is kept as "customer_type". The list is static, built on the first call and then
    // shared.
    static const QList<Champ<Customer>> liste {
        texte("id", "id", &Customer::id),
        texte("shopId", "shop_id", &Customer::shopId),
        texte("name", "name", &Customer::name),
        texte("phone", "phone", &Customer::phone),
        instant("createdAt", "created_at", &Customer::createdAt),
        texteOptionnel("creditLimitCurrency", "credit_limit_currency", &Customer::creditLimitCurrency),
        texteOptionnel("balanceCurrency", "balance_currency", &Customer::balanceCurrency),
        texteOptionnel("nickname", "nickname", &Customer::nickname),
        texteOptionnel("secondaryPhone", "secondary_phone", &Customer::secondaryPhone),
        texteOptionnel("addressLandmark", "address_landmark", &Customer::addressLandmark),
        texteOptionnel("notes", "notes", &Customer::notes),
        texteOptionnel("type", "customer_type", &Customer::type),
        texteOptionnel("taxId", "tax_id", &Customer::taxId),
        nombreOptionnel("creditLimit", "credit_limit", &Customer::creditLimit),
        nombreOptionnel("balance", "balance", &Customer::balance),
        nombreOptionnel("overdueAmount", "overdue_amount", &Customer::overdueAmount),
        drapeau("hasPhoto", "has_photo", &Customer::hasPhoto, false, Drapeau::un),
        drapeau("active", "active", &Customer::active, true, Drapeau::un),
        instantOptionnel("deactivatedAt", "deactivated_at", &Customer::deactivatedAt),
    };
    return liste;
}

} // namespace

Customer Customer::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDuClient());
}

Customer Customer::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDuClient());
}

QVariantMap Customer::toRow() const
{
    return champs_declares::versLigne(*this, champsDuClient());
}

QJsonObject Customer::toJson() const
{
    return champs_declares::versJson(*this, champsDuClient());
}

Customer Customer::copyWithBalance(double newBalance, std::optional<double> newOverdueAmount) const
{
    Customer copy = *this;
    copy.balance = newBalance;
    // None means "keep the old amount", so this method cannot clear an overdue amount; passing 0
    // brings it to zero.
    if (newOverdueAmount)
        copy.overdueAmount = newOverdueAmount;
    return copy;
}

QString Customer::limitCurrency(const QString& shopCurrency) const
{
    // A missing currency and one made of blanks both become empty here, so both fall back to the
    // shop's. The shop's own text is returned untrimmed.
    const QString own = creditLimitCurrency.value_or(QString()).trimmed();
    return own.isEmpty() ? shopCurrency : own;
}

QString Customer::displayName() const
{
    // An empty nickname counts as none, otherwise the name would be followed by empty parentheses.
    if (nickname && !nickname->isEmpty())
        return name + QStringLiteral(" (") + *nickname + QLatin1Char(')');
    return name;
}

QStringList customerTypeCodes()
{
    // A code added here also needs its label in customerTypeLabel, which otherwise shows the raw
    // code.
    return { QStringLiteral("PARTICULIER"), QStringLiteral("REVENDEUR"), QStringLiteral("ENTREPRISE") };
}

QString customerTypeLabel(const std::optional<QString>& code)
{
    if (!code || code->isEmpty() || *code == QLatin1String(particulier))
        return QStringLiteral("Particulier");
    if (*code == QLatin1String("REVENDEUR"))
        return QStringLiteral("Revendeur");
    if (*code == QLatin1String("ENTREPRISE"))
        return QStringLiteral("Entreprise");
    return *code;
}

ClientAutreBoutique ClientAutreBoutique::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ClientAutreBoutique;
    // The shop's identifier is checked in the JSON but not kept, as the struct has no member for
    // it; only the shop's name is carried along.
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("shopId")), requis("customerId", &R::customerId),
        champ("shopName", &R::shopName), requis("name", &R::name), requis("phone", &R::phone),
        champ("nickname", &R::nickname), champ("secondaryPhone", &R::secondaryPhone),
        champ("addressLandmark", &R::addressLandmark), champ("type", &R::type), champ("taxId", &R::taxId) };
    return lire(json, champs);
}
