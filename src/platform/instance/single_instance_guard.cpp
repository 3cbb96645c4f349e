/*
 * Decides whether this start is the first for its profile folder, and otherwise asks the running
 * copy to show itself. The lock file alone decides who is first; the local socket, named after the
 * same folder, only carries the request. The later start sends one line and waits for one line
 * back, while the first copy emits activationRequested and then confirms. The guard must live as
 * long as the application, since destroying it gives up the lock and the server.
 */
#include "platform/instance/single_instance_guard.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// Both ends compare whole lines with the newline included, as readLine() keeps it; the newline is
// also what canReadLine() waits for.
const QByteArray activate = "activer\n";
const QByteArray done = "ok\n";

} // namespace

QString SingleInstanceGuard::alreadyOpenMessage()
{
    return QStringLiteral("Zelvora est déjà ouverte sur cet ordinateur. Utilisez la fenêtre déjà ouverte.");
}

SingleInstanceGuard::SingleInstanceGuard(QString profileFolder, QObject* parent)
    : QObject(parent), m_folder(std::move(profileFolder))
{
    // One name per profile folder, short enough for every platform's local socket names.
    const QByteArray hash
        = QCryptographicHash::hash(QDir(m_folder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    // The 8 characters of the prefix and 24 hex digits make a name of 32 characters, whatever the
    // folder's length. Both copies must derive it alike or they cannot meet.
    m_serverName = QStringLiteral("zelvora-") + QString::fromLatin1(hash);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire(int answerTimeoutMs)
{
    // The lock file cannot be created in a folder that does not exist yet, as on a profile's first
    // start.
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("zelvora.lock")));
    // Only a lock whose process is gone is stale, however old.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Outcome::firstCopy;
    }
    // LockFailedError means another process holds the lock; any other error says nothing about a
    // second copy.
    if (m_lock->error() != QLockFile::LockFailedError) {
        // The folder cannot hold a lock: better run unguarded than not at all.
        qWarning().noquote() << QStringLiteral("Verrou de l'application impossible à poser dans ") + m_folder;
        m_lock.reset();
        return Outcome::firstCopy;
    }
    m_lock.reset();

    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(answerTimeoutMs))
        return Outcome::otherCopyUnreachable;
    socket.write(activate);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Outcome::otherCopyUnreachable;
    // Each wait has its own time limit, so with the default of 2000 ms a silent copy can hold this
    // start for about 6 seconds over connecting, writing and reading.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            return Outcome::otherCopyUnreachable;
    }
    return socket.readLine() == done ? Outcome::otherCopyActivated : Outcome::otherCopyUnreachable;
}

void SingleInstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a crashed copy would block the name; the lock says it is ours now.
    QLocalServer::removeServer(m_serverName);
    // A failure here does not stop the application: the lock is still held, but later starts will
    // end with otherCopyUnreachable.
    if (!m_server->listen(m_serverName)) {
        qWarning().noquote() << QStringLiteral("Appel des autres démarrages impossible : ") + m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // One readyRead may bring several lines or only part of one; a partial line stays
                // buffered until its newline arrives.
                while (socket->canReadLine()) {
                    if (socket->readLine() != activate)
                        continue;
                    // Emitted before the answer is written, so directly connected slots have
                    // already run when the other start reads its confirmation.
                    emit activationRequested();
                    socket->write(done);
                    socket->flush();
                }
            });
        }
    });
}

#include "moc_single_instance_guard.cpp"
