#pragma once

#include "core/sync/pending_operation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The shop's stock movements that the server has not accepted yet on this device.
struct MouvementsNonEnvoyes
{
    int nombre = 0;
    std::optional<QString> dernierRefus; // the latest refusal's text

    // From the shop's unsent stock movements, oldest first.
    static MouvementsNonEnvoyes depuis(const QList<PendingOperation>& movements);
    bool operator==(const MouvementsNonEnvoyes&) const = default;
};

// A movement of the same kind and product queued a short while ago: the warning against entering it twice.
struct SaisieRecente
{
    static constexpr int fenetreSecondes = 600;
    static constexpr int lignesExaminees = 50;

    QString kind; // "ENTRY", "EXIT" or "LOSS"
    double quantity = 0;
    QDateTime queuedAt; // local time

    // The newest match among `rows` (newest first); none when no row matches.
    static std::optional<SaisieRecente> parmi(
        const QList<PendingOperation>& rows, const QString& kind, const QString& productId, const QDateTime& now);
    // Whether `saisieRecente` looks for this kind at all.
    static bool concerne(const QString& kind);

    QString titre(const QDateTime& now) const;
    QString explication(const QString& productName, double newQuantity) const;
};
