#pragma once

#include <QObject>
#include <QStringList>

// The process's source of connectivity: the current connection as a list of kinds
// ("wifi", "ethernet", "mobile", "other", or "none" when there is no connection).
class ConnectivityFacility : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList currentKinds() const = 0;

    // The one facility of the process; tests install their own with setShared.
    static ConnectivityFacility& shared();
    static void setShared(ConnectivityFacility* facility);

signals:
    void kindsChanged(const QStringList& kinds);
};

// The real facility, on QNetworkInformation. Without a backend the device counts as online.
class NetworkInformationFacility : public ConnectivityFacility
{
    Q_OBJECT
public:
    explicit NetworkInformationFacility(QObject* parent = nullptr);
    QStringList currentKinds() const override;

private:
    bool m_hasBackend = false;
};
