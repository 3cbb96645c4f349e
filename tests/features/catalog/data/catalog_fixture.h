#pragma once

#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <memory>

// 9:00 on the day after the one the last call gave, counted from `first`: each fixture that starts there starts
// on a later day than the last.
inline QDateTime unJourDePlus(QDate first)
{
    static int day = 0;
    return QDateTime(first, QTime(9, 0)).addDays(++day);
}

// A catalogue repository over a fresh database and the fake server, with no session, online or not from the
// start; the clock is first set to `now` when one is given. What it sent in the background ends before it goes.
struct CatalogueDeTest
{
    explicit CatalogueDeTest(bool online = true, const QDateTime& now = {}) : queue(db.helper(), t.clock)
    {
        db.open();
        if (now.isValid())
            t.clock.setNow(now);
        t.connectivity.setOnline(online);
        repo = std::make_unique<CatalogRepository>(t.container.read(apiClientProvider), db.helper(), t.clock);
        // The catalogue's rules and the application's creations pass, as the application's start gives them.
        declareCatalogueOperations();
        SyncQueueService::definirLEnvoiDesCreations(this, [this] { return repo->flushCreations(); });
    }
    ~CatalogueDeTest()
    {
        SyncQueueService::oublierLEnvoiDesCreations(this);
        t.connectivity.setOnline(false);
        await(repo->flushCreations());
    }

    void exec(const QString& sql, const QVariantList& args = {})
    {
        LocalDatabase* local = await(db.helper().database());
        await(local->execute(sql, args));
    }
    SqlRows rows(const QString& sql, const QVariantList& args = {})
    {
        LocalDatabase* local = await(db.helper().database());
        return await(local->rawQuery(sql, args));
    }

    TemporaryDatabase db;
    TestContainer t;
    SyncQueueService queue;
    std::unique_ptr<CatalogRepository> repo;
};
