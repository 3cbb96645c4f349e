#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A payslip is established (not paid yet) or paid; only "PAID" is paid.
enum class StatutFiche { etablie, payee };
StatutFiche statutDepuisApi(const std::optional<QString>& texte);

// The summary of an employee's payslip inside the month's line.
struct ResumeFiche
{
    QString id;
    StatutFiche status = StatutFiche::etablie;
    double netToPay = 0;

    static ResumeFiche fromJson(const QJsonObject& json);
};

// One employee's live figures of the month.
struct LigneDePaie
{
    QString employeeId;
    QString employeeName;
    double baseSalary = 0;
    double commissionRate = 0;
    double commission = 0;
    double advancesTotal = 0;
    double netToPay = 0;
    double advancesExcess = 0;
    int days = 0;
    int minutes = 0;
    int unfinished = 0;
    std::optional<ResumeFiche> payslip;
    bool leaveChangedSinceEstablished = false;

    static LigneDePaie fromJson(const QJsonObject& json);
};

// A recorded salary expense that no employee carries.
struct SalaireSansEmploye
{
    QString expenseId;
    double amount = 0;
    std::optional<QDateTime> recordedAt;
    std::optional<QString> note;

    static SalaireSansEmploye fromJson(const QJsonObject& json);
};

// The payroll of one shop for one month, as the server computed it.
struct MoisDePaie
{
    QString month;
    QString currency;
    QList<LigneDePaie> employees;
    QList<SalaireSansEmploye> unlinkedSalaryExpenses;

    static MoisDePaie fromJson(const QJsonObject& json);
    double totalDesNets() const;
    double totalSansEmploye() const;
};

// The leave summary frozen on a payslip, in days.
struct CongesDeLaFiche
{
    double takenThisMonth = 0;
    double takenYearToDate = 0;
    double annualDays = 0;
    double remaining = 0;
};

// One salary advance withheld on a payslip.
struct AvanceRetenue
{
    std::optional<QDateTime> recordedAt;
    double amount = 0;
    std::optional<QString> paymentMethod;
    std::optional<QString> note;

    static AvanceRetenue fromJson(const QJsonObject& json);
};

// The figures frozen on a payslip when it was established.
struct ContenuFiche
{
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> poste; // "Gérant" or "Employé"
    double margin = 0;
    bool surLaMarge = false;
    std::optional<CongesDeLaFiche> leave;
    double baseSalary = 0;
    double netSales = 0;
    double rate = 0;
    double amount = 0;
    QList<AvanceRetenue> advances;
    double advancesTotal = 0;
    double grossPay = 0;
    double advancesExcess = 0;
    int days = 0;
    int minutes = 0;
    int unfinished = 0;

    static ContenuFiche fromJson(const QJsonObject& json);
    // "5 % de 120 000 FCFA de ventes nettes", or "… de la marge de …", amounts by `argent`.
    QString detailDuCalcul(const std::function<QString(double)>& argent) const;
};

// A payslip.
struct FicheDePaie
{
    QString id;
    QString employeeId;
    QString employeeName;
    QString month;
    QString currency;
    double netToPay = 0;
    StatutFiche status = StatutFiche::etablie;
    QDateTime establishedAt;
    std::optional<QString> establishedBy;
    std::optional<QDateTime> paidAt;
    std::optional<QString> paidMethod;
    ContenuFiche content;

    static FicheDePaie fromJson(const QJsonObject& json);
};

// A rate as payslips write it: 5, 2,5, 12,25; a value that rounds to a whole number loses its point too.
QString tauxEcrit(double rate);
