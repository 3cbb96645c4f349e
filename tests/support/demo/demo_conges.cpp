/*
 * Serves the demo API's commission and leave endpoints by registering handlers on the fake server.
 * Commissions are computed from the store's sales at each request, while leaves live in the store
 * as one list per employee, seeded at installation and then edited in place by the POST handlers.
 * The organisation routes show every listed employee, and the shop routes reuse the same builders
 * and narrow the result to the caller. All handlers share one leaves object, so a request proposed
 * through a shop appears among the organisation's pending ones and can be decided there.
 */
#include "demo/demo_conges.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <cmath>
#include <memory>

namespace {

// These ids are compared with the caller's id and used as keys for names, sales figures and leave
// lists, so they must match the ids of the demo's users.
const char* const brice = "user-demo-manager";
const char* const jean = "user-demo-employee";

// An employee's commission of a month, on the net of their sales.
QJsonObject ligne(DemoApi& demo, const char* id, const QString& mois, double taux)
{
    const QDate debut = QDate::fromString(mois + QStringLiteral("-01"), Qt::ISODate);
    // An unreadable or missing month gives an invalid date, and an employee without sales has no
    // entry; both fall back to a default SellerSold rather than failing.
    const demo_story::SellerSold sold = debut.isValid()
        ? demo_story::sellerFigures(demo.store(), debut, demo_story::monthEnd(debut)).value(QLatin1String(id))
        : demo_story::SellerSold {};
    const double net = sold.revenue - sold.returned;
    // The rate is a percentage and the commission is rounded to a whole amount: a net of 200000 at
    // 2.5 gives 5000. Returns lower the net before the rate applies, so the commission is negative
    // when they exceed the sales.
    return QJsonObject { { "employeeId", id }, { "employeeName", demo.nameOf(QLatin1String(id)) },
        { "salesCount", sold.sales }, { "gross", sold.revenue }, { "returned", sold.returned }, { "net", net },
        { "margin", std::round(sold.margin) }, { "rate", taux }, { "commission", std::round(net * taux / 100) } };
}

// The number of days is given by the caller, not worked out from the two dates. Cancellation is a
// flag beside the status, so a cancelled leave still shows what had been decided.
QJsonObject conge(const QString& id, const QDate& debut, const QDate& fin, double jours, const char* statut,
    bool annule = false, const QString& note = {}, const QString& reponse = {})
{
    QJsonObject c { { "id", id }, { "startDate", debut.toString(Qt::ISODate) },
        { "endDate", fin.toString(Qt::ISODate) }, { "days", jours }, { "status", statut }, { "cancelled", annule } };
    // An empty note leaves its key out of the JSON altogether, instead of sending an empty string.
    if (!note.isEmpty())
        c.insert("note", note);
    if (!reponse.isEmpty())
        c.insert("decisionNote", reponse);
    return c;
}

// The year's leaves of each employee, kept by employee.
struct Conges
{
    DemoApi* demo;

    // Returns a reference into the store, so assigning or appending to it changes what later
    // requests read.
    QJsonArray& de(const QString& id) { return demo->store().list(QStringLiteral("leaves/") + id); }
    // The staff, who may ask for leave.
    QStringList employes() const
    {
        QStringList ids;
        // Filters on the role alone: a user with no role counts as staff too.
        for (const QJsonValue& user : demo->store().listOf(QStringLiteral("users")))
            if (user.toObject().value("role") != QLatin1String("OWNER"))
                ids.append(user.toObject().value("id").toString());
        return ids;
    }

    Conges(DemoApi* api, int annee) : demo(api)
    {
        // Replaces the whole list, so installing again resets these two employees to the seed.
        // Between them the four leaves cover the approved, cancelled, rejected and pending cases.
        de(QString::fromLatin1(brice))
            = QJsonArray { conge("cg-1", QDate(annee, 2, 10), QDate(annee, 2, 14), 5, "APPROVED"),
                  conge("cg-2", QDate(annee, 4, 6), QDate(annee, 4, 6), 1, "APPROVED", true) };
        de(QString::fromLatin1(jean))
            = QJsonArray { conge("cg-3", QDate(annee, 3, 2), QDate(annee, 3, 3), 2, "REJECTED", false,
                               QStringLiteral("Mariage d’un cousin"), QStringLiteral("Inventaire ce jour-là")),
                  conge("cg-4", QDate(annee, 12, 22), QDate(annee, 12, 24), 3, "PENDING", false,
                      QStringLiteral("Fêtes au village")) };
    }

    QJsonObject employe(const QString& id)
    {
        double pris = 0;
        for (const QJsonValue& v : de(id)) {
            const QJsonObject c = v.toObject();
            const QString statut = c.value("status").toString();
            // Only a leave that is neither cancelled, pending nor rejected uses up days. With the
            // seed, the first employee has taken 5 of 18 and keeps 13, since the cancelled day is
            // not counted; the second keeps all 18.
            if (!c.value("cancelled").toBool() && statut != "PENDING" && statut != "REJECTED")
                pris += c.value("days").toDouble();
        }
        const double droit = 18;
        return QJsonObject { { "employeeId", id }, { "employeeName", demo->nameOf(id) }, { "annualDays", droit },
            { "takenInYear", pris }, { "remaining", droit - pris }, { "leaves", de(id) } };
    }

