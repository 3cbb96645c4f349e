/*
 * Takes the shared place on construction and gives it up on destruction. setOnline goes through
 * setKinds, so listeners are told in both cases, even when nothing changed.
 */
#include "fake_connectivity.h"

FakeConnectivity::FakeConnectivity(bool online, QObject* parent)
    : ConnectivityFacility(parent),
      m_kinds(online ? QStringList { QStringLiteral("wifi") } : QStringList { QStringLiteral("none") })
{
    ConnectivityFacility::setShared(this);
}

FakeConnectivity::~FakeConnectivity()
{
    // Another facility may have been installed since; it must stay in place.
    if (&ConnectivityFacility::shared() == this)
        ConnectivityFacility::setShared(nullptr);
}

void FakeConnectivity::setOnline(bool online)
{
    setKinds(online ? QStringList { QStringLiteral("wifi") } : QStringList { QStringLiteral("none") });
}

void FakeConnectivity::setKinds(const QStringList& kinds)
{
    m_kinds = kinds;
    emit kindsChanged(m_kinds);
}

#include "moc_fake_connectivity.cpp"
