#include "demo_api.h"

#include "demo/demo_advice.h"
#include "demo/demo_cash_forecast.h"
#include "demo/demo_catalog.h"
#include "demo/demo_conges.h"
#include "demo/demo_customer.h"
#include "demo/demo_dashboard.h"
#include "demo/demo_evening_summary.h"
#include "demo/demo_expense.h"
#include "demo/demo_inventory.h"
#include "demo/demo_invoice.h"
#include "demo/demo_layaway.h"
#include "demo/demo_mobile_payment.h"
#include "demo/demo_monthly_statements.h"
#include "demo/demo_payroll.h"
#include "demo/demo_sales.h"
#include "demo/demo_savings.h"
#include "demo/demo_staff.h"
#include "demo/demo_suggestions.h"
#include "demo/demo_supplier.h"
#include "demo/demo_till.h"

#include <QJsonDocument>
#include <QUuid>

namespace {

QJsonObject shop(const QString& id, const QString& name, bool closed = false)
{
    return QJsonObject {
        { "id", id },
        { "organizationId", DemoApi::organizationId },
        { "name", name },
        { "currency", "XAF" },
        { "timeZone", "Africa/Douala" },
        { "hasLogo", false },
        { "registerNumber", "Marché central, Douala · 699 00 00 00" },
        { "openingHours", "Lun-Sam 8h-20h" },
        { "receiptFooterMessage", QJsonValue::Null },
        { "taxId", QJsonValue::Null },
        { "businessSector", "ALIMENTATION" },
        { "closed", closed },
        { "closureReason", QJsonValue::Null },
        { "saleCancellationWindowDays", 1 },
        { "saleReturnWindowDays", 7 },
    };
}

QString segmentApi(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

} // namespace

DemoApi::DemoApi(FakeApiServer& server) : m_server(server)
{
    m_owner = QJsonObject {
        { "id", "user-demo-owner" },
        { "email", ownerEmail },
        { "phone", "+237699000000" },
        { "firstName", "Awa" },
        { "lastName", "Mbarga" },
        { "role", "OWNER" },
        { "active", true },
        { "mayAdjustStock", true },
        { "createdAt", "2025-11-02T08:00:00Z" },
        { "shopIds", QJsonArray { "shop-demo-1", "shop-demo-2" } },
    };
    m_password = QString::fromLatin1(ownerPassword);
    m_shops = QJsonArray { shop("shop-demo-1", "Boutique Akwa"), shop("shop-demo-2", "Épicerie Bonapriso") };
    m_sectors = QJsonArray {
        QJsonObject { { "code", "ALIMENTATION" }, { "label", "Alimentation générale" } },
        QJsonObject { { "code", "QUINCAILLERIE" }, { "label", "Quincaillerie" } },
        QJsonObject { { "code", "COSMETIQUE" }, { "label", "Cosmétiques et beauté" } },
    };

    server.on("GET", "/api/app-version",
        FakeResponse::json(QJsonObject {
            { "latestVersionCode", 16 }, { "latestVersionName", "1.0.16" }, { "minimumVersionCode", 1 } }));
    server.on("POST", "/api/auth/login", [this](const RecordedRequest& r) { return login(r); });
    server.on("POST", "/api/auth/refresh", [this](const RecordedRequest& r) { return refresh(r); });
    server.on("POST", "/api/auth/forgot-password", FakeResponse::empty());
    server.on("POST", "/api/auth/reset-password", [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        if (body.value("code").toString() != QLatin1String(resetCode))
            return message(400, QStringLiteral("Code invalide ou expiré."));
        m_password = body.value("newPassword").toString();
        return FakeResponse::empty();
    });
    server.on("POST", "/api/auth/register", [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        m_owner.insert("email", body.value("email"));
        m_owner.insert("phone", body.value("phone"));
        m_owner.insert("firstName", body.value("firstName"));
        m_owner.insert("lastName", body.value("lastName"));
        m_password = body.value("password").toString();
        m_shops = QJsonArray { newShop(body.value("shopName").toString(), body.value("currency").toString(),
            body.value("timeZone").toString(), body.value("businessSector").toString()) };
        return FakeResponse::json(sessionFor(m_owner), 201);
    });
    server.on("GET", "/api/me", [this](const RecordedRequest& r) {
        if (!authorised(r))
            return message(401, QStringLiteral("Session expirée."));
        // The signed-in user: the home reads it again and must not turn a manager into the owner.
        const QJsonObject user = userOf(r);
        return FakeResponse::json(user.isEmpty() ? m_owner : user);
    });
    for (const char* path : { "/api/me/device-token", "/api/me/device-token/remove", "/api/me/logout-all-devices" })
        server.on("POST", QString::fromLatin1(path), [this](const RecordedRequest& r) {
            return authorised(r) ? FakeResponse::empty() : message(401, QStringLiteral("Session expirée."));
        });
    server.on("POST", "/api/me/password", [this](const RecordedRequest& r) {
        if (!authorised(r))
            return message(401, QStringLiteral("Session expirée."));
        const QJsonObject body = r.json().toObject();
        if (body.value("currentPassword").toString() != m_password)
            return message(400, QStringLiteral("Le mot de passe actuel est incorrect."));
        m_password = body.value("newPassword").toString();
        return FakeResponse::empty();
    });
    server.on("GET", "/api/organizations/business-sectors", FakeResponse::json(m_sectors));
    const QString orgShops = QStringLiteral("/api/organizations/%1/shops").arg(QLatin1String(organizationId));
    for (const char* method : { "GET", "POST" })
        server.on(QString::fromLatin1(method), orgShops, [this](const RecordedRequest& r) { return shopsRoute(r); });
    for (const char* method : { "PATCH", "POST", "DELETE" })
        server.on(QString::fromLatin1(method), orgShops + QStringLiteral("/*"),
            [this](const RecordedRequest& r) { return shopRoute(r); });
    server.on("PATCH", QStringLiteral("/api/organizations/%1").arg(QLatin1String(organizationId)),
        [this](const RecordedRequest& r) {
            return authorised(r) ? FakeResponse::json(
                       QJsonObject { { "id", organizationId }, { "name", r.json().toObject().value("name") } })
                                 : message(401, QStringLiteral("Session expirée."));
        });
    for (const char* method : { "GET", "POST", "PATCH", "DELETE" })
        server.on(QString::fromLatin1(method), "/api/shops/*",
            [this](const RecordedRequest& r) { return categoriesRoute(r); });

    m_users = QJsonArray {
        m_owner,
        QJsonObject { { "id", "user-demo-manager" }, { "email", "brice@zelvora.test" }, { "firstName", "Brice" },
            { "lastName", "Ngono" }, { "role", "SHOP_MANAGER" }, { "active", true }, { "mayAdjustStock", true },
            { "createdAt", "2025-12-01T08:00:00Z" }, { "shopIds", QJsonArray { "shop-demo-1", "shop-demo-2" } } },
        QJsonObject { { "id", "user-demo-employee" }, { "phone", "+237677112233" }, { "firstName", "Jean" },
            { "lastName", "Kamga" }, { "role", "EMPLOYEE" }, { "active", true }, { "mayAdjustStock", false },
            { "createdAt", "2026-01-10T08:00:00Z" }, { "shopIds", QJsonArray { "shop-demo-1" } } },
    };
    // Enough history for a second page of the log.
    for (int day = 0; day < 56; ++day)
        log(day % 2 ? QStringLiteral("USER_SHOP_ACCESS_GRANTED") : QStringLiteral("USER_RENAMED"),
            m_users[2].toObject(), day % 2 ? QStringLiteral("Boutique Akwa") : QString());
    const QString users = QStringLiteral("/api/organizations/%1/users").arg(QLatin1String(organizationId));
    for (const char* method : { "GET", "POST" })
        server.on(QString::fromLatin1(method), users, [this](const RecordedRequest& r) { return usersRoute(r); });
    for (const char* method : { "PUT", "POST", "DELETE" })
        server.on(QString::fromLatin1(method), users + QStringLiteral("/*"),
            [this](const RecordedRequest& r) { return userRoute(r); });
    server.on("GET", QStringLiteral("/api/organizations/%1/activity-log").arg(QLatin1String(organizationId)),
        [this](const RecordedRequest& r) { return activityLogRoute(r); });

    // Each feature's demo data and routes, one line each (tests/support/demo/).
    installDemoExpense(*this);
    installDemoSupplier(*this);
    installDemoSavings(*this);
    installDemoCustomer(*this);
    installDemoStaff(*this);
    installDemoCatalog(*this);
    installDemoTill(*this);
    installDemoCongesEtCommissions(*this);
    installDemoSales(*this);
    installDemoPayroll(*this);
    installDemoLayaway(*this);
    installDemoInventory(*this);
    installDemoMobilePayment(*this);
    installDemoCashForecast(*this);
    installDemoInvoice(*this);
    installDemoMonthlyStatements(*this);
    installDemoSuggestions(*this);
    installDemoDashboard(*this);
    installDemoAdvice(*this);
    installDemoEveningSummary(*this);
}

FakeResponse DemoApi::categoriesRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/categories[/{category}]
    const QString shopId = segmentApi(request.path, 2);
    if (segmentApi(request.path, 3) != QLatin1String("categories"))
        return message(404, QStringLiteral("Introuvable"));
    if (!m_categories.contains(shopId)) {
        QJsonArray categories;
        const QStringList names { QStringLiteral("Boissons"), QStringLiteral("Épicerie"), QStringLiteral("Hygiène") };
        for (int order = 0; order < names.size(); ++order)
            categories.append(
                QJsonObject { { "id", QString(shopId + QStringLiteral("-cat-") + QString::number(order)) },
                    { "shopId", shopId }, { "name", names[order] }, { "sortOrder", order } });
        m_categories.insert(shopId, categories);
    }
    QJsonArray& categories = m_categories[shopId];
    const QString categoryId = segmentApi(request.path, 4);
    const QJsonObject body = request.json().toObject();
    if (request.method == QLatin1String("GET"))
        return FakeResponse::json(categories);
    if (request.method == QLatin1String("POST")) {
        const QJsonObject created { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
            { "name", body.value("name") }, { "sortOrder", categories.size() } };
        categories.append(created);
        return FakeResponse::json(created, 201);
    }
    for (int i = 0; i < categories.size(); ++i) {
        QJsonObject category = categories[i].toObject();
        if (category.value("id").toString() != categoryId)
            continue;
        if (request.method == QLatin1String("DELETE")) {
            categories.removeAt(i);
            return FakeResponse::empty();
        }
        category.insert("name", body.value("name"));
        categories[i] = category;
        return FakeResponse::json(category);
    }
    return message(404, QStringLiteral("Rayon introuvable."));
}

