/*
 * Compares the bytes of receipts, unpaid notes and test tickets with the ESC/POS commands and text
 * expected of them. workedSale supplies a full sale with consistent amounts, which the tests then
 * trim or alter to reach one rule at a time. Where whole output is not compared, fragments are
 * searched for, and firstForeignByte walks the stream to prove that no command outside the
 * writer's own set slipped in.
 */
#include "escpos_attendu.h"
#include "features/printing/domain/receipt_escpos.h"
#include "receipt_samples.h"
#include "test_registry.h"

#include <QTest>

namespace tst_receipt_escpos {

namespace {

using Expected = EscPosAttendu;

// Two categories, a percentage discount, cash with change, a credit part, a return, a wholesale line.
ReceiptData workedSale()
{
    // The amounts agree with each other: 2 x 3500 + 1000 + 6 x 1200 = 15200, less 500 gives 14700,
    // which 10000 in cash and 4700 on credit cover. Handing over 12000 for the 10000 brings 2000
    // back, and the return of 1000 leaves 13700 net. Change one figure and the others must follow.
    CartLine rice = article("Riz 5 kg", 3500, 2, "Épicerie");
    CartLine soap = article("Savon", 1000, 1, "Hygiène");
    CartLine oil = article("Huile", 1500, 6, "Épicerie");
    // The quantity 6 sits exactly on the wholesale minimum, so the line is priced at 1200 and
    // comes to 7200, not 9000.
    oil.wholesaleUnitPrice = 1200;
    oil.wholesaleMinQuantity = 6;
    oil.variantLabel = "1 L";
    ReceiptData r = recuDe("Boutique Éclat", { rice, soap, oil }, 15200);
    r.discountType = "PERCENTAGE";
    r.registerNumber = "RC/DLA/2024/B/123";
    r.taxId = "M0123456789";
    r.discountAmount = 500;
    r.total = 14700;
    r.payments = { paiement(10000, "CASH"), paiement(4700, "CREDIT") };
    r.cashReceived = 12000;
    r.changeGiven = 2000;
    r.customerName = "Awa";
    r.customerPhone = "690123456";
    r.dueDate = QDate(2026, 3, 20);
    r.documentNumber = "V-0042";
    // The true on the returned item is what prints "(abime)" after its name.
    r.returns = { { QDateTime(QDate(2026, 3, 3), QTime(10, 0)), "Remboursé", 1000, { { "Savon", 1, true } } } };
    r.netTotal = 13700;
    return r;
}

// Reads the bytes command by command, knowing only the commands the receipt writer sends; answers where the
// first byte that is none of them (a control byte from a text, a drawer pulse) stands.
std::optional<QString> firstForeignByte(const QByteArray& bytes, bool accents)
{
    // Past the end this answers 0x100, which no byte can equal, so a command cut short matches
    // nothing and no read goes out of bounds.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0x100; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int b = at(i);
        const int next = at(i + 1);
        if (b == 0x0A) {
            i += 1;
        } else if (b == 0x1B && next == 0x24) {
            // Each branch skips the command together with its parameters; otherwise a parameter
            // such as a zero would be taken for a stray control byte. This one carries two
            // position bytes after its two command bytes.
            i += 4;
        } else if (b == 0x1B && (next == 0x61 || next == 0x45 || next == 0x74 || next == 0x64)) {
            i += 3;
        } else if (b == 0x1C && next == 0x2E) {
            i += 2;
        } else if (b == 0x1D && (next == 0x48 || (next == 0x56 && at(i + 2) == 0x30))) {
            // The cut is accepted only with 0x30 as its parameter, so a GS V that came from a
            // text, followed by something else, is reported.
            i += 3;
        } else if (b == 0x1D && next == 0x6B && at(i + 2) == 0x49 && i + 3 < bytes.size()) {
            // The fourth byte gives the length of the data. Data that stops short of it reads as
            // 0x100 and is reported like an unprintable byte.
            const qsizetype end = i + 4 + at(i + 3);
            for (qsizetype d = i + 4; d < end; ++d)
                if (at(d) < 0x20 || at(d) > 0x7E)
                    return QString("barcode byte %1 at %2").arg(at(d)).arg(d);
            // From 0x80 to 0x9F lie accented letters in the code page used with accents on, but
            // control codes in Latin-1, so those bytes pass only when accents is true.
            i = end;
        } else if (b >= 0x20 && b != 0x7F && (accents || b < 0x80 || b > 0x9F)) {
            i += 1; // a character of a text
        } else {
            return QString("byte %1 at %2: %3")
                .arg(b)
                .arg(i)
                .arg(QString::fromLatin1(bytes.mid(std::max<qsizetype>(0, i - 8), 16).toHex(' ')));
        }
    }
    return std::nullopt;
}

} // namespace

