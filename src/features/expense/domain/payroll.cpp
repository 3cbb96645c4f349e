#include "features/expense/domain/payroll.h"

#include "core/errors/app_errors.h"
#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/session/droits.h"
#include "core/validation/champs_json.h"

#include <QHash>
#include <QJsonArray>
#include <cmath>

namespace {

using namespace champs_json;

// Payroll's own words for a value of another kind: "Le champ « netToPay » n'a pas le bon type."; names,
// months, currencies and instants keep the staff records' words.
constexpr Redaction motsDeLaPaie { .typeIncorrect = "n'a pas le bon type" };

[[noreturn]] void refuser(const QString& cle)
{
    refusDeType(cle, motsDeLaPaie);
}

double nombreOuZero(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    return absent(v) ? 0 : Codec<double>::lire(v, cle, motsDeLaPaie);
}

int entier(const QJsonObject& json, const QString& cle)
{
    return partieEntiereOu<0>(json.value(cle), cle, motsDeLaPaie);
}

// Taken as written.
std::optional<QString> textePlein(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    return absent(v) ? std::nullopt : std::optional(Codec<QString>::lire(v, cle, motsDeLaPaie));
}

// Trimmed; blank gives none.
std::optional<QString> texteFacultatif(const QJsonObject& json, const QString& cle)
{
    const QString net = textePlein(json, cle).value_or(QString()).trimmed();
    if (net.isEmpty())
        return std::nullopt;
    return net;
}

std::optional<QDateTime> instantFacultatif(const QJsonObject& json, const QString& cle)
{
    if (absent(json.value(cle)))
        return std::nullopt;
    return instantLocal(json, cle);
}

// Absent gives an empty object.
QJsonObject sousObjet(const QJsonValue& v, const QString& cle, const Redaction& mots)
{
    if (!absent(v) && !v.isObject())
        refusDeType(cle, mots);
    return v.toObject();
}

QJsonObject sousObjet(const QJsonObject& json, const QString& cle)
{
    return sousObjet(json.value(cle), cle, motsDeLaPaie);
}

QJsonArray sousListe(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return {};
    if (!v.isArray())
        refuser(cle);
    return v.toArray();
}

QJsonObject element(const QJsonValue& v, const QString& cle)
{
    if (!v.isObject())
        refuser(cle);
    return v.toObject();
}

StatutFiche statutLu(const QJsonValue& v, const QString& cle, const Redaction& mots)
{
    return statutDepuisApi(absent(v) ? std::nullopt : std::optional(Codec<QString>::lire(v, cle, mots)));
}

} // namespace

StatutFiche statutDepuisApi(const std::optional<QString>& texteFacultatif)
{
    return texteFacultatif == QStringLiteral("PAID") ? StatutFiche::payee : StatutFiche::etablie;
}

ResumeFiche ResumeFiche::fromJson(const QJsonObject& json)
{
    using R = ResumeFiche;
    static const QList<Champ<R>> champs { enMotsPropres(requis("id", &R::id), motsDuPersonnel),
        luPar("status", &R::status, statutLu), champLu("netToPay", &R::netToPay),
        enMotsPropres(verifie<R, QDateTime>("paidAt"), motsDuPersonnel), verifie<R, QString>("paidMethod") };
    return lire(json, champs, motsDeLaPaie);
}

LigneDePaie LigneDePaie::fromJson(const QJsonObject& json)
{
    using R = LigneDePaie;
    static const QList<Champ<R>> champs { enMotsPropres(requis("employeeId", &R::employeeId), motsDuPersonnel),
        enMotsPropres(requis("employeeName", &R::employeeName), motsDuPersonnel), champLu("baseSalary", &R::baseSalary),
        champLu("commissionRate", &R::commissionRate), champLu("commission", &R::commission),
        champLu("advancesTotal", &R::advancesTotal), champLu("netToPay", &R::netToPay),
        champLu("advancesExcess", &R::advancesExcess), luPar("days", &R::days, partieEntiereOu<0>),
        luPar("minutes", &R::minutes, partieEntiereOu<0>), luPar("unfinished", &R::unfinished, partieEntiereOu<0>),
        champLu("payslip", &R::payslip), champLu("leaveChangedSinceEstablished", &R::leaveChangedSinceEstablished),
        verifie<R, bool>("active"), verifie<R, double>("grossPay") };
    return lire(json, champs, motsDeLaPaie);
}

SalaireSansEmploye SalaireSansEmploye::fromJson(const QJsonObject& json)
{
    using R = SalaireSansEmploye;
    static const QList<Champ<R>> champs { enMotsPropres(requis("expenseId", &R::expenseId), motsDuPersonnel),
        champLu("amount", &R::amount),
        enMotsPropres(enHeureLocale(champLu("recordedAt", &R::recordedAt), &R::recordedAt), motsDuPersonnel),
        champLu("note", &R::note), verifie<R, QString>("paymentMethod") };
    return lire(json, champs, motsDeLaPaie);
}

MoisDePaie MoisDePaie::fromJson(const QJsonObject& json)
{
    using R = MoisDePaie;
    static const QList<Champ<R>> champs { enMotsPropres(requis("month", &R::month), motsDuPersonnel),
        enMotsPropres(requis("currency", &R::currency), motsDuPersonnel),
        // Refused in the same words whether missing or of another kind.
        luPar("employees", &R::employees,
            [](const QJsonValue& v, const QString& cle, const Redaction& mots) {
                return Codec<QList<LigneDePaie>>::lire(v, cle, mots);
            }),
        // The expenses are listed under "items" of their own object.
        luPar("unlinkedSalaryExpenses", &R::unlinkedSalaryExpenses,
            [](const QJsonValue& v, const QString& cle, const Redaction& mots) {
                const QJsonObject sans = sousObjet(v, cle, mots);
                return listeDepuis<SalaireSansEmploye>(
                    sans.value(QStringLiteral("items")), QStringLiteral("items"), mots);
            }) };
    return lire(json, champs, motsDeLaPaie);
}

