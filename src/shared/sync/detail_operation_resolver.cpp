/*
 * Turns queued operations into their detail lines in three steps: collect the product identifiers
 * the payloads cite, look up their names in the local database, then have the descriptions write
 * each line with those names. The first and last steps run on the thread pool, while the lookup is
 * awaited by the coroutine between them. The abandon flag is polled before each operation in both
 * worker loops, so an abandoned call still completes, with whatever was gathered so far.
 */
#include "shared/sync/detail_operation_resolver.h"

#include "core/local_db/local_database.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {

bool abandonnee(const DetailOperationResolver::Abandon& abandon)
{
    // A null flag means the call cannot be abandoned. Relaxed order is enough, as the flag
    // announces no other data: a late read costs one more operation at most times.
    return abandon && abandon->load(std::memory_order_relaxed);
}

QStringList produitsDesOperations(const DescriptionsDOperations& descriptions,
    const QList<PendingOperation>& operations, const DetailOperationResolver::Abandon& abandon)
{
    QStringList ids;
    // The set finds repeats quickly while the list keeps the order of first appearance.
    QSet<QString> seen;
    for (const PendingOperation& operation : operations) {
        if (abandonnee(abandon))
            break;
        for (const QString& id : descriptions.produits(operation)) {
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
    }
    return ids;
}

} // namespace

DetailOperationResolver::DetailOperationResolver(DatabaseHelper& database, const DescriptionsDOperations& descriptions)
    : m_database(database), m_descriptions(descriptions)
{
}

QStringList DetailOperationResolver::produitsCites(const QList<PendingOperation>& operations) const
{
    // Runs directly on the caller's thread, with no way to abandon it.
    return produitsDesOperations(m_descriptions, operations, {});
}

QCoro::Task<NomsDesProduits> DetailOperationResolver::nomsDesProduits(QStringList ids)
{
    NomsDesProduits noms;
    if (ids.isEmpty())
        co_return noms;
    LocalDatabase* db = co_await m_database.database();
    // Split so that a statement binds at most 400 values: 900 identifiers make queries of 400, 400
    // and 100.
    for (qsizetype start = 0; start < ids.size(); start += identifiantsParRequete) {
        const QStringList chunk = ids.mid(start, identifiantsParRequete);
        QStringList marks;
        QVariantList arguments;
        for (const QString& id : chunk) {
            // Identifiers are bound through placeholders, never pasted into the SQL text.
            marks.append(QStringLiteral("?"));
            arguments.append(id);
        }
        const QString sql
            = QStringLiteral("SELECT id, name FROM products WHERE id IN (") + marks.join(QStringLiteral(", ")) + ')';
        const SqlRows rows = co_await db->rawQuery(sql, arguments);
        for (const SqlRow& row : rows) {
            const QVariant id = row.value(QStringLiteral("id"));
            const QVariant name = row.value(QStringLiteral("name"));
            // A product without a usable name is left out, so a lookup in the hash finds it
            // unknown rather than blank.
            if (id.isNull() || name.isNull() || name.toString().isEmpty())
                continue;
            noms.insert(id.toString(), name.toString());
        }
    }
    co_return noms;
}

QCoro::Task<QHash<QString, QString>> DetailOperationResolver::resoudre(
    QList<PendingOperation> operations, Abandon abandon)
{
    if (operations.isEmpty())
        co_return QHash<QString, QString>();
    // Read on a worker: thousands of payloads waiting would hold the screen. The descriptions are declared at
    // start-up and only read afterwards; the worker reads its own copy (shared, not duplicated), for the
    // application may end, and the container with it, before the pool has waited for its last task.
    const DescriptionsDOperations descriptions = m_descriptions;
    // Everything is captured by value, so the worker depends neither on this resolver nor on the
    // coroutine's frame.
    QFuture<QStringList> citing = QtConcurrent::run(
        [descriptions, operations, abandon] { return produitsDesOperations(descriptions, operations, abandon); });
    const QStringList ids = co_await citing;
    // The flag is not looked at here: names are fetched for the identifiers collected before any
    // abandon.
    auto naming = nomsDesProduits(ids);
    const NomsDesProduits noms = co_await std::move(naming);
    QFuture<QHash<QString, QString>> describing = QtConcurrent::run([operations, noms, descriptions, abandon] {
        QHash<QString, QString> details;
        for (const PendingOperation& operation : operations) {
            if (abandonnee(abandon))
                break;
            // The result is keyed by operation id, so an operation without one could not be found
            // again.
            if (operation.id.isEmpty())
                continue;
            // An operation with no line gets no entry at all; if two share an id, the later line
            // replaces the earlier.
            const std::optional<QString> line = descriptions.detail(operation, noms);
            if (line)
                details.insert(operation.id, *line);
        }
        return details;
    });
    co_return co_await describing;
}

const Provider<DetailOperationResolver> detailOperationResolverProvider(
    "detailOperationResolverProvider", [](ProviderContainer& c) {
        return std::make_unique<DetailOperationResolver>(
            DatabaseHelper::instance(), c.read(descriptionsDOperationsProvider));
    });
