#include "core/providers/provider_container.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

QCoro::Task<> suivre(QCoro::Task<> work, std::shared_ptr<int> running)
{
    ++*running;
    try {
        co_await std::move(work);
    } catch (...) {
    }
    --*running;
}

} // namespace

void ProviderContainer::enArrierePlan(QCoro::Task<> work)
{
    suivre(std::move(work), m_enCours);
}

ProviderContainer::~ProviderContainer()
{
    // Background work resumes on the services it uses: destroying them under it would free them in its hands.
    const QDeadlineTimer deadline(10'000);
    while (*m_enCours > 0 && QCoreApplication::instance() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Later objects may hold references to earlier ones: destroy in reverse order of creation.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_objects.erase(*it);
}
