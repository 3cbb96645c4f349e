/*
 * Runs, one after another, the reads that features registered under the labels of a fixed table.
 * prechauffer picks the shop's PasseUnique, which runs passe; passe wraps runPass and turns a
 * failure into a log line. runPass leaves early when offline or when the shop's marker is recent,
 * skips the steps the role may not read, and saves a new marker at the end. A read must be
 * registered before the pass reaches its label to be part of it.
 */
#include "core/sync/cache_warmer.h"

#include "core/local_db/database_error.h"
#include "core/network/connectivity_service.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPromise>

const QList<CacheWarmSteps::Step>& CacheWarmSteps::table()
{
    static const QList<Step> steps {
        { QStringLiteral("catalogue"), Lecteurs::tous },
        { QStringLiteral("clients"), Lecteurs::tous },
        { QStringLiteral("argent dehors"), Lecteurs::tous },
        { QStringLiteral("relances"), Lecteurs::tous },
        { QStringLiteral("conseils"), Lecteurs::tous },
        { QStringLiteral("historique des ventes"), Lecteurs::tous },
        { QStringLiteral("dépenses"), Lecteurs::proprietaireOuGerant },
        { QStringLiteral("épargnes"), Lecteurs::tous },
        { QStringLiteral("cotisations"), Lecteurs::proprietaireOuGerant },
        { QStringLiteral("fournisseurs"), Lecteurs::proprietaireOuGerant },
        { QStringLiteral("dernier bilan du soir"), Lecteurs::proprietaire },
        { QStringLiteral("bilans du mois"), Lecteurs::proprietaire },
        { QStringLiteral("argent dans 30 jours"), Lecteurs::proprietaire },
        { QStringLiteral("dépenses récurrentes"), Lecteurs::proprietaire },
    };
    return steps;
}

void CacheWarmSteps::add(const QString& label, Read read)
{
    // The label must match a table entry exactly, accents and case included, so a typo fails at
    // registration instead of leaving a step that runPass would skip without a word.
    const bool known = std::any_of(table().cbegin(), table().cend(), [&](const Step& s) { return s.label == label; });
    if (!known)
        throw ArgumentError(QStringLiteral("Étape de préchargement inconnue : ") + label);
    // A second read under the same label replaces the first.
    m_reads.insert(label, std::move(read));
}

const CacheWarmSteps::Read* CacheWarmSteps::find(const QString& label) const
{
    // The pointer leads into m_reads, so it must not be kept across a later add.
    auto it = m_reads.constFind(label);
    return it == m_reads.constEnd() ? nullptr : &it.value();
}

const Provider<CacheWarmSteps> cacheWarmStepsProvider(
    "cacheWarmStepsProvider", [](ProviderContainer&) { return std::make_unique<CacheWarmSteps>(); });

CacheWarmer::CacheWarmer(ProviderContainer& container, EntitySnapshotCache cache, ConnectivityService* connectivity,
    Clock& clock, QObject* parent)
    : QObject(parent), m_container(container), m_cache(cache), m_connectivity(connectivity), m_clock(clock)
{
    // The provider creates the service without a parent; adopting it here ties its deletion to
    // this object.
    m_connectivity->setParent(this);
}

QString CacheWarmer::cle(const QString& shopId)
{
    return QStringLiteral("cache-warm:") + shopId;
}

QCoro::Task<> CacheWarmer::prechauffer(QString shopId, QString role)
{
    // try_emplace keeps the entry a shop already has, so a second request meets the PasseUnique of
    // the running pass. Each shop has its own entry, so passes of different shops do not hold each
    // other up.
    PasseUnique& passeDeLaBoutique = m_passes.try_emplace(shopId).first->second;
    std::function<QCoro::Task<>()> tour = [this, shopId, role] { return passe(shopId, role); };
    auto passant = passeDeLaBoutique.lancer(tour, PasseUnique::IfRunning::Join);
    co_await std::move(passant);
}

bool CacheWarmer::occupe() const
{
    return std::any_of(m_passes.cbegin(), m_passes.cend(), [](const auto& p) { return p.second.enCours(); });
}

QCoro::Task<> CacheWarmer::passe(QString shopId, QString role)
{
    std::exception_ptr failure;
    try {
        co_await runPass(shopId, role);
    } catch (...) {
        // The exception stops here, so whoever awaits the pass does not receive it.
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Préchargement abandonné : ") + texteDeJournal(failure);
}

QCoro::Task<> CacheWarmer::runPass(QString shopId, QString role)
{
    auto online = m_connectivity->hasConnection();
    if (!co_await std::move(online))
        co_return;
    const std::optional<CachedSnapshot> marker = co_await m_cache.read(cle(shopId));
    // With a period of 43200 seconds, a marker 11 hours 59 minutes old (43140) ends the pass,
    // while one exactly 12 hours old lets it run.
    if (marker && marker->syncedAt.secsTo(m_clock.now()) < periodSeconds)
        co_return;

    const CacheWarmSteps& steps = m_container.read(cacheWarmStepsProvider);
    int succeeded = 0;
    for (const CacheWarmSteps::Step& step : CacheWarmSteps::table()) {
        if (!isGranted(step.lecteurs, role))
            continue;
        const CacheWarmSteps::Read* read = steps.find(step.label);
        if (!read)
            continue; // that feature is not part of this build
        auto online = m_connectivity->hasConnection();
        if (!co_await std::move(online))
            co_return; // no marker: the next request starts over
        std::exception_ptr failure;
        try {
            QCoro::Task<> reading = (*read)(m_container, shopId);
            co_await std::move(reading);
        } catch (...) {
            // A failed read costs only its own step: it is logged, left out of the count, and the
            // loop goes on.
            failure = std::current_exception();
        }
        if (failure)
            qDebug().noquote() << QStringLiteral("Préchargement « ") + step.label + QStringLiteral(" » ignoré : ")
                    + texteDeJournal(failure);
        else
            ++succeeded;
    }
    // The marker is written even when some reads failed: 8 reads attempted with 1 failure save
    // etapes = 7.
    const QJsonObject payload { { QStringLiteral("etapes"), succeeded } };
    co_await m_cache.save(cle(shopId), payload);
}

const Provider<CacheWarmer> cacheWarmerProvider("cacheWarmerProvider", [](ProviderContainer& c) {
    return std::make_unique<CacheWarmer>(
        c, EntitySnapshotCache(DatabaseHelper::instance(), clockOf(c)), new ConnectivityService(), clockOf(c));
});

#include "moc_cache_warmer.cpp"
