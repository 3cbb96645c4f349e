/*
 * Answers the demo's payroll requests for two fixed employees, working out pay from the demo's own
 * sales, advances and expenses. Payroll lines are recomputed on each request, while payslips are
 * stored as they stood when made, so the two can show different nets for the same month. Payslips,
 * and the salary expenses already attached to an employee, live in the demo store under their ids.
 * The organization routes list a month and establish slips; the shop routes read them, pay them
 * and attach expenses. Each handler checks the session before it touches the store.
 */
#include "demo/demo_payroll.h"

#include "demo/demo_staff.h"
#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {

// One employee's fixed terms. The id must match the one used in sales, advances and sessions,
// since all lookups compare against it.
struct Personne
{
    const char* id;
    const char* prenom;
    const char* nom;
    const char* role;
    double base;
    // A percentage, so 2.5 means 2.5% of net sales; 0 leaves the base salary alone.
    double taux;
};

const Personne bricePayroll { "user-demo-manager", "Brice", "Ngono", "SHOP_MANAGER", 120000, 2.5 };
const Personne jeanPayroll { "user-demo-employee", "Jean", "Kamga", "EMPLOYEE", 80000, 0 };

// 22 days of 8 hours plus 35 minutes, that is 10595 minutes, in step with the 22 days written
// beside it.
const int minutesDuMois = 22 * 8 * 60 + 35;

QString nomDePayroll(const Personne& p)
{
    return QString::fromUtf8(p.prenom) + QLatin1Char(' ') + QString::fromUtf8(p.nom);
}

// Builds a UTC timestamp on the hour, padding day and hour to two digits: "2026-02", 27 and 16
// give "2026-02-27T16:00:00Z".
QString instant(const QString& mois, int jour, int heure)
{
    return mois
        + QStringLiteral("-%1T%2:00:00Z").arg(jour, 2, 10, QLatin1Char('0')).arg(heure, 2, 10, QLatin1Char('0'));
}

// What an employee earned and owes over a month: the commission on the net of their sales, the advances taken.
struct Mois
{
    // Sales less returns, the amount the commission is taken on.
    double ventesNettes = 0;
    double commission = 0;
    QJsonArray avances;
    double totalAvances = 0;
};

// Gathers the figures afresh from the store on each call, so a new sale or advance shows in the
// next result. Lines and payslips both go through here, which keeps their arithmetic the same.
Mois moisDe(DemoApi& demo, const Personne& p, const QString& mois)
{
    Mois m;
    const QDate debut = QDate::fromString(mois + QStringLiteral("-01"), Qt::ISODate);
    // A month that doesn't parse as yyyy-MM leaves sales, commission and advances at zero, so the
    // net falls back to the base salary.
    if (!debut.isValid())
        return m;
    const demo_story::SellerSold sold
        = demo_story::sellerFigures(demo.store(), debut, demo_story::monthEnd(debut)).value(QLatin1String(p.id));
    m.ventesNettes = sold.revenue - sold.returned;
    // Rounded to a whole amount: net sales of 1000050 at 2.5% make 25001.25, kept as 25001.
    m.commission = std::round(m.ventesNettes * p.taux / 100);
    // Advances are held per shop, so every shop is searched to find all those of one employee.
    for (const QString& shopId : demo_story::shopIds())
        for (const QJsonValue& value : demoAdvances(demo, shopId, mois)) {
            const QJsonObject a = value.toObject();
            // A cancelled advance must stay out of both the list and the total, or it would still
            // lower the net.
            if (a.value("employeeId") != QLatin1String(p.id) || a.value("cancelled").toBool())
                continue;
            m.totalAvances += a.value("amount").toDouble();
            m.avances.append(QJsonObject { { "recordedAt", a.value("recordedAt") }, { "amount", a.value("amount") },
                { "paymentMethod", a.value("paymentMethod") }, { "note", "Avance sur salaire" } });
        }
    return m;
}

// For a base of 120000, a commission of 25001 and advances of 20000, the net is 125001.
double netDe(const Personne& p, const Mois& m)
{
    return p.base + m.commission - m.totalAvances;
}