class TestReceiptEscPos : public QObject
{
    Q_OBJECT
private slots:
    void workedSaleWithAccentsOn58mm()
    {
        // Lines are 32 characters wide on 58 mm paper. Some literals are split after an escape
        // because a hex escape takes in every hex digit that follows: "\x90" joined to "clat"
        // would swallow the c. Oil comes after soap in the sale but prints beside the rice, since
        // lines are grouped by category in order of first appearance.
        Expected e(true, 32);
        e.row("Boutique \x90"
              "clat",
             true, true)
            .barcode("V-0042")
            .row("V-0042", true)
            .row("RC/DLA/2024/B/123", true)
            .row("M0123456789", true)
            .row("02/03/2026 09:05", true)
            .rule()
            .row(">> \x90picerie", false, true)
            .row("Riz 5 kg : 7 000 FCFA")
            .row("   2 x 3 500 FCFA")
            .row("Huile - 1 L : 7 200 FCFA") // the variant's dash, made plain for the printer
            .row("   6 x 1 200 FCFA")
            .row(">> Hygi\x8Ane", false, true)
            .row("Savon : 1 000 FCFA")
            .rule()
            .row("Sous-total: 15 200 FCFA")
            .row("Remise (%): -500 FCFA")
            .row("Total: 14 700 FCFA", false, true)
            .feed()
            .row("Esp\x8A"
                 "ces: 10 000 FCFA")
            .row("Cr\x82"
                 "dit: 4 700 FCFA")
            .row("Recu en especes: 12 000 FCFA")
            .row("Monnaie rendue: 2 000 FCFA")
            .feed()
            .row("Vente a credit", false, true)
            .row("Client: Awa")
            .row("Telephone: 6 90 12 34 56")
            .row("Echeance: 20/03/2026")
            .row("Reste du: 4 700 FCFA")
            .rule()
            .row("ARTICLES RAPPORTES", false, true)
            .row("03/03/2026 Rembours\x82: 1 000 FCFA")
            .row("  1 x Savon (abime)")
            .row("Net encaisse: 13 700 FCFA", false, true)
            .feed()
            .row("Merci de votre visite et \x85 bient\x93t", true);
        QCOMPARE(formatReceiptEscPos(workedSale(), true, PaperSize::mm58), e.cut());
    }

    void accentsOffFoldsToLatin1()
    {
        // Removing the credit payment takes the credit section away, and keeping one line leaves a
        // single category, for which no ">> " heading is printed. Both absences are checked at the
        // end.
        ReceiptData r = workedSale();
        r.returns.clear();
        r.netTotal.reset();
        r.documentNumber.reset();
        r.payments = { paiement(14700, "CASH") };
        r.cashReceived.reset();
        r.lines = { r.lines[1] };
        r.footerMessage = "À bientôt « chez nous »";
        const QByteArray bytes = formatReceiptEscPos(r, false, PaperSize::mm80);
        // Without accents no code page is selected, so the receipt starts directly with its
        // position, alignment and bold commands.
        QVERIFY(!bytes.contains("\x1B\x74"));
        QVERIFY(bytes.startsWith(QByteArrayLiteral("\x1B\x24\x00\x00\x1B\x61\x31\x1B\x45\x01\x1C\x2E"
                                                   "Boutique Eclat\x0A")));
        QVERIFY(bytes.contains("Especes: 14 700 FCFA"));
        // A rule fills the line: 48 dashes on 80 mm paper.
        QVERIFY(bytes.contains(QByteArray(48, '-').append('\x0A')));
        // Outside the folded letters Latin-1 stays; the writer makes "»" a straight quote.
        QVERIFY(bytes.contains("A bientot \xAB chez nous \"\x0A"));
        QVERIFY(!bytes.contains(">> "));
        QVERIFY(!bytes.contains("Vente a credit"));
    }

