#pragma once

#include "core/local_db/database_helper.h"
#include "core/providers/provider_container.h"
#include "core/sync/pending_operation.h"
#include "shared/sync/operation_descriptions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>
#include <atomic>
#include <memory>

// Builds the one-line detail of queued operations from their payloads and the local catalogue's names.
class DetailOperationResolver
{
public:
    static constexpr int identifiantsParRequete = 400;

    DetailOperationResolver(DatabaseHelper& database, const DescriptionsDOperations& descriptions);

    // Set by whoever asked, once it no longer needs the answer: the reading stops at the next operation.
    using Abandon = std::shared_ptr<const std::atomic<bool>>;

    // The detail of each operation that has one, by operation id; partial once `abandon` is set.
    QCoro::Task<QHash<QString, QString>> resoudre(QList<PendingOperation> operations, Abandon abandon = {});

    // The product identifiers the payloads cite ("productId", and that of each entry of "items"), once each.
    QStringList produitsCites(const QList<PendingOperation>& operations) const;

private:
    QCoro::Task<NomsDesProduits> nomsDesProduits(QStringList ids);

    DatabaseHelper& m_database;
    const DescriptionsDOperations& m_descriptions;
};

extern const Provider<DetailOperationResolver> detailOperationResolverProvider;
