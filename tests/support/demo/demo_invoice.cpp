#include "demo/demo_invoice.h"

#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <memory>

void installDemoInvoice(DemoApi& demo)
{
    auto settings = std::make_shared<QHash<QString, QJsonObject>>();
    DemoApi* api = &demo;
    for (const QString& shopId : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        settings->insert(shopId,
            QJsonObject { { "rccm", "RC/DLA/2021/B/0457" }, { "fiscalRegime", "Impôt libératoire" },
                { "vatRate", 19.25 }, { "city", "Douala" }, { "signatory", "Awa Ndiaye, gérante" },
                { "hasSignature", false }, { "hasStamp", false }, { "updatedAt", "2026-01-10T08:00:00Z" } });
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/invoice-settings");
        demo.server().on("GET", path, [api, settings, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(settings->value(shopId));
        });
        demo.server().on("PUT", path, [api, settings, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            QJsonObject next = settings->value(shopId);
            const QJsonObject body = r.json().toObject();
            for (auto it = body.begin(); it != body.end(); ++it)
                next.insert(it.key(), it.value());
            next.insert("updatedAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            settings->insert(shopId, next);
            return FakeResponse::json(next);
        });
    }
}