    void unpaidNote()
    {
        // 2.5 x 250 = 625, with the fractional quantity printed with a comma. The table label is
        // trimmed, and an empty footer gives the usual thanks instead of a blank line.
        ReceiptData r = recuDe("Chez Ali", { article("Pain", 250, 2.5) }, 625, "XOF", QTime(18, 30));
        r.unpaidNote = true;
        r.unpaidNoteLabel = "  Table 4 ";
        r.footerMessage = "";
        const QByteArray bytes = formatReceiptEscPos(r, false, PaperSize::mm58);
        QVERIFY(bytes.contains("NOTE A PAYER - Table 4\x0A"));
        QVERIFY(bytes.contains("   2,5 x 250 FCFA\x0A"));
        QVERIFY(bytes.contains("Total a payer: 625 FCFA\x0A"));
        QVERIFY(bytes.contains("Non encaissee : ce document n'est pas un recu.\x0A"));
        QVERIFY(bytes.contains("Merci de votre visite et a bientot\x0A"));
    }

    // A name that holds printer commands (from the server, a pasted name, an imported workbook) prints
    // as its visible letters: the note never opens the drawer, the paper is never cut mid-ticket.
    void controlCodesInTextsNeverReachThePrinter_data()
    {
        QTest::addColumn<bool>("accents");
        QTest::addColumn<int>("paper");
        QTest::newRow("accents off, 58 mm") << false << int(PaperSize::mm58);
        QTest::newRow("accents on, 80 mm") << true << int(PaperSize::mm80);
    }
    void controlCodesInTextsNeverReachThePrinter()
    {
        QFETCH(bool, accents);
        QFETCH(int, paper);
        // ESC p (drawer), GS V (cut), DLE EOT (status request), NUL and a line feed inside one value.
        const auto hostile = [](const QString& visible) -> QString {
            // The control characters are appended one by one as QChar because a zero inside a
            // literal would end the string there. Applied to "Savon", the value must print as
            // "SavonpV fin".
            return visible + QChar(0x1B) + "p" + QChar(0) + QChar(25) + QChar(0x1D) + "V" + QChar(0x10) + QChar(0x04)
                + "\nfin";
        };
        const QString shown = "pV fin"; // what each value keeps: its visible letters, the line feed a space

        ReceiptData sale = workedSale();
        sale.shopName = hostile("Chez Ali");
        sale.lines = { article(hostile("Savon"), 500, 2) };
        sale.subtotal = sale.total = 1000;
        sale.discountAmount = 0;
        sale.payments = { paiement(600, "MOBILE_MONEY", hostile("MM-77")), paiement(400, "CREDIT") };
        sale.cashReceived.reset();
        sale.customerName = hostile("Awa");
        sale.footerMessage = hostile("Merci");
        sale.returns.clear();

        // Copied once the sale already holds its altered texts, so both documents share the shop
        // name, the article and the footer. The loop checks those three; the payment reference,
        // the customer and the note's label exist in one document only and are checked after it.
        ReceiptData note = sale;
        note.payments.clear();
        note.customerName.reset();
        note.unpaidNote = true;
        note.unpaidNoteLabel = hostile("Table 4");

        for (const ReceiptData& r : { sale, note }) {
            const QByteArray bytes = formatReceiptEscPos(r, accents, PaperSize(paper));
            const std::optional<QString> fault = firstForeignByte(bytes, accents);
            QVERIFY2(!fault, qPrintable(fault.value_or(QString())));
            QVERIFY(!bytes.contains("\x1B\x70"));
            for (const char* value : { "Chez Ali", "Savon", "Merci" })
                QVERIFY2(bytes.contains(QByteArray(QByteArray(value) + shown.toLatin1())), value);
        }
        const QByteArray saleBytes = formatReceiptEscPos(sale, accents, PaperSize(paper));
        // The line feed right after the kept text shows that the value ends there and stays on a
        // single row.
        const QByteArray kept = shown.toLatin1() + '\x0A';
        QVERIFY(saleBytes.contains(QByteArray("  Reference: MM-77" + kept)));
        QVERIFY(saleBytes.contains(QByteArray("Client: Awa" + kept)));
        QVERIFY(formatReceiptEscPos(note, accents, PaperSize(paper)).contains(QByteArray("Table 4" + kept)));
    }

