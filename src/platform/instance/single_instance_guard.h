#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One running copy of the application per user profile: two copies would run two sync coordinators over
// one queue and post the same sale twice. The first copy holds a lock file in the profile's folder and
// listens for later starts; a later start asks it to come to the front and gives way. A lock left by a
// copy that crashed is taken over.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        firstCopy, // this copy runs
        otherCopyActivated, // another copy runs and was asked to come to the front
        otherCopyUnreachable, // another copy runs but did not answer
    };

    // The message to show when the other copy could not be brought to the front.
    static QString alreadyOpenMessage();

    explicit SingleInstanceGuard(QString profileFolder, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    Outcome acquire(int answerTimeoutMs = 2000);

signals:
    // Another start asked this copy to come to the front.
    void activationRequested();

private:
    void listen();

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
