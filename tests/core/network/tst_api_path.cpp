/*
 * Checks that an id taken from data cannot change the address a request goes to. The first test
 * calls the generic client and three repository methods with awkward ids, then compares the paths
 * recorded by the fake server, segment by segment, with the expected ones. The second covers ids
 * that no encoding can make harmless, for which apiPath throws before anything is sent.
 */
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/providers/core_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/expense/data/expense_providers.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>
#include <QUrl>

namespace tst_api_path {

namespace {

// The segments of the path a request travelled under, each decoded on its own.
QStringList segmentsOf(const RecordedRequest& request)
{
    QByteArray path = request.target;
    // indexOf gives -1 without a query, and then the whole target is the path.
    path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    QStringList segments;
    // Splits before decoding: "a%2Fb" stays one segment and becomes "a/b", where decoding first
    // would make two. mid(1) drops the empty piece before the leading slash.
    for (const QByteArray& segment : path.split('/').mid(1))
        segments.append(QUrl::fromPercentEncoding(segment));
    return segments;
}

} // namespace

// An id taken from data stays one segment of its own shop's path, whatever it holds, in every feature's
// requests: never another route, another shop, or a query.
class TestApiPath : public QObject
{
    Q_OBJECT
private slots:
    void anIdIsOneSegmentOfItsShopsPath_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        QTest::newRow("another shop") << "../../x";
        QTest::newRow("question mark") << "c?d=1";
        QTest::newRow("hash") << "e#f";
        // The percent sign has to be encoded itself, as "50%252F"; sent as it is, the id would be
        // read back as "50/".
        QTest::newRow("percent") << "50%2F";
        QTest::newRow("space") << "a b";
        QTest::newRow("dots inside") << "x..y";
        QTest::newRow("accents") << "Épicerie-é";
    }
    void anIdIsOneSegmentOfItsShopsPath()
    {
        QFETCH(QString, id);
        SignedInFixture f;
        // The calls may fail, since only the requests they send are compared.
        f.t.server.on("GET", "*", FakeResponse::json(QJsonObject {}, 404));
        f.t.server.on("PUT", "*", FakeResponse::json(QJsonObject {}, 404));
        f.t.server.on("POST", "*", FakeResponse::json(QJsonObject {}, 404));

        (void)failureOf(f.t.container.read(apiClientProvider).get(apiPath(u"shops", u"s1", u"customers", id)));
        CustomerCreatedPayload fiche;
        fiche.name = "Rose";
        fiche.phone = "699112233";
        (void)failureOf(f.t.container.read(customerRepositoryProvider).updateCustomer("s1", id, fiche));
        (void)failureOf(f.t.container.read(expenseRepositoryProvider).cancelExpense("s1", id));
        (void)failureOf(f.t.container.read(expenseRepositoryProvider).getReceiptPhoto("s1", id));

        // In the order of the four calls above, each awaited before the next.
        const QList<QStringList> expected { { "api", "shops", "s1", "customers", id },
            { "api", "shops", "s1", "customers", id }, { "api", "shops", "s1", "expenses", id, "cancel" },
            { "api", "shops", "s1", "expenses", id, "receipt-photo" } };
        QList<QStringList> received;
        for (const RecordedRequest& request : f.t.server.requests())
            received.append(segmentsOf(request));
        QCOMPARE(received, expected);
        // An unencoded "?" in the id would leave its end here.
        for (const RecordedRequest& request : f.t.server.requests())
            QVERIFY(request.query.isEmpty());
    }

    // So is an empty one: "/layaways//payments" is another address.
    void aSegmentThatMovesUpThePathIsRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow(".") << ".";
        QTest::newRow("..") << "..";
        QTest::newRow("empty") << "";
    }
    void aSegmentThatMovesUpThePathIsRefused()
    {
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(StateError, apiPath(u"shops", id));
        // An ordinary path still passes, so the refusal does depend on the segment.
        QCOMPARE(apiPath(u"shops", u"s1", u"sales"), "/api/shops/s1/sales");
    }
};

QUARNET_TEST(TestApiPath)

} // namespace tst_api_path

#include "tst_api_path.moc"
