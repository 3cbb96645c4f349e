/*
 * Keeps each demo shop's savings movements in the store and derives the balances from them at each
 * read, so no total has to be kept in step. Installing fills the first shop with four movements
 * and gives the second an empty list, then registers the read, add and cancel routes. New
 * movements go to the front, and the read relies on that newest-first order. Cancelling marks a
 * movement instead of removing it.
 */
#include "demo/demo_savings.h"

#include "demo/demo_story.h"
#include "demo_api.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace {

// Gives seeded and newly posted movements the same shape. The client's identifier starts as null
// and the add route fills it in afterwards; an empty note is stored as null.
QJsonObject movement(const QString& id, const QString& direction, const QString& institution, double amount,
    const QString& recordedAt, bool fromTill, const QString& by, bool openingBalance = false, const QString& note = {})
{
    return QJsonObject {
        { "id", id },
        { "clientEntryId", QJsonValue::Null },
        { "direction", direction },
        { "institution", institution },
        { "amount", amount },
        { "currency", "XAF" },
        { "recordedAt", recordedAt },
        { "note", note.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(note) },
        { "recordedByLabel", by },
        { "fromTill", fromTill },
        { "openingBalance", openingBalance },
        { "cancelled", false },
    };
}

// For the seeded shop, "Crédit du Sahel" comes to 150000 + 25000 - 20000 = 155000 over three
// movements, listed after the tontine, whose last movement is more recent.
QJsonObject overview(const QJsonArray& movements)
{
    struct Totals
    {
        QString institution;
        double contributed = 0;
        double withdrawn = 0;
        QString lastAt;
        int count = 0;
    };
    QMap<QString, Totals> byKey;
    for (const QJsonValue& value : movements) {
        const QJsonObject m = value.toObject();
        if (m.value("cancelled").toBool())
            continue;
        const QString name = m.value("institution").toString();
        // Spacing and letter case do not separate institutions: "Crédit  du Sahel" and "crédit du
        // sahel" share one total, shown under the first spelling met, that of the newest movement
        // still counted. A direction other than "WITHDRAWAL" adds to the contributions.
        Totals& t = byKey[name.simplified().toLower()];
        if (t.institution.isEmpty())
            t.institution = name;
        (m.value("direction").toString() == QLatin1String("WITHDRAWAL") ? t.withdrawn : t.contributed)
            += m.value("amount").toDouble();
        // Compares text, which follows time as long as the dates are all UTC in the same ISO
        // format.
        t.lastAt = qMax(t.lastAt, m.value("recordedAt").toString());
        ++t.count;
    }
    QList<Totals> totals = byKey.values();
    std::sort(totals.begin(), totals.end(), [](const Totals& a, const Totals& b) { return a.lastAt > b.lastAt; });
    QJsonArray balances;
    for (const Totals& t : totals)
        balances.append(QJsonObject { { "institution", t.institution }, { "contributed", t.contributed },
            { "withdrawn", t.withdrawn }, { "balance", t.contributed - t.withdrawn }, { "currency", "XAF" },
            { "lastAt", t.lastAt }, { "count", t.count } });
    // Takes the first 20 as they stand, cancelled ones included, although these are left out of
    // the balances.
    QJsonArray recent;
    for (qsizetype i = 0; i < movements.size() && i < 20; ++i)
        recent.append(movements.at(i));
    return QJsonObject { { "balances", balances }, { "recent", recent } };
}

} // namespace

void installDemoSavings(DemoApi& demo)
{
    const QString by = demo.ownerName();
    // The hour is local time before conversion to UTC: ago(3, 17) is half past five in the
    // afternoon three days ago.
    const auto ago = [](int days, int hour) {
        return demo_story::utc(QDateTime(QDate::currentDate().addDays(-days), QTime(hour, 30)));
    };
    // Replaces the shop's list. The entries must be written newest first, because the read does
    // not sort the recent ones.
    demo_story::savings(demo.store(), "shop-demo-1") = QJsonArray {
        movement("sav-4", "CONTRIBUTION", "Tontine Mama Rose", 5000, ago(3, 17), true, by),
        movement("sav-3", "WITHDRAWAL", "Crédit du Sahel", 20000, ago(10, 10), false, by, false, "Réassort boissons"),
        movement("sav-2", "CONTRIBUTION", "Crédit du Sahel", 25000, ago(17, 16), true, by),
        movement("sav-1", "CONTRIBUTION", "Crédit du Sahel", 150000, ago(70, 8), false, by, true),
    };
    demo_story::savings(demo.store(), "shop-demo-2") = QJsonArray {};

    FakeApiServer& server = demo.server();
    DemoApi* api = &demo;
    for (const QString& shopId : demo_story::shopIds()) {
        const QString path = QStringLiteral("/api/shops/") + shopId + QStringLiteral("/savings");
        server.on("GET", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            return FakeResponse::json(overview(demo_story::savings(api->store(), shopId)));
        });
        server.on("POST", path, [api, shopId](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            const QJsonObject body = r.json().toObject();
            QJsonArray& movements = demo_story::savings(api->store(), shopId);
            const QJsonValue clientEntryId = body.value("clientEntryId");
            // The resend test comes before validation and returns the movement as it is now, even
            // if it has been cancelled since.
            for (const QJsonValue& known : std::as_const(movements))
                if (known.toObject().value("clientEntryId") == clientEntryId)
                    return FakeResponse::json(known);
            if (body.value("amount").toDouble() <= 0 || body.value("institution").toString().trimmed().isEmpty())
                return DemoApi::message(400, QStringLiteral("Montant ou institution invalide."));
            // The "sav-n" prefix keeps new identifiers apart from seeded ones such as "sav-1". The
            // time is the moment of arrival, and an entry that does not say otherwise comes from
            // the till.
            QJsonObject created = movement(QStringLiteral("sav-n%1").arg(api->store().next("savings")),
                body.value("direction").toString(), body.value("institution").toString(),
                body.value("amount").toDouble(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                body.value("fromTill").toBool(true), api->nameOf(api->userOf(r).value("id").toString()),
                body.value("openingBalance").toBool(false), body.value("note").toString());
            // Without this the movement would keep a null identifier and a resend would add it
            // again.
            created.insert("clientEntryId", clientEntryId);
            movements.prepend(created);
            return FakeResponse::json(created);
        });
        server.on("POST", path + QStringLiteral("/*"), [api, shopId, path](const RecordedRequest& r) {
            if (!api->authorised(r))
                return DemoApi::message(401, QStringLiteral("Session expirée."));
            // .../savings/{id}/cancel
            const QStringList rest = r.path.mid(path.size() + 1).split(QLatin1Char('/'));
            QJsonArray& movements = demo_story::savings(api->store(), shopId);
            // The shape of the path is tested in the loop's condition: anything but "{id}/cancel"
            // makes no pass and falls through to the 404. The size test must stay before rest[1].
            for (qsizetype i = 0; rest.size() == 2 && rest[1] == QLatin1String("cancel") && i < movements.size(); ++i) {
                QJsonObject m = movements.at(i).toObject();
                if (m.value("id").toString() != rest[0])
                    continue;
                if (m.value("cancelled").toBool())
                    return DemoApi::message(409, QStringLiteral("Ce mouvement est déjà annulé."));
                m.insert("cancelled", true);
                // m is a copy, so the mark is lost unless it is put back in the list.
                movements.replace(i, m);
                return FakeResponse::json(m);
            }
            return DemoApi::message(404, QStringLiteral("Mouvement introuvable."));
        });
    }
}
