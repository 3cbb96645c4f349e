/*
 * Serves the shops' mobile money accounts with their QR pictures, and the daily check of mobile
 * payments against what was received. Three parts of the store carry the state: a list of accounts
 * per shop, an object of pictures keyed by shop and operator, and an object of checks keyed by
 * sale id. An account's hasQr flag and the picture under its key have to change together. The
 * check routes read the sales and layaways that other demo parts keep, and the monthly statement
 * reads the checks written here.
 */
#include "demo/demo_mobile_payment.h"

#include "demo/demo_story.h"
#include "demo_api.h"
#include "image_samples.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

namespace {

// A picture that looks like a merchant QR code, for the screens only.
QByteArray imageDeQr()
{
    // The side is 25 cells of 8 pixels plus a margin of 16 on both sides: 200 + 32 = 232. A new
    // QImage holds undefined pixels, so it is filled before painting.
    QImage image(232, 232, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int cell = 8;
    // A fixed formula instead of random numbers, so the picture is the same at each run. In the
    // first row, x = 0 gives 0 and is black, x = 1 gives 7 % 5 = 2 and stays white.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (((x * 7 + y * 13 + x * y) % 5) < 2)
                painter.fillRect(16 + x * cell, 16 + y * cell, cell, cell, Qt::black);
    // The three corner squares come after the pattern because they must cover it. They are 7, 5
    // and 3 cells wide, and 160 is 16 + 18 x 8, which makes the far squares end at the margin, at
    // 216.
    for (const QPoint corner : { QPoint(16, 16), QPoint(160, 16), QPoint(16, 160) }) {
        painter.fillRect(QRect(corner, QSize(56, 56)), Qt::black);
        painter.fillRect(QRect(corner + QPoint(8, 8), QSize(40, 40)), Qt::white);
        painter.fillRect(QRect(corner + QPoint(16, 16), QSize(24, 24)), Qt::black);
    }
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    return imageEncodee(image);
}

QString maintenantMobilePayment()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Stamps the current time at each call, so building an account anew counts as updating it. The
// merchant code is a QJsonValue because it may be null.
QJsonObject compte(const QString& op, const QString& phone, const QString& holder, const QJsonValue& code, bool qr)
{
    return QJsonObject { { "operator", op }, { "phone", phone }, { "holderName", holder }, { "merchantCode", code },
        { "hasQr", qr }, { "updatedAt", maintenantMobilePayment() } };
}

// Empty parts are skipped, so the leading slash does not shift the count: in
// /api/shops/shop-demo-1/mobile-payment-accounts/ORANGE_MONEY/qr, index 2 is the shop, 4 the
// operator and 5 "qr". An index past the end gives an empty string.
QString segmentMobilePayment(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

// The sales of a day paid at least partly by mobile money, as the check screen lists them, with how each was
// checked against the operator's messages.
QJsonObject pointageDuJour(DemoApi& demo, const QString& shopId, const QDate& day)
{
    DemoStore& store = demo.store();
    const QJsonObject checks = store.objectOf(QStringLiteral("mobile-money-checks"));
    QJsonArray ofTheDay;
    // Mobile money that came in on the day outside its sales: credit repayments and layaway
    // instalments. It is kept apart because these have no sale of the day to be checked on.
    double otherIn = 0;
    for (const QJsonValue& value : demo_story::sales(store, shopId)) {
        const QJsonObject sale = value.toObject();
        // Runs before the date test below, since a repayment made today may belong to an older
        // sale. A sale of last week with 2000 repaid today by ORANGE_MONEY adds 2000 to otherIn
        // without being listed.
        for (const QJsonValue& r : sale.value("creditRepayments").toArray())
            if (r.toObject().value("method").toString().endsWith(QLatin1String("_MONEY"))
                && demo_story::localDay(r.toObject().value("recordedAt")) == day)
                otherIn += r.toObject().value("amount").toDouble();
        if (sale.value("cancelled").toBool() || demo_story::localDay(sale.value("createdAt")) != day)
            continue;
        QJsonArray payments;
        double expected = 0;
        // The suffix matches ORANGE_MONEY and MOBILE_MONEY but not CASH. Of a sale paid 6000 in
        // cash and 4000 by ORANGE_MONEY, 4000 is expected.
        for (const QJsonValue& p : sale.value("payments").toArray())
            if (p.toObject().value("method").toString().endsWith(QLatin1String("_MONEY"))) {
                payments.append(QJsonObject { { "method", p.toObject().value("method") },
                    { "amount", p.toObject().value("amount") },
                    { "reference",
                        p.toObject().value("reference").isString() ? p.toObject().value("reference")
                                                                   : QJsonValue() } });
                expected += p.toObject().value("amount").toDouble();
            }
        if (payments.isEmpty())
            continue;
        const QJsonObject check = checks.value(sale.value("id").toString()).toObject();
        // Prepending reverses the store's order. Fields that are not text are sent as null, so the
        // keys are present even for a sale nobody has checked. The seller is cut to the first word
        // of the name: "Awa Diallo" becomes "Awa".
        ofTheDay.prepend(QJsonObject { { "saleId", sale.value("id") },
            { "documentNumber", sale.value("documentNumber") }, { "createdAt", sale.value("createdAt") },
            { "customerName", sale.value("customerName").isString() ? sale.value("customerName") : QJsonValue() },
            { "soldBy", demo.nameOf(sale.value("createdByUserId").toString()).section(QLatin1Char(' '), 0, 0) },
            { "expected", expected }, { "payments", payments },
            { "status", check.value("status").isString() ? check.value("status") : QJsonValue() },
            { "note", check.value("note").isString() ? check.value("note") : QJsonValue() },
            { "checkedBy", check.value("checkedBy").isString() ? check.value("checkedBy") : QJsonValue() },
            { "checkedAt", check.value("checkedAt").isString() ? check.value("checkedAt") : QJsonValue() } });
    }
    for (const QJsonValue& value : demo_story::layaways(store, shopId))
        for (const QJsonValue& p : value.toObject().value("payments").toArray())
            if (p.toObject().value("method").toString().endsWith(QLatin1String("_MONEY"))
                && demo_story::localDay(p.toObject().value("recordedAt")) == day)
                otherIn += p.toObject().value("amount").toDouble();
    return QJsonObject { { "date", demo_story::isoDay(day) }, { "currency", "XAF" }, { "sales", ofTheDay },
        { "otherMobileMoneyIn", otherIn } };
}

void installerLePointage(DemoApi& demo)
{
    for (const QString& shopId : demo_story::shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + shopId;
        demo.server().on("GET", base + QStringLiteral("/mobile-money-check"),
            [&demo, shopId](const RecordedRequest& request) -> FakeResponse {
                if (!demo.authorised(request))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                // A missing or malformed date parameter gives an invalid QDate, which is answered
                // with 400.
                const QDate day = QDate::fromString(request.query.queryItemValue(QStringLiteral("date")), Qt::ISODate);
                if (!day.isValid())
                    return DemoApi::message(400, QStringLiteral("Date invalide."));
                return FakeResponse::json(pointageDuJour(demo, shopId, day));
            });
        // PUT .../sales/{id}/mobile-money-check
        demo.server().on("PUT", base + QStringLiteral("/sales/*"), [&demo, shopId](const RecordedRequest& request) {
            if (!demo.authorised(request))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            // The last part but one of the path is the sale id. The route's wildcard accepts other
            // paths under sales as well, so the ending is tested next.
            const QString saleId = request.path.section(QLatin1Char('/'), -2, -2);
            if (!request.path.endsWith(QLatin1String("/mobile-money-check"))
                || demo_story::indexOfId(demo_story::sales(demo.store(), shopId), saleId) < 0)
                return DemoApi::message(404, QStringLiteral("Vente introuvable."));
            QJsonObject& checks = demo.store().object("mobile-money-checks");
            // RECEIVED is final. A sale with another status can be checked again, and the new
            // check replaces the old one.
            if (checks.value(saleId).toObject().value("status") == QLatin1String("RECEIVED"))
                return DemoApi::message(409, QStringLiteral("Cette vente est déjà pointée reçue."));
            const QJsonObject body = request.json().toObject();
            const QJsonObject answer { { "status", body.value("status") },
                { "note", body.value("note").isString() ? body.value("note") : QJsonValue() },
                { "checkedAt", maintenantMobilePayment() },
                { "checkedBy", demo.userOf(request).value("firstName").toString() } };
            checks.insert(saleId, answer);
            return FakeResponse::json(answer);
        });
    }
}

} // namespace

void installDemoMobilePayment(DemoApi& demo)
{
    // The owner receives the shop's mobile money, in her name.
    const QString holder = demo.ownerName();
    demo.store().list("mobile-accounts/shop-demo-1")
        = QJsonArray { compte("ORANGE_MONEY", "699123456", holder, "OM-48213", true),
              compte("MOBILE_MONEY", "677001122", holder, QJsonValue(), false) };
    // JSON holds text, not bytes, hence the base64. The key must have the same form as the one
    // built in the route below, and the seeded Orange account says hasQr is true because of this
    // picture.
    demo.store().object("mobile-qr").insert("shop-demo-1:ORANGE_MONEY", QString::fromLatin1(imageDeQr().toBase64()));

    // /api/shops/{shop}/mobile-payment-accounts[/{operator}[/qr]]
    const auto route = [&demo](const RecordedRequest& request) -> FakeResponse {
        if (!demo.authorised(request))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QString shopId = segmentMobilePayment(request.path, 2);
        const QString op = segmentMobilePayment(request.path, 4);
        const bool qr = segmentMobilePayment(request.path, 5) == QLatin1String("qr");
        QJsonArray& accounts = demo.store().list(QStringLiteral("mobile-accounts/") + shopId);
        QJsonObject& pictures = demo.store().object("mobile-qr");
        // Without an operator in the path, the answer is the shop's whole list.
        if (op.isEmpty())
            return FakeResponse::json(accounts);
        int index = -1;
        for (int i = 0; i < accounts.size(); ++i)
            if (accounts[i].toObject().value("operator").toString() == op)
                index = i;
        const QString key = shopId + QLatin1Char(':') + op;
        // Creates the account or replaces it. It stands before the 404 test because the operator
        // may be new. The hasQr flag is carried over from the old account, not read from the body;
        // a new account starts without a picture.
        if (!qr && request.method == QLatin1String("PUT")) {
            const QJsonObject body = request.json().toObject();
            QJsonObject saved = compte(op, body.value("phone").toString(), body.value("holderName").toString(),
                body.value("merchantCode"), index >= 0 && accounts[index].toObject().value("hasQr").toBool());
            if (index >= 0)
                accounts[index] = saved;
            else
                accounts.append(saved);
            return FakeResponse::json(saved);
        }
        if (index < 0)
            return DemoApi::message(404, QStringLiteral("Aucun numéro pour cet opérateur."));
        // The picture goes with the account; otherwise an account created again for this operator
        // would say it has none while the old one could still be fetched.
        if (!qr && request.method == QLatin1String("DELETE")) {
            accounts.removeAt(index);
            pictures.remove(key);
            return FakeResponse::empty();
        }
        QJsonObject account = accounts[index].toObject();
        if (request.method == QLatin1String("GET"))
            return pictures.contains(key)
                ? FakeResponse::bytes(QByteArray::fromBase64(pictures.value(key).toString().toLatin1()), "image/png")
                : DemoApi::message(404, QStringLiteral("Aucun QR code."));
        if (request.method == QLatin1String("POST")) {
            // The upload is a multipart form, and the picture lies between the blank line after
            // the part's headers and the closing boundary. With start at 100 and end at 1104, the
            // bytes from 104 on are taken, 1000 of them. The end is searched from the back because
            // image bytes may contain the same sequence.
            const qsizetype start = request.body.indexOf("\r\n\r\n");
            const qsizetype end = request.body.lastIndexOf("\r\n--");
            const QByteArray image
                = start >= 0 && end > start ? request.body.mid(start + 4, end - start - 4) : QByteArray();
            pictures.insert(key, QString::fromLatin1(image.toBase64()));
            account.insert("hasQr", true);
        } else {
            // A DELETE on the qr path arrives here: the picture goes and the account stays.
            pictures.remove(key);
            account.insert("hasQr", false);
        }
        account.insert("updatedAt", maintenantMobilePayment());
        // The account was edited as a copy, so it has to be written back to the list.
        accounts[index] = account;
        return FakeResponse::json(account);
    };
    installerLePointage(demo);
    // The wildcard follows the name without a slash, so one pattern covers the list, an operator
    // and its picture. The same handler is registered for the four methods and tells them apart
    // itself.
    for (const QString& shop : demo_story::shopIds())
        for (const char* method : { "GET", "PUT", "POST", "DELETE" })
            demo.server().on(
                method, QStringLiteral("/api/shops/") + shop + QStringLiteral("/mobile-payment-accounts*"), route);
}
