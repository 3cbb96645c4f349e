/*
 * Serves the demo shops' attendance days and salary advances, with sample entries generated the
 * first time a month is used. Both kinds live in the demo's store, in one list per shop and month,
 * alongside an index of the months already made; lookups by identifier walk that index, because
 * those paths carry no month. One handler per subject receives all its paths and methods and picks
 * the action from the path segments, then the method. Recorded days pass through one helper that
 * replaces or adds, while advances are added or marked cancelled directly.
 */
#include "demo/demo_staff.h"

#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <memory>

namespace {

// The two employees of the sample data. Their names also label days and advances that a request
// gives by employee identifier alone.
struct Employe
{
    const char* id;
    const char* nom;
};
const Employe briceStaff { "user-demo-manager", "Brice Ngono" };
const Employe jeanStaff { "user-demo-employee", "Jean Kamga" };

// Trimming removes the joining space when the first or last name is missing.
QString nomDeStaff(const QJsonObject& user)
{
    return QString(user.value("firstName").toString() + QLatin1Char(' ') + user.value("lastName").toString()).trimmed();
}

QString utcStaff(const QDateTime& instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

// Without an end, the day has neither "endedAt" nor "minutes". With one, the minutes are whole:
// 07:50 to 17:05 gives 555.
QJsonObject journee(
    const QString& id, const Employe& qui, const QDateTime& debut, std::optional<QDateTime> fin, const QString& etat)
{
    QJsonObject jour { { "id", id }, { "employeeId", QLatin1String(qui.id) },
        { "employeeName", QString::fromUtf8(qui.nom) }, { "startedAt", utcStaff(debut) }, { "state", etat },
        { "source", "CLOCK" } };
    if (fin) {
        jour.insert("endedAt", utcStaff(*fin));
        jour.insert("minutes", int(debut.secsTo(*fin) / 60));
    }
    return jour;
}

// The days and advances of each shop and month, made the first time the month is read.
struct Registre
{
    DemoApi* demo;

    // "2026-03" gives 1 March 2026. An empty or malformed month gives an invalid date, which
    // callers have to expect.
    static QDate premierJour(const QString& mois)
    {
        return QDate::fromString(mois + QStringLiteral("-01"), Qt::ISODate);
    }

    // Every month's days kept so far, to find one by its identifier.
    QStringList moisConnus() const { return demo->store().objectOf(QStringLiteral("attendance-months")).keys(); }

    // Returns the stored list itself, so changes made through the reference are kept. The sample
    // days are made only while the list does not exist, which keeps later corrections from being
    // overwritten.
    QJsonArray& joursDe(const QString& shopId, const QString& mois)
    {
        const QString cle = QStringLiteral("attendance/") + shopId + QLatin1Char('|') + mois;
        if (!demo->store().hasList(cle)) {
            QJsonArray liste;
            const QDate debut = premierJour(mois);
            // Counts down from the fifth of the month to the first, so the newest day comes first.
            // An invalid month skips the loop and is stored as an empty list.
            for (int d = 4; d >= 0 && debut.isValid(); --d) {
                const QDate jour = debut.addDays(d);
                // Identifiers are built from shop and date, such as "shop-demo-1-2026-03-05-b", so
                // they come out the same each time a month is generated.
                const QString base = shopId + QLatin1Char('-') + jour.toString(Qt::ISODate);
                liste.append(journee(base + QStringLiteral("-b"), briceStaff, QDateTime(jour, QTime(7, 50)),
                    QDateTime(jour, QTime(17, 5)), "CLOSED"));
                // Jean works in the first shop only.
                if (shopId != QLatin1String("shop-demo-1"))
                    continue;
                // On the third of the month Jean's day has no end, which gives the sample data an
                // unfinished day.
                if (d == 2)
                    liste.append(journee(base + QStringLiteral("-j"), jeanStaff, QDateTime(jour, QTime(8, 30)),
                        std::nullopt, "UNFINISHED"));
                else
                    liste.append(journee(base + QStringLiteral("-j"), jeanStaff, QDateTime(jour, QTime(8, 30)),
                        QDateTime(jour, QTime(16, 45)), "CLOSED"));
            }
            demo->store().list(cle) = liste;
            // The index key must equal the list's key without its "attendance/" prefix, since the
            // search by identifier rebuilds one from the other.
            demo->store().object("attendance-months").insert(shopId + QLatin1Char('|') + mois, true);
        }
        return demo->store().list(cle);
    }
};

// The path's leading slash makes an empty first section, hence the added 1. In
// "/api/shops/shop-demo-1/attendance/x/end", index 2 is the shop, 4 is "x" and 5 is "end"; an
// index past the end gives an empty string.
QString segmentStaff(const QString& path, int index)
{
    return path.section(QLatin1Char('/'), index + 1, index + 1);
}

// The order of the tests matters: reading first, then start, end and correction, and whatever is
// left is taken as a day added by hand.
FakeResponse presence(DemoApi& demo, Registre& registre, const RecordedRequest& r)
{
    if (!demo.authorised(r))
        return DemoApi::message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/attendance[/start | /{id}/end | /{id}]
    const QString shopId = segmentStaff(r.path, 2);
    const QString troisieme = segmentStaff(r.path, 4);
    const QJsonObject user = demo.userOf(r);
    const QJsonObject body = r.json().toObject();
    if (r.method == QLatin1String("GET")) {
        const QString mois = r.query.queryItemValue("month");
        QJsonArray& jours = registre.joursDe(shopId, mois);
        return FakeResponse::json(QJsonObject { { "month", mois }, { "records", jours } });
    }
    // Files a day under the month of its start, the first seven characters of the date:
    // "2026-03-05T07:50:00Z" goes to "2026-03". A day with the same identifier is replaced and
    // answered with 200; otherwise it goes to the front with 201.
    const auto enregistrer = [&](const QJsonObject& jour) {
        const QString mois = jour.value("startedAt").toString().left(7);
        QJsonArray& jours = registre.joursDe(shopId, mois);
        for (int i = 0; i < jours.size(); ++i) {
            if (jours[i].toObject().value("id") == jour.value("id")) {
                jours[i] = jour;
                return FakeResponse::json(jour);
            }
        }
        jours.prepend(jour);
        return FakeResponse::json(jour, 201);
    };
    // Searches the months already generated, in both shops, and returns a copy, so a change has to
    // go back through enregistrer. An empty object means not found.
    const auto trouver = [&](const QString& id) -> QJsonObject {
        for (const QString& mois : registre.moisConnus())
            for (const QJsonValue& jour : demo.store().list(QStringLiteral("attendance/") + mois))
                if (jour.toObject().value("id").toString() == id)
                    return jour.toObject();
        return {};
    };
    if (troisieme == QLatin1String("start")) {
        // A clock-in that waited in a queue is dated back by the seconds it waited; a missing
        // value counts as 0. The identifier comes from the client, so sending the start again
        // replaces the day instead of adding a second.
        const QDateTime maintenant = QDateTime::currentDateTime().addSecs(-body.value("queuedSeconds").toInteger());
        return enregistrer(QJsonObject { { "id", body.value("id") }, { "employeeId", user.value("id") },
            { "employeeName", nomDeStaff(user) }, { "startedAt", utcStaff(maintenant) }, { "state", "IN_PROGRESS" } });
    }
    if (segmentStaff(r.path, 5) == QLatin1String("end")) {
        QJsonObject jour = trouver(troisieme);
        if (jour.isEmpty())
            return DemoApi::message(404, QStringLiteral("Journée introuvable."));
        const QDateTime fin = QDateTime::currentDateTime().addSecs(-body.value("queuedSeconds").toInteger());
        const QDateTime debut = QDateTime::fromString(jour.value("startedAt").toString(), Qt::ISODate);
        jour.insert("endedAt", utcStaff(fin));
        // An end earlier than the start gives 0 minutes rather than a negative length.
        jour.insert("minutes", int(std::max<qint64>(0, debut.secsTo(fin) / 60)));
        jour.insert("state", "CLOSED");
        return enregistrer(jour);
    }
    if (r.method == QLatin1String("PUT")) {
        QJsonObject jour = trouver(troisieme);
        if (jour.isEmpty())
            return DemoApi::message(404, QStringLiteral("Journée introuvable."));
        // A field missing from the body reads as undefined, and inserting that removes the key: a
        // correction without "endedAt" takes the end away, and the state below becomes
        // "IN_PROGRESS".
        for (const char* cle : { "startedAt", "endedAt", "note" })
            jour.insert(QLatin1String(cle), body.value(QLatin1String(cle)));
        jour.insert("state", body.value("endedAt").isString() ? "CLOSED" : "IN_PROGRESS");
        jour.insert("source", "CORRECTION");
        jour.insert("correctedBy", nomDeStaff(user));
        return enregistrer(jour);
    }
    // A day added by a manager.
    const QString employe = body.value("employeeId").toString();
    // The identifier is made here, unlike that of a clock-in, so each request adds a new day. The
    // name is Brice's for his identifier and Jean's otherwise.
    QJsonObject jour { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) }, { "employeeId", employe },
        { "employeeName", QString::fromUtf8(employe == QLatin1String(briceStaff.id) ? briceStaff.nom : jeanStaff.nom) },
        { "startedAt", body.value("startedAt") }, { "endedAt", body.value("endedAt") }, { "note", body.value("note") },
        { "state", body.value("endedAt").isString() ? "CLOSED" : "IN_PROGRESS" }, { "source", "CORRECTION" },
        { "correctedBy", nomDeStaff(user) } };
    return enregistrer(jour);
}

