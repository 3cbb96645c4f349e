#include "demo/demo_payroll.h"

#include "demo_api.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace {

struct Personne
{
    const char* id;
    const char* prenom;
    const char* nom;
    const char* role;
    double base;
    double taux;
    double commission;
    double avances;
};

const Personne bricePayroll { "user-demo-manager", "Brice", "Ngono", "SHOP_MANAGER", 120000, 2.5, 6250, 20000 };
const Personne jeanPayroll { "user-demo-employee", "Jean", "Kamga", "EMPLOYEE", 80000, 0, 0, 15000 };
const Personne awa { "user-demo-seller", "Awa", "Diallo", "EMPLOYEE", 65000, 5, 4200, 0 };

const int minutesDuMois = 22 * 8 * 60 + 35;

QString nomDePayroll(const Personne& p)
{
    return QString::fromUtf8(p.prenom) + QLatin1Char(' ') + QString::fromUtf8(p.nom);
}

double netDe(const Personne& p)
{
    return p.base + p.commission - p.avances;
}

QString instant(const QString& mois, int jour, int heure)
{
    return mois
        + QStringLiteral("-%1T%2:00:00Z").arg(jour, 2, 10, QLatin1Char('0')).arg(heure, 2, 10, QLatin1Char('0'));
}

QJsonObject fichePayroll(const Personne& p, const QString& mois, bool payee, double net)
{
    QJsonArray avances;
    if (p.avances > 0)
        avances.append(QJsonObject { { "recordedAt", instant(mois, 12, 9) }, { "amount", p.avances },
            { "paymentMethod", "CASH" }, { "note", "Frais de scolarité" } });
    QJsonObject f {
        { "id", QString(QStringLiteral("ps-") + QLatin1String(p.id) + QLatin1Char('-') + mois) },
        { "employeeId", QLatin1String(p.id) }, { "employeeName", nomDePayroll(p) }, { "month", mois },
        { "currency", "XAF" }, { "netToPay", net }, { "status", payee ? "PAID" : "ESTABLISHED" },
        { "establishedAt", instant(mois, 27, 16) }, { "establishedBy", "Amina Mbarga" },
        { "content",
            QJsonObject { { "firstName", QString::fromUtf8(p.prenom) }, { "lastName", QString::fromUtf8(p.nom) },
                { "role", QLatin1String(p.role) }, { "baseSalary", p.base },
                { "commission",
                    QJsonObject { { "netSales", p.taux > 0 ? p.commission * 100 / p.taux : 0 }, { "rate", p.taux },
                        { "amount", p.commission }, { "basis", "NET_SALES" } } },
                { "advances", avances }, { "advancesTotal", p.avances }, { "grossPay", double(p.base + p.commission) },
                { "leave",
                    QJsonObject { { "takenThisMonth", 1 }, { "takenYearToDate", 5 }, { "annualDays", 18 },
                        { "remaining", 13 } } },
                { "attendance", QJsonObject { { "days", 22 }, { "minutes", minutesDuMois }, { "unfinished", 1 } } } } }
    };
    if (payee) {
        f.insert("paidAt", instant(mois, 28, 10));
        f.insert("paidMethod", "MOBILE_MONEY");
    }
    return f;
}

// What was established or paid on the demo server, by payslip id.
using Fiches = QHash<QString, QJsonObject>;

QJsonObject lignePayroll(const Personne& p, const QString& mois, const Fiches& fiches)
{
    QJsonObject l { { "employeeId", QLatin1String(p.id) }, { "employeeName", nomDePayroll(p) },
        { "baseSalary", p.base }, { "commissionRate", p.taux }, { "commission", p.commission },
        { "advancesTotal", p.avances }, { "netToPay", netDe(p) }, { "advancesExcess", 0 }, { "days", 22 },
        { "minutes", minutesDuMois }, { "unfinished", 1 } };
    const QString id = QStringLiteral("ps-") + QLatin1String(p.id) + QLatin1Char('-') + mois;
    if (fiches.contains(id)) {
        const QJsonObject f = fiches.value(id);
        l.insert("payslip",
            QJsonObject { { "id", id }, { "status", f.value("status") }, { "netToPay", f.value("netToPay") } });
    }
    return l;
}

