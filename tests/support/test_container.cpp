#include "test_container.h"

#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sharing/link_launching.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/supplier/data/supplier_providers.h"
#include "test_tasks.h"
#include "test_waits.h"

namespace {

// Hands the container's links to the test's fake, which the test reads before or after any screen asks.
class LiensVers : public LinkLauncher
{
public:
    explicit LiensVers(LinkLauncher& to) : m_to(to) { }
    bool open(const QUrl& link) override { return m_to.open(link); }

private:
    LinkLauncher& m_to;
};

} // namespace

TestContainer::TestContainer(bool online) : connectivity(online)
{
    const QUrl url = server.baseUrl();
    container.overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) { return std::make_unique<QUrl>(url); });
    container.overrideWith(secureKeyValueStoreProvider, [this](ProviderContainer&) {
        auto store = std::make_unique<InMemorySecureStore>();
        secureStore = store.get();
        return store;
    });
    container.overrideWith(
        clockProvider, [this](ProviderContainer&) { return std::make_unique<ClockRef>(ClockRef { &clock }); });
    container.overrideWith(
        linkLauncherProvider, [this](ProviderContainer&) { return std::make_unique<LiensVers>(links); });
    // Every test reads the stock as the shop does.
    declareStockEffectsOfEveryFeature();
}

void declareStockEffectsOfEveryFeature()
{
    declareSaleStockEffects();
    declareStockMovementEffects();
    declareReceptionStockEffects();
}

void TestContainer::signIn(const QString& role)
{
    SessionStore& session = container.read(sessionStoreProvider);
    await(session.saveSession(QStringLiteral("access"), QStringLiteral("refresh"), QStringLiteral("org-1"),
        QStringLiteral("user-1"), role, QStringLiteral("awa@example.com"), QStringLiteral("690000000"),
        QStringLiteral("Awa"), QStringLiteral("Diallo")));
}

void TestContainer::signInAs(const QString& userId, const QString& role)
{
    SessionStore& session = container.read(sessionStoreProvider);
    await(session.clear());
    await(session.saveSession(QStringLiteral("access-") + userId, QStringLiteral("refresh-") + userId,
        QStringLiteral("org-1"), userId, role));
}

TestContainer::~TestContainer()
{
    // Work the test started (a background refresh, a sending pass, a request answered late) ends before the
    // objects it uses go: a coroutine resumed after them would run on freed memory. A loaded machine may take
    // longer than the usual ceiling; a work that never ends is stopped by the test's own time limit.
    if (waitUntilQuiet())
        return;
    qWarning("A database job or a server request was still in flight %d s after the test: waiting for it to end.",
        quarnetWaitCeilingMs / 1000);
    while (!waitUntilQuiet()) { }
}
