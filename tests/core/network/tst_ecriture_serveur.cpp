/*
 * Checks how numbers and texts are written in what is sent to the server. The first test records
 * an expense, a salary advance and a supplier payment through their repositories, flushes what is
 * pending, and reads the amount from the raw bodies kept by the fake server. The others call
 * jsonCompact and texteDecimal directly, for extreme values, awkward texts and numbers that are
 * not finite.
 */
#include "core/local_db/local_database.h"
#include "core/network/ecriture_serveur.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/data/salary_advance_repository.h"
#include "features/expense/data/staff_providers.h"
#include "features/supplier/data/supplier_providers.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace tst_ecriture_serveur {

namespace {

const QString shop = QStringLiteral("shop-1");

// The text of `key` in a JSON body, as it travelled.
QByteArray jsonNumber(const QByteArray& body, const QByteArray& key)
{
    // Takes the characters up to the next comma or closing bracket without parsing them: once
    // parsed, 1e+06 and 1000000 are the same number and the difference under test is lost.
    const QRegularExpression number(QString::fromLatin1("\"" + key + "\":([^,}\\]]*)"));
    return number.match(QString::fromUtf8(body)).captured(1).toUtf8();
}

// The content of the form field `name` of a multipart body.
QByteArray formField(const RecordedRequest& request, const QByteArray& name)
{
    // A blank line ends the headers of a part, so this matches only when the name closes the last
    // of them. The field must be present, since the position found is not checked.
    const QByteArray header = "name=\"" + name + "\"\r\n\r\n";
    const qsizetype start = request.body.indexOf(header) + header.size();
    return request.body.mid(start, request.body.indexOf("\r\n", start) - start);
}

// Describes an invoice paid in full: amountPaid equals the amount and nothing is due, as the
// payment below intends.
QJsonObject invoiceAnswer(double amount)
{
    return { { "id", "inv-1" }, { "clientInvoiceId", "inv-1" }, { "shopId", shop }, { "supplierId", "sup-1" },
        { "amount", amount }, { "currency", "XAF" }, { "amountPaid", amount }, { "amountDue", 0 }, { "settled", true },
        { "createdAt", "2026-02-21T08:00:00Z" } };
}

} // namespace

