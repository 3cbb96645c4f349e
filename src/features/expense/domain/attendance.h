#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// The state of a worked day, as the server gives it.
enum class EtatPresence { terminee, enCours, nonTerminee };

// "CLOSED", "IN_PROGRESS", "UNFINISHED"; anything else (missing included) reads as unfinished.
EtatPresence etatPresenceDepuisApi(const QString& code);

// One worked day of an employee.
struct JourneeDePresence
{
    QString id;
    QString employeeId; // empty for a day drawn from this device's queue
    QString employeeName;
    QDateTime startedAt; // local
    std::optional<QDateTime> endedAt; // local
    std::optional<int> minutes;
    EtatPresence etat = EtatPresence::nonTerminee;
    bool corrigee = false;
    std::optional<QString> correctedBy;
    std::optional<QString> note;
    bool enAttente = false; // shows an operation the server has not accepted yet

    // Throws ArgumentError when "id", "employeeId", "employeeName" or "startedAt" is missing.
    static JourneeDePresence fromJson(const QJsonObject& json);
    // A copy ended at `fin`, with its whole minutes, finished and waiting for the server.
    JourneeDePresence terminee(const QDateTime& fin) const;
};

// One employee's figures of a month.
struct TotalPresence
{
    QString employeeId;
    QString employeeName;
    int jours = 0; // distinct calendar days on which a day started
    int minutes = 0; // finished days only
    int nonTerminees = 0;
};

// One month of a shop's attendance as the server describes it.
struct MoisDePresence
{
    QString month;
    QList<JourneeDePresence> records;
    // An open day reported beside the month's days (it may have started in an earlier month).
    std::optional<JourneeDePresence> current;

    // Throws ArgumentError on a malformed month; drops `current` when `records` holds it.
    static MoisDePresence fromJson(const QJsonObject& json);

    // The first day in progress, else `current` when it is in progress.
    std::optional<JourneeDePresence> enCours() const;
    // Per employee, sorted by name without regard to case.
    QList<TotalPresence> totaux() const;
    // What one user may see of the month: their own days and this device's unsent days.
    MoisDePresence pourLUtilisateur(const QString& userId) const;
};

// The month key of a date: "2025-03".
QString moisDe(const QDate& jour);
QString moisDe(const QDateTime& instant);
// The day key of a date, from its own calendar fields: "2025-03-07", the year on four digits.
QString jourDe(const QDate& jour);

// "8 h 05".
QString dureeEnHeures(int minutes);
// "07h05".
QString heureEcrite(const QTime& heure);

struct HeuresProposees
{
    QTime debut;
    QTime fin;
};
// 08:00 to 17:00, or up to the present time (at most 17:00) on the present day.
HeuresProposees heuresParDefaut(const QDate& jour, const QDateTime& maintenant);

struct BornesDeJournee
{
    QDateTime debut;
    std::optional<QDateTime> fin;
};
// The start on `jour`, and the end that day or the next when it falls before the start; no end without one.
BornesDeJournee heuresDeLaJournee(const QDate& jour, const QTime& debut, const std::optional<QTime>& fin);

// The error line of a start and an optional end that have not come yet, or none.
std::optional<QString> erreurDHeures(
    const QDateTime& debut, const std::optional<QDateTime>& fin, const QDateTime& maintenant);

// Less than 5 hours since the start.
bool journeeTropCourte(const QDateTime& debut, const QDateTime& maintenant);

// A note without surrounding blanks, or none when nothing is left.
std::optional<QString> noteNettoyee(const std::optional<QString>& note);
