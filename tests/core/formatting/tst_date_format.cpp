/*
 * Checks the French texts made from dates and times. A table test passes one date per row through
 * the three date functions and compares their three texts, and a second test checks the date-time
 * and time functions on fixed values. Qt Test pairs a table with its test by the _data suffix.
 */
#include "core/formatting/date_format.h"
#include "test_registry.h"

#include <QTest>

namespace tst_date_format {

class TestDateFormat : public QObject
{
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("jourMois");
        QTest::addColumn<QString>("enLettres");
        // The numeric form pads day and month to two digits, the worded forms leave the day
        // unpadded.
        QTest::newRow("9 janvier") << QDate(2025, 1, 9) << "09/01/2025"
                                   << "9 janvier"
                                   << "9 janvier 2025";
        // The first of a month takes the ordinal "1er", in both worded forms.
        QTest::newRow("1er mai") << QDate(2025, 5, 1) << "01/05/2025"
                                 << "1er mai"
                                 << "1er mai 2025";
        QTest::newRow("15 août") << QDate(2025, 8, 15) << "15/08/2025"
                                 << "15 août"
                                 << "15 août 2025";
        QTest::newRow("31 décembre") << QDate(1999, 12, 31) << "31/12/1999"
                                     << "31 décembre"
                                     << "31 décembre 1999";
        QTest::newRow("1er février") << QDate(2024, 2, 1) << "01/02/2024"
                                     << "1er février"
                                     << "1er février 2024";
    }
    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, court);
        QFETCH(QString, jourMois);
        QFETCH(QString, enLettres);
        QCOMPARE(formatDate(date), court);
        QCOMPARE(formatJourMois(date), jourMois);
        QCOMPARE(formatDateEnLettres(date), enLettres);
    }

    void times()
    {
        const QDateTime matin(QDate(2025, 1, 9), QTime(8, 5));
        QCOMPARE(formatDateTime(matin), QStringLiteral("09/01/2025 08:05"));
        QCOMPARE(formatTime(QDateTime(QDate(2025, 1, 9), QTime(14, 7))), QStringLiteral("14:07"));
        // Midnight is a time like another and must not come out empty.
        QCOMPARE(formatTime(QDateTime(QDate(2025, 1, 9), QTime(0, 0))), QStringLiteral("00:00"));
        // The fields are read as they stand: a UTC instant is not moved into local time.
        const QDateTime utc(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC);
        // At 23:30 on 30 June, a move to a zone one hour ahead would show 1 July, 00:30.
        QCOMPARE(formatDateTime(utc), QStringLiteral("30/06/2025 23:30"));
    }
};

QUARNET_GUILESS_TEST(TestDateFormat)

} // namespace tst_date_format

#include "tst_date_format.moc"
