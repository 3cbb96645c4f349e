#include "demo/demo_mobile_payment.h"

#include "demo_api.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <memory>

namespace {

struct Comptes
{
    QHash<QString, QJsonArray> byShop;
    QHash<QString, QByteArray> qr; // by shop + ":" + operator
};

// A picture that looks like a merchant QR code, for the screens only.
QByteArray imageDeQr()
{
    QImage image(232, 232, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int cell = 8;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (((x * 7 + y * 13 + x * y) % 5) < 2)
                painter.fillRect(16 + x * cell, 16 + y * cell, cell, cell, Qt::black);
    for (const QPoint corner : { QPoint(16, 16), QPoint(160, 16), QPoint(16, 160) }) {
        painter.fillRect(QRect(corner, QSize(56, 56)), Qt::black);
        painter.fillRect(QRect(corner + QPoint(8, 8), QSize(40, 40)), Qt::white);
        painter.fillRect(QRect(corner + QPoint(16, 16), QSize(24, 24)), Qt::black);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString maintenantMobilePayment()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QJsonObject compte(const QString& op, const QString& phone, const QString& holder, const QJsonValue& code, bool qr)
{
    return QJsonObject { { "operator", op }, { "phone", phone }, { "holderName", holder }, { "merchantCode", code },
        { "hasQr", qr }, { "updatedAt", maintenantMobilePayment() } };
}

QString segmentMobilePayment(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

QJsonObject venteMobile(const QString& id, int hour, const QString& customer, double amount, const QJsonArray& payments,
    const QJsonValue& status, const QJsonValue& checkedBy)
{
    const QDateTime at(QDate::currentDate(), QTime(hour, 15));
    return QJsonObject { { "saleId", id }, { "documentNumber", QString(QStringLiteral("V-2026-") + id.right(3)) },
        { "createdAt", at.toUTC().toString(Qt::ISODate) },
        { "customerName", customer.isEmpty() ? QJsonValue() : QJsonValue(customer) }, { "soldBy", "Brice" },
        { "expected", amount }, { "payments", payments }, { "status", status }, { "note", QJsonValue() },
        { "checkedBy", checkedBy }, { "checkedAt", QJsonValue() } };
}

QJsonObject paiementMobile(const QString& method, double amount, const QString& reference = {})
{
    return QJsonObject { { "method", method }, { "amount", amount },
        { "reference", reference.isEmpty() ? QJsonValue() : QJsonValue(reference) } };
}

// Today's sales paid by mobile money in "shop-demo-1": one confirmed, one unsure, two to check.
void installerLePointage(DemoApi& demo)
{
    auto sales = std::make_shared<QJsonArray>(QJsonArray {
        venteMobile("mm-101", 9, "Rose Ngo Bessala", 12500,
            { paiementMobile("ORANGE_MONEY", 12500, "CI260302.0915.A1234") }, "RECEIVED", "Awa Ngono"),
        venteMobile("mm-102", 11, "", 8000,
            { paiementMobile("ORANGE_MONEY", 5000), paiementMobile("MOBILE_MONEY", 3000) }, QJsonValue(), QJsonValue()),
        venteMobile("mm-103", 14, "Paul Essomba", 21000, { paiementMobile("MOBILE_MONEY", 21000, "MP260302.1402") },
            "UNSURE", "Awa Ngono"),
        venteMobile("mm-104", 16, "", 4500, { paiementMobile("MOBILE_MONEY", 4500) }, QJsonValue(), QJsonValue()) });
    for (const char* shop : { "shop-demo-1", "shop-demo-2" }) {
        const bool withSales = QLatin1String(shop) == QLatin1String("shop-demo-1");
        demo.server().on("GET",
            QStringLiteral("/api/shops/") + QLatin1String(shop) + QStringLiteral("/mobile-money-check"),
            [&demo, sales, withSales](const RecordedRequest& request) -> FakeResponse {
                if (!demo.authorised(request))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                const QString day = request.query.queryItemValue(QStringLiteral("date"));
                // Every day asked shows the same sales, at that day's hours.
                const QDate asked = QDate::fromString(day, Qt::ISODate);
                QJsonArray ofTheDay;
                for (const QJsonValue& value : *sales) {
                    QJsonObject sale = value.toObject();
                    const QDateTime at = QDateTime::fromString(sale.value("createdAt").toString(), Qt::ISODate);
                    sale.insert("createdAt", QDateTime(asked, at.toLocalTime().time()).toUTC().toString(Qt::ISODate));
                    ofTheDay.append(sale);
                }
                return FakeResponse::json(QJsonObject { { "date", day }, { "currency", "XAF" },
                    { "sales", withSales && asked.isValid() ? ofTheDay : QJsonArray {} },
                    { "otherMobileMoneyIn", withSales ? 6000 : 0 } });
            });
    }
    for (int i = 0; i < sales->size(); ++i) {
        const QString id = sales->at(i).toObject().value("saleId").toString();
        demo.server().on("PUT",
            QStringLiteral("/api/shops/shop-demo-1/sales/") + id + QStringLiteral("/mobile-money-check"),
            [&demo, sales, i](const RecordedRequest& request) -> FakeResponse {
                if (!demo.authorised(request))
                    return DemoApi::message(401, QStringLiteral("Session expirée."));
                QJsonObject sale = sales->at(i).toObject();
                if (sale.value("status").toString() == QLatin1String("RECEIVED"))
                    return DemoApi::message(409, QStringLiteral("Cette vente est déjà pointée reçue."));
                const QJsonObject answer { { "status", request.json().toObject().value("status") },
                    { "note", QJsonValue() }, { "checkedAt", maintenantMobilePayment() },
                    { "checkedBy", demo.userOf(request).value("firstName").toString() } };
                for (auto it = answer.begin(); it != answer.end(); ++it)
                    sale.insert(it.key(), it.value());
                (*sales)[i] = sale;
                return FakeResponse::json(answer);
            });
    }
}

} // namespace

void installDemoMobilePayment(DemoApi& demo)
{
    auto state = std::make_shared<Comptes>();
    state->byShop.insert("shop-demo-1",
        QJsonArray { compte("ORANGE_MONEY", "699123456", "Awa Ngono", "OM-48213", true),
            compte("MOBILE_MONEY", "677001122", "Awa Ngono", QJsonValue(), false) });
    state->qr.insert("shop-demo-1:ORANGE_MONEY", imageDeQr());

    // /api/shops/{shop}/mobile-payment-accounts[/{operator}[/qr]]
    const auto route = [&demo, state](const RecordedRequest& request) -> FakeResponse {
        if (!demo.authorised(request))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QString shopId = segmentMobilePayment(request.path, 2);
        const QString op = segmentMobilePayment(request.path, 4);
        const bool qr = segmentMobilePayment(request.path, 5) == QLatin1String("qr");
        QJsonArray& accounts = state->byShop[shopId];
        if (op.isEmpty())
            return FakeResponse::json(accounts);
        int index = -1;
        for (int i = 0; i < accounts.size(); ++i)
            if (accounts[i].toObject().value("operator").toString() == op)
                index = i;
        const QString key = shopId + QLatin1Char(':') + op;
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
        if (!qr && request.method == QLatin1String("DELETE")) {
            accounts.removeAt(index);
            state->qr.remove(key);
            return FakeResponse::empty();
        }
        QJsonObject account = accounts[index].toObject();
        if (request.method == QLatin1String("GET"))
            return state->qr.contains(key) ? FakeResponse::bytes(state->qr.value(key), "image/png")
                                           : DemoApi::message(404, QStringLiteral("Aucun QR code."));
        if (request.method == QLatin1String("POST")) {
            const qsizetype start = request.body.indexOf("\r\n\r\n");
            const qsizetype end = request.body.lastIndexOf("\r\n--");
            state->qr.insert(
                key, start >= 0 && end > start ? request.body.mid(start + 4, end - start - 4) : QByteArray());
            account.insert("hasQr", true);
        } else {
            state->qr.remove(key);
            account.insert("hasQr", false);
        }
        account.insert("updatedAt", maintenantMobilePayment());
        accounts[index] = account;
        return FakeResponse::json(account);
    };
    installerLePointage(demo);
    for (const char* shop : { "shop-demo-1", "shop-demo-2" })
        for (const char* method : { "GET", "PUT", "POST", "DELETE" })
            demo.server().on(method,
                QStringLiteral("/api/shops/") + QLatin1String(shop) + QStringLiteral("/mobile-payment-accounts*"),
                route);
}
