/*
 * Holds one rule per operation type in a table guarded by a read-write lock, and answers questions
 * about an operation by calling the functions its rule declares. An undeclared type gets a neutral
 * answer: an empty list or text, false, or nullopt. Those functions run while the read lock is
 * held, so they must not call back into this object; declarer in particular would wait forever for
 * the write lock. OrdreParEnregistrement uses the record keys to hold back later operations, and
 * madeHereIn builds a function fit for a rule's madeHere.
 */
#include "core/sync/regles_des_operations.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

ReglesDesOperations& ReglesDesOperations::instance()
{
    static ReglesDesOperations regles;
    return regles;
}

void ReglesDesOperations::declarer(const QString& operationType, RegleDOperation regle)
{
    const QWriteLocker locker(&m_lock);
    m_regles.insert(operationType, std::move(regle));
}

QStringList ReglesDesOperations::enregistrements(const PendingOperation& operation) const
{
    const QReadLocker locker(&m_lock);
    const auto regle = m_regles.constFind(operation.operationType);
    // An unreadable operation has no decoded payload to take keys from, so its rule is not asked.
    if (regle == m_regles.constEnd() || !regle->enregistrements || operation.unreadable)
        return {};
    return regle->enregistrements(operation);
}

bool ReglesDesOperations::travailDuPersonnel(const QString& operationType) const
{
    const QReadLocker locker(&m_lock);
    // For an unknown type value() returns a default rule, hence false.
    return m_regles.value(operationType).travailDuPersonnel;
}

QString ReglesDesOperations::creationPendingMessage(const QString& operationType) const
{
    const QReadLocker locker(&m_lock);
    return m_regles.value(operationType).creationPendingMessage;
}

bool ReglesDesOperations::createsRecords(const QString& operationType) const
{
    // Takes no lock of its own: creationPendingMessage does, and this lock is not recursive.
    return !creationPendingMessage(operationType).isEmpty();
}

QStringList ReglesDesOperations::createdRecords(const PendingOperation& operation) const
{
    const QReadLocker locker(&m_lock);
    const auto regle = m_regles.constFind(operation.operationType);
    if (regle == m_regles.constEnd() || regle->creationPendingMessage.isEmpty() || operation.unreadable)
        return {};
    // A type that names "sale:v1" and "product:p1" but creates only the sale needs createdRecords;
    // without it, both would count as created.
    if (regle->createdRecords)
        return regle->createdRecords(operation);
    return regle->enregistrements ? regle->enregistrements(operation) : QStringList();
}

QStringList ReglesDesOperations::madeHere(SqlExecutor& sql, const QString& operationType, const QString& shopId) const
{
    const QReadLocker locker(&m_lock);
    const auto regle = m_regles.constFind(operationType);
    if (regle == m_regles.constEnd() || regle->creationPendingMessage.isEmpty() || !regle->madeHere)
        return {};
    return regle->madeHere(sql, shopId);
}

bool ReglesDesOperations::movesMoney(const QString& operationType) const
{
    const QReadLocker locker(&m_lock);
    // True as soon as the type declares an amount function, even if a given payload yields no
    // amount.
    return bool(m_regles.value(operationType).amount);
}

std::optional<double> ReglesDesOperations::amount(const PendingOperation& operation) const
{
    const QReadLocker locker(&m_lock);
    const auto regle = m_regles.constFind(operation.operationType);
    if (regle == m_regles.constEnd() || !regle->amount || operation.unreadable)
        return std::nullopt;
    return regle->amount(operation);
}

QStringList ReglesDesOperations::typesDuPersonnel() const
{
    const QReadLocker locker(&m_lock);
    QStringList types;
    for (auto it = m_regles.constBegin(); it != m_regles.constEnd(); ++it) {
        if (it->travailDuPersonnel)
            types.append(it.key());
    }
    // QHash iterates in no fixed order; sorting makes the list the same on each call.
    types.sort();
    return types;
}

std::optional<QString> ReglesDesOperations::auteur(const PendingOperation& operation) const
{
    const QReadLocker locker(&m_lock);
    // The kept author wins over the one named in the payload, which is asked for only when none
    // was kept.
    if (operation.recordedBy)
        return operation.recordedBy;
    const auto nommeur = m_regles.value(operation.operationType).auteurNomme;
    const std::optional<QString> nomme = nommeur ? nommeur(operation) : std::nullopt;
    if (!nomme || nomme->isEmpty())
        return std::nullopt;
    return nomme;
}

std::function<QStringList(SqlExecutor&, const QString&)> madeHereIn(
    QString prefix, QString table, QString keyColumn, QString unconfirmed)
{
    // Identifiers cannot be bound as parameters, so they go through SqlExecutor::identifier, while
    // the shop id is bound. The condition is inserted as it stands; its parentheses keep an OR
    // inside it from reaching past the shop filter.
    const QString statement = QStringLiteral("SELECT ") + SqlExecutor::identifier(keyColumn)
        + QStringLiteral(" AS cle FROM ") + SqlExecutor::identifier(table) + QStringLiteral(" WHERE shop_id = ? AND (")
        + unconfirmed + QLatin1Char(')');
    return [prefix, statement](SqlExecutor& sql, const QString& shopId) {
        QStringList records;
        for (const SqlRow& row : sql.rawQuery(statement, { shopId })) {
            const QString key = row.value(QStringLiteral("cle")).toString();
            // An empty key would leave the bare prefix, which names no record.
            if (!key.isEmpty())
                records.append(prefix + key);
        }
        return records;
    };
}

// Keeps a reference, so the rules must outlive this object. Held keys are never released: each new
// walk needs a new object.
OrdreParEnregistrement::OrdreParEnregistrement(const ReglesDesOperations& regles) : m_regles(regles)
{
}

// One shared key is enough to hold an operation back; an operation that names no record is never
// held.
bool OrdreParEnregistrement::retenue(const PendingOperation& operation) const
{
    const QStringList cles = m_regles.enregistrements(operation);
    return std::any_of(cles.cbegin(), cles.cend(), [this](const QString& cle) { return m_tenus.contains(cle); });
}

// Call it after retenue, or the operation would be held by its own keys. Operations held back must
// be passed too: if one on "product:p1" waits and also names "customer:c1", later ones on that
// customer have to wait behind it.
void OrdreParEnregistrement::retenir(const PendingOperation& operation)
{
    for (const QString& cle : m_regles.enregistrements(operation))
        m_tenus.insert(cle);
}
