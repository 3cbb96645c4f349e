/*
 * Checks how a phone number is reduced to its digits, shown, put in international form and
 * validated. The reduced digits decide the rest in these rows: nine of them make a valid number,
 * shown in groups and prefixed with 237 for the international form. Any other count leaves the
 * display as typed and gives no international number. The validation table adds the messages for a
 * field that may be required or optional.
 */
#include "core/formatting/phone_formatter.h"
#include "test_registry.h"

#include <QTest>

namespace tst_phone_formatter {

class TestPhoneFormatter : public QObject
{
    Q_OBJECT
private slots:
    void phones_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("international");
        QTest::newRow("nine digits") << "699123456"
                                     << "699123456"
                                     << "6 99 12 34 56"
                                     << "237699123456";
        // 237 followed by nine digits makes twelve, and the prefix is dropped to leave the
        // national number.
        QTest::newRow("country code and spaces") << "+237 699 12 34 56"
                                                 << "699123456"
                                                 << "6 99 12 34 56"
                                                 << "237699123456";
        // With 00 in front there are fourteen digits and they are kept, so the number is not valid
        // and is shown as typed.
        QTest::newRow("leading 00 is not reduced") << "00237 699 12 34 56"
                                                   << "00237699123456"
                                                   << "00237 699 12 34 56"
                                                   << "";
        // Eleven digits: the prefix stays, since eight digits after it do not make a number.
        QTest::newRow("237 and eight digits") << "23769912345"
                                              << "23769912345"
                                              << "23769912345"
                                              << "";
        QTest::newRow("dots and dashes") << "6.99-12-34-56"
                                         << "699123456"
                                         << "6 99 12 34 56"
                                         << "237699123456";
        QTest::newRow("shown as typed, untrimmed") << " 12 34 "
                                                   << "1234"
                                                   << " 12 34 "
                                                   << "";
        // These are Arabic-Indic digits, which Unicode classes as decimal digits. A test such as
        // QChar::isDigit would keep them; ASCII digits alone count here.
        QTest::newRow("non-ASCII digits are dropped") << "٦٩٩١٢٣٤٥٦"
                                                      << ""
                                                      << "٦٩٩١٢٣٤٥٦"
                                                      << "";
    }
    void phones()
    {
        QFETCH(QString, phone);
        QFETCH(QString, digits);
        QFETCH(QString, display);
        QFETCH(QString, international);
        QCOMPARE(normalizePhoneDigits(phone), digits);
        QCOMPARE(formatPhoneForDisplay(phone), display);
        // Validity is derived from the digits column, so a new row needs no column of its own for
        // it.
        QCOMPARE(isValidPhone(phone), digits.size() == 9);
        // An empty expected text stands for no international number.
        QCOMPARE(internationalPhoneDigits(phone).value_or(QString()), international);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("error");
        const QString obligatoire = QStringLiteral("Le numéro de téléphone est obligatoire.");
        const QString invalide = QStringLiteral("Entrez un numéro de téléphone valide (9 chiffres, ex. 6XX XXX XXX).");
        QTest::newRow("empty required") << "" << true << obligatoire;
        // Blanks count as nothing typed: an error when the number is required, accepted when it is
        // optional.
        QTest::newRow("spaces required") << "   " << true << obligatoire;
        QTest::newRow("empty optional") << "" << false << "";
        QTest::newRow("spaces optional") << "   " << false << "";
        QTest::newRow("valid") << " 699 12 34 56 " << true << "";
        // Optional excuses an empty field, not a wrong number: eight digits are refused here too.
        QTest::newRow("too short") << "69912345" << false << invalide;
        QTest::newRow("237 and eight") << "23769912345" << true << invalide;
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(QString, error);
        // No error and an empty message are the same to this comparison.
        QCOMPARE(validatePhone(text, required).value_or(QString()), error);
    }
};

QUARNET_GUILESS_TEST(TestPhoneFormatter)

} // namespace tst_phone_formatter

#include "tst_phone_formatter.moc"
