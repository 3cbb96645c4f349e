/*
 * Plays the shop application's server for the demo, answering its requests from a JSON store held
 * in memory. The constructor seeds people and shops, registers the account, shop, category and
 * user routes, lets each feature add its own, and then sets the gate that keeps users out of shops
 * not assigned to them. login and refresh hand out tokens through sessionFor; authorised and
 * userOf turn a request's token back into a right and a user. With a state file, the state saved
 * the same day is read back after the seeding, and requests other than GET lead to a deferred
 * save.
 */
#include "demo_api.h"

#include "demo/demo_advice.h"
#include "demo/demo_cash_forecast.h"
#include "demo/demo_catalog.h"
#include "demo/demo_conges.h"
#include "demo/demo_customer.h"
#include "demo/demo_dashboard.h"
#include "demo/demo_evening_summary.h"
#include "demo/demo_expense.h"
#include "demo/demo_history.h"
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

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

namespace {

// The full set of fields a shop is served with, including those that are null, so that seeded and
// created shops have the same shape. newShop starts from it and replaces what the request decides.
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

// Segments count from 0 without the leading slash: in "/api/shops/shop-demo-1/categories", 2 is
// "shop-demo-1" and 3 is "categories". An index past the end gives an empty string, which the
// routes read as "no such part".
QString segmentApi(const QString& path, int index)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(index);
}

// The hour is meant in the machine's local time and then converted: hour 8 on a machine one hour
// ahead of UTC gives "07:00:00Z" on that day.
QString daysAgoUtc(int days, int hour)
{
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 0)).toUTC().toString(Qt::ISODate);
}

// Served unchanged by the business-sectors route. The "businessSector" of the seeded shops is one
// of these codes.
const QJsonArray kSectors {
    QJsonObject { { "code", "ALIMENTATION" }, { "label", "Alimentation générale" } },
    QJsonObject { { "code", "QUINCAILLERIE" }, { "label", "Quincaillerie" } },
    QJsonObject { { "code", "COSMETIQUE" }, { "label", "Cosmétiques et beauté" } },
};

// A Cameroonian number as its nine digits, however it was typed ("+237 6 77 11 22 33", "677112233").
QString nineDigits(const QString& phone)
{
    // "+237 6 77 11 22 33" leaves twelve digits starting with 237, cut to "677112233". The length
    // is tested as well as the prefix, so a nine-digit number that happens to start with 237 is
    // kept whole. Text without a digit gives an empty string, which login has to rule out.
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits.append(c);
    return digits.size() == 12 && digits.startsWith(QLatin1String("237")) ? digits.mid(3) : digits;
}

// Bumped when the state file's shape or the demo's people change: an older file is then left aside.
constexpr int kStateVersion = 2;

} // namespace

