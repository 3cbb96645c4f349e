/*
 * Checks how invoice settings are read from JSON and written back. One test feeds a single faulty
 * value per row and expects an `ArgumentError` whose message names the key; the other follows a
 * valid object through `fromJson`, `toJson` and `fromJson` again.
 */
#include "features/invoice/domain/invoice_settings.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QTest>

namespace tst_invoice_settings {

class TestInvoiceSettings : public QObject
{
    Q_OBJECT
private slots:
    // Types are strict: a number isn't taken as text, nor "19,25" as a rate. `updatedAt` has two
    // refusals, one for the wrong type and one for text that isn't a date.
    void refusalsNameTheKey_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("refus");
        QTest::newRow("mention as a number") << "rccm" << QJsonValue(5) << "Le champ « rccm » n'a pas le type attendu.";
        QTest::newRow("mark as a text") << "hasStamp" << QJsonValue("oui")
                                        << "Le champ « hasStamp » n'a pas le type attendu.";
        QTest::newRow("rate as a text") << "vatRate" << QJsonValue("19,25")
                                        << "Le champ « vatRate » n'a pas le type attendu.";
        QTest::newRow("version as a number")
            << "updatedAt" << QJsonValue(3) << "Le champ « updatedAt » n'a pas le type attendu.";
        QTest::newRow("version not a date")
            << "updatedAt" << QJsonValue("hier") << "Le champ « updatedAt » n'est pas une date ISO-8601.";
    }
    void refusalsNameTheKey()
    {
        QFETCH(QString, cle);
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, refus);
        // The faulty key stands beside a valid "city", so the message has to single out the right
        // one. An exception of another type isn't caught here and fails the test.
        try {
            (void)InvoiceSettings::fromJson({ { "city", "Douala" }, { cle, valeur } });
            QFAIL("accepted");
        } catch (const ArgumentError& refusee) {
            QCOMPARE(refusee.message(), refus);
        }
    }

    void readsBackWhatItWrites()
    {
        const InvoiceSettings lus
            = InvoiceSettings::fromJson({ { "rccm", "RC/DLA/1" }, { "fiscalRegime", QJsonValue() },
                { "vatRate", 19.25 }, { "hasStamp", true }, { "updatedAt", "2026-03-01T10:00:00.250+01:00" } });
        // An explicit null ("fiscalRegime") and an absent key ("city") both read as no value,
        // while an absent flag reads as false.
        QVERIFY(!lus.fiscalRegime && !lus.city && !lus.hasSignature && lus.hasStamp);
        // 10:00 at +01:00 is 09:00 UTC, and the 250 milliseconds must survive.
        QCOMPARE(lus.updatedAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0, 250), Qt::UTC));
        const QJsonObject ecrit = lus.toJson();
        QCOMPARE(ecrit.value("updatedAt").toString(), QStringLiteral("2026-03-01T09:00:00.250Z"));
        // The key has to be written with a null: a missing key would read as undefined, for which
        // `isNull()` is false.
        QVERIFY(ecrit.value("city").isNull());
        const InvoiceSettings relus = InvoiceSettings::fromJson(ecrit);
        QCOMPARE(relus.rccm, lus.rccm);
        QCOMPARE(relus.vatRate, std::optional<double>(19.25));
        QCOMPARE(relus.updatedAt, lus.updatedAt);
    }
};

QUARNET_TEST(TestInvoiceSettings)

} // namespace tst_invoice_settings

#include "tst_invoice_settings.moc"
