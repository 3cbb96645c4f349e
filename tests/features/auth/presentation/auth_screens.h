/*
 * Gives the sign-in screen tests a window, a navigator, a fake server and a database, with helpers
 * to fill fields and read back what is shown or stored. The constructor replaces the two steps
 * that follow a sign-in, so a test can see the page reached through topName and count the push
 * registrations.
 */
#pragma once

#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/auth/presentation/auth_navigation.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// A window with the application's navigator over the fake server, the shop switcher and push registration
// stood in for by a labelled page and a counter.
struct AuthScreens
{
    explicit AuthScreens(bool online = true) : t(online), harness(QSize(1280, 720), t.clock)
    {
        db.open();
        AuthNavigation& navigation = t.container.read(authNavigationProvider);
        navigation.shopSwitcher = [] {
            auto* page = new QLabel(QStringLiteral("Mes boutiques"));
            page->setObjectName(QStringLiteral("shop-switcher"));
            return page;
        };
        // The lambda keeps this, so the object must stay where it was built: a copy would go on
        // counting in the original.
        navigation.startPushRegistration = [this] { ++pushStarts; };
    }

    static FakeResponse signedIn()
    {
        return FakeResponse::json(QJsonObject { { "accessToken", "a-1" }, { "refreshToken", "r-1" },
            { "organizationId", "org-9" }, { "userId", "u-1" }, { "role", "OWNER" }, { "email", "awa@example.com" },
            { "phone", QJsonValue::Null }, { "firstName", "Awa" }, { "lastName", "Diallo" } });
    }

    void type(const QString& key, const QString& text) const
    {
        auto* field = harness.find<TextFormField>(key);
        QVERIFY2(field, qPrintable(key));
        field->edit()->setText(text);
    }
    QString errorOf(const QString& key) const { return harness.find<TextFormField>(key)->errorText(); }
    // Empty when the navigator has no page, so a comparison fails instead of crashing.
    QString topName() const
    {
        QWidget* top = harness.navigator()->top();
        return top ? top->objectName() : QString();
    }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    std::optional<QString> accessToken() { return await(t.container.read(sessionStoreProvider).accessToken()); }

    TemporaryDatabase db;
    // Declared before the harness, which is built with this container's clock.
    TestContainer t;
    ScreenHarness harness;
    int pushStarts = 0;
};
