/*
 * Reads leave records from JSON, writes day counts in French, proposes the length of a leave and
 * checks the numbers typed in its dialogs. Balances are read as sent and not worked out here. The
 * two typed-number checks share the half-day rule and return either a value or an error text.
 */
#include "features/expense/domain/leave.h"

#include "core/validation/champs_json.h"
#include "core/validation/nombre_saisi.h"
#include "features/expense/domain/montant_saisi.h"
#include "platform/errors/app_errors.h"

#include <cmath>

namespace {

QDate jour(const QJsonValue& valeur, const QString& cle)
{
    if (champs_json::absent(valeur))
        champs::manquant(cle);
    // A text of ten characters is a plain date and keeps its day in every time zone. A longer one
    // is an instant, whose day depends on local time: 2024-03-01T23:30:00Z read at UTC+1 gives 2
    // March.
    const QString texte = champs_json::Codec<QString>::lire(valeur, cle);
    QDate date = QDate::fromString(texte.left(10), Qt::ISODate);
    if (texte.size() > 10) {
        const QDateTime instant = QDateTime::fromString(texte, Qt::ISODateWithMs);
        // Replaces the date read from the first ten characters, so a longer text that is no valid
        // instant ends up refused instead of passing on its beginning.
        date = instant.isValid() ? instant.toLocalTime().date() : QDate();
    }
    if (!date.isValid())
        champs::notIsoDate(cle);
    return date;
}

bool parDemiJours(double jours)
{
    // 1.5 doubles to 3 and passes; 1.25 doubles to 2.5 and fails. Halves are exact in a double, so
    // no tolerance is needed.
    return std::trunc(jours * 2) == jours * 2;
}

} // namespace

Conge Conge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Conge;
    static const QList<Champ<R>> champs { requis("id", &R::id), luPar("startDate", &R::startDate, jour),
        luPar("endDate", &R::endDate, jour), champ("days", &R::days), champ("cancelled", &R::cancelled),
        champ("note", &R::note), ou("status", &R::status, QStringLiteral("APPROVED")),
        champ("decisionNote", &R::decisionNote) };
    return lire(json, champs);
}

CongesDUnEmploye CongesDUnEmploye::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CongesDUnEmploye;
    static const QList<Champ<R>> champs { requis("employeeId", &R::employeeId), champ("employeeName", &R::employeeName),
        champLu("annualDays", &R::annualDays), champLu("takenInYear", &R::takenInYear),
        champLu("remaining", &R::remaining), champLu("leaves", &R::leaves) };
    return lire(json, champs);
}

AnneeDeConges AnneeDeConges::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AnneeDeConges;
    // The year must be a number but is not kept: the struct holds the employees alone.
    static const QList<Champ<R>> champs { exige(verifie<R, double>("year")), champLu("employees", &R::employees) };
    return lire(json, champs);
}

DemandeDeConge DemandeDeConge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DemandeDeConge;
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("employeeId")),
        champ("employeeName", &R::employeeName), requiredRead("leave", &R::leave) };
    return lire(json, champs);
}

QString joursEcrits(double jours)
{
    QString nombreDeJours
        = jours == std::trunc(jours) ? QString::number(qint64(jours)) : QString::number(jours, 'f', 1);
    // QString::number writes a dot whatever the locale, hence the replacement by the French comma.
    nombreDeJours.replace(QLatin1Char('.'), QLatin1Char(','));
    return nombreDeJours + QStringLiteral(" j");
}

double joursOuvresProposes(const QDate& debut, const QDate& fin)
{
    int jours = 0;
    // From a Friday to the next Monday this counts Friday, Saturday and Monday, so 3. Public
    // holidays are not taken out. An invalid start ends the loop at once and gives 0.
    for (QDate d = debut; d.isValid() && d <= fin; d = d.addDays(1)) {
        if (d.dayOfWeek() != Qt::Sunday)
            ++jours;
    }
    return jours;
}

NombreVerifie droitAnnuelSaisi(const QString& texte)
{
    const std::optional<double> lu = lireNombreSaisi(texte);
    // The empty case comes first, since the later tests read the value. Both ends are allowed: 0
    // and 60 pass, 60.5 does not.
    if (!lu || *lu < 0 || *lu > 60 || !parDemiJours(*lu))
        return { std::nullopt, QStringLiteral("Le droit annuel va de 0 à 60 jours, au demi-jour près.") };
    return { lu, {} };
}

NombreVerifie joursDeCongeSaisis(const QString& texte)
{
    const std::optional<double> lu = lireNombreSaisi(texte);
    // Zero is refused here, unlike in the annual allowance, and there is no upper limit; the
    // smallest leave is 0.5.
    if (!lu || *lu <= 0 || !parDemiJours(*lu))
        return { std::nullopt, QStringLiteral("Le nombre de jours doit être positif, au demi-jour près.") };
    return { lu, {} };
}