// The order of the steps matters: seeds and routes first, then the history drawn from them, then
// the saved state over it all. The server is only referenced and must outlive this object. m_saver
// is an empty QObject that serves as context for the connection and the timer, so that neither
// calls back once it is destroyed.
DemoApi::DemoApi(FakeApiServer& server, const QString& stateFile)
    : m_server(server), m_stateFile(stateFile), m_saver(std::make_unique<QObject>())
{
    // The organisation: its owner and two staff, one of them in one shop only.
    m_store.list("users") = QJsonArray {
        QJsonObject { { "id", "user-demo-owner" }, { "email", ownerEmail }, { "phone", "+237699000000" },
            { "firstName", "Awa" }, { "lastName", "Mbarga" }, { "role", "OWNER" }, { "active", true },
            { "mayAdjustStock", true }, { "createdAt", daysAgoUtc(400, 8) },
            { "shopIds", QJsonArray { "shop-demo-1", "shop-demo-2" } } },
        QJsonObject { { "id", "user-demo-manager" }, { "email", "brice@zelvora.test" }, { "firstName", "Brice" },
            { "lastName", "Ngono" }, { "role", "SHOP_MANAGER" }, { "active", true }, { "mayAdjustStock", true },
            { "createdAt", daysAgoUtc(300, 8) }, { "shopIds", QJsonArray { "shop-demo-1", "shop-demo-2" } } },
        QJsonObject { { "id", "user-demo-employee" }, { "phone", "+237677112233" }, { "firstName", "Jean" },
            { "lastName", "Kamga" }, { "role", "EMPLOYEE" }, { "active", true }, { "mayAdjustStock", false },
            { "createdAt", daysAgoUtc(200, 8) }, { "shopIds", QJsonArray { "shop-demo-1" } } },
    };
    // Passwords are kept apart from the users, by user id, so they do not go out with the user
    // objects the routes return. The other two users get none here, and login refuses a user
    // without one.
    m_store.object("passwords").insert("user-demo-owner", QString::fromLatin1(ownerPassword));
    m_store.list("shops")
        = QJsonArray { shop("shop-demo-1", "Boutique Akwa"), shop("shop-demo-2", "Épicerie Bonapriso") };

    server.on("GET", "/api/app-version",
        FakeResponse::json(QJsonObject {
            { "latestVersionCode", 16 }, { "latestVersionName", "1.0.16" }, { "minimumVersionCode", 1 } }));
    server.on("POST", "/api/auth/login", [this](const RecordedRequest& r) { return login(r); });
    server.on("POST", "/api/auth/refresh", [this](const RecordedRequest& r) { return refresh(r); });
    server.on("POST", "/api/auth/forgot-password", FakeResponse::empty());
    // The fixed code belongs to the owner's account: whoever asks, the new password is stored
    // under the owner's id. A wrong code changes nothing.
    server.on("POST", "/api/auth/reset-password", [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        if (body.value("code").toString() != QLatin1String(resetCode))
            return message(400, QStringLiteral("Code invalide ou expiré."));
        m_store.object("passwords").insert(owner().value("id").toString(), body.value("newPassword"));
        return FakeResponse::empty();
    });
    server.on("POST", "/api/auth/register", [this](const RecordedRequest& r) {
        const QJsonObject body = r.json().toObject();
        // Registering takes over the seeded owner instead of adding a second one: the id, role and
        // rights stay while the contact and name fields are replaced. A field the body lacks is
        // undefined, and inserting an undefined value into a QJsonObject removes the key, so the
        // former owner's e-mail or phone does not linger.
        QJsonObject created = owner();
        for (const char* key : { "email", "phone", "firstName", "lastName" })
            created.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // The new shop takes the place of the seeded ones in the list, and this has to come first
        // because the owner's "shopIds" is read from the list's first entry.
        m_store.list("shops")
            = QJsonArray { newShop(body.value("shopName").toString(), body.value("currency").toString(),
                body.value("timeZone").toString(), body.value("businessSector").toString()) };
        created.insert("shopIds", QJsonArray { m_store.list("shops").first().toObject().value("id") });
        // The id has not changed, so this overwrites the seeded owner in place. The password is
        // then stored under the same id, which makes the new credentials work at the next login.
        replaceUser(created);
        m_store.object("passwords").insert(created.value("id").toString(), body.value("password"));
        return FakeResponse::json(sessionFor(created), 201);
    });
    server.on("GET", "/api/me", [this](const RecordedRequest& r) {
        if (!authorised(r))
            return message(401, QStringLiteral("Session expirée."));
        // The signed-in user: the home reads it again and must not turn a manager into the owner.
        return FakeResponse::json(userOf(r));
    });
    for (const char* path : { "/api/me/device-token", "/api/me/device-token/remove", "/api/me/logout-all-devices" })
        server.on("POST", QString::fromLatin1(path), [this](const RecordedRequest& r) {
            return authorised(r) ? FakeResponse::empty() : message(401, QStringLiteral("Session expirée."));
        });
    server.on("POST", "/api/me/password", [this](const RecordedRequest& r) {
        if (!authorised(r))
            return message(401, QStringLiteral("Session expirée."));
        const QJsonObject body = r.json().toObject();
        // A reference into the store, so the insert below takes effect at once. The current
        // password is compared with the one of the user behind the token, and a mismatch leaves it
        // as it was.
        QJsonObject& passwords = m_store.object("passwords");
        const QString userId = userOf(r).value("id").toString();
        if (body.value("currentPassword").toString() != passwords.value(userId).toString())
            return message(400, QStringLiteral("Le mot de passe actuel est incorrect."));
        passwords.insert(userId, body.value("newPassword"));
        return FakeResponse::empty();
    });
    server.on("GET", "/api/organizations/business-sectors", FakeResponse::json(kSectors));
    const QString orgShops = QStringLiteral("/api/organizations/%1/shops").arg(QLatin1String(organizationId));
    // Listing and creating share one handler, which tells them apart by method. Paths with a shop
    // id after the slash go to shopRoute through the wildcard below.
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

    // Enough history for a second page of the log.
    const QJsonObject jean = userById("user-demo-employee");
    // Odd days grant access to a shop and even ones rename, 28 entries of each. The count of 56 is
    // also written into log, which dates these entries by it, so both have to change together.
    for (int day = 0; day < 56; ++day)
        log(day % 2 ? QStringLiteral("USER_SHOP_ACCESS_GRANTED") : QStringLiteral("USER_RENAMED"), jean,
            day % 2 ? QStringLiteral("Boutique Akwa") : QString());
    const QString users = QStringLiteral("/api/organizations/%1/users").arg(QLatin1String(organizationId));
    for (const char* method : { "GET", "POST" })
        server.on(QString::fromLatin1(method), users, [this](const RecordedRequest& r) { return usersRoute(r); });
    for (const char* method : { "PUT", "POST", "DELETE" })
        server.on(QString::fromLatin1(method), users + QStringLiteral("/*"),
            [this](const RecordedRequest& r) { return userRoute(r); });
    server.on("GET", QStringLiteral("/api/organizations/%1/activity-log").arg(QLatin1String(organizationId)),
        [this](const RecordedRequest& r) { return activityLogRoute(r); });

    // Each feature's demo data and routes, one line each (tests/support/demo/).
    installDemoCatalog(*this);
    // These calls receive a DemoApi whose users and shops are already in the store. The history
    // below builds on what they seed, so a new feature's line belongs above seedDemoHistory.
    installDemoExpense(*this);
    installDemoSupplier(*this);
    installDemoSavings(*this);
    installDemoCustomer(*this);
    installDemoStaff(*this);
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
    // The sales, tills and debts of the past days, over the catalogues, customers and expenses above.
    seedDemoHistory(*this);

    // A shop is served only to whom it is assigned.
    server.setGate([this](const RecordedRequest& r) -> std::optional<FakeResponse> {
        // An empty optional lets the request go on to its route. Requests without a live token are
        // let through on purpose: the route then answers 401, which tells the client that the
        // session expired, where a 403 here would say the shop is refused.
        if (!r.path.startsWith(QLatin1String("/api/shops/")) || !authorised(r))
            return std::nullopt;
        if (mayOpen(userOf(r), segmentApi(r.path, 2)))
            return std::nullopt;
        return message(403, QStringLiteral("Cette boutique ne vous est pas attribuée."));
    });
    if (!m_stateFile.isEmpty()) {
        // Read back last, because the seeding above would otherwise write over what was saved. The
        // saving is connected after it, and without a state file neither takes place.
        restore();
        // Every accepted change is written once its answer has gone.
        QObject::connect(&server, &FakeApiServer::requestReceived, m_saver.get(), [this](const RecordedRequest& r) {
            // Reads are skipped since they are not meant to change anything. Any other method
            // schedules a save, even when the route refused the request; the file is then simply
            // written with the same content.
            if (r.method != QLatin1String("GET"))
                saveSoon();
        });
    }
}