class TestEcritureServeur : public QObject
{
    Q_OBJECT
private slots:
    // Amounts of every size leave the device as plain decimals, through each sending path that carries one:
    // a multipart form field (expense) and JSON bodies (salary advance, supplier payment).
    void amountsTravelAsPlainDecimals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("text"); // in the expense form
        QTest::addColumn<QByteArray>("json"); // a whole number in a JSON object is an integer to Qt
        QTest::newRow("cent mille") << 100000.0 << QByteArray("100000.0") << QByteArray("100000");
        // Qt's default formatting keeps six significant digits and turns this into "1e+06", and
        // 12345678.9 into "1.23457e+07", which also loses digits.
        QTest::newRow("un million") << 1000000.0 << QByteArray("1000000.0") << QByteArray("1000000");
        QTest::newRow("un dixième") << 0.1 << QByteArray("0.1") << QByteArray("0.1");
        QTest::newRow("avec décimale") << 1500.5 << QByteArray("1500.5") << QByteArray("1500.5");
        QTest::newRow("grand avec décimale") << 12345678.9 << QByteArray("12345678.9") << QByteArray("12345678.9");
    }
    void amountsTravelAsPlainDecimals()
    {
        QFETCH(double, amount);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, json);
        SignedInFixture f;
        LocalDatabase& local = f.database.open();
        connaitreLesBoutiques(local, { shop });
        const QString base = QStringLiteral("/api/shops/") + shop;
        f.t.server.on("POST", base + "/expenses", FakeResponse::empty(201));
        f.t.server.on("POST", base + "/salary-advances",
            FakeResponse::json(QJsonObject { { "id", "a-1" }, { "recordedAt", "2026-03-02T08:00:00Z" } }, 201));
        f.t.server.on("POST", base + "/supplier-invoices/inv-1/payments", FakeResponse::json(invoiceAnswer(amount)));

        ExpenseRepository& expenses = f.t.container.read(expenseRepositoryProvider);
        await(expenses.recordExpense(shop, "LOYER", amount, "CASH", std::nullopt, std::nullopt, std::nullopt));
        // Awaited after each write, so that the request has left before the bodies are read. The
        // counts of 1 below also show that writing and flushing together send it once.
        await(expenses.flushPending());
        SalaryAdvanceRepository& advances = f.t.container.read(salaryAdvanceRepositoryProvider);
        await(advances.verser(shop, "e-1", "Jean Kamga", amount, "CASH", std::nullopt));
        await(advances.flushPending());
        SupplierRepository& suppliers = f.t.container.read(supplierRepositoryProvider);
        SupplierInvoice invoice;
        invoice.id = "inv-1";
        invoice.clientInvoiceId = "inv-1";
        invoice.shopId = shop;
        invoice.supplierId = "sup-1";
        invoice.amount = amount;
        // The whole amount is still due, so the payment of the same amount settles the invoice.
        invoice.amountDue = amount;
        invoice.currency = "XAF";
        invoice.createdAt = f.t.clock.now();
        await(suppliers.recordInvoicePayment(shop, invoice, "CASH", amount));
        await(suppliers.flushPending());

        QCOMPARE(f.t.server.count("POST", base + "/expenses"), 1);
        QCOMPARE(formField(f.t.server.requestsTo("POST", base + "/expenses").first(), "amount"), text);
        QCOMPARE(f.t.server.count("POST", base + "/salary-advances"), 1);
        QCOMPARE(jsonNumber(f.t.server.requestsTo("POST", base + "/salary-advances").first().body, "amount"), json);
        QCOMPARE(f.t.server.count("POST", base + "/supplier-invoices/inv-1/payments"), 1);
        QCOMPARE(jsonNumber(
                     f.t.server.requestsTo("POST", base + "/supplier-invoices/inv-1/payments").first().body, "amount"),
            json);
    }

    // Whole numbers stay digits, reals are plain decimals however large or small, texts read back identical.
    void jsonWritesNoExponentAndKeepsTexts()
    {
        // Mixes what needs escaping (quotation mark, backslash, control characters), a character
        // outside the 16-bit range, and half of a surrogate pair, which is no valid text by
        // itself.
        const QString tricky = QStringLiteral("« guillemets \" \\ »\n\t\x01 é 😀") + QChar(0xD800);
        const QJsonObject body { { "count", 3 }, { "whole", 100000.0 }, { "big", 1e21 }, { "small", 1e-7 },
            { "none", QJsonValue::Null }, { "flags", QJsonArray { true, false } }, { "text", tricky },
            { "nested", QJsonObject { { "rate", 0.5 } } } };
        const QByteArray written = jsonCompact(body);
        // QJsonObject sorts its keys, hence "big" first. 100000.0 is held as an integer and gets
        // no decimals, while 1e21 exceeds 64 bits, stays a real and ends in ".0". The expected
        // text is Qt's own writing of a one-element array without its brackets.
        QCOMPARE(written,
            QByteArray("{\"big\":1000000000000000000000.0,\"count\":3,\"flags\":[true,false],\"nested\":{\"rate\":0.5},"
                       "\"none\":null,\"small\":0.0000001,\"text\":")
                + QJsonDocument(QJsonArray { tricky }).toJson(QJsonDocument::Compact).mid(1).chopped(1)
                + ",\"whole\":100000}");
        // Plain decimals must lose nothing: reading them back gives equal values, 1e-7 included.
        QCOMPARE(QJsonDocument::fromJson(written).object(), body);
    }

    void aNumberThatIsNotFiniteIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, texteDecimal(std::nan("")));
        // JSON has no notation for infinity, so the refusal must also reach a number inside an
        // object.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, jsonCompact(QJsonObject { { "amount", qInf() } }));
    }
};

QUARNET_GUILESS_TEST(TestEcritureServeur)

} // namespace tst_ecriture_serveur

#include "tst_ecriture_serveur.moc"
