/*
 * Checks how account phone numbers and e-mail addresses are judged, with one table of rows per
 * rule. Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
 * each row, so column names must match the QFETCH names exactly. Each phone row drives two
 * functions from the same raw input: the one that cleans it and the one that accepts or refuses
 * it.
 */
#include "core/validation/email_format.h"
#include "core/validation/phone_format.h"
#include "test_registry.h"

#include <QTest>

namespace tst_account_rules {

class TestAccountRules : public QObject
{
    Q_OBJECT
private slots:
    void phones_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("valid");
        QTest::newRow("00 and eleven digits") << "00 237 699 12 34 56"
                                              << "+237699123456" << true;
        // The plus survives although it stands inside parentheses; the spaces, dot, hyphen and
        // parentheses around it go.
        QTest::newRow("separators") << " (+33) 6.12-34 56 78 "
                                    << "+33612345678" << true;
        QTest::newRow("eight digits") << "12345678"
                                      << "12345678" << true;
        // The bounds are 8 and 15 digits inclusive, and the plus is not counted: this number has
        // 16 characters but 15 digits.
        QTest::newRow("fifteen digits") << "+123456789012345"
                                        << "+123456789012345" << true;
        QTest::newRow("seven digits") << "1234567"
                                      << "1234567" << false;
        QTest::newRow("sixteen digits") << "1234567890123456"
                                        << "1234567890123456" << false;
        // Cleaning keeps the letter instead of dropping it, so the validity check still sees it
        // and refuses.
        QTest::newRow("a letter") << "69912345a"
                                  << "69912345a" << false;
        QTest::newRow("plus inside") << "699+123456"
                                     << "699+123456" << false;
        QTest::newRow("tab removed") << "699\t123456"
                                     << "699123456" << true;
    }
    void phones()
    {
        QFETCH(QString, phone);
        QFETCH(QString, sent);
        QFETCH(bool, valid);
        QCOMPARE(phoneSansSeparateurs(phone), sent);
        QCOMPARE(isValidAccountPhone(phone), valid);
    }

    void emails_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("shortest") << "a@b.c" << true;
        QTest::newRow("trimmed") << "  vente@boutique.cm \n" << true;
        QTest::newRow("second at") << "a@b@c.d" << false;
        QTest::newRow("space inside") << "a b@c.d" << false;
        QTest::newRow("no-break space inside") << "a\u00A0b@c.d" << false;
        QTest::newRow("no dot after at") << "a@bc" << false;
        QTest::newRow("dot at the end") << "a@b." << false;
        QTest::newRow("nothing before at") << "@b.c" << false;
        // The text before the newline is a valid address by itself, so the whole string has to be
        // checked, not just its first line.
        QTest::newRow("newline inside") << "a@b.c\nx" << false;
    }
    void emails()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmail(email), valid);
    }
};

QUARNET_GUILESS_TEST(TestAccountRules)

} // namespace tst_account_rules

#include "tst_account_rules.moc"
