/*
 * Checks that safeFileName() turns free text into a name usable as a single file name, and that it
 * limits the length without losing the extension. A table pairs each input with its exact expected
 * output, and a separate slot covers the length limit.
 */
#include "core/sharing/safe_file_name.h"
#include "test_registry.h"

#include <QtTest>

namespace tst_safe_file_name {

class TestSafeFileName : public QObject
{
    Q_OBJECT

private slots:
    void reducesOutsideTextToAFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "facture-VNT-12.pdf"
                               << "facture-VNT-12.pdf";
        QTest::newRow("accents kept") << "bilan-2026-03-Épicerie Awa.pdf"
                                      << "bilan-2026-03-Épicerie Awa.pdf";
        QTest::newRow("slash") << "commande-Ets A/B-17.pdf"
                               << "commande-Ets A_B-17.pdf";
        // Eight reserved characters become eight underscores, one for one, so the letters around
        // them stay apart.
        QTest::newRow("reserved characters") << "a\\b:c*d?e\"f<g>h|i.pdf"
                                             << "a_b_c_d_e_f_g_h_i.pdf";
        // The result adds up in steps: slashes to underscores gives ".._.._etc_passwd", each
        // double dot shrunk to one gives "._._etc_passwd", and dropping the leading dot gives
        // "_._etc_passwd".
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "_._etc_passwd";
        // Nothing is left once the dots are gone, so the fallback name is used, as for empty input
        // below.
        QTest::newRow("dots alone") << ".."
                                    << "document";
        QTest::newRow("double dots inside") << "ticket..pdf"
                                            << "ticket.pdf";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc.pdf") << "a_b_c.pdf";
        QTest::newRow("hidden file") << ".profile"
                                     << "profile";
        // Dots and spaces alternate at the end, so they have to be stripped together; one pass for
        // each kind would leave some behind.
        QTest::newRow("trailing dots and spaces") << "rapport. . "
                                                  << "rapport";
        QTest::newRow("empty") << ""
                               << "document";
        // Windows reserves device names even when an extension follows, hence the underscore in
        // front.
        QTest::newRow("device name") << "CON.pdf"
                                     << "_CON.pdf";
        QTest::newRow("device name, any case") << "com1"
                                               << "_com1";
        // Only a whole base name counts as a device, so a word that merely starts with CON is left
        // alone.
        QTest::newRow("device-like word") << "CONTACT.pdf"
                                          << "CONTACT.pdf";
    }

    void reducesOutsideTextToAFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(safeFileName(name), expected);
    }

    void boundsTheLengthAndKeepsTheExtension()
    {
        const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".pdf");
        const QString safe = safeFileName(longName);
        // The default limit counts the extension: 116 letters plus the 4 characters of ".pdf" make
        // 120.
        QCOMPARE(safe.size(), 120);
        QVERIFY(safe.endsWith(QStringLiteral("a.pdf")));

        // A character outside the basic plane is never cut in half.
        const QString emoji = QStringLiteral("😀");
        // Each emoji takes two UTF-16 units, so the input has 9 + 4 + 4 = 17. With a limit of 14,
        // ".pdf" leaves 10 units: nine letters and half an emoji. The half is dropped, giving 13
        // units instead of 14.
        const QString cut = safeFileName(QString(9, QLatin1Char('x')) + emoji + emoji + QStringLiteral(".pdf"), 14);
        QCOMPARE(cut, QString(9, QLatin1Char('x')) + QStringLiteral(".pdf"));
    }
};

QUARNET_GUILESS_TEST(TestSafeFileName)

} // namespace tst_safe_file_name

#include "tst_safe_file_name.moc"
