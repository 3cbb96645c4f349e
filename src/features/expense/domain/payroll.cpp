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

[[noreturn]] void refuser(const QString& cle)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le bon type.").arg(cle));
}

bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

double nombreOuZero(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return 0;
    if (!v.isDouble())
        refuser(cle);
    return v.toDouble();
}

int entier(const QJsonObject& json, const QString& cle)
{
    return int(std::trunc(nombreOuZero(json, cle)));
}

// Trimmed; blank gives none.
std::optional<QString> texteFacultatif(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        refuser(cle);
    const QString net = v.toString().trimmed();
    if (net.isEmpty())
        return std::nullopt;
    return net;
}

// Taken as written.
std::optional<QString> textePlein(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return std::nullopt;
    if (!v.isString())
        refuser(cle);
    return v.toString();
}

std::optional<QDateTime> instantFacultatif(const QJsonObject& json, const QString& cle)
{
    if (absent(json.value(cle)))
        return std::nullopt;
    return champs_json::instantLocal(json, cle);
}

QJsonObject sousObjet(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return {};
    if (!v.isObject())
        refuser(cle);
    return v.toObject();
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

bool booleen(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return false;
    if (!v.isBool())
        refuser(cle);
    return v.toBool();
}

QJsonObject element(const QJsonValue& v, const QString& cle)
{
    if (!v.isObject())
        refuser(cle);
    return v.toObject();
}

} // namespace

StatutFiche statutDepuisApi(const std::optional<QString>& texteFacultatif)
{
    return texteFacultatif == QStringLiteral("PAID") ? StatutFiche::payee : StatutFiche::etablie;
}

ResumeFiche ResumeFiche::fromJson(const QJsonObject& json)
{
    ResumeFiche r;
    r.id = champs_json::texte(json, QStringLiteral("id"));
    r.status = statutDepuisApi(textePlein(json, QStringLiteral("status")));
    r.netToPay = nombreOuZero(json, QStringLiteral("netToPay"));
    instantFacultatif(json, QStringLiteral("paidAt"));
    textePlein(json, QStringLiteral("paidMethod"));
    return r;
}

LigneDePaie LigneDePaie::fromJson(const QJsonObject& json)
{
    LigneDePaie l;
    l.employeeId = champs_json::texte(json, QStringLiteral("employeeId"));
    l.employeeName = champs_json::texte(json, QStringLiteral("employeeName"));
    l.baseSalary = nombreOuZero(json, QStringLiteral("baseSalary"));
    l.commissionRate = nombreOuZero(json, QStringLiteral("commissionRate"));
    l.commission = nombreOuZero(json, QStringLiteral("commission"));
    l.advancesTotal = nombreOuZero(json, QStringLiteral("advancesTotal"));
    l.netToPay = nombreOuZero(json, QStringLiteral("netToPay"));
    l.advancesExcess = nombreOuZero(json, QStringLiteral("advancesExcess"));
    l.days = entier(json, QStringLiteral("days"));
    l.minutes = entier(json, QStringLiteral("minutes"));
    l.unfinished = entier(json, QStringLiteral("unfinished"));
    const QJsonValue fiche = json.value(QStringLiteral("payslip"));
    if (!absent(fiche))
        l.payslip = ResumeFiche::fromJson(element(fiche, QStringLiteral("payslip")));
    l.leaveChangedSinceEstablished = booleen(json, QStringLiteral("leaveChangedSinceEstablished"));
    booleen(json, QStringLiteral("active"));
    nombreOuZero(json, QStringLiteral("grossPay"));
    return l;
}

SalaireSansEmploye SalaireSansEmploye::fromJson(const QJsonObject& json)
{
    SalaireSansEmploye s;
    s.expenseId = champs_json::texte(json, QStringLiteral("expenseId"));
    s.amount = nombreOuZero(json, QStringLiteral("amount"));
    s.recordedAt = instantFacultatif(json, QStringLiteral("recordedAt"));
    s.note = textePlein(json, QStringLiteral("note"));
    textePlein(json, QStringLiteral("paymentMethod"));
    return s;
}

MoisDePaie MoisDePaie::fromJson(const QJsonObject& json)
{
    MoisDePaie m;
    m.month = champs_json::texte(json, QStringLiteral("month"));
    m.currency = champs_json::texte(json, QStringLiteral("currency"));
    const QJsonValue employees = json.value(QStringLiteral("employees"));
    if (!employees.isArray())
        refuser(QStringLiteral("employees"));
    for (const QJsonValue& v : employees.toArray())
        m.employees.append(LigneDePaie::fromJson(element(v, QStringLiteral("employees"))));
    const QJsonObject sans = sousObjet(json, QStringLiteral("unlinkedSalaryExpenses"));
    for (const QJsonValue& v : sousListe(sans, QStringLiteral("items")))
        m.unlinkedSalaryExpenses.append(SalaireSansEmploye::fromJson(element(v, QStringLiteral("items"))));
    return m;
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
    FicheDePaie f;
    f.id = champs_json::texte(json, QStringLiteral("id"));
    f.employeeId = champs_json::texte(json, QStringLiteral("employeeId"));
    f.employeeName = champs_json::texte(json, QStringLiteral("employeeName"));
    f.month = champs_json::texte(json, QStringLiteral("month"));
    f.currency = champs_json::texte(json, QStringLiteral("currency"));
    f.netToPay = nombreOuZero(json, QStringLiteral("netToPay"));
    f.status = statutDepuisApi(textePlein(json, QStringLiteral("status")));
    f.establishedAt = champs_json::instantLocal(json, QStringLiteral("establishedAt"));
    f.establishedBy = textePlein(json, QStringLiteral("establishedBy"));
    f.paidAt = instantFacultatif(json, QStringLiteral("paidAt"));
    f.paidMethod = textePlein(json, QStringLiteral("paidMethod"));
    f.content = ContenuFiche::fromJson(sousObjet(json, QStringLiteral("content")));
    return f;
}

QString tauxEcrit(double rate)
{
    return percentDigits(rate, PercentRounding::cents);
}