DemoApi::~DemoApi()
{
    // The routes name this object and the server outlives it: a request still coming is dropped instead.
    m_server.setGate([](const RecordedRequest&) { return std::optional(FakeResponse::dropped()); });
    // The timer is bound to m_saver and would be dropped with it, so a change still waiting has to
    // be written now.
    if (m_savePending)
        save();
}

void DemoApi::restore()
{
    // A missing or unreadable file leaves the seeded state as it is. Content that is not valid
    // JSON parses to an empty object, whose version reads as 0 and fails the check below.
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    // Another day's state is left aside: the demo's past is dated from today.
    if (saved.value("version").toInt() != kStateVersion
        || saved.value("day").toString() != QDate::currentDate().toString(Qt::ISODate))
        return;
    m_store.fromJson(saved.value("state").toObject());
    // Set only once a saved state has been taken over, so it stays untouched when the file was
    // missing, out of date or of another version.
    m_resumed = true;
}

// Gathers a burst of changes into one write: the first sets the flag and starts a zero timer, and
// those that follow before it fires return at once. The timer fires when control is back in the
// event loop, after the current handler is done. save clears the flag, so the next change starts a
// new timer.
void DemoApi::saveSoon()
{
    if (m_savePending)
        return;
    m_savePending = true;
    QTimer::singleShot(0, m_saver.get(), [this] { save(); });
}

