/*
 * Checks how staff accounts and activity log entries are decoded from JSON, and how roles and
 * people are named for display. The decoding tests start from a complete valid object, then remove
 * or replace one key, so a refusal can be traced to that key. Refusals arrive as exceptions, which
 * decodeFailure turns into text the tests can compare. The identity tests follow the fallbacks
 * used when names are absent.
 */
#include "features/administration/domain/activity_log_entry.h"
#include "features/administration/domain/app_user.h"
#include "features/administration/domain/user_role.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace tst_staff_records {

namespace {

// Text that doesn't parse gives an empty object, not an error, so a typo in a literal shows up
// later as a missing field.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// The two flags are chosen to be telling: mayAdjustStock is true because its default is false, and
// active is false so that a decoder which assumed true would be caught.
QJsonObject fullUser()
{
    return json(R"({"id": "u1", "email": "awa@example.com", "phone": "+237699000000", "firstName": "Awa",
        "lastName": "Diallo", "role": "EMPLOYEE", "active": false, "createdAt": "2025-01-15T10:30:00Z",
        "shopIds": ["s1", "s2"], "mayAdjustStock": true})");
}

// The actor has names but the target has just an e-mail, so one entry exercises two ways of naming
// a person.
QJsonObject entry()
{
    return json(R"({"id": "e1", "actorUserId": "u1", "actorFirstName": "Awa", "actorLastName": "Diallo",
        "targetUserId": "u2", "targetEmail": "moussa.traore@example.com", "action": "USER_RENAMED",
        "details": "Ancien nom : Mous", "occurredAt": "2026-02-03T07:05:00Z"})");
}

