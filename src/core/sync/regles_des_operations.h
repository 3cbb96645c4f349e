#pragma once

#include "core/local_db/sql_executor.h"
#include "core/sync/declared_payload.h"
#include "core/sync/pending_operation.h"

#include <QHash>
#include <QJsonObject>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cmath>
#include <functional>
#include <optional>

// What the queue must know of an operation type beyond its sender, declared by the feature that records it.
struct RegleDOperation
{
    // The records the operation acts on, one key each ("product:p1"): operations sharing a record reach the
    // server in the order they were recorded. None for an operation that shares no record.
    std::function<QStringList(const PendingOperation&)> enregistrements {};
    // Staff work (attendance, advances, expenses…): sent only under the sign-in of the user who recorded it.
    bool travailDuPersonnel = false;
    // The user the payload names as the one it was recorded for, read as its author when the device did not
    // keep one (an operation queued before it kept authors).
    std::function<std::optional<QString>(const PendingOperation&)> auteurNomme {};
    // For a type that creates the records it names: the refusal of a request sent at once that names one of
    // them while its creation has still not reached the server (SyncQueueService::sendCreationsFirst).
    QString creationPendingMessage {};
    // For a creating type that also names records it does not create (an order names its supplier): the
    // records it creates. None given: every record it names.
    std::function<QStringList(const PendingOperation&)> createdRecords {};
    // For a creating type: the records of its kind that this device made in a shop and the server has not
    // confirmed yet, as the device's own tables keep them (run on the database's worker). The device knows the
    // ids it made whatever a creation's row holds: one whose row does not read, or reads without the id it
    // makes, is taken to make those of them that no other creation makes.
    std::function<QStringList(SqlExecutor&, const QString& shopId)> madeHere {};
    // For an operation that moves money (a sale, a payment, an expense…): the amount it moves, when its payload
    // gives one. Such an operation is erased only by the user's own gesture on it, never along with another.
    std::function<std::optional<double>(const PendingOperation&)> amount {};
};

// The rules of every queued operation type. One set for the process, like the table every queue reads:
// each feature declares its types when the application starts. Safe to read from any thread.
class ReglesDesOperations
{
public:
    static ReglesDesOperations& instance();

    // Declares or replaces the rule of a type.
    void declarer(const QString& operationType, RegleDOperation regle);

    QStringList enregistrements(const PendingOperation& operation) const;
    bool travailDuPersonnel(const QString& operationType) const;
    // The refusal declared by a creating type; empty for the others.
    QString creationPendingMessage(const QString& operationType) const;
    // Whether this type creates the records it names (it declares a creationPendingMessage).
    bool createsRecords(const QString& operationType) const;
    // The records a creating operation creates; none for another operation.
    QStringList createdRecords(const PendingOperation& operation) const;
    // The records of this creating type's kind made in the shop and not yet confirmed (RegleDOperation::madeHere).
    QStringList madeHere(SqlExecutor& sql, const QString& operationType, const QString& shopId) const;
    bool movesMoney(const QString& operationType) const;
    // The amount a money operation moves; none for another operation or a payload that gives none.
    std::optional<double> amount(const PendingOperation& operation) const;
    QStringList typesDuPersonnel() const;
    // The kept author, or else the one the payload names (champDeLAuteur).
    std::optional<QString> auteur(const PendingOperation& operation) const;

private:
    // Read on the database's worker too, where the queue works out what each operation names.
    mutable QReadWriteLock m_lock;
    QHash<QString, RegleDOperation> m_regles;
};

// The prefixes of the records that several features' operations act on.
namespace Enregistrement {
inline const QString produit = QStringLiteral("product:"); // its stock and its catalogue entry
inline const QString client = QStringLiteral("customer:"); // its credit and repayments
inline const QString vente = QStringLiteral("sale:");
inline const QString caisse = QStringLiteral("till:"); // a till session, by its device identifier
} // namespace Enregistrement

// The amount a money operation moves, read from its declared payload: none when the payload does not read or
// gives no finite amount.
template <typename R, typename Amount>
std::function<std::optional<double>(const PendingOperation&)> declaredAmount(
    DeclaredPayload<R> declared, Amount R::*amount)
{
    return [declared, amount](const PendingOperation& operation) -> std::optional<double> {
        const std::optional<R> payload = declared.tryRead(operation);
        const std::optional<double> value = payload ? std::optional<double>((*payload).*amount) : std::nullopt;
        return value && std::isfinite(*value) ? value : std::nullopt;
    };
}

// A RegleDOperation::madeHere over one of the device's tables: the rows of the shop ("shop_id") where
// `unconfirmed` holds, each the record `prefix` followed by its `keyColumn`.
std::function<QStringList(SqlExecutor&, const QString&)> madeHereIn(
    QString prefix, QString table, QString keyColumn, QString unconfirmed);

// Walks unsent operations oldest first and tells which must wait: one whose record an earlier one, still
// unsent, acts on.
class OrdreParEnregistrement
{
public:
    explicit OrdreParEnregistrement(const ReglesDesOperations& regles = ReglesDesOperations::instance());

    // An earlier operation still holds one of its records.
    bool retenue(const PendingOperation& operation) const;
    // The operation stays unsent: the later ones on its records wait for it.
    void retenir(const PendingOperation& operation);

private:
    const ReglesDesOperations& m_regles;
    QSet<QString> m_tenus;
};