void DemoApi::save()
{
    // Cleared before anything can fail, so that a file that cannot be opened does not block later
    // saves.
    m_savePending = false;
    // QSaveFile writes to a temporary file and puts it in place at commit, so an interrupted write
    // leaves the previous state readable.
    QSaveFile file(m_stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The version and the day are what restore compares before it takes the state, so the keys and
    // the date format must stay the same in both.
    const QJsonObject saved { { "version", kStateVersion }, { "day", QDate::currentDate().toString(Qt::ISODate) },
        { "state", m_store.toJson() } };
    file.write(QJsonDocument(saved).toJson(QJsonDocument::Compact));
    file.commit();
}

QJsonArray DemoApi::shops()
{
    return m_store.list("shops");
}

// Returns a copy: changing it does not change the store, and replaceUser puts an edited user back.
// An unknown id gives an empty object, which callers can test with isEmpty.
QJsonObject DemoApi::userById(const QString& id) const
{
    for (const QJsonValue& value : m_store.listOf("users"))
        if (value.toObject().value("id").toString() == id)
            return value.toObject();
    return {};
}

// The first user with the OWNER role, or an empty object if none has it. Register, the password
// reset and the activity log all depend on there being one.
QJsonObject DemoApi::owner() const
{
    for (const QJsonValue& value : m_store.listOf("users"))
        if (value.toObject().value("role").toString() == QLatin1String("OWNER"))
            return value.toObject();
    return {};
}

QString DemoApi::nameOf(const QString& userId) const
{
    const QJsonObject user = userById(userId);
    // Trimming takes off the joining space when a name is missing, so a user with only a first
    // name reads cleanly and an unknown id gives an empty string.
    return QString(user.value("firstName").toString() + QLatin1Char(' ') + user.value("lastName").toString()).trimmed();
}

QString DemoApi::ownerName() const
{
    return nameOf(owner().value("id").toString());
}

bool DemoApi::mayOpen(const QJsonObject& user, const QString& shopId) const
{
    // The owner opens any shop whatever his "shopIds" says, so a shop he has just created is his
    // to use at once. Others need its id in their list, and an empty user, as userOf gives for a
    // dead token, is refused.
    return user.value("role").toString() == QLatin1String("OWNER") || user.value("shopIds").toArray().contains(shopId);
}

// Matches by id and overwrites in place, which keeps the user's position in the list; a user whose
// id is not found is added at the end.
void DemoApi::replaceUser(const QJsonObject& user)
{
    QJsonArray& users = m_store.list("users");
    for (int i = 0; i < users.size(); ++i)
        if (users[i].toObject().value("id") == user.value("id")) {
            users[i] = user;
            return;
        }
    users.append(user);
}

// Serves one shop's categories from a list of its own, created at the first request. GET and POST
// concern the whole list; PATCH and DELETE look for the category named in the path and end in a
// 404 when there is none.
FakeResponse DemoApi::categoriesRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/categories[/{category}]
    const QString shopId = segmentApi(request.path, 2);
    if (segmentApi(request.path, 3) != QLatin1String("categories"))
        return message(404, QStringLiteral("Introuvable"));
    const QString key = QStringLiteral("categories/") + shopId;
    // The test is whether the list exists, not whether it is empty: a shop whose categories have
    // all been deleted keeps an empty list and does not get the starting three again. Their ids
    // are built from the shop, as in "shop-demo-1-cat-0", so they differ between shops.
    if (!m_store.hasList(key)) {
        QJsonArray categories;
        const QStringList names { QStringLiteral("Boissons"), QStringLiteral("Épicerie"), QStringLiteral("Hygiène") };
        for (int order = 0; order < names.size(); ++order)
            categories.append(
                QJsonObject { { "id", QString(shopId + QStringLiteral("-cat-") + QString::number(order)) },
                    { "shopId", shopId }, { "name", names[order] }, { "sortOrder", order } });
        m_store.list(key) = categories;
    }
    QJsonArray& categories = m_store.list(key);
    const QString categoryId = segmentApi(request.path, 4);
    const QJsonObject body = request.json().toObject();
    if (request.method == QLatin1String("GET"))
        return FakeResponse::json(categories);
    if (request.method == QLatin1String("POST")) {
        // The position is the list's size before the append: after the starting three, numbered 0
        // to 2, the next one gets 3.
        const QJsonObject created { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "shopId", shopId },
            { "name", body.value("name") }, { "sortOrder", categories.size() } };
        categories.append(created);
        return FakeResponse::json(created, 201);
    }
    for (int i = 0; i < categories.size(); ++i) {
        QJsonObject category = categories[i].toObject();
        if (category.value("id").toString() != categoryId)
            continue;
        // Returning right after the removal matters, since the indexes that follow have shifted.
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

// Adds an entry at the front, so the log reads newest first. The names of actor and target are
// copied into the entry, which keeps them as they were even after a user is renamed or deleted.
// Details are left out when empty.
void DemoApi::log(const QString& action, const QJsonObject& target, const QString& details)
{
    QJsonArray& activity = m_store.list("activity-log");
    const QJsonObject actor = owner();
    // The seeded entries an hour apart up to now, the later ones as they happen.
    const QDateTime at = activity.size() < 56
        ? QDateTime::currentDateTimeUtc().addSecs(-3600LL * (56 - activity.size()))
        : QDateTime::currentDateTimeUtc();
    // The time above depends on how many entries exist: with none the entry is dated 56 hours ago,
    // with 55 one hour ago, and from 56 on it is dated now. The id comes from a counter and not
    // from the list's size.
    QJsonObject entry { { "id", QStringLiteral("log-%1").arg(m_store.next("activity-log")) },
        { "actorUserId", actor.value("id") }, { "actorFirstName", actor.value("firstName") },
        { "actorLastName", actor.value("lastName") }, { "targetUserId", target.value("id") },
        { "targetFirstName", target.value("firstName") }, { "targetLastName", target.value("lastName") },
        { "action", action }, { "occurredAt", at.toString(Qt::ISODate) } };
    if (!details.isEmpty())
        entry.insert("details", details);
    activity.prepend(entry);
}

FakeResponse DemoApi::usersRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    QJsonArray& users = m_store.list("users");
    if (request.method == QLatin1String("GET"))
        return FakeResponse::json(users);
    const QJsonObject body = request.json().toObject();
    // A field is compared only if the body has it. Without that test, a new user with no e-mail
    // would match an existing one with none, since two undefined values are equal.
    for (const QJsonValue& existing : std::as_const(users)) {
        const QJsonObject other = existing.toObject();
        if ((body.contains("email") && other.value("email") == body.value("email"))
            || (body.contains("phone") && other.value("phone") == body.value("phone")))
            return message(409, QStringLiteral("Un utilisateur utilise déjà cet identifiant."));
    }
    QJsonObject created { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "role", body.value("role") },
        { "active", true }, { "mayAdjustStock", false },
        { "createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate) }, { "shopIds", body.value("shopIds") } };
    // Only the fields that were sent are copied, so an absent phone stays absent instead of being
    // stored as empty.
    for (const char* key : { "email", "phone", "firstName", "lastName" })
        if (body.contains(key))
            created.insert(key, body.value(key));
    users.append(created);
    // Without a password the user exists but cannot sign in until one is stored for his id, as
    // permettreLaConnexion does.
    if (body.value("password").isString())
        m_store.object("passwords").insert(created.value("id").toString(), body.value("password"));
    log(QStringLiteral("USER_INVITED"), created);
    return FakeResponse::json(created, 201);
}

// Finds the user, then lets the path's next segment choose the change. The branches edit a copy
// and name the action; the copy is stored, logged and returned together at the end. Deletion
// returns early, and an unknown segment returns 404 before anything is stored.
FakeResponse DemoApi::userRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/organizations/{org}/users/{user}[/role|/deactivate|/reactivate|/shops[/{shop}]|/reset-password|...]
    const QString userId = segmentApi(request.path, 4);
    const QString tail = segmentApi(request.path, 5);
    const QJsonObject body = request.json().toObject();
    QJsonArray& users = m_store.list("users");
    for (int i = 0; i < users.size(); ++i) {
        QJsonObject user = users[i].toObject();
        if (user.value("id").toString() != userId)
            continue;
        const bool theOwner = user.value("role").toString() == QLatin1String("OWNER");
        // Tested ahead of the branches, so the owner stays in the list that owner() searches.
        if (theOwner && request.method == QLatin1String("DELETE") && tail.isEmpty())
            return message(400, QStringLiteral("Vous ne pouvez pas supprimer votre propre compte."));
        QString action;
        if (tail.isEmpty() && request.method == QLatin1String("DELETE")) {
            users.removeAt(i);
            // The copy read before the removal gives the log the deleted user's name.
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
            // A grant names the shop in its body, a removal names it in the path, as the seventh
            // segment.
            const QString shopId = request.method == QLatin1String("POST") ? body.value("shopId").toString()
                                                                           : segmentApi(request.path, 6);
            if (request.method == QLatin1String("POST")) {
                // Granting a shop the user already has leaves the list as it is, so an id does not
                // appear twice.
                if (!shops.contains(shopId))
                    shops.append(shopId);
                action = QStringLiteral("USER_SHOP_ACCESS_GRANTED");
            } else {
                // Walked from the end so that a removal does not shift the entries still to be
                // looked at.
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
            // The fields sent are merged into the user and the others stay. An empty string
            // becomes null, which is how a client clears an e-mail or a phone; login then sees no
            // phone, because it asks for a string.
            for (auto it = body.begin(); it != body.end(); ++it)
                user.insert(it.key(), it.value().toString().isEmpty() ? QJsonValue(QJsonValue::Null) : it.value());
            action = tail == QLatin1String("name") ? QStringLiteral("USER_RENAMED")
                                                   : QStringLiteral("USER_CONTACT_CHANGED");
        } else {
            return message(404, QStringLiteral("Introuvable"));
        }
        users[i] = user;
        log(action, user);
        return FakeResponse::json(user);
    }
    return message(404, QStringLiteral("Utilisateur introuvable."));
}

FakeResponse DemoApi::activityLogRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    const int page = qMax(0, request.query.queryItemValue("page").toInt());
    // A missing size reads as 0 and becomes 1, and a larger one is held to 200. With the 56 seeded
    // entries and a size of 50, page 0 gives 50 entries and page 1 the remaining 6; a page past
    // the end is empty.
    const int size = qBound(1, request.query.queryItemValue("size").toInt(), 200);
    return FakeResponse::json(
        QJsonArray::fromVariantList(m_store.list("activity-log").toVariantList().mid(page * size, size)));
}

