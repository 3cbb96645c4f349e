/*
 * Checks how an expense travels from the device to the server: recorded into a local queue, sent
 * by a flush as a multipart form, retried or given up on refusal, and read back through the
 * combined history. Where the repository is involved, a test builds a Fixture, which gives a
 * signed-in container with a fake server, a clock it can advance and a connectivity switch. It
 * sets the server's answer first, calls the repository, then looks at the recorded requests.
 * partsOf takes a recorded form apart again so that its fields can be compared byte for byte.
 */
#include "core/formatting/money_format.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/montant_saisi.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace tst_expense_repository {

namespace {

struct Part
{
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// The parts of a multipart/form-data body, by name.
QHash<QString, Part> partsOf(const RecordedRequest& request)
{
    // Walks from one boundary to the next; what lies between two of them is one part. If a name
    // occurs twice, the later part replaces the earlier one.
    QHash<QString, Part> parts;
    const QByteArray type = request.header("content-type");
    // In the body, a boundary is preceded by two dashes that the header doesn't show. The 9 is the
    // length of "boundary=", and quotes are removed because the header may write the value quoted.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    qsizetype at = request.body.indexOf(boundary);
    while (at >= 0) {
        // Skips the two-byte line break after the boundary, so the chunk starts at the part's
        // first header.
        const qsizetype start = at + boundary.size() + 2;
        const qsizetype next = request.body.indexOf(boundary, start);
        // The closing boundary has none after it, which ends the loop; the text after it is not
        // read as a part.
        if (next < 0)
            break;
        // The line break before the next boundary belongs to the boundary. Leaving it in would add
        // two bytes to the data, and the photo would no longer compare equal.
        const QByteArray chunk = request.body.mid(start, next - start - 2);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        const QString headers = QString::fromUtf8(chunk.left(split));
        Part part;
        // The leading space matters: without it the pattern would also match inside
        // filename="...".
        part.name = QRegularExpression(" name=\"([^\"]*)\"").match(headers).captured(1);
        part.fileName = QRegularExpression("filename=\"([^\"]*)\"").match(headers).captured(1);
        part.contentType = QRegularExpression("(?i)content-type: *([^\r\n]*)").match(headers).captured(1).toUtf8();
        part.data = chunk.mid(split + 4);
        parts.insert(part.name, part);
        at = next;
    }
    return parts;
}

QByteArray picture(int width, const char* format)
{
    QImage image(width, width / 2, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QJsonObject entry(const QString& id, const QString& type = "EXPENSE")
{
    return { { "type", type }, { "id", id }, { "category", "LOYER" }, { "amount", 1000 }, { "currency", "XAF" },
        { "hasReceiptPhoto", false }, { "recordedAt", "2026-03-01T08:00:00Z" } };
}

struct Fixture : SignedInFixture
{
    Fixture() { connaitreLesBoutiques(database.open(), { "shop-1" }); }
    ExpenseRepository& repo() { return t.container.read(expenseRepositoryProvider); }
};

const QString path = "/api/shops/shop-1/expenses";

} // namespace

class TestExpenseRepository : public QObject
{
    Q_OBJECT
private slots:
    void offlineExpenseIsSentOnceWithItsAgeAndPhoto()
    {
        Fixture f;
        f.t.connectivity.setOnline(false);
        const QByteArray png = picture(40, "png");
        await(f.repo().recordExpense("shop-1", "LOYER", 1500, "CASH", QString("Mars"), png, QString("image/png")));
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.requestCount(), 0);
        QCOMPARE(await(f.repo().pendingExpensesCount("shop-1")), 1);

        // The clock moves 95 000 ms while the expense waits, which is where the 95 of
        // queuedSeconds below comes from.
        f.t.clock.advance(95'000);
        f.t.connectivity.setOnline(true);
        // The 100 ms delay keeps the first pass unfinished when the second call arrives; with an
        // immediate answer the overlap might not happen.
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "id", "e-1" } }, 201).delayed(100));
        // Two calls during one pass: one post.
        auto first = f.repo().flushPending();
        auto second = f.repo().flushPending();
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(f.t.server.count("POST", path), 1);
        const QHash<QString, Part> parts = partsOf(f.t.server.requestsTo("POST", path).first());
        QCOMPARE(parts.value("amount").data, QByteArray("1500.0"));
        QCOMPARE(parts.value("queuedSeconds").data, QByteArray("95"));
        QCOMPARE(parts.value("category").data, QByteArray("LOYER"));
        QCOMPARE(parts.value("note").data, QByteArray("Mars"));
        QVERIFY(!parts.value("clientExpenseId").data.isEmpty());
        QCOMPARE(parts.value("receiptPhoto").fileName, "receipt.png");
        QCOMPARE(parts.value("receiptPhoto").contentType, QByteArray("image/png"));
        QCOMPARE(parts.value("receiptPhoto").data, png);
        QCOMPARE(await(f.repo().pendingExpensesCount("shop-1")), 0);

