#pragma once

#include "features/shop/domain/shop.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "screen_test.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A shop as the server describes it, with its receipt values and sale windows.
inline QJsonObject shopJson(const QJsonObject& extra = {})
{
    QJsonObject json { { "id", "shop-1" }, { "organizationId", "org-1" }, { "name", "Boutique du Marché" },
        { "currency", "XAF" }, { "timeZone", "Africa/Douala" }, { "saleCancellationWindowDays", 0 },
        { "saleReturnWindowDays", 2 } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// A shop settings screen pushed over a first route, signed in, with what it closes with.
template <typename Screen> struct ShopSettingsFixture
{
    explicit ShopSettingsFixture(Shop shop, bool online = true) : t(online), harness(QSize(1280, 900), t.clock)
    {
        db.open();
        t.signIn();
        harness.show(new QLabel("Accueil"));
        screen = new Screen(t.container, std::move(shop));
        result = std::make_shared<QVariant>();
        harness.pushKeepingResult(screen, result, &closed);
    }

    // Presses "Enregistrer" and waits for the attempt to end.
    void save() { QVERIFY(harness.clickAndWait("enregistrer", screen.data(), &Screen::enregistrementTermine)); }
    QString error() const { return harness.errorText(); }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    QPointer<Screen> screen;
    std::shared_ptr<QVariant> result;
    bool closed = false;
};
