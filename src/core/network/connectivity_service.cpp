/*
 * Reduces the kinds the connectivity facility reports to one online flag, on demand or as a
 * signal, ConnectivityService forwarding both from the PlatformConnectivity it holds.
 */
#include "core/network/connectivity_service.h"

PlatformConnectivity::PlatformConnectivity(ConnectivityFacility& facility, QObject* parent)
    : QObject(parent), m_facility(facility)
{
    connect(&m_facility, &ConnectivityFacility::kindsChanged, this,
        [this](const QStringList& kinds) { emit connectivityChanged(isOnline(kinds)); });
}

bool PlatformConnectivity::isOnline(const QStringList& kinds)
{
    // An empty list also counts as online.
    return !kinds.contains(QStringLiteral("none"));
}

QCoro::Task<bool> PlatformConnectivity::hasConnection()
{
    co_return isOnline(m_facility.currentKinds());
}

ConnectivityService::ConnectivityService(QObject* parent)
    : ConnectivityService(new PlatformConnectivity(ConnectivityFacility::shared()), parent)
{
}

ConnectivityService::ConnectivityService(PlatformConnectivity* platform, QObject* parent)
    : QObject(parent), m_platform(platform)
{
    // Takes ownership, replacing any parent the platform had, so it must be non-null and is
    // destroyed with this service.
    m_platform->setParent(this);
    connect(m_platform, &PlatformConnectivity::connectivityChanged, this, &ConnectivityService::connectivityChanged);
}

QCoro::Task<bool> ConnectivityService::hasConnection()
{
    return m_platform->hasConnection();
}

#include "moc_connectivity_service.cpp"