// Empties the access tokens but leaves the refresh tokens, so the next call gets a 401 and the
// client can still obtain a new session through refresh.
void DemoApi::expireAccessTokens()
{
    m_store.object("access-tokens") = QJsonObject();
}

// Creates a pair of tokens from one counter, so that issue 7 gives "demo-access-7" and
// "demo-refresh-7", and records both under the user's id. Only the id is tied to the token, so
// userOf finds the user as he is at the time of each request. Earlier tokens are left in place,
// which lets several devices be signed in at once.
QJsonObject DemoApi::sessionFor(const QJsonObject& user)
{
    const int issued = m_store.next("tokens");
    const QString access = QStringLiteral("demo-access-%1").arg(issued);
    const QString refresh = QStringLiteral("demo-refresh-%1").arg(issued);
    m_store.object("access-tokens").insert(access, user.value("id"));
    m_store.object("refresh-tokens").insert(refresh, user.value("id"));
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
    const QJsonObject passwords = m_store.object("passwords");
    for (const QJsonValue& value : m_store.list("users")) {
        const QJsonObject user = value.toObject();
        const QString password = passwords.value(user.value("id").toString()).toString();
        // The e-mail is compared without regard to case, the phone by its digits, so "677112233"
        // finds the user stored as "+237677112233". An identifier without digits is kept out of
        // the phone test, as its empty result could equal that of a phone without digits.
        const bool same = identifier.compare(user.value("email").toString(), Qt::CaseInsensitive) == 0
            || (user.value("phone").isString() && !nineDigits(identifier).isEmpty()
                && nineDigits(identifier) == nineDigits(user.value("phone").toString()));
        // A user with no stored password is refused even if the request sends an empty one, and so
        // is a deactivated user. Whatever the reason, the loop runs on and ends in the same 401.
        if (same && !password.isEmpty() && user.value("active").toBool()
            && body.value("password").toString() == password)
            return FakeResponse::json(sessionFor(user));
    }
    return message(401, QStringLiteral("Identifiant ou mot de passe incorrect."));
}

