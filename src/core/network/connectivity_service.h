#pragma once

#include "platform/connectivity/connectivity_facility.h"

#include <QCoroTask>
#include <QObject>

// The online rule over the process's connectivity facility: online unless the kinds hold "none".
class PlatformConnectivity : public QObject
{
    Q_OBJECT
public:
    explicit PlatformConnectivity(
        ConnectivityFacility& facility = ConnectivityFacility::shared(), QObject* parent = nullptr);
    QCoro::Task<bool> hasConnection();
    static bool isOnline(const QStringList& kinds);

signals:
    // Every report of the facility, without filtering: two reports in a row may carry the same value.
    void connectivityChanged(bool online);

private:
    ConnectivityFacility& m_facility;
};

// What repositories hold to know whether the device is online.
class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    explicit ConnectivityService(QObject* parent = nullptr);
    explicit ConnectivityService(PlatformConnectivity* platform, QObject* parent = nullptr);
    QCoro::Task<bool> hasConnection();

signals:
    void connectivityChanged(bool online);

private:
    PlatformConnectivity* m_platform;
};
