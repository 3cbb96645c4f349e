#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The employee's view of the shop's till.
struct EtatCaisse
{
    bool ouverte = false;
    bool enVerification = false; // no open session on the device, the server's answer awaited
    std::optional<QDateTime> ouverteA;

    static EtatCaisse fermee() { return {}; }
    static EtatCaisse verification() { return { false, true, std::nullopt }; }
    static EtatCaisse ouverteDepuis(const QDateTime& moment) { return { true, false, moment }; }
    bool operator==(const EtatCaisse&) const = default;
};

// "Bonsoir" before 5:00 and from 18:00, "Bonjour" otherwise.
QString salutationDuMoment(const QDateTime& moment);
// "vendredi 1er mai": weekday, day, month, no year.
QString dateDuJour(const QDateTime& moment);
// "Depuis 08:05" the same day, else "Depuis le 03/11 à 19:40".
QString caisseOuverteDepuis(const QDateTime& ouverture, const QDateTime& moment);
// The tip of the local calendar day: it changes at midnight and comes back every 72 days.
QString conseilDuJour(const QDateTime& moment);
int nombreDeConseils();
