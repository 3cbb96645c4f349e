#pragma once

#include "fake_api_server.h"

#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>

// The test kit's fake server on a thread of its own: a benchmark that watches the interface thread does not
// count the server's own work (writing a catalogue of 100,000 products) as the application's. Its handlers
// run on that thread.
class ThreadedFakeServer
{
public:
    ThreadedFakeServer();
    ~ThreadedFakeServer();

    QUrl baseUrl() const { return m_baseUrl; }
    void on(const QString& method, const QString& path, FakeResponse response);
    void on(const QString& method, const QString& path, FakeApiServer::Handler handler);
    int count(const QString& method, const QString& path);

private:
    void onItsThread(const std::function<void()>& work);

    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    FakeApiServer* m_server = nullptr;
    QUrl m_baseUrl;
};