    // The barcode says exactly what the number row says, in code set B, or is left out.
    void documentNumberBarcode_data()
    {
        // In the barcode data "{B" selects code set B, so a brace belonging to the number has to
        // be doubled. A number the row can print only in altered form, as "?" or with its accent
        // folded, gets no barcode, since the two would disagree; a number of one character gets
        // none either.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QByteArray>("barcodeData"); // empty: no barcode
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("plain") << "F/2026-07" << QByteArray("{BF/2026-07") << QByteArray("F/2026-07");
        QTest::newRow("brace doubled") << "A{1" << QByteArray("{BA{{1") << QByteArray("A{1");
        QTest::newRow("numero sign") << "F/2026-№7" << QByteArray() << QByteArray("F/2026-?7");
        QTest::newRow("accented letter") << "Réf-12" << QByteArray() << QByteArray("Ref-12");
        QTest::newRow("one character") << "7" << QByteArray() << QByteArray("7");
    }
    void documentNumberBarcode()
    {
        QFETCH(QString, number);
        QFETCH(QByteArray, barcodeData);
        QFETCH(QByteArray, row);
        ReceiptData r = workedSale();
        r.documentNumber = number;
        const QByteArray bytes = formatReceiptEscPos(r, false, PaperSize::mm80);
        // The length byte counts the "{B" prefix and doubled braces: "A{1" becomes "{BA{{1", hence
        // 6. The last fragment is given its length of 4 because it ends in zero bytes.
        if (barcodeData.isEmpty())
            QVERIFY(!bytes.contains("\x1D\x6B"));
        else
            QVERIFY(bytes.contains(QByteArray("\x1D\x48\x02\x1D\x6B\x49" + QByteArray(1, char(barcodeData.size()))
                + barcodeData + QByteArray("\x1B\x24\x00\x00", 4))));
        QVERIFY(bytes.contains(QByteArray("\x1C\x2E" + row + '\x0A')));
        // With or without a barcode, the ticket still ends with the cut and holds no unknown
        // command.
        QVERIFY(bytes.endsWith("\x1D\x56\x30"));
        QVERIFY(!firstForeignByte(bytes, false));
    }

    void testTicket()
    {
        const QByteArray on = formatTestTicketEscPos(true, PaperSize::mm58);
        // With accents on, the ticket begins by selecting code page 0x13, and the accented sample
        // is expected in that page's bytes. With accents off, the sample sentence is spelled with
        // plain letters.
        QVERIFY(on.startsWith("\x1B\x74\x13"));
        QVERIFY(on.contains("Papier 58 mm\x0A"));
        QVERIFY(on.contains("Accents : ACTIVES\x0A"));
        QVERIFY(on.contains("\x90 \xD4 \xB7 \x80 \xE2 \xD7  \xAE \" \xD5 \xF8\x0A"));
        const QByteArray off = formatTestTicketEscPos(false, PaperSize::mm80);
        QVERIFY(off.contains("Accents : desactives\x0A"));
        QVERIFY(off.contains("Cafe creme, deja livre\x0A"));
        QVERIFY(off.contains("Papier 80 mm\x0A"));
    }
};

QUARNET_GUILESS_TEST(TestReceiptEscPos)

} // namespace tst_receipt_escpos

#include "tst_receipt_escpos.moc"
