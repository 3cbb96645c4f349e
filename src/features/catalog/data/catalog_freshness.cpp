/*
 * Decides whether a shop's local catalogue can still be used, by comparing the start of its last
 * read with the clock, the last successful send and the last signalled change. Reads are
 * remembered per shop, while changes are shared by the whole process.
 */
#include "features/catalog/data/catalog_freshness.h"

#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"

CatalogChanges& CatalogChanges::ofProcess()
{
    static CatalogChanges changes;
    return changes;
}

void CatalogChanges::signal(const QDateTime& at)
{
    m_changedAt = at;
}

bool CatalogChanges::since(const QDateTime& instant) const
{
    // Strictly later: a change at `instant` itself does not count, nor does the absence of any
    // signal.
    return m_changedAt && *m_changedAt > instant;
}

CatalogFreshness::CatalogFreshness(const Clock& clock, CatalogChanges& changes) : m_clock(clock), m_changes(changes)
{
}

bool CatalogFreshness::isDue(const QString& shopId, bool force) const
{
    if (force || !m_lastReads.contains(shopId))
        return true;
    const QDateTime lue = m_lastReads.value(shopId);
    // The age runs from the start of the read and the limit is included: a read begun at 10:00:00
    // is due again at 10:02:00.
    if (lue.msecsTo(m_clock.now()) >= freshForMs)
        return true;
    // A send for any shop counts here, since this instant is not kept per shop.
    const std::optional<QDateTime> envoi = SyncQueueService::dernierEnvoiReussi();
    if (envoi && *envoi > lue)
        return true;
    return m_changes.since(lue);
}

void CatalogFreshness::noteRead(const QString& shopId, const QDateTime& startedAt)
{
    m_lastReads.insert(shopId, startedAt);
}

void CatalogFreshness::forget(const QString& shopId)
{
    m_lastReads.remove(shopId);
}

void CatalogFreshness::forgetAll()
{
    m_lastReads.clear();
}
