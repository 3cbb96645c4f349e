/*
 * Hands closures from callers to one thread through a queue guarded by m_mutex. The first perform
 * starts the thread, and stop closes the queue for good, after which perform throws StateError.
 */
#include "core/local_db/sql_worker.h"

#include "core/sync/travail_en_cours.h"

#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <memory>

SqlWorker::SqlWorker(QObject* parent) : QThread(parent)
{
    setObjectName(QStringLiteral("quarnet-sql"));
}

SqlWorker::~SqlWorker()
{
    // Destroying a QThread that still runs is fatal, so its end is awaited here; a second stop
    // returns at once.
    stop();
}

QCoro::Task<> SqlWorker::perform(Job job)
{
    const TravailEnCours enCours;
    // Shared with the queued closure, which must be copyable for std::function; the worker writes
    // it before finish(), the caller reads it after.
    auto failure = std::make_shared<std::exception_ptr>();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    bool accepted = true;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping) {
            accepted = false;
        } else {
            m_jobs.enqueue([job = std::move(job), failure, promise] {
                try {
                    job();
                } catch (...) {
                    *failure = std::current_exception();
                }
                promise->finish();
            });
            m_wake.wakeOne();
        }
    }
    if (!accepted)
        throw StateError(QStringLiteral("La base de données de l'appareil est fermée."));
    // A wake sent before the thread exists is lost harmlessly: run checks the queue before it
    // waits.
    if (!isRunning())
        start();
    co_await done;
    if (*failure)
        std::rethrow_exception(*failure);
}

void SqlWorker::stop(Job last)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopping)
            return;
        // Queued under the same lock that sets m_stopping, so no job can follow it.
        if (last)
            m_jobs.enqueue(std::move(last));
        m_stopping = true;
        m_wake.wakeOne();
    }
    if (isRunning())
        wait();
    else
        run(); // never started: what is queued runs here
}

void SqlWorker::run()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            // Stopping counts only once the queue is empty.
            if (m_jobs.isEmpty())
                return;
            job = m_jobs.dequeue();
        }
        job();
    }
}
