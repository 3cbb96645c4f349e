/*
 * Reads the queue of pending operations for two purposes: to sum up the unsent movements with
 * their latest refusal, and to warn that a similar movement was entered shortly before. For the
 * warning, parmi finds the earlier entry, and titre and explication then word it from the fields
 * it filled in.
 */
#include "features/inventory/domain/mouvements_en_attente.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "features/inventory/domain/stock_movement_payload.h"

MouvementsNonEnvoyes MouvementsNonEnvoyes::depuis(const QList<PendingOperation>& movements)
{
    MouvementsNonEnvoyes summary;
    summary.nombre = int(movements.size());
    std::optional<QDateTime> latest;
    for (const PendingOperation& op : movements) {
        // Only a lasting failure counts as a refusal. An operation with no error, no failure class
        // or a transient failure is still part of nombre but never supplies the text.
        if (!op.lastError || !op.failureClass || *op.failureClass == SortDeLOperation::transitoire)
            continue;
        const QDateTime at = op.lastAttemptAt.value_or(op.createdAt);
        // Strictly later only: on equal times the oldest operation wins.
        if (!latest || at > *latest) {
            latest = at;
            summary.dernierRefus = op.lastError;
        }
    }
    return summary;
}

bool SaisieRecente::concerne(const QString& kind)
{
    return kind == QLatin1String("ENTRY") || kind == QLatin1String("EXIT") || kind == QLatin1String("LOSS");
}

std::optional<SaisieRecente> SaisieRecente::parmi(
    const QList<PendingOperation>& rows, const QString& kind, const QString& productId, const QDateTime& now)
{
    if (!concerne(kind))
        return std::nullopt;
    // The window includes its lower edge: with now at 10:00:00, an operation created at 09:50:00
    // is kept and one created at 09:49:59 is skipped.
    const QDateTime threshold = now.addSecs(-fenetreSecondes);
    std::optional<SaisieRecente> found;
    for (const PendingOperation& op : rows) {
        if (op.createdAt < threshold)
            continue;
        // A row whose payload cannot be read is passed over, as is one without a quantity, since
        // the warning has to state the earlier amount.
        const std::optional<StockMovementPayload> p = stockMovementPayload.tryRead(op);
        if (!p || p->productId.isEmpty() || p->productId != productId || p->kind != kind || !p->quantity)
            continue;
        // Comparing the times makes the result independent of row order; on equal times the first
        // row met stays.
        if (!found || op.createdAt > found->queuedAt)
            found = SaisieRecente { kind, *p->quantity, op.createdAt.toLocalTime() };
    }
    return found;
}

QString SaisieRecente::titre(const QDateTime& now) const
{
    // Integer division drops the started minute: 90 000 ms gives 1 and 59 999 ms gives 0. A
    // queuedAt slightly ahead of now gives zero or less and also takes the "moins d’une minute"
    // wording.
    const qint64 minutes = queuedAt.msecsTo(now) / 60000;
    if (minutes >= 1)
        return QStringLiteral("Déjà saisi il y a ") + QString::number(minutes) + QStringLiteral(" min");
    return QStringLiteral("Déjà saisi il y a moins d’une minute");
}

QString SaisieRecente::explication(const QString& productName, double newQuantity) const
{
    // Any kind other than ENTRY and EXIT is worded as a loss. This holds for results of parmi
    // because concerne admits just three kinds.
    const bool entry = kind == QLatin1String("ENTRY");
    const QString debut = entry         ? QStringLiteral("Une entrée de ")
        : kind == QLatin1String("EXIT") ? QStringLiteral("Une sortie de ")
                                        : QStringLiteral("Une perte de ");
    return debut + formatQuantity(quantity) + QStringLiteral(" a été enregistrée à ") + formatTime(queuedAt)
        + QStringLiteral(" pour ") + productName + QStringLiteral(". Celle-ci s’y ajoute : le stock ")
        + (entry ? QStringLiteral("augmentera encore de ") : QStringLiteral("baissera encore de "))
        + formatQuantity(newQuantity)
        + QStringLiteral(".\n\nPour corriger une erreur de saisie, utilisez plutôt « Ajustement (inventaire) » : il "
                         "remplace le chiffre au lieu de l’ajouter.");
}