// Brice paid, Jean established before an advance changed his net, Awa still to establish.
void preparer(Fiches& fiches, const QString& mois)
{
    const QString cle = QStringLiteral("ps-") + QLatin1String(bricePayroll.id) + QLatin1Char('-') + mois;
    if (fiches.contains(cle))
        return;
    fiches.insert(cle, fichePayroll(bricePayroll, mois, true, netDe(bricePayroll)));
    const QString cleJean = QStringLiteral("ps-") + QLatin1String(jeanPayroll.id) + QLatin1Char('-') + mois;
    fiches.insert(cleJean, fichePayroll(jeanPayroll, mois, false, netDe(jeanPayroll) + jeanPayroll.avances));
}

const Personne* personne(const QString& id)
{
    for (const Personne* p : { &bricePayroll, &jeanPayroll, &awa })
        if (QLatin1String(p->id) == id)
            return p;
    return nullptr;
}

} // namespace

void installDemoPayroll(DemoApi& demo)
{
    DemoApi* api = &demo;
    auto fiches = std::make_shared<Fiches>();
    const QString org = QStringLiteral("/api/organizations/") + QLatin1String(DemoApi::organizationId);
    demo.server().on("GET", org + "/payroll", [api, fiches](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QString mois = r.query.queryItemValue("month");
        preparer(*fiches, mois);
        return FakeResponse::json(QJsonObject { { "month", mois }, { "currency", "XAF" },
            { "employees",
                QJsonArray { lignePayroll(bricePayroll, mois, *fiches), lignePayroll(jeanPayroll, mois, *fiches),
                    lignePayroll(awa, mois, *fiches) } },
            { "unlinkedSalaryExpenses",
                QJsonObject { { "items",
                    QJsonArray { QJsonObject { { "expenseId", "exp-salaire-1" }, { "amount", 25000 },
                        { "recordedAt", instant(mois, 5, 11) }, { "note", "Salaire gardien" },
                        { "paymentMethod", "CASH" } } } } } } });
    });
    demo.server().on("POST", org + "/payslips", [api, fiches](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        const QJsonObject corps = r.json().toObject();
        const Personne* p = personne(corps.value("employeeId").toString());
        if (!p)
            return DemoApi::message(404, QStringLiteral("Employé introuvable."));
        const QString mois = corps.value("month").toString();
        const QJsonObject f = fichePayroll(*p, mois, false, netDe(*p));
        fiches->insert(f.value("id").toString(), f);
        return FakeResponse::json(f, 201);
    });
    const auto fichesDeLaBoutique = [api, fiches](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        if (r.path.endsWith(QStringLiteral("/payslips/mine"))) {
            const QDate jour = QDate::currentDate();
            QJsonArray liste;
            for (int i = 1; i <= 14; ++i)
                liste.append(fichePayroll(
                    bricePayroll, jour.addMonths(-i).toString(QStringLiteral("yyyy-MM")), true, netDe(bricePayroll)));
            return FakeResponse::json(liste);
        }
        const QString id = r.path.section(QLatin1Char('/'), 5, 5);
        if (!fiches->contains(id)) {
            // A payslip of the manager's own list.
            if (!id.startsWith(QStringLiteral("ps-user-demo-manager-")))
                return DemoApi::message(404, QStringLiteral("Fiche introuvable."));
            fiches->insert(id, fichePayroll(bricePayroll, id.right(7), true, netDe(bricePayroll)));
        }
        QJsonObject f = fiches->value(id);
        if (r.method == QStringLiteral("POST") && r.path.endsWith(QStringLiteral("/pay"))) {
            f.insert("status", "PAID");
            f.insert("paidAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            f.insert("paidMethod", r.json().toObject().value("method"));
            fiches->insert(id, f);
        }
        return FakeResponse::json(f);
    };
    for (const char* boutique : { "shop-demo-1", "shop-demo-2" }) {
        const QString base = QStringLiteral("/api/shops/") + QLatin1String(boutique);
        demo.server().on("GET", base + "/payslips/*", fichesDeLaBoutique);
        demo.server().on("POST", base + "/payslips/*", fichesDeLaBoutique);
        demo.server().on("POST", base + "/payroll/attach-salary-expense", [api](const RecordedRequest& r) {
            return api->authorised(r) ? FakeResponse::empty()
                                      : DemoApi::message(401, QStringLiteral("Session expirée."));
        });
    }
}