void DemoApi::log(const QString& action, const QJsonObject& target, const QString& details)
{
    QJsonObject entry {
        { "id", QStringLiteral("log-%1").arg(m_activity.size() + 1) }, { "actorUserId", m_owner.value("id") },
        { "actorFirstName", m_owner.value("firstName") }, { "actorLastName", m_owner.value("lastName") },
        { "targetUserId", target.value("id") }, { "targetFirstName", target.value("firstName") },
        { "targetLastName", target.value("lastName") }, { "action", action },
        { "occurredAt",
            QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(3600 * m_activity.size()).toString(Qt::ISODate) }
    };
    if (!details.isEmpty())
        entry.insert("details", details);
    m_activity.prepend(entry);
}

FakeResponse DemoApi::usersRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    if (request.method == QLatin1String("GET"))
        return FakeResponse::json(m_users);
    const QJsonObject body = request.json().toObject();
    for (const QJsonValue& existing : std::as_const(m_users)) {
        const QJsonObject other = existing.toObject();
        if ((body.contains("email") && other.value("email") == body.value("email"))
            || (body.contains("phone") && other.value("phone") == body.value("phone")))
            return message(409, QStringLiteral("Un utilisateur utilise déjà cet identifiant."));
    }
    QJsonObject created { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "role", body.value("role") },
        { "active", true }, { "mayAdjustStock", false }, { "createdAt", "2026-03-02T09:00:00Z" },
        { "shopIds", body.value("shopIds") } };
    for (const char* key : { "email", "phone", "firstName", "lastName" })
        if (body.contains(key))
            created.insert(key, body.value(key));
    m_users.append(created);
    log(QStringLiteral("USER_INVITED"), created);
    return FakeResponse::json(created, 201);
}