    // Looks for the leave across all the staff, because the routes carry its id but not its
    // employee's. It stops at the first match and returns false when there is none, which the
    // handlers turn into a 404.
    bool changer(const QString& id, const std::function<void(QJsonObject&)>& changement)
    {
        for (const QString& employe : employes()) {
            QJsonArray& liste = de(employe);
            for (int i = 0; i < liste.size(); ++i) {
                QJsonObject c = liste[i].toObject();
                if (c.value("id").toString() != id)
                    continue;
                changement(c);
                // The object read from the array is a copy, so the change is lost unless it is
                // written back.
                liste[i] = c;
                return true;
            }
        }
        return false;
    }
};

} // namespace

void installDemoCongesEtCommissions(DemoApi& demo)
{
    DemoApi* api = &demo;
    // Shared by the handlers that capture it, which keeps it alive after this function returns.
    // The DemoApi itself is captured as a plain pointer and must outlive them. The seed's year is
    // fixed here, at installation.
    auto conges = std::make_shared<Conges>(&demo, QDate::currentDate().year());
    const QString org = QStringLiteral("/api/organizations/") + QLatin1String(DemoApi::organizationId);
    const auto mois = [api](const QString& m) {
        return QJsonObject { { "month", m }, { "currency", "XAF" },
            { "employees", QJsonArray { ligne(*api, brice, m, 2.5), ligne(*api, jean, m, 0) } } };
    };
    demo.server().on("GET", org + "/commissions", [api, mois](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(mois(r.query.queryItemValue("month")));
    });
    demo.server().on("PUT", org + "/employees/*", [api](const RecordedRequest& r) {
        return api->authorised(r) ? FakeResponse::empty() : DemoApi::message(401, QStringLiteral("Session expirée."));
    });
    // The user id matters only when the second argument is true; an id that is neither of the two
    // then gives an empty list. A year that is missing or not a number is answered as 0.
    const auto annee = [conges](const QString& an, bool seulement, const QString& userId) {
        QJsonArray employes;
        for (const char* id : { brice, jean })
            if (!seulement || userId == QLatin1String(id))
                employes.append(conges->employe(QString::fromLatin1(id)));
        return QJsonObject { { "year", an.toInt() }, { "employees", employes } };
    };
    demo.server().on("GET", org + "/leaves", [api, annee](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(annee(r.query.queryItemValue("year"), false, {}));
    });
    demo.server().on("GET", org + "/leaves/pending", [api, conges](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        QJsonArray demandes;
        // Goes through all the staff, not just the two seeded employees, so anyone's proposal is
        // found.
        for (const QString& id : conges->employes())
            for (const QJsonValue& c : conges->de(id))
                if (c.toObject().value("status") == "PENDING" && !c.toObject().value("cancelled").toBool())
                    demandes.append(
                        QJsonObject { { "employeeId", id }, { "employeeName", api->nameOf(id) }, { "leave", c } });
        return FakeResponse::json(demandes);
    });
    demo.server().on("POST", org + "/leaves/*", [api, conges](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        // /api/organizations/{org}/leaves/{id}/{approve | reject | cancel}
        const QString id = r.path.section('/', 5, 5);
        const QString action = r.path.section('/', 6, 6);
        // Any action other than approve or reject cancels. Cancelling leaves the status alone, and
        // the flag is enough to give the days of an approved leave back.
        const bool trouve = conges->changer(id, [&](QJsonObject& c) {
            if (action == "approve")
                c.insert("status", "APPROVED");
            else if (action == "reject") {
                c.insert("status", "REJECTED");
                // Inserting an undefined value removes the key, so a rejection sent without a
                // reason carries no decision note.
                c.insert("decisionNote", r.json().toObject().value("reason"));
            } else
                c.insert("cancelled", true);
        });
        return trouve ? FakeResponse::empty() : DemoApi::message(404, QStringLiteral("Congé introuvable."));
    });
    // Both shops get the same handlers over the same data; the shop in the path plays no part in
    // the answers built here.
    for (const char* shop : { "shop-demo-1", "shop-demo-2" }) {
        const QString base = QStringLiteral("/api/shops/") + QLatin1String(shop);
        demo.server().on("GET", base + "/commissions/mine", [api, mois](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            // Builds the full month and then keeps the caller's own line, so both views use the
            // same rates and figures. A caller with no line gets an empty list, still with the
            // month and currency.
            QJsonObject m = mois(r.query.queryItemValue("month"));
            QJsonArray miennes;
            for (const QJsonValue& l : m.value("employees").toArray())
                if (l.toObject().value("employeeId") == api->userOf(r).value("id"))
                    miennes.append(l);
            m.insert("employees", miennes);
            return FakeResponse::json(m);
        });
        demo.server().on("GET", base + "/leaves/mine", [api, annee](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(
                annee(r.query.queryItemValue("year"), true, api->userOf(r).value("id").toString()));
        });
        demo.server().on("POST", base + "/leaves/*", [api, conges](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QString userId = api->userOf(r).value("id").toString();
            // Tested before the id is read, since here the segment in the id's place is the word
            // "propose" itself.
            if (r.path.endsWith("/propose")) {
                QJsonObject c = r.json().toObject();
                // The id and status are set after the body is read and override whatever it holds,
                // so a new request always starts as pending. The reply returns the object with its
                // new id, which a later cancellation needs.
                c.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces));
                c.insert("status", "PENDING");
                conges->de(userId).append(c);
                return FakeResponse::json(c, 201);
            }
            const QString id = r.path.section('/', 5, 5);
            // The leave is flagged, not removed: it stays in the employee's list but leaves the
            // pending ones.
            const bool trouve = conges->changer(id, [](QJsonObject& c) { c.insert("cancelled", true); });
            return trouve ? FakeResponse::empty() : DemoApi::message(404, QStringLiteral("Demande introuvable."));
        });
    }
}
