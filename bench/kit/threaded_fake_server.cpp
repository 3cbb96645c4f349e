/*
 * Keeps a FakeApiServer on a second thread and passes it work through a context object living
 * there, each caller waiting until its work is done.
 */
#include "threaded_fake_server.h"

ThreadedFakeServer::ThreadedFakeServer() : m_context(std::make_unique<QObject>())
{
    m_thread.start();
    m_context->moveToThread(&m_thread);
    onItsThread([this] {
        m_server = new FakeApiServer;
        m_baseUrl = m_server->baseUrl();
    });
}

ThreadedFakeServer::~ThreadedFakeServer()
{
    QThread* here = QThread::currentThread();
    onItsThread([this, here] {
        delete m_server;
        // Only the thread an object lives in can push it to another, so the context comes back
        // before that thread ends.
        m_context->moveToThread(here);
    });
    m_thread.quit();
    m_thread.wait();
}

void ThreadedFakeServer::onItsThread(const std::function<void()>& work)
{
    // The wait keeps the callers' by-reference captures valid; called from the server's own
    // thread, a handler included, it would deadlock.
    QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection);
}

void ThreadedFakeServer::on(const QString& method, const QString& path, FakeResponse response)
{
    onItsThread([&] { m_server->on(method, path, response); });
}

void ThreadedFakeServer::on(const QString& method, const QString& path, FakeApiServer::Handler handler)
{
    onItsThread([&] { m_server->on(method, path, handler); });
}

int ThreadedFakeServer::count(const QString& method, const QString& path)
{
    int n = 0;
    onItsThread([&] { n = m_server->count(method, path); });
    return n;
}