FakeResponse avances(DemoApi& demo, const RecordedRequest& r)
{
    if (!demo.authorised(r))
        return DemoApi::message(401, QStringLiteral("Session expirée."));
    // /api/shops/{shop}/salary-advances[/mine | /{id}/cancel]
    const QString shopId = segmentStaff(r.path, 2);
    const QString troisieme = segmentStaff(r.path, 4);
    const QJsonObject user = demo.userOf(r);
    if (r.method == QLatin1String("GET")) {
        const QString mois = r.query.queryItemValue("month");
        QJsonArray liste;
        // Reading a month generates its advances if needed. The "mine" path keeps only those of
        // the signed-in user, in a separate array that leaves the stored list alone.
        for (const QJsonValue& avance : demoAdvances(demo, shopId, mois))
            if (troisieme != QLatin1String("mine") || avance.toObject().value("employeeId") == user.value("id"))
                liste.append(avance);
        return FakeResponse::json(QJsonObject { { "month", mois }, { "currency", "XAF" }, { "advances", liste } });
    }
    if (segmentStaff(r.path, 5) == QLatin1String("cancel")) {
        // The path gives only the advance's identifier, so each month generated so far is
        // searched. The advance stays in its list with a mark, and cancelling it again gets the
        // same empty answer.
        for (const QString& cle : demo.store().objectOf(QStringLiteral("advance-months")).keys()) {
            QJsonArray& liste = demo.store().list(QStringLiteral("advances/") + cle);
            for (int i = 0; i < liste.size(); ++i) {
                QJsonObject avance = liste[i].toObject();
                if (avance.value("id").toString() != troisieme)
                    continue;
                avance.insert("cancelled", true);
                liste[i] = avance;
                return FakeResponse::empty();
            }
        }
        return DemoApi::message(404, QStringLiteral("Avance introuvable."));
    }
    const QJsonObject body = r.json().toObject();
    const QDateTime maintenant = QDateTime::currentDateTime().addSecs(-body.value("queuedSeconds").toInteger());
    const QString employe = body.value("employeeId").toString();
    const QJsonObject avance { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
        { "clientId", body.value("clientId") }, { "employeeId", employe },
        { "employeeName", QString::fromUtf8(employe == QLatin1String(briceStaff.id) ? briceStaff.nom : jeanStaff.nom) },
        { "amount", body.value("amount") }, { "currency", "XAF" }, { "paymentMethod", body.value("paymentMethod") },
        { "recordedAt", utcStaff(maintenant) }, { "note", body.value("note") }, { "cancelled", false },
        { "recordedBy", nomDeStaff(user) } };
    // Filed under the local month in which it was given, not the one in which it arrived: sent at
    // 00:30 on 1 April after an hour in the queue, it belongs to March. Going through demoAdvances
    // generates that month's samples before the new advance joins them.
    demoAdvances(demo, shopId, maintenant.toString(QStringLiteral("yyyy-MM"))).prepend(avance);
    return FakeResponse::json(avance, 201);
}

} // namespace

