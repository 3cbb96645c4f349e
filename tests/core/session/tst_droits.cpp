/*
 * Checks which rights follow from a role name and an optional stock right. The role text is
 * reduced to a known role, with employee as the result for whatever is not recognised; the free
 * functions, the Droits value and the table of audiences must then agree. In the first two tests,
 * data rows give the expected answers once and more than one route is asked for them. The last
 * test covers sessions that are missing, unreadable or without a user.
 */
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "in_memory_secure_store.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_droits {

namespace {

// Marks a missing role in the text column, since an empty string is a separate case with rows of
// its own.
const QString absent = QStringLiteral("(absent)");

std::optional<QString> role(const QString& text)
{
    return text == absent ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class TestDroits : public QObject
{
    Q_OBJECT
private slots:
    void everyQuestionFailsClosed_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::addColumn<QString>("known");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("adjusts");
        // Rows must stream the column's exact type, and a bare std::nullopt is not a
        // std::optional<bool>.
        const std::optional<bool> null;
        QTest::newRow("owner") << "OWNER" << null << "OWNER" << true << true << true;
        // A refusal does not bind an owner or a manager; the stock right decides for the employee
        // role alone.
        QTest::newRow("manager, right refused")
            << "SHOP_MANAGER" << std::optional<bool>(false) << "SHOP_MANAGER" << false << true << true;
        QTest::newRow("employee, right granted")
            << "EMPLOYEE" << std::optional<bool>(true) << "EMPLOYEE" << false << false << true;
        QTest::newRow("employee, right refused")
            << "EMPLOYEE" << std::optional<bool>(false) << "EMPLOYEE" << false << false << false;
        QTest::newRow("employee, right null") << "EMPLOYEE" << null << "EMPLOYEE" << false << false << false;
        QTest::newRow("empty role, right null") << "" << null << "EMPLOYEE" << false << false << false;
        // An empty role falls back to employee, and the granted right still counts on top of it.
        QTest::newRow("empty role, right granted")
            << "" << std::optional<bool>(true) << "EMPLOYEE" << false << false << true;
        QTest::newRow("no role") << absent << null << "EMPLOYEE" << false << false << false;
        QTest::newRow("unknown role") << "CASHIER" << null << "EMPLOYEE" << false << false << false;
        // Names are compared exactly: another case or a trailing space loses the owner's rights
        // instead of being corrected.
        QTest::newRow("owner in lower case") << "owner" << null << "EMPLOYEE" << false << false << false;
        QTest::newRow("owner with a space") << "OWNER " << null << "EMPLOYEE" << false << false << false;
    }
    void everyQuestionFailsClosed()
    {
        QFETCH(QString, role);
        QFETCH(std::optional<bool>, flag);
        QFETCH(QString, known);
        QFETCH(bool, owner);
        QFETCH(bool, manager);
        QFETCH(bool, adjusts);
        // The qualified name is needed because the fetched local variable role hides the helper
        // function.
        QCOMPARE(roleConnu(tst_droits::role(role)), known);
        QCOMPARE(estProprietaire(tst_droits::role(role)), owner);
        QCOMPARE(estProprietaireOuGerant(tst_droits::role(role)), manager);
        QCOMPARE(peutAjusterLeStock(tst_droits::role(role), flag), adjusts);

        // The same answers from the session, read once.
        InMemorySecureStore storage;
        SessionStore session(storage);
        await(session.saveSession("a", "r", "org-1", QStringLiteral("u-1"), tst_droits::role(role)));
        // The save above carries no stock right, so a second call stores it. The last argument,
        // the role, is null here and leaves the saved one in place.
        await(session.updateIdentity(std::nullopt, std::nullopt, std::nullopt, flag, std::nullopt, std::nullopt));
        const Droits droits = await(lireLesDroits(session));
        QCOMPARE(droits.role, known);
        QCOMPARE(droits.proprietaire(), owner);
        QCOMPARE(droits.proprietaireOuGerant(), manager);
        QCOMPARE(droits.peutAjusterLeStock(), adjusts);
        // A key is the given name plus the user id, and exists just for permitted readers: a
        // manager gets no cash-forecast key but does get dashboard:s1:u-1.
        QCOMPARE(droits.cleDeCopie("cash-forecast:s1", Lecteurs::proprietaire),
            owner ? std::optional<QString>("cash-forecast:s1:u-1") : std::nullopt);
        QCOMPARE(droits.cleDeCopie("dashboard:s1", Lecteurs::proprietaireOuGerant),
            manager ? std::optional<QString>("dashboard:s1:u-1") : std::nullopt);
    }

    // The one table every reader asks (the menu, the cache warmer, the copies of answers, the screens).
    void theTableAnswersEachRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::addColumn<bool>("everyone");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("adjusts");
        const std::optional<bool> null;
        const std::optional<bool> granted(true);
        const std::optional<bool> refused(false);
        // The audiences are not nested: the owner passes the first three but is left out of the
        // staff column, which admits the other roles.
        QTest::newRow("owner") << "OWNER" << refused << true << true << true << false << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << refused << true << false << true << true << true;
        QTest::newRow("employee") << "EMPLOYEE" << null << true << false << false << true << false;
        QTest::newRow("employee, right granted") << "EMPLOYEE" << granted << true << false << false << true << true;
        QTest::newRow("unknown role") << "ADMIN" << null << true << false << false << true << false;
        QTest::newRow("unknown role, right granted") << "ADMIN" << granted << true << false << false << true << true;
        QTest::newRow("manager in lower case") << "shop_manager" << null << true << false << false << true << false;
        QTest::newRow("no role") << absent << null << true << false << false << true << false;
    }
    void theTableAnswersEachRole()
    {
        QFETCH(QString, role);
        QFETCH(std::optional<bool>, flag);
        QFETCH(bool, everyone);
        QFETCH(bool, owner);
        QFETCH(bool, manager);
        QFETCH(bool, staff);
        QFETCH(bool, adjusts);
        const QList<std::pair<Lecteurs, bool>> answers { { Lecteurs::tous, everyone },
            { Lecteurs::proprietaire, owner }, { Lecteurs::proprietaireOuGerant, manager },
            { Lecteurs::autreQueProprietaire, staff }, { Lecteurs::ajusteursDuStock, adjusts } };
        Droits droits;
        // Droits is filled by hand with the reduced role, while isGranted below receives the raw
        // text; both routes must give the same answer.
        droits.role = roleConnu(tst_droits::role(role));
        droits.mayAdjustStock = flag;
        for (const auto& [lecteurs, expected] : answers) {
            QCOMPARE(isGranted(lecteurs, tst_droits::role(role), flag), expected);
            QCOMPARE(droits.peutLire(lecteurs), expected);
        }
    }

