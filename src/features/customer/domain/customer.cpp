#include "features/customer/domain/customer.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"

#include <QJsonValue>

using namespace champs;

namespace {

// The optional texts of a customer, declared once for the three conversions.
struct ChampTexte
{
    const char* cle;
    const char* colonne;
    std::optional<QString> Customer::*membre;
};

const ChampTexte champsTexte[] = {
    { "creditLimitCurrency", "credit_limit_currency", &Customer::creditLimitCurrency },
    { "balanceCurrency", "balance_currency", &Customer::balanceCurrency },
    { "nickname", "nickname", &Customer::nickname },
    { "secondaryPhone", "secondary_phone", &Customer::secondaryPhone },
    { "addressLandmark", "address_landmark", &Customer::addressLandmark },
    { "notes", "notes", &Customer::notes },
    { "type", "customer_type", &Customer::type },
    { "taxId", "tax_id", &Customer::taxId },
};

struct ChampNombre
{
    const char* cle;
    const char* colonne;
    std::optional<double> Customer::*membre;
};

const ChampNombre champsNombre[] = {
    { "creditLimit", "credit_limit", &Customer::creditLimit },
    { "balance", "balance", &Customer::balance },
    { "overdueAmount", "overdue_amount", &Customer::overdueAmount },
};

QJsonValue jsonOuNul(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOuNul(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QVariant instantOuNul(const std::optional<QDateTime>& v)
{
    return v ? QVariant(localIsoText(*v)) : QVariant();
}

} // namespace

Customer Customer::fromJson(const QJsonObject& json)
{
    Customer c;
    c.id = texte(json, QStringLiteral("id"));
    c.shopId = texte(json, QStringLiteral("shopId"));
    c.name = texte(json, QStringLiteral("name"));
    c.phone = texte(json, QStringLiteral("phone"));
    c.createdAt = instant(json, QStringLiteral("createdAt")).toLocalTime();
    for (const ChampTexte& f : champsTexte)
        c.*f.membre = texteOptionnel(json, QString::fromLatin1(f.cle));
    for (const ChampNombre& f : champsNombre)
        c.*f.membre = nombreOptionnel(json, QString::fromLatin1(f.cle));
    c.hasPhoto = drapeau(json, QStringLiteral("hasPhoto"), false);
    c.active = drapeau(json, QStringLiteral("active"), true);
    c.deactivatedAt = instantOptionnel(json, QStringLiteral("deactivatedAt"));
    if (c.deactivatedAt)
        c.deactivatedAt = c.deactivatedAt->toLocalTime();
    return c;
}

Customer Customer::fromRow(const QVariantMap& row)
{
    Customer c;
    c.id = texte(row, QStringLiteral("id"));
    c.shopId = texte(row, QStringLiteral("shop_id"));
    c.name = texte(row, QStringLiteral("name"));
    c.phone = texte(row, QStringLiteral("phone"));
    c.createdAt = instant(row, QStringLiteral("created_at")).toLocalTime();
    for (const ChampTexte& f : champsTexte)
        c.*f.membre = texteOptionnel(row, QString::fromLatin1(f.colonne));
    for (const ChampNombre& f : champsNombre)
        c.*f.membre = nombreOptionnel(row, QString::fromLatin1(f.colonne));
    c.hasPhoto = drapeauUn(row, QStringLiteral("has_photo"), false);
    c.active = drapeauUn(row, QStringLiteral("active"), true);
    c.deactivatedAt = instantOptionnel(row, QStringLiteral("deactivated_at"));
    if (c.deactivatedAt)
        c.deactivatedAt = c.deactivatedAt->toLocalTime();
    return c;
}

QVariantMap Customer::toRow() const
{
    QVariantMap row {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("created_at"), localIsoText(createdAt) },
        { QStringLiteral("has_photo"), enDrapeau(hasPhoto) },
        { QStringLiteral("active"), enDrapeau(active) },
        { QStringLiteral("deactivated_at"), instantOuNul(deactivatedAt) },
    };
    for (const ChampTexte& f : champsTexte)
        row.insert(QString::fromLatin1(f.colonne), ouNul(this->*f.membre));
    for (const ChampNombre& f : champsNombre)
        row.insert(QString::fromLatin1(f.colonne), ouNul(this->*f.membre));
    return row;
}

QJsonObject Customer::toJson() const
{
    QJsonObject json {
        { QStringLiteral("id"), id },
        { QStringLiteral("shopId"), shopId },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("createdAt"), createdAt.toUTC().toString(Qt::ISODateWithMs) },
        { QStringLiteral("hasPhoto"), hasPhoto },
        { QStringLiteral("active"), active },
        { QStringLiteral("deactivatedAt"),
            deactivatedAt ? QJsonValue(deactivatedAt->toUTC().toString(Qt::ISODateWithMs))
                          : QJsonValue(QJsonValue::Null) },
    };
    for (const ChampTexte& f : champsTexte)
        json.insert(QString::fromLatin1(f.cle), jsonOuNul(this->*f.membre));
    for (const ChampNombre& f : champsNombre)
        json.insert(QString::fromLatin1(f.cle), jsonOuNul(this->*f.membre));
    return json;
}

Customer Customer::copyWithBalance(double newBalance, std::optional<double> newOverdueAmount) const
{
    Customer copy = *this;
    copy.balance = newBalance;
    if (newOverdueAmount)
        copy.overdueAmount = newOverdueAmount;
    return copy;
}

QString Customer::displayName() const
{
    if (nickname && !nickname->isEmpty())
        return name + QStringLiteral(" (") + *nickname + QLatin1Char(')');
    return name;
}

QStringList customerTypeCodes()
{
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
    texte(json, QStringLiteral("shopId"));
    ClientAutreBoutique c;
    c.customerId = texte(json, QStringLiteral("customerId"));
    c.shopName = texteOu(json, QStringLiteral("shopName"), QString());
    c.name = texte(json, QStringLiteral("name"));
    c.phone = texte(json, QStringLiteral("phone"));
    c.nickname = texteOptionnel(json, QStringLiteral("nickname"));
    c.secondaryPhone = texteOptionnel(json, QStringLiteral("secondaryPhone"));
    c.addressLandmark = texteOptionnel(json, QStringLiteral("addressLandmark"));
    c.type = texteOptionnel(json, QStringLiteral("type"));
    c.taxId = texteOptionnel(json, QStringLiteral("taxId"));
    return c;
}