// The net is passed in rather than computed here, so that a slip can carry a net that differs from
// the current one, as preparer needs for Jean. The content is always worked out from the month's
// present figures. The id joins "ps-", the employee id and the month; the slip handler takes it
// apart by those lengths.
QJsonObject fichePayroll(DemoApi& demo, const Personne& p, const QString& mois, bool payee, double net)
{
    const Mois m = moisDe(demo, p, mois);
    QJsonObject f {
        { "id", QString(QStringLiteral("ps-") + QLatin1String(p.id) + QLatin1Char('-') + mois) },
        { "employeeId", QLatin1String(p.id) }, { "employeeName", nomDePayroll(p) }, { "month", mois },
        { "currency", "XAF" }, { "netToPay", net }, { "status", payee ? "PAID" : "ESTABLISHED" },
        { "establishedAt", instant(mois, 27, 16) }, { "establishedBy", demo.ownerName() },
        { "content",
            QJsonObject { { "firstName", QString::fromUtf8(p.prenom) }, { "lastName", QString::fromUtf8(p.nom) },
                { "role", QLatin1String(p.role) }, { "baseSalary", p.base },
                { "commission",
                    QJsonObject { { "netSales", m.ventesNettes }, { "rate", p.taux }, { "amount", m.commission },
                        { "basis", "NET_SALES" } } },
                { "advances", m.avances }, { "advancesTotal", m.totalAvances },
                { "grossPay", double(p.base + m.commission) },
                { "leave",
                    QJsonObject { { "takenThisMonth", 1 }, { "takenYearToDate", 5 }, { "annualDays", 18 },
                        { "remaining", 13 } } },
                { "attendance", QJsonObject { { "days", 22 }, { "minutes", minutesDuMois }, { "unfinished", 1 } } } } }
    };
    // Only a paid slip has the payment keys; on an established one they are absent, not null.
    if (payee) {
        f.insert("paidAt", instant(mois, 28, 10));
        f.insert("paidMethod", "MOBILE_MONEY");
    }
    return f;
}

// Figures here are live, while the nested payslip keeps its stored net, so a reader can compare
// the two. Without a stored slip the "payslip" key is left out.
QJsonObject lignePayroll(DemoApi& demo, const Personne& p, const QString& mois)
{
    const Mois m = moisDe(demo, p, mois);
    QJsonObject l { { "employeeId", QLatin1String(p.id) }, { "employeeName", nomDePayroll(p) },
        { "baseSalary", p.base }, { "commissionRate", p.taux }, { "commission", m.commission },
        { "advancesTotal", m.totalAvances }, { "netToPay", netDe(p, m) }, { "advancesExcess", 0 }, { "days", 22 },
        { "minutes", minutesDuMois }, { "unfinished", 1 } };
    const QString id = QStringLiteral("ps-") + QLatin1String(p.id) + QLatin1Char('-') + mois;
    const QJsonObject fiches = demo.store().objectOf(QStringLiteral("payslips"));
    if (fiches.contains(id)) {
        const QJsonObject f = fiches.value(id).toObject();
        l.insert("payslip",
            QJsonObject { { "id", id }, { "status", f.value("status") }, { "netToPay", f.value("netToPay") } });
    }
    return l;
}

// Brice paid, Jean's established before an advance changed his net.
void preparer(DemoApi& demo, const QString& mois)
{
    // A reference into the store, so the inserts below persist between requests.
    QJsonObject& fiches = demo.store().object("payslips");
    const QString cle = QStringLiteral("ps-") + QLatin1String(bricePayroll.id) + QLatin1Char('-') + mois;
    // Brice's slip marks the month as prepared; going on would overwrite slips established or paid
    // since.
    if (fiches.contains(cle))
        return;
    fiches.insert(
        cle, fichePayroll(demo, bricePayroll, mois, true, netDe(bricePayroll, moisDe(demo, bricePayroll, mois))));
    const QString cleJean = QStringLiteral("ps-") + QLatin1String(jeanPayroll.id) + QLatin1Char('-') + mois;
    const Mois jean = moisDe(demo, jeanPayroll, mois);
    // Adding the advances back gives the net before any was taken: with a 10000 advance and no
    // commission, the slip says 80000 while the line says 70000.
    fiches.insert(cleJean, fichePayroll(demo, jeanPayroll, mois, false, netDe(jeanPayroll, jean) + jean.totalAvances));
}

// Returns a pointer to one of the constants above, or null for an unknown id, which callers must
// test.
const Personne* personne(const QString& id)
{
    for (const Personne* p : { &bricePayroll, &jeanPayroll })
        if (QLatin1String(p->id) == id)
            return p;
    return nullptr;
}

// The month's wages paid from the till that no payslip has taken in yet.
QJsonArray salairesSansFiche(DemoApi& demo, const QString& mois)
{
    QJsonArray items;
    const QJsonObject attached = demo.store().objectOf(QStringLiteral("attached-salary-expenses"));
    for (const QString& shopId : demo_story::shopIds())
        for (const QJsonValue& value : demo_story::expenses(demo.store(), shopId)) {
            const QJsonObject e = value.toObject();
            // Timestamps begin with yyyy-MM, so a prefix test is enough to pick the month.
            if (e.value("category") != QLatin1String("SALAIRE") || e.value("cancelled").toBool()
                || !e.value("recordedAt").toString().startsWith(mois) || attached.contains(e.value("id").toString()))
                continue;
            items.append(QJsonObject { { "expenseId", e.value("id") }, { "amount", e.value("amount") },
                { "recordedAt", e.value("recordedAt") }, { "note", e.value("note") },
                { "paymentMethod", e.value("paymentMethod") } });
        }
    return items;
}

} // namespace