    void withoutAReadableSessionNothingIsGranted_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no session") << QString();
        QTest::newRow("unreadable session") << "{pas du json";
        // The line break inside the raw string falls between two JSON members, where whitespace is
        // allowed, so this record stays readable.
        QTest::newRow("an owner without user") << R"({"accessToken":"a","refreshToken":"r","organizationId":"o",
            "role":"OWNER","userId":""})";
    }
    void withoutAReadableSessionNothingIsGranted()
    {
        QFETCH(QString, stored);
        InMemorySecureStore storage;
        if (!stored.isEmpty())
            storage.values.insert(QString::fromLatin1(SessionStore::storageKey), stored);
        SessionStore session(storage);
        const Droits droits = await(lireLesDroits(session));
        // An empty user id counts as no user. Without one there is no copy key either, even for an
        // owner, because the id is part of the key.
        QVERIFY(!droits.userId);
        QVERIFY(!droits.cleDeCopie("cash-forecast:s1", Lecteurs::proprietaire));
        // The owner row has a readable role, so the fallback to employee is expected of the other
        // two rows only.
        if (!stored.contains("OWNER")) {
            QCOMPARE(droits.role, UserRole::employee);
            QVERIFY(!droits.peutAjusterLeStock());
        }
    }
};

QUARNET_GUILESS_TEST(TestDroits)

} // namespace tst_droits

#include "tst_droits.moc"