FakeResponse DemoApi::userRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/organizations/{org}/users/{user}[/role|/deactivate|/reactivate|/shops[/{shop}]|/reset-password|...]
    const QString userId = segmentApi(request.path, 4);
    const QString tail = segmentApi(request.path, 5);
    const QJsonObject body = request.json().toObject();
    for (int i = 0; i < m_users.size(); ++i) {
        QJsonObject user = m_users[i].toObject();
        if (user.value("id").toString() != userId)
            continue;
        if (user.value("id") == m_owner.value("id") && request.method == QLatin1String("DELETE") && tail.isEmpty())
            return message(400, QStringLiteral("Vous ne pouvez pas supprimer votre propre compte."));
        QString action;
        if (tail.isEmpty() && request.method == QLatin1String("DELETE")) {
            m_users.removeAt(i);
            log(QStringLiteral("USER_DELETED"), user);
            return FakeResponse::empty();
        } else if (tail == QLatin1String("role")) {
            user.insert("role", body.value("role"));
            action = QStringLiteral("USER_ROLE_CHANGED");
        } else if (tail == QLatin1String("deactivate") || tail == QLatin1String("reactivate")) {
            user.insert("active", tail == QLatin1String("reactivate"));
            action = tail == QLatin1String("reactivate") ? QStringLiteral("USER_REACTIVATED")
                                                         : QStringLiteral("USER_DEACTIVATED");
        } else if (tail == QLatin1String("shops")) {
            QJsonArray shops = user.value("shopIds").toArray();
            const QString shopId = request.method == QLatin1String("POST") ? body.value("shopId").toString()
                                                                           : segmentApi(request.path, 6);
            if (request.method == QLatin1String("POST")) {
                if (!shops.contains(shopId))
                    shops.append(shopId);
                action = QStringLiteral("USER_SHOP_ACCESS_GRANTED");
            } else {
                for (int s = shops.size() - 1; s >= 0; --s)
                    if (shops[s].toString() == shopId)
                        shops.removeAt(s);
                action = QStringLiteral("USER_SHOP_ACCESS_REVOKED");
            }
            user.insert("shopIds", shops);
        } else if (tail == QLatin1String("reset-password")) {
            action = QStringLiteral("USER_PASSWORD_RESET");
        } else if (tail == QLatin1String("stock-permission")) {
            user.insert("mayAdjustStock", body.value("allowed"));
            action = QStringLiteral("USER_STOCK_PERMISSION_CHANGED");
        } else if (tail == QLatin1String("contact") || tail == QLatin1String("name")) {
            for (auto it = body.begin(); it != body.end(); ++it)
                user.insert(it.key(), it.value().toString().isEmpty() ? QJsonValue(QJsonValue::Null) : it.value());
            action = tail == QLatin1String("name") ? QStringLiteral("USER_RENAMED")
                                                   : QStringLiteral("USER_CONTACT_CHANGED");
        } else {
            return message(404, QStringLiteral("Introuvable"));
        }
        m_users[i] = user;
        if (user.value("id") == m_owner.value("id"))
            m_owner = user;
        log(action, user);
        return FakeResponse::json(user);
    }
    return message(404, QStringLiteral("Utilisateur introuvable."));
}