// Returns the exception's message, or an empty string when decode accepts its input. The callers
// expect a non-empty text, so a record wrongly accepted fails the test too. The message is read as
// UTF-8 because it holds accents and « » quotes.
QString decodeFailure(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestStaffRecords : public QObject
{
    Q_OBJECT
private slots:
    void rolesRankAndLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("label");
        QTest::newRow("owner") << "OWNER" << 0 << "Propriétaire";
        QTest::newRow("manager") << "SHOP_MANAGER" << 1 << "Gérant de boutique";
        QTest::newRow("employee") << "EMPLOYEE" << 2 << "Employé";
        // Codes are matched with their case: « owner » isn't the OWNER role, so it ranks 3, after
        // the three known roles, and serves as its own label.
        QTest::newRow("case counts") << "owner" << 3 << "owner";
        QTest::newRow("unknown") << "AUDITOR" << 3 << "AUDITOR";
        QTest::newRow("empty") << "" << 3 << "";
    }
    void rolesRankAndLabels()
    {
        QFETCH(QString, code);
        QFETCH(int, rank);
        QFETCH(QString, label);
        QCOMPARE(roleRank(code), rank);
        QCOMPARE(roleLabel(code), label);
    }

    void userReadsEveryField()
    {
        const AppUser user = AppUser::fromJson(fullUser());
        QCOMPARE(user.id, "u1");
        QCOMPARE(user.email, "awa@example.com");
        QCOMPARE(user.phone, "+237699000000");
        QCOMPARE(user.firstName, "Awa");
        QCOMPARE(user.lastName, "Diallo");
        QCOMPARE(user.role, "EMPLOYEE");
        QCOMPARE(user.active, false);
        // QDateTime equality compares instants, so this holds in any time zone. It can't tell
        // whether the value was converted to local time, which is why the next line checks the
        // time spec.
        QCOMPARE(user.createdAt, QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC));
        QCOMPARE(user.createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(user.shopIds, QStringList({ "s1", "s2" }));
        QCOMPARE(user.mayAdjustStock, true);
    }

    void userOptionalFieldsDefault()
    {
        // An optional field may be null, like email, or absent, like phone; both leave it without
        // a value. A null shopIds becomes an empty list.
        const AppUser user = AppUser::fromJson(json(
            R"({"id": "u2", "email": null, "role": "OWNER", "active": true, "createdAt": "2025-01-15T10:30:00Z",
                "shopIds": null})"));
        QVERIFY(!user.email && !user.phone && !user.firstName && !user.lastName);
        QVERIFY(user.shopIds.isEmpty());
        QCOMPARE(user.mayAdjustStock, false);
        QVERIFY(user.active);
    }

    void malformedUserIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined removes the key
        QTest::addColumn<QString>("message");
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined) << "Le champ « id » est manquant.";
        // A default QJsonValue is null. For a required field that is reported as missing, not as a
        // wrong type.
        QTest::newRow("null role") << "role" << QJsonValue() << "Le champ « role » est manquant.";
        QTest::newRow("numeric id") << "id" << QJsonValue(12) << "Le champ « id » n'a pas le type attendu.";
        QTest::newRow("no active") << "active" << QJsonValue(QJsonValue::Undefined)
                                   << "Le champ « active » est manquant.";
        QTest::newRow("active as text") << "active" << QJsonValue("true")
                                        << "Le champ « active » n'a pas le type attendu.";
        QTest::newRow("no createdAt") << "createdAt" << QJsonValue(QJsonValue::Undefined)
                                      << "Le champ « createdAt » est manquant.";
        QTest::newRow("createdAt not a date")
            << "createdAt" << QJsonValue("hier") << "Le champ « createdAt » n'est pas une date ISO-8601.";
        // One bad element refuses the whole list: the 2 isn't skipped to leave a user with just «
        // s1 ».
        QTest::newRow("shop id not text")
            << "shopIds" << QJsonValue(QJsonArray { "s1", 2 }) << "Le champ « shopIds » n'a pas le type attendu.";
        QTest::newRow("shopIds not a list")
            << "shopIds" << QJsonValue("s1") << "Le champ « shopIds » n'a pas le type attendu.";
        QTest::newRow("email not text") << "email" << QJsonValue(false)
                                        << "Le champ « email » n'a pas le type attendu.";
        // Numbers aren't converted to flags: 1 is refused here, just as the text « true » is for
        // active.
        QTest::newRow("stock right as number")
            << "mayAdjustStock" << QJsonValue(1) << "Le champ « mayAdjustStock » n'a pas le type attendu.";
    }
    void malformedUserIsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, message);
        QJsonObject user = fullUser();
        if (value.isUndefined())
            user.remove(key);
        else
            user.insert(key, value);
        // The full sentence is compared, so the test fixes both the field named and the reason
        // given.
        QCOMPARE(decodeFailure([&] { AppUser::fromJson(user); }), message);
    }

    // Rows go down the order of preference: names, then e-mail, then phone, then the generic «
    // Utilisateur ». A blank value counts as absent.
    void displayIdentity_data()
    {
        QTest::addColumn<QJsonObject>("names");
        QTest::addColumn<QString>("identity");
        QTest::newRow("both names") << json(R"({"firstName": "Awa", "lastName": "Diallo", "email": "x@y.z"})")
                                    << "Awa Diallo";
        // The blank last name adds nothing, not even the space that would separate it from the
        // first.
        QTest::newRow("first name only") << json(R"({"firstName": "Awa", "lastName": " "})") << "Awa";
        // The e-mail wins over the phone. Its part before the @ loses the +b1 tag, the dot becomes
        // a space and each word gets a capital, which gives « Vente Comptoir ».
        QTest::newRow("e-mail only") << json(R"({"email": "vente.comptoir+b1@example.com", "phone": "699"})")
                                     << "Vente Comptoir";
        QTest::newRow("phone only") << json(R"({"phone": " 699 00 00 00 "})") << "699 00 00 00";
        QTest::newRow("blank phone") << json(R"({"phone": "  ", "firstName": ""})") << "Utilisateur";
        QTest::newRow("nothing") << QJsonObject() << "Utilisateur";
    }
    void displayIdentity()
    {
        QFETCH(QJsonObject, names);
        QFETCH(QString, identity);
        // Holds just the required fields, so the identity depends on what the row adds. The date
        // without a time is accepted as well.
        QJsonObject user = json(R"({"id": "u", "role": "EMPLOYEE", "active": true, "createdAt": "2025-01-01"})");
        for (auto it = names.begin(); it != names.end(); ++it)
            user.insert(it.key(), it.value());
        QCOMPARE(AppUser::fromJson(user).displayIdentity(), identity);
    }

    void logEntryReadsEveryField()
    {
        const ActivityLogEntry e = ActivityLogEntry::fromJson(entry());
        QCOMPARE(e.actorUserId, "u1");
        QCOMPARE(e.targetUserId, "u2");
        QCOMPARE(e.action, "USER_RENAMED");
        QCOMPARE(e.details, "Ancien nom : Mous");
        QCOMPARE(e.occurredAt, QDateTime(QDate(2026, 2, 3), QTime(7, 5), Qt::UTC));
        QCOMPARE(e.occurredAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(e.actorIdentity(), "Awa Diallo");
        // The target has no name here, so « Moussa Traore » is derived from the e-mail, as for a
        // user.
        QCOMPARE(e.targetIdentity(), "Moussa Traore");
    }

    void logEntryIdentities()
    {
        // The actor has an id but no name, which reads as a deleted account. The target's blank
        // phone is ignored, which leaves the generic name. The time has no zone suffix and is
        // still accepted.
        QJsonObject anonymous = json(R"({"id": "e2", "actorUserId": "gone", "action": "USER_DELETED",
            "targetUserId": "u3", "targetPhone": " ", "occurredAt": "2026-02-03T07:05:00"})");
        ActivityLogEntry e = ActivityLogEntry::fromJson(anonymous);
        QCOMPARE(e.actorIdentity(), "Compte supprimé");
        QCOMPARE(e.targetIdentity(), "Utilisateur");
        QVERIFY(!e.details);
        // Without a target id there is no target at all, so the identity is nullopt. That differs
        // from « Utilisateur », which stands for a target that exists but can't be named.
        anonymous.remove("targetUserId");
        QCOMPARE(ActivityLogEntry::fromJson(anonymous).targetIdentity(), std::nullopt);
    }

    void malformedLogEntryIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric id") << "id" << QJsonValue(7);
        QTest::newRow("no actor") << "actorUserId" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no action") << "action" << QJsonValue();
        QTest::newRow("details not text") << "details" << QJsonValue(QJsonObject());
        QTest::newRow("target not text") << "targetUserId" << QJsonValue(3);
        QTest::newRow("no date") << "occurredAt" << QJsonValue(QJsonValue::Undefined);
        // A day-first date is refused, so it can't be misread as another day.
        QTest::newRow("bad date") << "occurredAt" << QJsonValue("03/02/2026");
    }
    void malformedLogEntryIsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject e = entry();
        if (value.isUndefined())
            e.remove(key);
        else
            e.insert(key, value);
        // Looks just for the quoted field name, not the reason. An accepted entry gives an empty
        // text, which can't contain the name, so it fails here.
        QVERIFY(decodeFailure([&] { ActivityLogEntry::fromJson(e); }).contains("« " + key + " »"));
    }
};

QUARNET_GUILESS_TEST(TestStaffRecords)

} // namespace tst_staff_records

#include "tst_staff_records.moc"
