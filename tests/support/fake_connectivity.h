#pragma once

#include "platform/connectivity/connectivity_facility.h"

// A connectivity facility that tests switch on- and offline; installed as the process's shared one.
class FakeConnectivity : public ConnectivityFacility
{
    Q_OBJECT
public:
    explicit FakeConnectivity(bool online = true, QObject* parent = nullptr);
    ~FakeConnectivity() override;

    QStringList currentKinds() const override { return m_kinds; }
    void setOnline(bool online);
    void setKinds(const QStringList& kinds);

private:
    QStringList m_kinds;
};
