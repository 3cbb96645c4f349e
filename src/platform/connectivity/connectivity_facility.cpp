/*
 * Tells which kind of connection the device has, by translating QNetworkInformation's reachability
 * and transport medium into short strings. Callers get the facility from shared(), read
 * currentKinds() once and then follow kindsChanged, which carries a freshly computed list each
 * time. Without a usable backend nothing is connected, so the answer stays "other" and no signal
 * comes.
 */
#include "platform/connectivity/connectivity_facility.h"

#include <QNetworkInformation>

namespace {
ConnectivityFacility* g_installed = nullptr;
}

ConnectivityFacility& ConnectivityFacility::shared()
{
    // The installed facility wins on every call; the built-in one is constructed only at the first
    // call that finds none installed.
    if (g_installed)
        return *g_installed;
    static NetworkInformationFacility facility;
    return facility;
}

void ConnectivityFacility::setShared(ConnectivityFacility* facility)
{
    // Only the pointer is kept: the caller owns the facility and must keep it alive while
    // installed. Null brings the built-in one back.
    g_installed = facility;
}

NetworkInformationFacility::NetworkInformationFacility(QObject* parent) : ConnectivityFacility(parent)
{
    // The order matters: instance() is null until a backend is loaded, and the && keeps it from
    // being called then.
    m_hasBackend = QNetworkInformation::loadDefaultBackend()
        && QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability);
    if (!m_hasBackend)
        return;
    auto* info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { emit kindsChanged(currentKinds()); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { emit kindsChanged(currentKinds()); });
}

QStringList NetworkInformationFacility::currentKinds() const
{
    if (!m_hasBackend)
        return { QStringLiteral("other") };
    auto* info = QNetworkInformation::instance();
    // Only a definite Disconnected gives "none"; an unknown or merely local reachability goes on
    // to the medium and counts as a connection.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return { QStringLiteral("none") };
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return { QStringLiteral("wifi") };
    case QNetworkInformation::TransportMedium::Ethernet:
        return { QStringLiteral("ethernet") };
    case QNetworkInformation::TransportMedium::Cellular:
        return { QStringLiteral("mobile") };
    case QNetworkInformation::TransportMedium::Bluetooth:
        return { QStringLiteral("bluetooth") };
    default:
        return { QStringLiteral("other") };
    }
}

#include "moc_connectivity_facility.cpp"
