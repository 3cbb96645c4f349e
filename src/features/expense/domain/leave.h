#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One leave, or one request for leave. A cancelled leave keeps its status.
struct Conge
{
    QString id;
    QDate startDate;
    QDate endDate; // included
    double days = 0;
    bool cancelled = false;
    std::optional<QString> note;
    QString status = QStringLiteral("APPROVED");
    std::optional<QString> decisionNote;

    static Conge fromJson(const QJsonObject& json);

    bool estEnAttente() const { return status == QLatin1String("PENDING") && !cancelled; }
    bool estRefuse() const { return status == QLatin1String("REJECTED"); }
    // Counts in the balance: neither cancelled, waiting nor refused.
    bool estPris() const
    {
        return !cancelled && status != QLatin1String("PENDING") && status != QLatin1String("REJECTED");
    }
};

// One employee's year of leave; the balances are the server's.
struct CongesDUnEmploye
{
    QString employeeId;
    QString employeeName;
    double annualDays = 0;
    double takenInYear = 0;
    double remaining = 0; // below 0 when more than the allowance was taken
    QList<Conge> leaves;

    static CongesDUnEmploye fromJson(const QJsonObject& json);
};

// A year of leave for a shop, or for the signed-in user alone.
struct AnneeDeConges
{
    QList<CongesDUnEmploye> employees;

    // Throws ArgumentError on a malformed year.
    static AnneeDeConges fromJson(const QJsonObject& json);
};

// A request that waits for the owner's answer.
struct DemandeDeConge
{
    QString employeeName;
    Conge leave;

    static DemandeDeConge fromJson(const QJsonObject& json);
};

// A number of days as every screen and payslip writes it: "18 j", "1,5 j", "-1,5 j".
QString joursEcrits(double jours);

// The days from `debut` to `fin`, both included, less the Sundays; 0 when `fin` comes first.
double joursOuvresProposes(const QDate& debut, const QDate& fin);

// The checked numbers of the leave dialogs; the error text when refused.
struct NombreVerifie
{
    std::optional<double> valeur;
    QString erreur;
};
// An allowance from 0 to 60 days, by half days.
NombreVerifie droitAnnuelSaisi(const QString& texte);
// A leave's days: above 0, by half days.
NombreVerifie joursDeCongeSaisis(const QString& texte);
