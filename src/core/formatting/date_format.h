#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates and times as the French user reads them. The fields are read as they stand: turning a UTC
// instant into local time is the caller's business.

// "09/01/2025"
QString formatDate(const QDate& date);
QString formatDate(const QDateTime& instant);
// "09/01/2025 08:05"
QString formatDateTime(const QDateTime& instant);
// "14:07"
QString formatTime(const QDateTime& instant);
QString formatTime(const QTime& time);
// "1er mai", "9 janvier"
QString formatJourMois(const QDate& date);
// "15 août 2025"
QString formatDateEnLettres(const QDate& date);
// A calendar date as the API's day text, "2026-03-02": that local day, no time-zone conversion.
QString texteDuJour(const QDate& date);

// The month's French name, 1 = "janvier".
QString nomDuMois(int mois);