void installDemoPayroll(DemoApi& demo)
{
    // The handlers keep this pointer, so the demo must outlive its server's use of them.
    DemoApi* api = &demo;
    const QString org = QStringLiteral("/api/organizations/") + QLatin1String(DemoApi::organizationId);
    demo.server().on("GET", org + "/payroll", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QString mois = r.query.queryItemValue("month");
        // Must run before the lines are built, since they look up the stored slips.
        preparer(*api, mois);
        return FakeResponse::json(QJsonObject { { "month", mois }, { "currency", "XAF" },
            { "employees",
                QJsonArray { lignePayroll(*api, bricePayroll, mois), lignePayroll(*api, jeanPayroll, mois) } },
            { "unlinkedSalaryExpenses", QJsonObject { { "items", salairesSansFiche(*api, mois) } } } });
    });
    demo.server().on("POST", org + "/payslips", [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QJsonObject corps = r.json().toObject();
        const Personne* p = personne(corps.value("employeeId").toString());
        if (!p)
            return DemoApi::message(404, QStringLiteral("Employé introuvable."));
        const QString mois = corps.value("month").toString();
        const QJsonObject f = fichePayroll(*api, *p, mois, false, netDe(*p, moisDe(*api, *p, mois)));
        // Inserting under an existing id replaces that slip, so establishing the same month again
        // refreshes its figures.
        api->store().object("payslips").insert(f.value("id").toString(), f);
        return FakeResponse::json(f, 201);
    });
    // One handler shared by the GET and POST slip routes of every shop; the path's ending and the
    // method decide what it does.
    const auto fichesDeLaBoutique = [api](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        // Tested first, because "mine" sits where the other paths have a slip id.
        if (r.path.endsWith(QStringLiteral("/payslips/mine"))) {
            const Personne* p = personne(api->userOf(r).value("id").toString());
            const QDate jour = QDate::currentDate();
            QJsonArray liste;
            // Covers the 14 months before the current one, all shown as paid. An unknown user gets
            // an empty list. These slips are not stored; opening one creates it further down.
            for (int i = 1; p && i <= 14; ++i) {
                const QString mois = jour.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
                liste.append(fichePayroll(*api, *p, mois, true, netDe(*p, moisDe(*api, *p, mois))));
            }
            return FakeResponse::json(liste);
        }
        QJsonObject& fiches = api->store().object("payslips");
        // Splitting "/api/shops/x/payslips/id/pay" on slashes gives an empty section 0, so the id
        // is section 5, with or without "/pay" after it.
        const QString id = r.path.section(QLatin1Char('/'), 5, 5);
        if (!fiches.contains(id)) {
            // A payslip of an employee's own list.
            const Personne* p = personne(id.mid(3, id.size() - 11));
            // The 11 characters removed are "ps-", the dash and the 7 of the month:
            // "ps-user-demo-manager-2026-02" has 28, leaving the 17 of "user-demo-manager".
            if (!p)
                return DemoApi::message(404, QStringLiteral("Fiche introuvable."));
            const QString mois = id.right(7);
            fiches.insert(id, fichePayroll(*api, *p, mois, true, netDe(*p, moisDe(*api, *p, mois))));
        }
        QJsonObject f = fiches.value(id).toObject();
        if (r.method == QStringLiteral("POST") && r.path.endsWith(QStringLiteral("/pay"))) {
            f.insert("status", "PAID");
            f.insert("paidAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            f.insert("paidMethod", r.json().toObject().value("method"));
            // f is a copy, so the payment is lost unless it is written back.
            fiches.insert(id, f);
        }
        return FakeResponse::json(f);
    };
    for (const QString& boutique : demo_story::shopIds()) {
        const QString base = QStringLiteral("/api/shops/") + boutique;
        demo.server().on("GET", base + "/payslips/*", fichesDeLaBoutique);
        demo.server().on("POST", base + "/payslips/*", fichesDeLaBoutique);
        demo.server().on("POST", base + "/payroll/attach-salary-expense", [api](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            // The expense id is the key, which is what salairesSansFiche checks to drop the
            // expense from the unlinked list.
            api->store()
                .object("attached-salary-expenses")
                .insert(r.json().toObject().value("expenseId").toString(), r.json().toObject().value("employeeId"));
            return FakeResponse::empty();
        });
    }
}