FakeResponse DemoApi::activityLogRoute(const RecordedRequest& request) const
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    const int page = qMax(0, request.query.queryItemValue("page").toInt());
    const int size = qBound(1, request.query.queryItemValue("size").toInt(), 200);
    return FakeResponse::json(QJsonArray::fromVariantList(m_activity.toVariantList().mid(page * size, size)));
}

void DemoApi::expireAccessTokens()
{
    m_validTokens.clear();
}

QJsonObject DemoApi::sessionFor(const QJsonObject& user)
{
    ++m_issued;
    const QString access = QStringLiteral("demo-access-%1").arg(m_issued);
    const QString refresh = QStringLiteral("demo-refresh-%1").arg(m_issued);
    m_validTokens << access;
    m_validRefreshTokens << refresh;
    m_tokenUsers.insert(access, user);
    m_tokenUsers.insert(refresh, user);
    return QJsonObject {
        { "accessToken", access },
        { "refreshToken", refresh },
        { "organizationId", organizationId },
        { "userId", user.value("id") },
        { "role", user.value("role") },
        { "email", user.value("email") },
        { "phone", user.value("phone") },
        { "firstName", user.value("firstName") },
        { "lastName", user.value("lastName") },
    };
}

FakeResponse DemoApi::login(const RecordedRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const QString identifier = body.value("identifier").toString().trimmed();
    const bool knownUser = identifier.compare(m_owner.value("email").toString(), Qt::CaseInsensitive) == 0
        || identifier == m_owner.value("phone").toString();
    if (knownUser && body.value("password").toString() == m_password)
        return FakeResponse::json(sessionFor(m_owner));
    for (const QJsonValue& value : std::as_const(m_users)) {
        const QJsonObject user = value.toObject();
        const QString password = m_staffPasswords.value(user.value("id").toString());
        const bool same = identifier.compare(user.value("email").toString(), Qt::CaseInsensitive) == 0
            || identifier == user.value("phone").toString();
        if (same && !password.isEmpty() && user.value("active").toBool()
            && body.value("password").toString() == password)
            return FakeResponse::json(sessionFor(user));
    }
    return message(401, QStringLiteral("Identifiant ou mot de passe incorrect."));
}

