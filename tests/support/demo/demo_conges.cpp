#include "demo/demo_conges.h"

#include "demo_api.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <memory>

namespace {

const char* const brice = "user-demo-manager";
const char* const jean = "user-demo-employee";

QJsonObject ligne(const char* id, const char* nom, int ventes, double net, QJsonValue marge, int sansCout, double taux,
    double commission)
{
    QJsonObject l { { "employeeId", id }, { "employeeName", QString::fromUtf8(nom) }, { "salesCount", ventes },
        { "gross", net + 5000 }, { "returned", 5000 }, { "net", net }, { "rate", taux }, { "commission", commission } };
    if (!marge.isUndefined())
        l.insert("margin", marge);
    if (sansCout > 0)
        l.insert("uncostedLines", sansCout);
    return l;
}

QJsonObject conge(const QString& id, const QDate& debut, const QDate& fin, double jours, const char* statut,
    bool annule = false, const QString& note = {}, const QString& reponse = {})
{
    QJsonObject c { { "id", id }, { "startDate", debut.toString(Qt::ISODate) },
        { "endDate", fin.toString(Qt::ISODate) }, { "days", jours }, { "status", statut }, { "cancelled", annule } };
    if (!note.isEmpty())
        c.insert("note", note);
    if (!reponse.isEmpty())
        c.insert("decisionNote", reponse);
    return c;
}

// The year's leaves of each employee, by id.
struct Conges
{
    QHash<QString, QJsonArray> parEmploye;
    QHash<QString, double> droits;

    explicit Conges(int annee)
    {
        parEmploye.insert(QString::fromLatin1(brice),
            QJsonArray { conge("cg-1", QDate(annee, 2, 10), QDate(annee, 2, 14), 5, "APPROVED"),
                conge("cg-2", QDate(annee, 4, 6), QDate(annee, 4, 6), 1, "APPROVED", true) });
        parEmploye.insert(QString::fromLatin1(jean),
            QJsonArray { conge("cg-3", QDate(annee, 3, 2), QDate(annee, 3, 3), 2, "REJECTED", false,
                             QStringLiteral("Mariage d’un cousin"), QStringLiteral("Inventaire ce jour-là")),
                conge("cg-4", QDate(annee, 12, 22), QDate(annee, 12, 24), 3, "PENDING", false,
                    QStringLiteral("Fêtes au village")) });
        droits.insert(QString::fromLatin1(brice), 18);
        droits.insert(QString::fromLatin1(jean), 18);
    }

    QJsonObject employe(const QString& id, const QString& nom) const
    {
        double pris = 0;
        for (const QJsonValue& v : parEmploye.value(id)) {
            const QJsonObject c = v.toObject();
            const QString statut = c.value("status").toString();
            if (!c.value("cancelled").toBool() && statut != "PENDING" && statut != "REJECTED")
                pris += c.value("days").toDouble();
        }
        const double droit = droits.value(id);
        return QJsonObject { { "employeeId", id }, { "employeeName", nom }, { "annualDays", droit },
            { "takenInYear", pris }, { "remaining", droit - pris }, { "leaves", parEmploye.value(id) } };
    }

    bool changer(const QString& id, const std::function<void(QJsonObject&)>& changement)
    {
        for (QJsonArray& liste : parEmploye)
            for (int i = 0; i < liste.size(); ++i) {
                QJsonObject c = liste[i].toObject();
                if (c.value("id").toString() != id)
                    continue;
                changement(c);
                liste[i] = c;
                return true;
            }
        return false;
    }
};

QString nomDe(const QString& id)
{
    return id == QLatin1String(brice) ? QStringLiteral("Brice Ngono") : QStringLiteral("Jean Kamga");
}

} // namespace

void installDemoCongesEtCommissions(DemoApi& demo)
{
    DemoApi* api = &demo;
    auto conges = std::make_shared<Conges>(QDate::currentDate().year());
    const QString org = QStringLiteral("/api/organizations/") + QLatin1String(DemoApi::organizationId);
    const auto mois = [](const QString& m) {
        return QJsonObject { { "month", m }, { "currency", "XAF" },
            { "employees",
                QJsonArray { ligne(brice, "Brice Ngono", 42, 380000, 95000, 0, 2.5, 2375),
                    ligne(jean, "Jean Kamga", 17, 120000, QJsonValue(), 3, 0, 0) } } };
    };
    demo.server().on("GET", org + "/commissions", [api, mois](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        return FakeResponse::json(mois(r.query.queryItemValue("month")));
    });
    demo.server().on("PUT", org + "/employees/*", [api](const RecordedRequest& r) {
        return api->authorised(r) ? FakeResponse::empty() : DemoApi::message(401, QStringLiteral("Session expirée."));
    });
    const auto annee = [conges](const QString& an, bool seulement, const QString& userId) {
        QJsonArray employes;
        for (const char* id : { brice, jean })
            if (!seulement || userId == QLatin1String(id))
                employes.append(conges->employe(QString::fromLatin1(id), nomDe(QString::fromLatin1(id))));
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
        for (auto it = conges->parEmploye.cbegin(); it != conges->parEmploye.cend(); ++it)
            for (const QJsonValue& c : it.value())
                if (c.toObject().value("status") == "PENDING" && !c.toObject().value("cancelled").toBool())
                    demandes.append(QJsonObject {
                        { "employeeId", it.key() }, { "employeeName", nomDe(it.key()) }, { "leave", c } });
        return FakeResponse::json(demandes);
    });
    demo.server().on("POST", org + "/leaves/*", [api, conges](const RecordedRequest& r) {
        if (!api->authorised(r))
            return DemoApi::message(401, QStringLiteral("Session expirée."));
        // /api/organizations/{org}/leaves/{id}/{approve | reject | cancel}
        const QString id = r.path.section('/', 5, 5);
        const QString action = r.path.section('/', 6, 6);
        const bool trouve = conges->changer(id, [&](QJsonObject& c) {
            if (action == "approve")
                c.insert("status", "APPROVED");
            else if (action == "reject") {
                c.insert("status", "REJECTED");
                c.insert("decisionNote", r.json().toObject().value("reason"));
            } else
                c.insert("cancelled", true);
        });
        return trouve ? FakeResponse::empty() : DemoApi::message(404, QStringLiteral("Congé introuvable."));
    });
    for (const char* shop : { "shop-demo-1", "shop-demo-2" }) {
        const QString base = QStringLiteral("/api/shops/") + QLatin1String(shop);
        demo.server().on("GET", base + "/commissions/mine", [api, mois](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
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
            if (r.path.endsWith("/propose")) {
                QJsonObject c = r.json().toObject();
                c.insert("id", QUuid::createUuid().toString(QUuid::WithoutBraces));
                c.insert("status", "PENDING");
                conges->parEmploye[userId].append(c);
                return FakeResponse::json(c, 201);
            }
            const QString id = r.path.section('/', 5, 5);
            const bool trouve = conges->changer(id, [](QJsonObject& c) { c.insert("cancelled", true); });
            return trouve ? FakeResponse::empty() : DemoApi::message(404, QStringLiteral("Demande introuvable."));
        });
    }
}
