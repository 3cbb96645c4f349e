/*
 * Reads the payroll month, its lines and the full payslips from JSON, adds up two totals and words
 * how a commission was worked out. Net pay, commissions and advances are taken as received, not
 * recomputed. Nested records are read through their own tables: a payslip reads its content, which
 * in turn reads the leave. Small local readers turn status, role and names into what the structs
 * hold, and settle what an absent or unknown value means.
 */
#include "features/expense/domain/payroll.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/session/droits.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

#include <QHash>
#include <QJsonArray>
#include <cmath>

namespace {

// Trimmed; blank gives none.
std::optional<QString> trimmedText(const QJsonValue& v, const QString& cle)
{
    // An absent value follows the same path as blank text, so callers meet a single form of "no
    // name" and never an empty string.
    const QString net = champs::absent(v) ? QString() : champs::textOf(v, cle).trimmed();
    if (net.isEmpty())
        return std::nullopt;
    return net;
}

// The owner's own payslip, or one of a role the device does not know, names no post.
std::optional<QString> postOfRole(const QJsonValue& role, const QString&)
{
    static const QHash<QString, QString> postes { { UserRole::shopManager, QStringLiteral("Gérant") },
        { UserRole::employee, QStringLiteral("Employé") } };
    // A role that is not a string, or not in the table, gives none instead of an error, so the
    // payslip can still be read.
    if (role.isString() && postes.contains(role.toString()))
        return postes.value(role.toString());
    return std::nullopt;
}

StatutFiche statutLu(const QJsonValue& v, const QString& cle)
{
    // Absence is passed on as an empty optional, which statutDepuisApi reads as established.
    return statutDepuisApi(champs::absent(v) ? std::nullopt : std::optional(champs::textOf(v, cle)));
}

} // namespace

StatutFiche statutDepuisApi(const std::optional<QString>& texteFacultatif)
{
    // Only the exact text "PAID" counts as paid. An empty optional never equals a string, so a
    // missing status, like an unknown one, falls back to established and a payslip is not shown as
    // paid by mistake.
    return texteFacultatif == QStringLiteral("PAID") ? StatutFiche::payee : StatutFiche::etablie;
}

ResumeFiche ResumeFiche::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ResumeFiche;
    // "paidAt" and "paidMethod" are checked without being kept; the full payslip is where they are
    // stored.
    static const QList<Champ<R>> champs { requis("id", &R::id), luPar("status", &R::status, statutLu),
        champLu("netToPay", &R::netToPay), verifie<R, QDateTime>("paidAt"), verifie<R, QString>("paidMethod") };
    return lire(json, champs);
}

LigneDePaie LigneDePaie::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = LigneDePaie;
    // Days, minutes and unfinished go through a reader of whole numbers that falls back to 0.
    // "active" and "grossPay" are checked but have no member here.
    static const QList<Champ<R>> champs { requis("employeeId", &R::employeeId),
        requis("employeeName", &R::employeeName), champLu("baseSalary", &R::baseSalary),
        champLu("commissionRate", &R::commissionRate), champLu("commission", &R::commission),
        champLu("advancesTotal", &R::advancesTotal), champLu("netToPay", &R::netToPay),
        champLu("advancesExcess", &R::advancesExcess), luPar("days", &R::days, partieEntiereOu<0>),
        luPar("minutes", &R::minutes, partieEntiereOu<0>), luPar("unfinished", &R::unfinished, partieEntiereOu<0>),
        champLu("payslip", &R::payslip), champLu("leaveChangedSinceEstablished", &R::leaveChangedSinceEstablished),
        verifie<R, bool>("active"), verifie<R, double>("grossPay") };
    return lire(json, champs);
}

SalaireSansEmploye SalaireSansEmploye::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SalaireSansEmploye;
    static const QList<Champ<R>> champs { requis("expenseId", &R::expenseId), champLu("amount", &R::amount),
        enHeureLocale(champLu("recordedAt", &R::recordedAt), &R::recordedAt), champLu("note", &R::note),
        verifie<R, QString>("paymentMethod") };
    return lire(json, champs);
}

MoisDePaie MoisDePaie::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MoisDePaie;
    // The employees list is marked as required, unlike the salary expenses without an employee.
    static const QList<Champ<R>> champs { requis("month", &R::month), requis("currency", &R::currency),
        exige(champLu("employees", &R::employees)),
        // The expenses are listed under "items" of their own object.
        inObject<R>("unlinkedSalaryExpenses", { champLu("items", &R::unlinkedSalaryExpenses) }) };
    return lire(json, champs);
}

// Adds the nets as received, without taking off advances again. A month without employees gives 0.
double MoisDePaie::totalDesNets() const
{
    double total = 0.0;
    for (const LigneDePaie& l : employees)
        total += l.netToPay;
    return total;
}