FakeResponse DemoApi::refresh(const RecordedRequest& request)
{
    const QString token = request.json().toObject().value("refreshToken").toString();
    QJsonObject& refreshTokens = m_store.object("refresh-tokens");
    // Refusal is decided before the token is taken, so a token presented while m_refuseRefresh is
    // set is not used up and works again once the flag is off.
    if (m_refuseRefresh || !refreshTokens.contains(token))
        return message(400, QStringLiteral("Session expirée."));
    // take removes the token as it reads it, so each refresh token works once and the client must
    // keep the new one from the answer.
    const QJsonObject user = userById(refreshTokens.take(token).toString());
    const QJsonObject session = sessionFor(user.isEmpty() ? owner() : user);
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
    // "Bearer " is seven characters long, and the rest must be a key among the access tokens. A
    // missing header fails the prefix test.
    return header.startsWith("Bearer ") && m_store.objectOf("access-tokens").contains(QString::fromUtf8(header.mid(7)));
}

// Builds a shop without storing it; the caller decides whether it joins the list or replaces it.
// An empty currency or time zone falls back to the defaults, while an empty sector becomes null.
// The seeded shops' register text and opening hours are cleared, as they would not fit a new shop.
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
    QJsonArray& shops = m_store.list("shops");
    if (request.method == QLatin1String("GET")) {
        const QJsonObject user = userOf(request);
        QJsonArray theirs;
        // Each user sees the shops mayOpen grants him, the same rule the gate applies to the shop
        // routes, so a listed shop can also be opened.
        for (const QJsonValue& value : std::as_const(shops))
            if (mayOpen(user, value.toObject().value("id").toString()))
                theirs.append(value);
        return FakeResponse::json(theirs);
    }
    const QJsonObject body = request.json().toObject();
    // Trimmed before the test, so a name made of spaces is refused like a missing one.
    const QString name = body.value("shopName").toString().trimmed();
    if (name.isEmpty())
        return message(400, QStringLiteral("Le nom de la boutique est obligatoire."));
    const QJsonObject created = newShop(name, body.value("currency").toString(), body.value("timeZone").toString(),
        body.value("businessSector").toString());
    shops.append(created);
    return FakeResponse::json(created, 201);
}

