#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The direction of a savings movement: money placed, or money taken back.
enum class SensEpargne { cotisation, retrait };

// "WITHDRAWAL" gives a withdrawal; anything else, a missing code included, a contribution.
SensEpargne sensEpargneDepuisJson(const QJsonValue& code);
QString codeDuSens(SensEpargne sens);

// One movement of money placed at, or taken back from, an outside institution.
struct MouvementEpargne
{
    QString id; // for an entry still queued, its clientEntryId
    std::optional<QString> clientEntryId;
    bool fromTill = true;
    bool openingBalance = false;
    SensEpargne sens = SensEpargne::cotisation;
    QString institution;
    double amount = 0;
    QString currency = QStringLiteral("XAF");
    QDateTime recordedAt; // local time
    std::optional<QString> note;
    std::optional<QString> recordedByLabel;
    bool cancelled = false;
    bool enAttente = false; // built from a queued entry; never in JSON

    // Throws ArgumentError when a required key is missing or a value has the wrong type.
    static MouvementEpargne fromJson(const QJsonObject& json);
};