double MoisDePaie::totalDesNets() const
{
    double total = 0.0;
    for (const LigneDePaie& l : employees)
        total += l.netToPay;
    return total;
}

double MoisDePaie::totalSansEmploye() const
{
    double total = 0.0;
    for (const SalaireSansEmploye& s : unlinkedSalaryExpenses)
        total += s.amount;
    return total;
}

ContenuFiche ContenuFiche::fromJson(const QJsonObject& json)
{
    ContenuFiche c;
    const QJsonObject commission = sousObjet(json, QStringLiteral("commission"));
    const QJsonObject attendance = sousObjet(json, QStringLiteral("attendance"));
    c.firstName = texteFacultatif(json, QStringLiteral("firstName"));
    c.lastName = texteFacultatif(json, QStringLiteral("lastName"));
    // The owner's own payslip, or one of a role the device does not know, names no post.
    static const QHash<QString, QString> postes { { UserRole::shopManager, QStringLiteral("Gérant") },
        { UserRole::employee, QStringLiteral("Employé") } };
    if (const QJsonValue role = json.value(QStringLiteral("role")); role.isString() && postes.contains(role.toString()))
        c.poste = postes.value(role.toString());
    c.margin = nombreOuZero(commission, QStringLiteral("margin"));
    const QJsonValue basis = commission.value(QStringLiteral("basis"));
    c.surLaMarge = basis.isString() && basis.toString() == QStringLiteral("MARGIN");
    const QJsonValue leave = json.value(QStringLiteral("leave"));
    if (leave.isObject()) {
        const QJsonObject l = leave.toObject();
        c.leave = CongesDeLaFiche { nombreOuZero(l, QStringLiteral("takenThisMonth")),
            nombreOuZero(l, QStringLiteral("takenYearToDate")), nombreOuZero(l, QStringLiteral("annualDays")),
            nombreOuZero(l, QStringLiteral("remaining")) };
    }
    c.baseSalary = nombreOuZero(json, QStringLiteral("baseSalary"));
    c.netSales = nombreOuZero(commission, QStringLiteral("netSales"));
    c.rate = nombreOuZero(commission, QStringLiteral("rate"));
    c.amount = nombreOuZero(commission, QStringLiteral("amount"));
    for (const QJsonValue& v : sousListe(json, QStringLiteral("advances"))) {
        const QJsonObject a = element(v, QStringLiteral("advances"));
        c.advances.append(AvanceRetenue { instantFacultatif(a, QStringLiteral("recordedAt")),
            nombreOuZero(a, QStringLiteral("amount")), textePlein(a, QStringLiteral("paymentMethod")),
            textePlein(a, QStringLiteral("note")) });
    }
    c.advancesTotal = nombreOuZero(json, QStringLiteral("advancesTotal"));
    c.grossPay = nombreOuZero(json, QStringLiteral("grossPay"));
    c.advancesExcess = nombreOuZero(json, QStringLiteral("advancesExcess"));
    c.days = entier(attendance, QStringLiteral("days"));
    c.minutes = entier(attendance, QStringLiteral("minutes"));
    c.unfinished = entier(attendance, QStringLiteral("unfinished"));
    for (const char* cle : { "grossSales", "returned", "salesCount", "uncostedLines" })
        nombreOuZero(commission, QString::fromLatin1(cle));
    nombreOuZero(json, QStringLiteral("netToPay"));
    return c;
}

QString ContenuFiche::detailDuCalcul(const std::function<QString(double)>& argent) const
{
    const QString taux = formatPercent(rate, PercentRounding::cents);
    if (surLaMarge)
        return taux + QStringLiteral(" de la marge de ") + argent(margin);
    return taux + QStringLiteral(" de ") + argent(netSales) + QStringLiteral(" de ventes nettes");
}

FicheDePaie FicheDePaie::fromJson(const QJsonObject& json)
{
    using R = FicheDePaie;
    static const QList<Champ<R>> champs { enMotsPropres(requis("id", &R::id), motsDuPersonnel),
        enMotsPropres(requis("employeeId", &R::employeeId), motsDuPersonnel),
        enMotsPropres(requis("employeeName", &R::employeeName), motsDuPersonnel),
        enMotsPropres(requis("month", &R::month), motsDuPersonnel),
        enMotsPropres(requis("currency", &R::currency), motsDuPersonnel), champLu("netToPay", &R::netToPay),
        luPar("status", &R::status, statutLu),
        enMotsPropres(enHeureLocale(requis("establishedAt", &R::establishedAt), &R::establishedAt), motsDuPersonnel),
        champLu("establishedBy", &R::establishedBy),
        enMotsPropres(enHeureLocale(champLu("paidAt", &R::paidAt), &R::paidAt), motsDuPersonnel),
        champLu("paidMethod", &R::paidMethod),
        luPar("content", &R::content, [](const QJsonValue& v, const QString& cle, const Redaction& mots) {
            return ContenuFiche::fromJson(sousObjet(v, cle, mots));
        }) };
    return lire(json, champs, motsDeLaPaie);
}

QString tauxEcrit(double rate)
{
    return percentDigits(rate, PercentRounding::cents);
}
