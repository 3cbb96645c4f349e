/*
 * Gives the two demo shops their invoice settings, draws a signature and a stamp for the first
 * one, and serves the routes that read, change, upload and remove them. Settings and pictures live
 * in two separate store objects, the pictures as Base64 text because JSON holds no raw bytes. Each
 * shop's settings carry a flag per picture, and uploads and removals go through one shared
 * function that changes the picture and its flag together. Each route checks the session before
 * touching the store.
 */
#include "demo/demo_invoice.h"

#include "demo_api.h"
#include "image_samples.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>

namespace {

// A hand-written looking signature in the invoices' dark blue, on a transparent background.
QByteArray signatureDeDemo()
{
    QImage image(600, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it has to be cleared before drawing; transparency also
    // lets the invoice show through around the strokes.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x1B, 0x2A, 0x6B), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Each curve starts where the last one ended and takes two control points and an end point.
    // The ends move right from 140 to 260, 390 and 570, while the control points swing above and
    // below to make the loops.
    QPainterPath path(QPointF(30, 140));
    path.cubicTo(QPointF(80, 20), QPointF(120, 30), QPointF(140, 120));
    path.cubicTo(QPointF(160, 190), QPointF(220, 40), QPointF(260, 110));
    path.cubicTo(QPointF(300, 170), QPointF(340, 60), QPointF(390, 100));
    path.cubicTo(QPointF(440, 140), QPointF(500, 80), QPointF(570, 90));
    painter.drawPath(path);
    painter.drawLine(QPointF(60, 165), QPointF(520, 150));
    return imageEncodee(image);
}

// A round shop stamp in blue ink, a star at its centre.
QByteArray cachetDeDemo()
{
    QImage image(320, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1F, 0x4E, 0xA8, 210);
    painter.setPen(QPen(ink, 8));
    // Both circles are centred on (160, 160). The outer one reaches 308 and its 8-wide pen adds 4,
    // which stays inside the 320 pixels.
    painter.drawEllipse(QRectF(12, 12, 296, 296));
    painter.setPen(QPen(ink, 3));
    painter.drawEllipse(QRectF(48, 48, 224, 224));
    // No lettering: the demo runs in programs without a GUI application, where fonts cannot load.
    QPolygonF etoile;
    // Ten points, 36 degrees apart, alternate between radius 90 and radius 38 to make five
    // branches. The first angle is -90 degrees, which is upwards as y grows downwards: point 0 is
    // (160, 70) and point 1 about (182, 129).
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double rayon = i % 2 ? 38 : 90;
        etoile << QPointF(160 + rayon * std::cos(angle), 160 + rayon * std::sin(angle));
    }
    // Set only after the circles are drawn, otherwise they would be filled with ink as well.
    painter.setBrush(ink);
    painter.drawPolygon(etoile);
    return imageEncodee(image);
}

QString maintenant()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

void installDemoInvoice(DemoApi& demo)
{
    DemoApi* api = &demo;
    // Settings by shop, and the signature and stamp pictures by shop and kind, in Base64.
    QJsonObject& settings = demo.store().object("invoice-settings");
    // Keys are the shop id, ":" and the kind, such as "shop-demo-1:signature"; the picture routes
    // below rebuild the same text.
    QJsonObject& images = demo.store().object("invoice-images");
    for (const QString& shopId : { QStringLiteral("shop-demo-1"), QStringLiteral("shop-demo-2") }) {
        // Decides both the flags and whether pictures are stored, so the two agree from the start.
        // The second shop shows the state without pictures.
        const bool pictures = shopId == QLatin1String("shop-demo-1");
        settings.insert(shopId,
            QJsonObject { { "rccm", "RC/DLA/2021/B/0457" }, { "fiscalRegime", "Impôt libératoire" },
                { "vatRate", 19.25 }, { "city", "Douala" },
                { "signatory", QString(demo.ownerName() + QStringLiteral(", gérante")) }, { "hasSignature", pictures },
                { "hasStamp", pictures },
                { "updatedAt", QDateTime::currentDateTimeUtc().addDays(-60).toString(Qt::ISODate) } });
        if (pictures) {
            images.insert(shopId + ":signature", QString::fromLatin1(signatureDeDemo().toBase64()));
            images.insert(shopId + ":stamp", QString::fromLatin1(cachetDeDemo().toBase64()));
        }
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/invoice-settings");
        demo.server().on("GET", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(api->store().object("invoice-settings").value(shopId));
        });
        demo.server().on("PUT", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            QJsonObject& all = api->store().object("invoice-settings");
            QJsonObject next = all.value(shopId).toObject();
            const QJsonObject body = r.json().toObject();
            // The body is merged over the saved settings: sending only "city" leaves the VAT rate
            // and the rest as they were.
            for (auto it = body.begin(); it != body.end(); ++it)
                next.insert(it.key(), it.value());
            // Set after the merge so that the server's time wins over an "updatedAt" sent in the
            // body.
            next.insert("updatedAt", maintenant());
            all.insert(shopId, next);
            return FakeResponse::json(next);
        });
        // The signature and the stamp: downloaded, uploaded as the multipart field "image", removed.
        for (const QString& chemin : { QStringLiteral("signature"), QStringLiteral("stamp") }) {
            const QString key = shopId + QLatin1Char(':') + chemin;
            const QString flag
                = chemin == QLatin1String("signature") ? QStringLiteral("hasSignature") : QStringLiteral("hasStamp");
            // Stores the picture, or removes it when given none, then sets the matching flag and
            // the date and answers with the updated settings. It captures the key and flag by
            // value because they are locals of the loop, gone by the time a request arrives.
            const auto changer = [api, shopId, key, flag](std::optional<QByteArray> image) {
                QJsonObject& kept = api->store().object("invoice-images");
                if (image)
                    kept.insert(key, QString::fromLatin1(image->toBase64()));
                else
                    kept.remove(key);
                QJsonObject& all = api->store().object("invoice-settings");
                QJsonObject next = all.value(shopId).toObject();
                next.insert(flag, image.has_value());
                next.insert("updatedAt", maintenant());
                all.insert(shopId, next);
                return FakeResponse::json(next);
            };
            demo.server().on("GET", path + QLatin1Char('/') + chemin, [api, key](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                const QJsonObject kept = api->store().object("invoice-images");
                return kept.contains(key)
                    ? FakeResponse::bytes(QByteArray::fromBase64(kept.value(key).toString().toLatin1()), "image/png")
                    : DemoApi::message(404, QStringLiteral("Aucune image."));
            });
            demo.server().on("POST", path + QLatin1Char('/') + chemin, [api, changer](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                const QByteArray image = r.multipartFields().value(QStringLiteral("image"));
                // Refused before reaching the shared function, which would otherwise raise the
                // flag for a picture with no content.
                if (image.isEmpty())
                    return DemoApi::message(400, QStringLiteral("Aucune image reçue."));
                return changer(image);
            });
            demo.server().on("DELETE", path + QLatin1Char('/') + chemin, [api, changer](const RecordedRequest& r) {
                if (!api->authorised(r))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                // Removing a picture that is not there changes no picture and still answers with
                // the settings, its flag false.
                return changer(std::nullopt);
            });
        }
    }
}
