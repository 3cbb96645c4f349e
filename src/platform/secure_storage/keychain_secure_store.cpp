/*
 * Runs one QKeychain job per operation: set the key, start, await finished, then turn the job's
 * error into a StateError. A missing entry is no error for read() or remove().
 */
#include "platform/secure_storage/keychain_secure_store.h"

#include "platform/errors/app_errors.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

QString failure(const QKeychain::Job& job)
{
    return QStringLiteral("Le stockage sécurisé du système est indisponible : %1").arg(job.errorString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, QStringList knownKeys)
    : m_service(std::move(service)), m_knownKeys(std::move(knownKeys))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    // The job is a local of the coroutine, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw StateError(failure(job));
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError)
        throw StateError(failure(job));
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // Accepting a missing entry lets deleteAll() pass over keys that were never written.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw StateError(failure(job));
}

QCoro::Task<> KeychainSecureStore::deleteAll()
{
    // One key at a time; a failure ends the loop and leaves the remaining keys in place.
    for (const QString& key : m_knownKeys)
        co_await remove(key);
}
