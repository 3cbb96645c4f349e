/*
 * Converts a queued operation to and from its database row through lists of column descriptors,
 * each pairing a reader with its writer. columns() describes the whole row and ends with
 * outcomeColumns(), the part that a send changes, so fromRow and toRow share those descriptors
 * with outcomeFromRow and outcomeRow. A payload or creation time that does not decode raises a
 * StateError, and unreadableFromRow can then save what is left of the same row. The failure class
 * is stored by name, and the last two functions read it to tell a refusal from a wait.
 */
#include "core/sync/pending_operation.h"

#include "core/local_db/local_time_text.h"
#include "core/network/ecriture_serveur.h"
#include "core/sync/network_failure.h"
#include "core/sync/sync_queue_service.h"
#include "core/validation/champs_declares.h"
#include "platform/errors/app_errors.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// NULL gives nullopt, while an empty string remains a present value.
std::optional<QString> optionalTextOf(const SqlRow& row, const QString& column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// A missing instant and one that does not parse both give nullopt; the caller cannot tell them
// apart.
std::optional<QDateTime> optionalInstant(const SqlRow& row, const QString& column)
{
    const std::optional<QString> text = optionalTextOf(row, column);
    return text ? parseIsoInstant(*text) : std::nullopt;
}

// An absent text becomes an invalid QVariant, which counts as null, so optionalTextOf gives
// nullopt back for it.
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
    // take() removes the key even when its value is then rejected, so the reserved key never stays
    // in the payload. An empty or non-string value counts as no author.
    const QJsonValue value = payload.take(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// Changes the payload it is given: both reserved keys are gone from it afterwards.
void takeAuthor(QJsonObject& storedPayload, PendingOperation& operation)
{
    operation.recordedBy = takeAuthorText(storedPayload, authorKey);
    operation.recordedByRole = takeAuthorText(storedPayload, authorRoleKey);
}

using Column = champs_declares::Champ<PendingOperation>;

// A column kept as it is read and written, with no JSON side.
Column column(std::function<void(PendingOperation&, const SqlRow&)> read,
    std::function<void(const PendingOperation&, SqlRow&)> write)
{
    return { [](PendingOperation&, const QJsonObject&) {}, std::move(read), std::move(write),
        [](const PendingOperation&, QJsonObject&) {} };
}

Column text(const char* name, QString PendingOperation::*member)
{
    // The lambdas copy the name and the member pointer because they live on in a static list after
    // this call returns.
    const QString col = QString::fromLatin1(name);
    return column([=](PendingOperation& o, const SqlRow& row) { o.*member = row.value(col).toString(); },
        [=](const PendingOperation& o, SqlRow& row) { row.insert(col, o.*member); });
}

// A damaged instant reads as none, as it always has: the row stays readable.
Column optionalInstantColumn(const char* name, std::optional<QDateTime> PendingOperation::*member)
{
    const QString col = QString::fromLatin1(name);
    return column([=](PendingOperation& o, const SqlRow& row) { o.*member = optionalInstant(row, col); },
        [=](const PendingOperation& o, SqlRow& row) { row.insert(col, nullable(o.*member)); });
}

// Names the operation by its id, which must therefore have been read before any reader that can
// fail.
[[noreturn]] void unreadable(const PendingOperation& operation)
{
    throw StateError(QStringLiteral("L'opération en attente ") + operation.id
        + QStringLiteral(" enregistrée sur cet appareil est illisible."));
}

// What a sending changes: written alone after each attempt.
const QList<Column>& outcomeColumns()
{
    // The last error goes through inShopWords when read, so the reworded text is what gets stored
    // the next time this outcome is written.
    static const QList<Column> columns { optionalInstantColumn("synced_at", &PendingOperation::syncedAt),
        column([](PendingOperation& o,
                   const SqlRow& row) { o.attemptCount = row.value(QStringLiteral("attempt_count")).toInt(); },
            [](const PendingOperation& o, SqlRow& row) {
                row.insert(QStringLiteral("attempt_count"), o.attemptCount);
            }),
        column([](PendingOperation& o,
                   const SqlRow& row) { o.lastError = inShopWords(optionalTextOf(row, QStringLiteral("last_error"))); },
            [](const PendingOperation& o, SqlRow& row) {
                row.insert(QStringLiteral("last_error"), nullable(o.lastError));
            }),
        optionalInstantColumn("last_attempt_at", &PendingOperation::lastAttemptAt),
        column(
            [](PendingOperation& o, const SqlRow& row) {
                const std::optional<QString> name = optionalTextOf(row, QStringLiteral("failure_class"));
                // A name that matches no class reads as no class, and estRefusee is then false for
                // the row.
                o.failureClass = name ? sorteDepuisNom(*name) : std::nullopt;
            },
            [](const PendingOperation& o, SqlRow& row) {
                row.insert(QStringLiteral("failure_class"),
                    o.failureClass ? QVariant(nomDeSorte(*o.failureClass)) : QVariant());
            }) };
    return columns;
}

// Every column of a row of "pending_operations", in the order they are read: the id first, so that an
// unreadable payload or creation time is named.
const QList<Column>& columns()
{
    static const QList<Column> columns = [] {
        QList<Column> all { text("id", &PendingOperation::id), text("shop_id", &PendingOperation::shopId),
            text("operation_type", &PendingOperation::operationType),
            // The author travels inside the stored payload.
            column(
                [](PendingOperation& o, const SqlRow& row) {
                    QJsonParseError error;
                    const QJsonDocument payload = QJsonDocument::fromJson(
                        row.value(QStringLiteral("payload_json")).toString().toUtf8(), &error);
                    // A document can parse and still not be an object: "[1]" gives no parse error,
                    // yet it is refused here.
                    if (error.error != QJsonParseError::NoError || !payload.isObject())
                        unreadable(o);
                    o.payload = payload.object();
                    // Must follow the assignment above, since it strips the author keys from the
                    // operation's own payload.
                    takeAuthor(o.payload, o);
                },
                [](const PendingOperation& o, SqlRow& row) {
                    // A copy, so that writing a row leaves the operation's payload without author
                    // keys.
                    QJsonObject stored = o.payload;
                    // Both keys are removed first so that the two fields alone decide the stored
                    // author. With recordedBy absent, a payload that carries "_recordedBy" itself
                    // is stored without it.
                    stored.remove(authorKey);
                    stored.remove(authorRoleKey);
                    if (o.recordedBy)
                        stored.insert(authorKey, *o.recordedBy);
                    if (o.recordedByRole)
                        stored.insert(authorRoleKey, *o.recordedByRole);
                    row.insert(QStringLiteral("payload_json"), QString::fromUtf8(jsonCompact(stored)));
                }),
            column(
                [](PendingOperation& o, const SqlRow& row) {
                    const std::optional<QDateTime> createdAt
                        = parseIsoInstant(row.value(QStringLiteral("created_at")).toString());
                    if (!createdAt)
                        unreadable(o);
                    o.createdAt = *createdAt;
                },
                [](const PendingOperation& o, SqlRow& row) {
                    row.insert(QStringLiteral("created_at"), localIsoText(o.createdAt));
                }) };
        // The same descriptors serve the full row and the outcome row, so a column added to the
        // outcome list is part of both.
        all += outcomeColumns();
        return all;
    }();
    return columns;
}

} // namespace

// These names are stored data: changing one makes the rows that hold it read as having no class.
// The final return also answers for a value outside the enumeration.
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
    // Reverses nomDeSorte by trying each class, so the two cannot disagree on spelling. A new
    // class must be added to this list, or its stored name will read as nullopt.
    for (SortDeLOperation sorte :
        { SortDeLOperation::transitoire, SortDeLOperation::conflitDEtat, SortDeLOperation::chargeUtileInvalide }) {
        if (nomDeSorte(sorte) == name)
            return sorte;
    }
    return std::nullopt;
}