FakeResponse DemoApi::refresh(const RecordedRequest& request)
{
    const QString token = request.json().toObject().value("refreshToken").toString();
    if (m_refuseRefresh || !m_validRefreshTokens.contains(token))
        return message(400, QStringLiteral("Session expirée."));
    m_validRefreshTokens.removeAll(token);
    const QJsonObject session = sessionFor(m_tokenUsers.value(token, m_owner));
    return FakeResponse::json(QJsonObject {
        { "accessToken", session.value("accessToken") }, { "refreshToken", session.value("refreshToken") } });
}

FakeResponse DemoApi::message(int status, const QString& text)
{
    return FakeResponse::json(QJsonObject { { "message", text } }, status);
}

bool DemoApi::authorised(const RecordedRequest& request) const
{
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") && m_validTokens.contains(QString::fromUtf8(header.mid(7)));
}

QJsonObject DemoApi::newShop(
    const QString& name, const QString& currency, const QString& timeZone, const QString& sector)
{
    QJsonObject created = shop(QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces), name);
    created.insert("currency", currency.isEmpty() ? QStringLiteral("XAF") : currency);
    created.insert("timeZone", timeZone.isEmpty() ? QStringLiteral("Africa/Douala") : timeZone);
    created.insert("businessSector", sector.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(sector));
    created.insert("registerNumber", QJsonValue::Null);
    created.insert("openingHours", QJsonValue::Null);
    return created;
}

FakeResponse DemoApi::shopsRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    if (request.method == QLatin1String("GET"))
        return FakeResponse::json(m_shops);
    const QJsonObject body = request.json().toObject();
    const QString name = body.value("shopName").toString().trimmed();
    if (name.isEmpty())
        return message(400, QStringLiteral("Le nom de la boutique est obligatoire."));
    const QJsonObject created = newShop(name, body.value("currency").toString(), body.value("timeZone").toString(),
        body.value("businessSector").toString());
    m_shops.append(created);
    return FakeResponse::json(created, 201);
}

FakeResponse DemoApi::shopRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/organizations/{org}/shops/{shop}[/closure|/receipt-settings|/sale-windows]
    const QString shopId = segmentApi(request.path, 4);
    const QString tail = segmentApi(request.path, 5);
    for (int i = 0; i < m_shops.size(); ++i) {
        QJsonObject current = m_shops[i].toObject();
        if (current.value("id").toString() != shopId)
            continue;
        const QJsonObject body = request.json().toObject();
        if (tail.isEmpty() && request.method == QLatin1String("PATCH")) {
            current.insert("name", body.value("name"));
        } else if (tail == QLatin1String("closure")) {
            const bool closing = request.method == QLatin1String("POST");
            current.insert("closed", closing);
            current.insert("closureReason", closing ? body.value("reason") : QJsonValue(QJsonValue::Null));
        } else if (tail == QLatin1String("receipt-settings") || tail == QLatin1String("sale-windows")) {
            for (auto it = body.begin(); it != body.end(); ++it)
                current.insert(it.key(), it.value());
        } else {
            return message(404, QStringLiteral("Introuvable"));
        }
        m_shops[i] = current;
        return FakeResponse::json(current);
    }
    return message(404, QStringLiteral("Boutique introuvable."));
}

void DemoApi::permettreLaConnexion(const QString& userId, const QString& password)
{
    m_staffPasswords.insert(userId, password);
}

QJsonObject DemoApi::userOf(const RecordedRequest& request) const
{
    const QByteArray header = request.header("Authorization");
    if (!authorised(request))
        return {};
    return m_tokenUsers.value(QString::fromUtf8(header.mid(7)));
}