// Works like userRoute: the shop is found by id, a copy is changed according to the path's next
// segment, then stored and returned whole. An unknown segment or method returns before the copy is
// stored.
FakeResponse DemoApi::shopRoute(const RecordedRequest& request)
{
    if (!authorised(request))
        return message(401, QStringLiteral("Session expirée."));
    // /api/organizations/{org}/shops/{shop}[/closure|/receipt-settings|/sale-windows]
    const QString shopId = segmentApi(request.path, 4);
    const QString tail = segmentApi(request.path, 5);
    QJsonArray& shops = m_store.list("shops");
    for (int i = 0; i < shops.size(); ++i) {
        QJsonObject current = shops[i].toObject();
        if (current.value("id").toString() != shopId)
            continue;
        const QJsonObject body = request.json().toObject();
        if (tail.isEmpty() && request.method == QLatin1String("PATCH")) {
            current.insert("name", body.value("name"));
        } else if (tail == QLatin1String("closure")) {
            // POST closes the shop and the other methods registered for this path reopen it.
            // Reopening sets the reason to null, so an old one does not stay on an open shop.
            const bool closing = request.method == QLatin1String("POST");
            current.insert("closed", closing);
            current.insert("closureReason", closing ? body.value("reason") : QJsonValue(QJsonValue::Null));
        } else if (tail == QLatin1String("receipt-settings") || tail == QLatin1String("sale-windows")) {
            // The fields are taken over under the names they are sent with, and those not sent
            // keep their value.
            for (auto it = body.begin(); it != body.end(); ++it)
                current.insert(it.key(), it.value());
        } else {
            return message(404, QStringLiteral("Introuvable"));
        }
        shops[i] = current;
        return FakeResponse::json(current);
    }
    return message(404, QStringLiteral("Boutique introuvable."));
}

// Gives a user a password or replaces the one he has. The id has to be that of a listed user, and
// login still asks for him to be active.
void DemoApi::permettreLaConnexion(const QString& userId, const QString& password)
{
    m_store.object("passwords").insert(userId, password);
}

// Resolves the token on each request, so a role or a shop changed in the meantime applies straight
// away. Gives an empty object when the token is not live or its user is no longer listed.
QJsonObject DemoApi::userOf(const RecordedRequest& request) const
{
    if (!authorised(request))
        return {};
    const QByteArray header = request.header("Authorization");
    return userById(m_store.objectOf("access-tokens").value(QString::fromUtf8(header.mid(7))).toString());
}