// Generates the month's advances on first use and returns the stored list, so the routes above
// read and change the same data as any other caller.
QJsonArray& demoAdvances(DemoApi& demo, const QString& shopId, const QString& mois)
{
    const QString cle = shopId + QLatin1Char('|') + mois;
    if (!demo.store().hasList(QStringLiteral("advances/") + cle)) {
        const QDate debut = Registre::premierJour(mois);
        const QString by = demo.ownerName();
        // The day is an offset from the first of the month: 3 means the fourth, at noon local
        // time. Suffix, shop and month together form the identifier, such as
        // "shop-demo-1-2026-03-a2".
        const auto avance
            = [&](const char* suffixe, const Employe& qui, double montant, const char* source, int jour, bool annulee) {
                  return QJsonObject { { "id", QString(shopId + QLatin1Char('-') + mois + QLatin1String(suffixe)) },
                      { "employeeId", QLatin1String(qui.id) }, { "employeeName", QString::fromUtf8(qui.nom) },
                      { "amount", montant }, { "currency", "XAF" }, { "paymentMethod", QLatin1String(source) },
                      { "recordedAt", utcStaff(QDateTime(debut.addDays(jour), QTime(12, 0))) },
                      { "note", QJsonValue() }, { "cancelled", annulee }, { "recordedBy", by } };
              };
        // Jean is in the first shop only.
        demo.store().list(QStringLiteral("advances/") + cle) = shopId == QLatin1String("shop-demo-1")
            ? QJsonArray { avance("-a3", jeanStaff, 5000, "ORANGE_MONEY", 3, true),
                  avance("-a2", briceStaff, 20000, "CASH", 2, false),
                  avance("-a1", jeanStaff, 15000, "CASH", 1, false) }
            : QJsonArray {};
        // Cancelling searches only the months recorded here, so a list left out of this index
        // could not be found by identifier.
        demo.store().object("advance-months").insert(cle, true);
    }
    return demo.store().list(QStringLiteral("advances/") + cle);
}

void installDemoStaff(DemoApi& demo)
{
    demo.permettreLaConnexion(QString::fromLatin1(briceStaff.id), QStringLiteral("Brice2026!"));
    demo.permettreLaConnexion(QString::fromLatin1(jeanStaff.id), QStringLiteral("Jean2026!"));
    // Each attendance handler holds a share of the register, which keeps it alive after this
    // function returns. It points to the demo, which must outlive the handlers.
    auto registre = std::make_shared<Registre>(Registre { &demo });
    DemoApi* api = &demo;
    for (const char* shop : { "shop-demo-1", "shop-demo-2" }) {
        const QString base = QStringLiteral("/api/shops/") + QLatin1String(shop);
        for (const char* method : { "GET", "POST", "PUT" }) {
            // The star follows the word without a slash, so that one registration covers the bare
            // path as well as the longer ones, which the handler tells apart itself.
            demo.server().on(QLatin1String(method), base + QStringLiteral("/attendance*"),
                [api, registre](const RecordedRequest& r) { return presence(*api, *registre, r); });
            demo.server().on(QLatin1String(method), base + QStringLiteral("/salary-advances*"),
                [api](const RecordedRequest& r) { return avances(*api, r); });
        }
    }
}
