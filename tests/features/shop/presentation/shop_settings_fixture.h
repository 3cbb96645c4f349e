#pragma once

#include "features/shop/domain/shop.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "json_fields.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/navigator.h"
#include "signed_in_screen_fixture.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A shop as the server describes it, with its receipt values and sale windows.
inline QJsonObject shopJson(const QJsonObject& extra = {})
{
    return avecChamps(QJsonObject { { "id", "shop-1" }, { "organizationId", "org-1" }, { "name", "Boutique du Marché" },
                          { "currency", "XAF" }, { "timeZone", "Africa/Douala" }, { "saleCancellationWindowDays", 0 },
                          { "saleReturnWindowDays", 2 } },
        extra);
}

// A shop settings screen pushed over a first route, signed in, with what it closes with.
template <typename Screen> struct ShopSettingsFixture : PushedScreenFixture<Screen>
{
    explicit ShopSettingsFixture(Shop shop, bool online = true)
        : PushedScreenFixture<Screen>(online, QStringLiteral("OWNER"), QSize(1280, 900))
    {
        this->push(new Screen(this->t.container, std::move(shop)));
    }

    // Presses "Enregistrer" and waits for the attempt to end.
    void save()
    {
        QVERIFY(this->harness.clickAndWait("enregistrer", this->screen.data(), &Screen::enregistrementTermine));
    }
    QString error() const { return this->harness.errorText(); }
    // Goes back before saving: the screen closes with no shop and nothing is sent to `path`.
    void leaveWithoutSaving(const QString& path)
    {
        this->harness.navigator()->pop();
        this->harness.settle();
        QVERIFY(this->closed);
        QVERIFY(!this->result->isValid());
        QCOMPARE(this->t.server.count("PATCH", path), 0);
    }
};
