#include "shared/sync/detail_operation_resolver.h"

#include "core/local_db/local_database.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

DetailOperationResolver::DetailOperationResolver(DatabaseHelper& database, const DescriptionsDOperations& descriptions)
    : m_database(database), m_descriptions(descriptions)
{
}

QStringList DetailOperationResolver::produitsCites(const QList<PendingOperation>& operations) const
{
    QStringList ids;
    QSet<QString> seen;
    for (const PendingOperation& operation : operations) {
        for (const QString& id : m_descriptions.produits(operation)) {
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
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
            if (id.isNull() || name.isNull() || name.toString().isEmpty())
                continue;
            noms.insert(id.toString(), name.toString());
        }
    }
    co_return noms;
}

QCoro::Task<QHash<QString, QString>> DetailOperationResolver::resoudre(QList<PendingOperation> operations)
{
    if (operations.isEmpty())
        co_return QHash<QString, QString>();
    // Read on a worker: thousands of payloads waiting would hold the screen. The descriptions are declared at
    // start-up and only read afterwards.
    QFuture<QStringList> citing = QtConcurrent::run([this, operations] { return produitsCites(operations); });
    const QStringList ids = co_await citing;
    const NomsDesProduits noms = co_await nomsDesProduits(ids);
    const DescriptionsDOperations* descriptions = &m_descriptions;
    QFuture<QHash<QString, QString>> describing = QtConcurrent::run([operations, noms, descriptions] {
        QHash<QString, QString> details;
        for (const PendingOperation& operation : operations) {
            if (operation.id.isEmpty())
                continue;
            const std::optional<QString> line = descriptions->detail(operation, noms);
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
