/*
 * Plays the server side of the shops' till sessions over JSON arrays kept in the demo's store.
 * installDemoTill registers the routes for each shop, and a request with a live access token goes
 * on to tillRoute, which lists, opens, closes or reads sessions. tillRoute works on the stored
 * array itself, so a change counts from the next request on. Sessions go out through reportFor,
 * save for the bare form of the current one. New sessions go to the front of the array, and an
 * opening is refused while another session is open.
 */
#include "demo/demo_till.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrlQuery>
#include <QUuid>

using namespace demo_story;

namespace {

FakeResponse tillSessionExpired()
{
    return DemoApi::message(401, QStringLiteral("Session expirée."));
}

// A session counts as open until "closedAt" holds a string, so a missing and a null value mean the
// same. Gives -1 when every session is closed or the array is empty.
int openIndex(const QJsonArray& sessions)
{
    for (int i = 0; i < sessions.size(); ++i)
        if (!sessions[i].toObject().value("closedAt").isString())
            return i;
    return -1;
}

// Who did it, as the till's report names them: the e-mail, or the name of who signs in by phone.
QJsonValue authorOf(DemoApi& demo, const RecordedRequest& r)
{
    const QJsonObject user = demo.userOf(r);
    return user.value("email").isString() ? user.value("email") : QJsonValue(demo.nameOf(user.value("id").toString()));
}

// The till's report as the user asking may read it: an employee counts the drawer blind, so he is given neither
// what it should hold nor the gap, nor the figures it is worked out from.
QJsonObject reportFor(DemoApi& demo, const RecordedRequest& r, const QJsonObject& session)
{
    QJsonObject s = withTillReport(demo.store(), session);
    if (demo.userOf(r).value("role").toString() != QLatin1String("EMPLOYEE"))
        return s;
    // The opening float and the counted cash are not in this list, so an employee still reads
    // them. A figure added to the report that lets the expected cash be worked out has to be added
    // here too.
    for (const char* key : { "salesCount", "revenueByPaymentMethod", "cashSales", "cashCreditRepayments", "cashRefunds",
             "cashSalesOutsideSession", "cashExpenses", "cashLayawayPayments", "cashLayawayRefunds",
             "cashSupplierPayments", "cashSavingsContributions", "cashSavingsWithdrawals", "expectedCash",
             "discrepancy" })
        s.remove(QLatin1String(key));
    return s;
}

// The instant the device gives, or now when it gives none: a till never stays open, or opens nowhere in time,
// for want of a date.
QJsonValue instantOrNow(const QJsonValue& given)
{
    return localTime(given).isValid() ? given : QJsonValue(utc(QDateTime::currentDateTime()));
}

FakeResponse tillRoute(DemoApi& demo, const QString& shopId, const QString& base, const RecordedRequest& r)
{
    DemoStore& store = demo.store();
    QJsonArray& sessions = tills(store, shopId);
    // What follows the base and its slash: "close" for ".../cash-sessions/close", and empty when
    // the path is the base itself.
    const QString rest = r.path.mid(base.size() + 1);
    const QJsonObject body = r.json().toObject();
    if (r.method == QLatin1String("GET") && r.path == base) {
        const int page = r.query.queryItemValue("page").toInt();
        // A missing or unreadable size reads as 0 and is raised to 1, so a page holds at least one
        // session.
        const int size = std::max(1, r.query.queryItemValue("size").toInt());
        // A missing or unreadable date is invalid and leaves its side of the range open; both
        // given days are included.
        const QDate from = QDate::fromString(r.query.queryItemValue("from"), Qt::ISODate);
        const QDate to = QDate::fromString(r.query.queryItemValue("to"), Qt::ISODate);
        QJsonArray kept;
        for (const QJsonValue& s : std::as_const(sessions)) {
            const QDate day = localDay(s.toObject().value("openedAt"));
            if ((!from.isValid() || day >= from) && (!to.isValid() || day <= to))
                kept.append(s);
        }
        QJsonArray slice;
        // Page 1 of size 20 covers indexes 20 to 39, cut at the end of the list; a page past the
        // end is an empty array. Reports are worked out for this slice only.
        for (int i = page * size; i < std::min<int>(kept.size(), (page + 1) * size); ++i)
            slice.append(reportFor(demo, r, kept[i].toObject()));
        return FakeResponse::json(slice);
    }
    if (r.method == QLatin1String("POST") && r.path == base) {
        // Looked up before the check for an open till: the device may send the same opening twice,
        // and the second must get its own session back instead of the 409 that session would
        // cause.
        for (const QJsonValue& s : std::as_const(sessions))
            if (s.toObject().value("clientSessionId") == body.value("clientSessionId"))
                return FakeResponse::json(reportFor(demo, r, s.toObject()));
        if (openIndex(sessions) >= 0)
            return DemoApi::message(409, QStringLiteral("Une caisse est déjà ouverte pour cette boutique."));
        const QJsonObject s { { "clientSessionId", body.value("clientSessionId") }, { "shopId", shopId },
            { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "openingFloat", body.value("openingFloat") }, { "currency", "XAF" },
            { "openedAt", instantOrNow(body.value("openedAt")) }, { "openedByEmail", authorOf(demo, r) } };
        // The newest goes first, the order in which the list is paged.
        sessions.prepend(s);
        return FakeResponse::json(reportFor(demo, r, s));
    }
    // The session to close is named by the device's identifier in the body, not by the path.
    if (r.method == QLatin1String("POST") && rest == QLatin1String("close")) {
        for (int i = 0; i < sessions.size(); ++i) {
            QJsonObject s = sessions[i].toObject();
            if (s.value("clientSessionId") != body.value("clientSessionId"))
                continue;
            // A close sent again keeps the first one.
            if (!s.value("closedAt").isString()) {
                s.insert("closedAt", instantOrNow(body.value("closedAt")));
                s.insert("countedCash", body.value("countedCash"));
                s.insert("closedByEmail", authorOf(demo, r));
                if (body.contains("closingNote"))
                    s.insert("closingNote", body.value("closingNote"));
                // The session above is a copy, so it has to be put back into the array for the
                // close to be kept.
                sessions[i] = s;
            }
            return FakeResponse::json(reportFor(demo, r, s));
        }
        return DemoApi::message(404, QStringLiteral("Caisse introuvable."));
    }
    if (r.method != QLatin1String("GET"))
        return DemoApi::message(404, QStringLiteral("Introuvable"));
    if (rest == QLatin1String("current")) {
        const int open = openIndex(sessions);
        // No open till is a normal state, answered with an empty body and not with an error.
        if (open < 0)
            return FakeResponse::empty();
        const QJsonObject s = sessions[open].toObject();
        return FakeResponse::json(
            r.query.queryItemValue("report") == QLatin1String("false") ? s : reportFor(demo, r, s));
    }
    for (const QJsonValue& s : std::as_const(sessions))
        if (s.toObject().value("id").toString() == rest)
            return FakeResponse::json(reportFor(demo, r, s.toObject()));
    return DemoApi::message(404, QStringLiteral("Caisse introuvable."));
}

} // namespace

void installDemoTill(DemoApi& demo)
{
    DemoApi* api = &demo;
    for (const QString& shopId : shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/cash-sessions");
        // Both methods are registered on both paths, and tillRoute sorts out the pairs. The
        // identifiers are captured by value because the loop variables are gone when a request
        // comes.
        for (const char* method : { "GET", "POST" })
            for (const QString& path : { base, QString(base + QStringLiteral("/*")) })
                demo.server().on(QLatin1String(method), path, [api, shopId, base](const RecordedRequest& r) {
                    return api->authorised(r) ? tillRoute(*api, shopId, base, r) : tillSessionExpired();
                });
    }
}