// Covers salary expenses tied to no employee. They are not part of totalDesNets, so a figure for
// both needs the two sums added: nets of 300 and unlinked expenses of 50 make 350.
double MoisDePaie::totalSansEmploye() const
{
    double total = 0.0;
    for (const SalaireSansEmploye& s : unlinkedSalaryExpenses)
        total += s.amount;
    return total;
}

AvanceRetenue AvanceRetenue::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AvanceRetenue;
    static const QList<Champ<R>> champs { enHeureLocale(champLu("recordedAt", &R::recordedAt), &R::recordedAt),
        champLu("amount", &R::amount), champLu("paymentMethod", &R::paymentMethod), champLu("note", &R::note) };
    return lire(json, champs);
}

ContenuFiche ContenuFiche::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ContenuFiche;
    // Leave is told only when the payslip carries it as an object.
    const auto leaveOf = [](const QJsonValue& v, const QString&) -> std::optional<CongesDeLaFiche> {
        using C = CongesDeLaFiche;
        static const QList<Champ<C>> champs { champLu("takenThisMonth", &C::takenThisMonth),
            champLu("takenYearToDate", &C::takenYearToDate), champLu("annualDays", &C::annualDays),
            champLu("remaining", &C::remaining) };
        // Any other kind of value gives none, which keeps a payslip that tells no leave apart from
        // one whose balance is 0.
        if (!v.isObject())
            return std::nullopt;
        return lire(v.toObject(), champs);
    };
    // The JSON groups the commission and the attendance in objects of their own, while the struct
    // is flat. The nesting therefore sets the meaning of a key: "amount" is the commission's
    // amount only because it is read inside "commission". Keys that are merely verified have no
    // member to fill.
    static const QList<Champ<R>> champs {
        inObject<R>("commission",
            { champLu("margin", &R::margin),
                luPar("basis", &R::surLaMarge,
                    [](const QJsonValue& v, const QString&) {
                        // Any basis other than the exact text "MARGIN", or one that is no string,
                        // means net sales, which decides the wording in detailDuCalcul.
                        return v.isString() && v.toString() == QLatin1String("MARGIN");
                    }),
                champLu("netSales", &R::netSales), champLu("rate", &R::rate), champLu("amount", &R::amount),
                verifie<R, double>("grossSales"), verifie<R, double>("returned"), verifie<R, double>("salesCount"),
                verifie<R, double>("uncostedLines") }),
        inObject<R>("attendance",
            { luPar("days", &R::days, partieEntiereOu<0>), luPar("minutes", &R::minutes, partieEntiereOu<0>),
                luPar("unfinished", &R::unfinished, partieEntiereOu<0>) }),
        luPar("firstName", &R::firstName, trimmedText), luPar("lastName", &R::lastName, trimmedText),
        luPar("role", &R::poste, postOfRole), luPar("leave", &R::leave, leaveOf), champLu("baseSalary", &R::baseSalary),
        champLu("advances", &R::advances), champLu("advancesTotal", &R::advancesTotal),
        champLu("grossPay", &R::grossPay), champLu("advancesExcess", &R::advancesExcess), verifie<R, double>("netToPay")
    };
    return lire(json, champs);
}

// The caller supplies the money format because the content reads no currency of its own; the
// currency is a field of the payslip around it. The basis read from JSON picks the figure shown:
// with a rate of 5, the sentence speaks of 5 % of the margin or of 5 % of the net sales, and does
// not give the result.
QString ContenuFiche::detailDuCalcul(const std::function<QString(double)>& argent) const
{
    const QString taux = formatPercent(rate, PercentRounding::cents);
    if (surLaMarge)
        return taux + QStringLiteral(" de la marge de ") + argent(margin);
    return taux + QStringLiteral(" de ") + argent(netSales) + QStringLiteral(" de ventes nettes");
}

FicheDePaie FicheDePaie::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = FicheDePaie;
    // The date of establishment is required, while that of payment is not, since a payslip may
    // still be unpaid. Status and payment date are read separately and neither is derived from the
    // other.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("employeeId", &R::employeeId),
        requis("employeeName", &R::employeeName), requis("month", &R::month), requis("currency", &R::currency),
        champLu("netToPay", &R::netToPay), luPar("status", &R::status, statutLu),
        enHeureLocale(requis("establishedAt", &R::establishedAt), &R::establishedAt),
        champLu("establishedBy", &R::establishedBy), enHeureLocale(champLu("paidAt", &R::paidAt), &R::paidAt),
        champLu("paidMethod", &R::paidMethod),
        luPar("content", &R::content, [](const QJsonValue& v, const QString& cle) {
            // Checked by hand because toObject turns a value of another type into an empty object,
            // which would pass a malformed content off as an empty one. An absent content is let
            // through and read from an empty object.
            if (!absent(v) && !v.isObject())
                champs::typeIncorrect(cle);
            return ContenuFiche::fromJson(v.toObject());
        }) };
    return lire(json, champs);
}

QString tauxEcrit(double rate)
{
    // Same rounding as in detailDuCalcul, so a rate reads alike in both places.
    return percentDigits(rate, PercentRounding::cents);
}
