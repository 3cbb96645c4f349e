#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/provider_container.h"
#include "core/async/passe_unique.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>

class ConnectivityService;

// The reads of one shop that the warmer runs, registered by their features when the application starts.
class CacheWarmSteps
{
public:
    using Read = std::function<QCoro::Task<>(ProviderContainer&, QString shopId)>;

    struct Step
    {
        QString label;
        Lecteurs lecteurs;
    };
    // The fixed order of the reads and who each one is for.
    static const QList<Step>& table();

    // Throws ArgumentError for a label outside the table.
    void add(const QString& label, Read read);
    const Read* find(const QString& label) const;

private:
    QHash<QString, Read> m_reads;
};

extern const Provider<CacheWarmSteps> cacheWarmStepsProvider;

// Reads the main lists of a shop in the background while online, at most once every 12 hours per shop,
// so that its screens have something to show the next time the network is down.
class CacheWarmer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 periodSeconds = 43200;

    CacheWarmer(ProviderContainer& container, EntitySnapshotCache cache, ConnectivityService* connectivity,
        Clock& clock, QObject* parent = nullptr);

    // Never fails; a request for a shop whose pass runs gets that pass.
    QCoro::Task<> prechauffer(QString shopId, QString role);
    static QString cle(const QString& shopId);
    // True while a shop's pass runs.
    bool occupe() const;

private:
    QCoro::Task<> passe(QString shopId, QString role);
    QCoro::Task<> runPass(QString shopId, QString role);

    ProviderContainer& m_container;
    EntitySnapshotCache m_cache;
    ConnectivityService* m_connectivity;
    Clock& m_clock;
    // One per shop; a map, whose elements stay where they are while their passes run.
    std::map<QString, PasseUnique> m_passes;
};

extern const Provider<CacheWarmer> cacheWarmerProvider;
