/*
 * Turns queued operations into detail lines keyed by operation id. The product ids cited in the
 * payloads are gathered first, their names are then read from the local products table in batches,
 * and each operation is described with that one shared map of names. No names are kept between
 * calls, so a new call reads the table again.
 */
#include "core/sync/ui/detail_operation_resolver.h"

#include "core/local_db/local_database.h"

#include <QJsonArray>
#include <QSet>

namespace {

// `seen` answers the duplicate test while `ids` keeps the order of first sight. A value that is
// not a text, or is empty, is passed over without an error.
void citer(const QJsonValue& id, QStringList& ids, QSet<QString>& seen)
{
    if (!id.isString() || id.toString().isEmpty())
        return;
    const QString text = id.toString();
    if (!seen.contains(text)) {
        seen.insert(text);
        ids.append(text);
    }
}

} // namespace

DetailOperationResolver::DetailOperationResolver(DatabaseHelper& database, const DescriptionsDOperations& descriptions)
    : m_database(database), m_descriptions(descriptions)
{
}

QStringList DetailOperationResolver::produitsCites(const QList<PendingOperation>& operations)
{
    QStringList ids;
    QSet<QString> seen;
    for (const PendingOperation& operation : operations) {
        citer(operation.payload.value(QStringLiteral("productId")), ids, seen);
        // toArray() gives an empty array when `items` is missing or is no array, so the loop then
        // has nothing to do.
        const QJsonArray items = operation.payload.value(QStringLiteral("items")).toArray();
        for (const QJsonValue& item : items) {
            if (item.isObject())
                citer(item.toObject().value(QStringLiteral("productId")), ids, seen);
        }
    }
    return ids;
}

QCoro::Task<NomsDesProduits> DetailOperationResolver::nomsDesProduits(QStringList ids)
{
    NomsDesProduits noms;
    if (ids.isEmpty())
        co_return noms;
    LocalDatabase* db = co_await m_database.database();
    // Each id takes one bound argument, so the batch size bounds the arguments of a query. mid()
    // shortens the last batch: were the size 2, five ids would start batches at 0, 2 and 4.
    for (qsizetype start = 0; start < ids.size(); start += identifiantsParRequete) {
        const QStringList chunk = ids.mid(start, identifiantsParRequete);
        QStringList marks;
        QVariantList arguments;
        for (const QString& id : chunk) {
            marks.append(QStringLiteral("?"));
            arguments.append(id);
        }
        const QString sql
            = QStringLiteral("SELECT id, name FROM products WHERE id IN (") + marks.join(QStringLiteral(", ")) + ')';
        const SqlRows rows = co_await db->rawQuery(sql, arguments);
        for (const SqlRow& row : rows) {
            const QVariant id = row.value(QStringLiteral("id"));
            const QVariant name = row.value(QStringLiteral("name"));
            // A product without a usable name gets no entry, exactly like an id without a row.
            if (id.isNull() || name.isNull() || name.toString().isEmpty())
                continue;
            noms.insert(id.toString(), name.toString());
        }
    }
    co_return noms;
}

QCoro::Task<QHash<QString, QString>> DetailOperationResolver::resoudre(QList<PendingOperation> operations)
{
    QHash<QString, QString> details;
    if (operations.isEmpty())
        co_return details;
    const QStringList ids = produitsCites(operations);
    const NomsDesProduits noms = co_await nomsDesProduits(ids);
    for (const PendingOperation& operation : operations) {
        // The id is the key of the result, so operations without one would overwrite each other.
        if (operation.id.isEmpty())
            continue;
        const std::optional<QString> line = m_descriptions.detail(operation, noms);
        if (line)
            details.insert(operation.id, *line);
    }
    co_return details;
}

const Provider<DetailOperationResolver> detailOperationResolverProvider(
    "detailOperationResolverProvider", [](ProviderContainer& c) {
        return std::make_unique<DetailOperationResolver>(
            DatabaseHelper::instance(), c.read(descriptionsDOperationsProvider));
    });