        // A pass after the end is a new one, with nothing left to send.
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", path), 1);
    }

    void aPhotoThatIsNotAReducedPictureIsRefusedBeforeAnythingIsStored_data()
    {
        QTest::addColumn<QByteArray>("photo");
        // The rows fail for different reasons: no image at all, a correct signature with nothing
        // decodable behind it, plain text, and last a valid JPEG that is one pixel wider than
        // largeurDuRecu.
        QTest::newRow("junk") << QByteArray(2 * 1024 * 1024, '\x5a');
        QTest::newRow("a PNG signature then junk")
            << QByteArray::fromHex("89504e470d0a1a0a0000") + QByteArray(300, 'x');
        QTest::newRow("a text") << QByteArray("Liste de courses : riz, huile, savon.");
        QTest::newRow("a photo not reduced") << picture(ExpenseRepository::largeurDuRecu + 1, "jpeg");
    }
    void aPhotoThatIsNotAReducedPictureIsRefusedBeforeAnythingIsStored()
    {
        QFETCH(QByteArray, photo);
        Fixture f;
        f.t.connectivity.setOnline(false);
        // The declared type is image/jpeg for each row, so the refusal has to come from the bytes
        // and not from the type.
        const auto failure
            = failureOf(f.repo().recordExpense("shop-1", "DIVERS", 1500, "CASH", std::nullopt, photo, "image/jpeg"));
        QCOMPARE(messageOf(failure),
            QStringLiteral("La photo du reçu n'est pas une image lisible : choisissez une photo JPEG, PNG ou WEBP."));
        // Reads the queue through a second service on the same database: an empty list shows that
        // the check came before the write.
        QVERIFY(await(SyncQueueService(f.database.helper(), f.t.clock).pendingOperations()).isEmpty());
    }

    void photoTypeGivesTheFileName_data()
    {
        QTest::addColumn<QJsonValue>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("sentType");
        // A default QJsonValue is null, which the test turns into a payload without the key; the
        // photo is then sent as JPEG.
        QTest::newRow("untyped") << QJsonValue() << "receipt.jpg" << QByteArray("image/jpeg");
        QTest::newRow("webp") << QJsonValue("image/webp") << "receipt.webp" << QByteArray("image/webp");
    }
    void photoTypeGivesTheFileName()
    {
        QFETCH(QJsonValue, type);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, sentType);
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::empty(201));
        // The operation is built by hand and handed straight to sendToBackend, past recordExpense
        // and its picture check. That is why the three bytes "abc" can stand as a photo here.
        PendingOperation op;
        op.id = "op";
        op.shopId = "shop-1";
        op.operationType = "EXPENSE_RECORDED";
        op.createdAt = f.t.clock.now();
        op.payload = { { "category", "DIVERS" }, { "amount", 12.5 }, { "paymentMethod", "CASH" },
            { "receiptPhotoBase64", QString::fromLatin1(QByteArray("abc").toBase64()) } };
        if (!type.isUndefined() && !type.isNull())
            op.payload.insert("receiptPhotoContentType", type);
        await(f.repo().sendToBackend(op));
        const auto parts = partsOf(f.t.server.requestsTo("POST", path).first());
        QCOMPARE(parts.value("receiptPhoto").fileName, fileName);
        QCOMPARE(parts.value("receiptPhoto").contentType, sentType);
        QCOMPARE(parts.value("amount").data, QByteArray("12.5"));

        op.operationType = "SALE_CREATED";
        QCOMPARE(messageOf(failureOf(f.repo().sendToBackend(op))),
            "Type d'opération de synchronisation non géré : SALE_CREATED");
    }

    void fiveRefusalsGiveTheExpenseUp()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "Catégorie inconnue" } }, 422));
        await(f.repo().recordExpense("shop-1", "LOYER", 10, "CASH"));
        // Seven rounds, more than the allowed attempts, set 48 hours apart to leave room for a
        // wait between retries. The posts must stop at invalidPayloadAttempts while the loop goes
        // on.
        for (int i = 0; i < 7; ++i) {
            await(f.repo().flushPending());
            f.t.clock.advance(48LL * 3600 * 1000);
        }
        QCOMPARE(f.t.server.count("POST", path), SyncQueueService::invalidPayloadAttempts);
        QCOMPARE(await(f.repo().pendingExpensesCount("shop-1")), 0);
    }

    void historyKeepsItsSnapshotForUnfilteredReadsOnly()
    {
        Fixture f;
        const QString history = path + "/combined-history";
        // The answer tells which request it belongs to: no query gives "full", a dated one gives
        // "dated".
        f.t.server.on("GET", history, [](const RecordedRequest& r) {
            return FakeResponse::json(QJsonArray { entry(r.query.isEmpty() ? "full" : "dated") });
        });
        auto fresh = await(f.repo().combinedHistory("shop-1"));
        QVERIFY(!fresh.fromCache);
        auto dated = await(f.repo().combinedHistory("shop-1", QDate(2026, 1, 5), QDate(2026, 2, 1)));
        QCOMPARE(dated.data.first().id, "dated");
        QCOMPARE(f.t.server.requestsTo("GET", history).last().query.queryItemValue("from"), "2026-01-05");
        QCOMPARE(f.t.server.requestsTo("GET", history).last().query.queryItemValue("to"), "2026-02-01");

        // Server failure: the unfiltered snapshot, marked as cached; a dated read fails with the search text.
        f.t.server.on("GET", history, FakeResponse::json(QJsonObject { { "message", "panne" } }, 500));
        // The id is "full" although the dated read came later, so a filtered answer must not
        // overwrite the snapshot.
        auto cached = await(f.repo().combinedHistory("shop-1"));
        QVERIFY(cached.fromCache);
        QCOMPARE(cached.data.first().id, "full");
        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo().combinedHistory("shop-1", QDate(2026, 1, 5), std::nullopt))),
            "Hors ligne : impossible de charger cette recherche dans l'historique.");
        QCOMPARE(messageOf(failureOf(f.repo().combinedHistory("shop-2"))),
            "Hors ligne : aucun historique combiné en cache pour cette boutique.");
    }

    void onlineOnlyOperationsAreRefusedOffline()
    {
        // There is neither a server nor a snapshot here. The calls fail with their own messages,
        // and the count at the end proves that nothing was sent.
        Fixture f;
        f.t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(f.repo().getReceiptPhoto("shop-1", "e"))),
            "Hors ligne : impossible de charger la photo du reçu.");
        QCOMPARE(messageOf(failureOf(f.repo().updateExpense("shop-1", "e", "LOYER", 1, std::nullopt, "CASH"))),
            "Hors ligne : impossible de modifier cette dépense.");
        QCOMPARE(messageOf(failureOf(f.repo().cancelExpense("shop-1", "e"))),
            "Hors ligne : impossible d'annuler cette dépense.");
        QCOMPARE(messageOf(failureOf(f.repo().listExpenses("shop-1"))),
            "Hors ligne : aucune dépense en cache pour cette boutique.");
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void receiptPhotoIsReadAsRawBytes()
    {
        Fixture f;
        // The length of 14 takes in the 13 written bytes and the zero byte that ends the literal.
        // A read that treated the answer as text could change or shorten it, and the comparison
        // would fail.
        const QByteArray bytes("\xff\xd8\xff\xe0 not json", 14);
        f.t.server.on("GET", path + "/e-1/receipt-photo", FakeResponse::bytes(bytes, "image/jpeg"));
        QCOMPARE(await(f.repo().getReceiptPhoto("shop-1", "e-1")), bytes);
    }

    // One reader for the expense, recurring-expense and salary-advance forms: what the formatting writes reads back.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // 0: refused
        QTest::newRow("12,5") << "12,5" << 12.5;
        QTest::newRow("0") << "0" << 0.0;
        QTest::newRow("abc") << "abc" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("negative") << "-5" << 0.0;
        QTest::newRow("1 500,5") << "1 500,5" << 1500.5;
        QTest::newRow("narrow no-break space") << QString("1") + QChar(0x202F) + "500,5" << 1500.5;
        QTest::newRow("as formatted") << formatAmount(1500.5) << 1500.5;
        QTest::newRow("1.500,5") << "1.500,5" << 0.0;
    }
    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        const std::optional<double> read = lireMontantDeDepense(text);
        // A refused text has no value and counts as 0 here. For "nan" this matters: a NaN let
        // through would not equal 0 and the row would fail.
        QCOMPARE(read.value_or(0), amount);
    }
};

QUARNET_TEST(TestExpenseRepository)

} // namespace tst_expense_repository

#include "tst_expense_repository.moc"
