/*
 * Reads single JSON values into the types that the declared fields are made of. A thread-local
 * pointer to the innermost PastDamage scope widens the qint64 and double readers, which then
 * accept numeric text as well; partieEntiere() does not consult it.
 */
#include "core/validation/champs_json.h"

#include "core/validation/nombre_saisi.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString champs_json::Codec<QString>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::textOf(v, cle);
}

namespace {

// Null outside any scope. Being per thread, a scope does not affect records read on other threads.
thread_local champs_json::PastDamage* t_pastDamage = nullptr;

// A number; past damage, a text that reads as one too.
double numberPastDamage(const QJsonValue& v, const QString& cle)
{
    if (v.isString() && t_pastDamage)
        if (const std::optional<double> read = lireNombreSaisi(v.toString()))
            return *read;
    return champs::numberOf(v, cle);
}

} // namespace

// Saving the outer scope here and restoring it in the destructor makes a stack, so scopes must end
// in reverse order on the thread that opened them.
champs_json::PastDamage::PastDamage() : m_outer(t_pastDamage)
{
    t_pastDamage = this;
}

champs_json::PastDamage::~PastDamage()
{
    t_pastDamage = m_outer;
}

champs_json::PastDamage* champs_json::PastDamage::current()
{
    return t_pastDamage;
}

qint64 champs_json::Codec<qint64>::lire(const QJsonValue& v, const QString& cle)
{
    const double nombre = numberPastDamage(v, cle);
    // Tested before the clamp, which would let NaN through to the cast.
    if (!std::isfinite(nombre))
        champs::typeIncorrect(cle);
    // Truncated toward zero, and held inside the integer's range so that a huge count is no undefined cast.
    constexpr double borne = 9.0e18;
    // For example, -2.7 gives -2, and 1e20 is held at 9000000000000000000.
    return qint64(std::trunc(std::clamp(nombre, -borne, borne)));
}

int champs_json::partieEntiere(const QJsonValue& v, const QString& cle)
{
    // Truncating before the range test lets 2147483647.9 pass as 2147483647.
    const double entiere = std::trunc(champs::numberOf(v, cle));
    if (std::abs(entiere) > std::numeric_limits<int>::max())
        champs::typeIncorrect(cle);
    return int(entiere);
}

int champs_json::Codec<int>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::wholeNumberOf(v, cle);
}

double champs_json::Codec<double>::lire(const QJsonValue& v, const QString& cle)
{
    return numberPastDamage(v, cle);
}

bool champs_json::Codec<bool>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::flagOf(v, cle);
}

QDateTime champs_json::Codec<QDateTime>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::instantOf(v, cle);
}

QDateTime champs_json::partiesDuCalendrier(const QJsonValue& v, const QString& cle)
{
    if (absent(v))
        champs::manquant(cle);
    const QString texte = champs::textOf(v, cle);
    // 19 characters reach the seconds, so a fraction or offset is dropped:
    // 2024-03-05T14:30:00+02:00 stays 14:30.
    QDateTime instant = QDateTime::fromString(texte.left(19), Qt::ISODate);
    // When the time part does not read, the first 10 characters can still give the day.
    if (!instant.isValid())
        instant = QDate::fromString(texte.left(10), Qt::ISODate).startOfDay();
    if (!instant.isValid())
        champs::notIsoDate(cle);
    return instant;
}
