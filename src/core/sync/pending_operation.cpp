#include "core/sync/pending_operation.h"

#include "core/local_db/local_time_text.h"
#include "core/network/ecriture_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "platform/errors/app_errors.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

std::optional<QString> optionalTextOf(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> optionalInstant(const SqlRow& row, const QString& column)
{
    const std::optional<QString> text = optionalTextOf(row, column);
    return text ? parseIsoInstant(*text) : std::nullopt;
}

QVariant nullable(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant nullable(const std::optional<QDateTime>& instant)
{
    return instant ? QVariant(localIsoText(*instant)) : QVariant();
}

// The author travels inside the stored payload, so that the table keeps its columns; the leading underscore
// keeps these keys apart from every field a feature writes, and reading a row takes them out again, so
// that no sender (several post the payload whole) ever sees them.
const QString authorKey = QStringLiteral("_recordedBy");
const QString authorRoleKey = QStringLiteral("_recordedByRole");

std::optional<QString> takeAuthorText(QJsonObject& payload, const QString& key)
{
    const QJsonValue value = payload.take(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void takeAuthor(QJsonObject& storedPayload, PendingOperation& operation)
{
    operation.recordedBy = takeAuthorText(storedPayload, authorKey);
    operation.recordedByRole = takeAuthorText(storedPayload, authorRoleKey);
}

} // namespace

QString nomDeSorte(SortDeLOperation sorte)
{
    switch (sorte) {
    case SortDeLOperation::transitoire:
        return QStringLiteral("transitoire");
    case SortDeLOperation::conflitDEtat:
        return QStringLiteral("conflitDEtat");
    case SortDeLOperation::chargeUtileInvalide:
        break;
    }
    return QStringLiteral("chargeUtileInvalide");
}

std::optional<SortDeLOperation> sorteDepuisNom(const QString& name)
{
    for (SortDeLOperation sorte :
        { SortDeLOperation::transitoire, SortDeLOperation::conflitDEtat, SortDeLOperation::chargeUtileInvalide }) {
        if (nomDeSorte(sorte) == name)
            return sorte;
    }
    return std::nullopt;
}

PendingOperation PendingOperation::fromRow(const SqlRow& row)
{
    PendingOperation operation;
    operation.id = row.value(QStringLiteral("id")).toString();
    operation.shopId = row.value(QStringLiteral("shop_id")).toString();
    operation.operationType = row.value(QStringLiteral("operation_type")).toString();

    QJsonParseError error;
    const QJsonDocument payload
        = QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8(), &error);
    const std::optional<QDateTime> createdAt = parseIsoInstant(row.value(QStringLiteral("created_at")).toString());
    if (error.error != QJsonParseError::NoError || !payload.isObject() || !createdAt)
        throw StateError(QStringLiteral("L'opération en attente ") + operation.id
            + QStringLiteral(" enregistrée sur cet appareil est illisible."));
    operation.payload = payload.object();
    takeAuthor(operation.payload, operation);
    operation.createdAt = *createdAt;

    operation.syncedAt = optionalInstant(row, QStringLiteral("synced_at"));
    operation.attemptCount = row.value(QStringLiteral("attempt_count")).toInt();
    operation.lastError = optionalTextOf(row, QStringLiteral("last_error"));
    operation.lastAttemptAt = optionalInstant(row, QStringLiteral("last_attempt_at"));
    const std::optional<QString> failureClass = optionalTextOf(row, QStringLiteral("failure_class"));
    operation.failureClass = failureClass ? sorteDepuisNom(*failureClass) : std::nullopt;
    return operation;
}

PendingOperation PendingOperation::unreadableFromRow(const SqlRow& row)
{
    PendingOperation operation;
    operation.id = row.value(QStringLiteral("id")).toString();
    operation.shopId = row.value(QStringLiteral("shop_id")).toString();
    operation.operationType = row.value(QStringLiteral("operation_type")).toString();
    operation.createdAt = parseIsoInstant(row.value(QStringLiteral("created_at")).toString()).value_or(QDateTime());
    // Its author, when only the creation time is damaged: the operation stays with whoever may act on it.
    QJsonObject payload
        = QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8()).object();
    takeAuthor(payload, operation);
    operation.unreadable = true;
    return operation;
}

SqlRow PendingOperation::toRow() const
{
    SqlRow row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("shop_id"), shopId);
    row.insert(QStringLiteral("operation_type"), operationType);
    QJsonObject stored = payload;
    stored.remove(authorKey);
    stored.remove(authorRoleKey);
    if (recordedBy)
        stored.insert(authorKey, *recordedBy);
    if (recordedByRole)
        stored.insert(authorRoleKey, *recordedByRole);
    row.insert(QStringLiteral("payload_json"), QString::fromUtf8(jsonCompact(stored)));
    row.insert(QStringLiteral("created_at"), localIsoText(createdAt));
    row.insert(outcomeRow());
    return row;
}

SqlRow PendingOperation::outcomeRow() const
{
    SqlRow row;
    row.insert(QStringLiteral("synced_at"), nullable(syncedAt));
    row.insert(QStringLiteral("attempt_count"), attemptCount);
    row.insert(QStringLiteral("last_error"), nullable(lastError));
    row.insert(QStringLiteral("last_attempt_at"), nullable(lastAttemptAt));
    row.insert(QStringLiteral("failure_class"), failureClass ? QVariant(nomDeSorte(*failureClass)) : QVariant());
    return row;
}

qint64 PendingOperation::queuedSeconds(const Clock& clock) const
{
    return qMax<qint64>(0, createdAt.msecsTo(clock.now()) / 1000);
}

bool estRefusee(const PendingOperation& operation)
{
    return operation.lastError && operation.failureClass && *operation.failureClass != SortDeLOperation::transitoire;
}

bool estAbandonneeParLaFile(const PendingOperation& operation)
{
    return operation.failureClass == SortDeLOperation::chargeUtileInvalide
        && operation.attemptCount >= SyncQueueService::invalidPayloadAttempts;
}
