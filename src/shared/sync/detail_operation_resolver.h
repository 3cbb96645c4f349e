#pragma once

#include "core/local_db/database_helper.h"
#include "core/providers/provider_container.h"
#include "core/sync/pending_operation.h"
#include "shared/sync/operation_descriptions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>

// Builds the one-line detail of queued operations from their payloads and the local catalogue's names.
class DetailOperationResolver
{
public:
    static constexpr int identifiantsParRequete = 400;

    DetailOperationResolver(DatabaseHelper& database, const DescriptionsDOperations& descriptions);

    // The detail of each operation that has one, by operation id.
    QCoro::Task<QHash<QString, QString>> resoudre(QList<PendingOperation> operations);

    // The product identifiers the payloads cite ("productId", and that of each entry of "items"), once each.
    QStringList produitsCites(const QList<PendingOperation>& operations) const;

private:
    QCoro::Task<NomsDesProduits> nomsDesProduits(QStringList ids);

    DatabaseHelper& m_database;
    const DescriptionsDOperations& m_descriptions;
};

extern const Provider<DetailOperationResolver> detailOperationResolverProvider;
