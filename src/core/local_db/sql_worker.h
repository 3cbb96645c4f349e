#pragma once

#include <QCoroTask>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>
#include <functional>

// The one thread that owns a database connection: runs its jobs one at a time, in the order posted.
class SqlWorker : public QThread
{
public:
    using Job = std::function<void()>;

    explicit SqlWorker(QObject* parent = nullptr);
    ~SqlWorker() override;

    // Runs `job` on the worker and completes, on the caller's event loop, once it has run;
    // a failure of the job is rethrown to the caller.
    QCoro::Task<> perform(Job job);
    // Runs what is queued, then `last` when given, then ends the thread.
    void stop(Job last = {});

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    QQueue<Job> m_jobs;
    bool m_stopping = false;
};