PendingOperation PendingOperation::fromRow(const SqlRow& row)
{
    return champs_declares::depuisLigne(row, columns());
}

PendingOperation PendingOperation::unreadableFromRow(const SqlRow& row)
{
    PendingOperation operation;
    operation.id = row.value(QStringLiteral("id")).toString();
    operation.shopId = row.value(QStringLiteral("shop_id")).toString();
    operation.operationType = row.value(QStringLiteral("operation_type")).toString();
    // A damaged creation time leaves an invalid date, for which queuedSeconds gives 0.
    operation.createdAt = parseIsoInstant(row.value(QStringLiteral("created_at")).toString()).value_or(QDateTime());
    // Its author, when only the creation time is damaged: the operation stays with whoever may act on it.
    QJsonObject payload
        = QJsonDocument::fromJson(row.value(QStringLiteral("payload_json")).toString().toUtf8()).object();
    // A payload that did not parse is an empty object here, which gives no author and no role.
    takeAuthor(payload, operation);
    operation.unreadable = true;
    return operation;
}

SqlRow PendingOperation::toRow() const
{
    return champs_declares::versLigne(*this, columns());
}

SqlRow PendingOperation::outcomeRow() const
{
    return champs_declares::versLigne(*this, outcomeColumns());
}

// Shop, type, payload and creation time keep their defaults, so the result must not be written
// back with toRow: that would store an empty payload.
PendingOperation PendingOperation::outcomeFromRow(const SqlRow& row)
{
    PendingOperation operation;
    operation.id = row.value(QStringLiteral("id")).toString();
    // The operation that already holds the id is passed as the starting value, because the outcome
    // columns do not include it.
    return champs_declares::depuisLigne(row, outcomeColumns(), std::move(operation));
}

qint64 PendingOperation::queuedSeconds(const Clock& clock) const
{
    // The division drops the fraction: 2999 ms gives 2. A clock set back before the creation time
    // would give a negative wait, which becomes 0.
    return qMax<qint64>(0, createdAt.msecsTo(clock.now()) / 1000);
}

bool estRefusee(const PendingOperation& operation)
{
    // A class without an error text is not a refusal, and neither is a transient failure, whatever
    // its text.
    return operation.lastError && operation.failureClass && *operation.failureClass != SortDeLOperation::transitoire;
}

bool estAbandonneeParLaFile(const PendingOperation& operation)
{
    // An absent class compares unequal, so it gives false. A state conflict is never given up
    // here, however many attempts it has counted.
    return operation.failureClass == SortDeLOperation::chargeUtileInvalide
        && operation.attemptCount >= SyncQueueService::invalidPayloadAttempts;
}
