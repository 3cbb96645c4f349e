/*
 * Checks how text becomes bytes for a receipt printer, in two steps. sanitizeForEscPos() first
 * removes control characters and replaces what cannot be printed, with accents kept or folded to
 * plain letters; the result is then encoded by Cp858Codec when accents are on, or as Latin-1 when
 * they are off. The data rows give the expected result for both modes, and the last tests take the
 * codec alone, inside and outside the characters it knows.
 */
#include "core/printing/cp858_codec.h"
#include "core/printing/escpos_text.h"
#include "test_registry.h"

#include <QTest>

namespace tst_escpos_text {

class TestEscPosText : public QObject
{
    Q_OBJECT
private slots:
    void sanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accentsOn");
        QTest::addColumn<QString>("accentsOff");
        QTest::newRow("accents") << u"Café crème, déjà livré"_qs << u"Café crème, déjà livré"_qs
                                 << u"Cafe creme, deja livre"_qs;
        // The euro sign survives with accents on, since CP858 has a byte for it, and is spelled
        // EUR otherwise.
        QTest::newRow("typographic") << u"L\u2019\u0153uvre \u2013 5 \u20AC"_qs << u"L'oeuvre - 5 \u20AC"_qs
                                     << u"L'oeuvre - 5 EUR"_qs;
        QTest::newRow("quotes and dashes")
            << u"\u201CŒ\u201D \u2018x\u2019 \u2014"_qs << u"\"OE\" 'x' -"_qs << u"\"OE\" 'x' -"_qs;
        // Sanitizing keeps these letters although the codec has no byte for them; the "tilde" row
        // of bytesOnPaper shows the "?" that results.
        QTest::newRow("tilde letters") << u"ã õ Ã Õ"_qs << u"ã õ Ã Õ"_qs << u"a o A O"_qs;
        QTest::newRow("no-break space") << u"1\u00A0000"_qs << u"1\u00A0000"_qs << u"1 000"_qs;
        QTest::newRow("not folded") << u"æ ß ° « » £"_qs << u"æ ß ° « » £"_qs << u"æ ß ° « » £"_qs;
        // One "?" per character, five for five. The narrow no-break space U+202F is among them,
        // unlike U+00A0 above.
        QTest::newRow("others become ?") << u"\u201A\u2026\u2022\u2192\u202F"_qs << u"?????"_qs << u"?????"_qs;
        // The emoji takes two QChars, a surrogate pair, and must still give a single "?".
        QTest::newRow("emoji is one ?") << u"ok \U0001F600!"_qs << u"ok ?!"_qs << u"ok ?!"_qs;
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + u"a"_qs << u"?a"_qs << u"?a"_qs;
        QTest::newRow("y acute") << u"ÿ ý Ý"_qs << u"ÿ ý Ý"_qs << u"y y Y"_qs;
        // Printer commands hidden in a product name or a payment reference.
        QTest::newRow("drawer kick") << QString(u"Savon\x1Bp"_qs + QChar(0) + QChar(25) + QChar(0xFA)) << u"Savonpú"_qs
                                     << u"Savonpu"_qs;
        // Only the control characters 0x1D and 0 are dropped. The V stays, harmless as a plain
        // letter once the byte that made it a command is gone.
        QTest::newRow("paper cut") << QString(u"REF"_qs + QChar(0x1D) + u"V"_qs + QChar(0) + u"42"_qs) << u"REFV42"_qs
                                   << u"REFV42"_qs;
        // Line feed, tab and carriage return each become a space, so words do not run together;
        // the final \r leaves the trailing space.
        QTest::newRow("line feed and tab")
            << u"Riz\nparfumé\t25 kg\r"_qs << u"Riz parfumé 25 kg "_qs << u"Riz parfume 25 kg "_qs;
        // 0x7F and 0x9B vanish, while 0x85, the C1 "next line", counts as a line break and becomes
        // a space: "ab c".
        QTest::newRow("DEL and C1") << QString(u"a"_qs + QChar(0x7F) + QChar(0x9B) + u"b"_qs + QChar(0x85) + u"c"_qs)
                                    << u"ab c"_qs << u"ab c"_qs;
    }
    void sanitize()
    {
        QFETCH(QString, text);
        QFETCH(QString, accentsOn);
        QFETCH(QString, accentsOff);
        QCOMPARE(sanitizeForEscPos(text, true), accentsOn);
        QCOMPARE(sanitizeForEscPos(text, false), accentsOff);
    }

    void bytesOnPaper_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("accentsOn");
        QTest::addColumn<QByteArray>("accentsOff");
        QTest::newRow("oeuvre") << u"L\u2019\u0153uvre \u2013 5 \u20AC"_qs << QByteArray("L'oeuvre - 5 \xD5")
                                << QByteArray("L'oeuvre - 5 EUR");
        // A \x escape takes in every hexadecimal digit after it. It works here because m, j and
        // the space are not such digits; before a letter from a to f the literal would have to be
        // split.
        QTest::newRow("café") << u"Café crème, déjà"_qs << QByteArray("Caf\x82 cr\x8Ame, d\x82j\x85")
                              << QByteArray("Cafe creme, deja");
        QTest::newRow("tilde") << u"ã"_qs << QByteArray("?") << QByteArray("a");
        // Both modes end in an ordinary space, 0x20: with accents on the codec converts it, with
        // accents off the sanitizing already has.
        QTest::newRow("no-break space") << u"a\u00A0b"_qs << QByteArray("a b") << QByteArray("a b");
        QTest::newRow("emoji") << u"\U0001F600"_qs << QByteArray("?") << QByteArray("?");
        // The same two characters have different bytes in the two modes, so the printer's code
        // page must match the encoding used.
        QTest::newRow("latin-1 kept off") << u"° ß"_qs << QByteArray("\xF8 \xE1") << QByteArray("\xB0 \xDF");
    }
    void bytesOnPaper()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, accentsOn);
        QFETCH(QByteArray, accentsOff);
        QCOMPARE(Cp858Codec::encode(sanitizeForEscPos(text, true)), accentsOn);
        QCOMPARE(sanitizeForEscPos(text, false).toLatin1(), accentsOff);
    }

    void codecSubsetRoundTrips()
    {
        const QString subset = u"çüéâäàåêëèïîìæôöòûùÿáíóúñßÇÄÅÉÆÖÜÑÁÂÀÊËÈÍÎÏÓÔÚÛÙ£×®½¼«»©€±¾§÷°²³"_qs;
        QCOMPARE(subset.size(), 64);
        const QByteArray bytes = Cp858Codec::encode(subset);
        QCOMPARE(bytes.size(), 64);
        // "?" is the codec's replacement byte, so its absence means that each of the 64 characters
        // has a code of its own.
        QVERIFY(!bytes.contains('?'));
        QCOMPARE(Cp858Codec::decode(bytes), subset);
        // The cast to quint8 matters where char is signed: 0xD5 would otherwise be a negative
        // number.
        QCOMPARE(quint8(Cp858Codec::encode(u"€"_qs).at(0)), quint8(0xD5));
        QCOMPARE(quint8(Cp858Codec::encode(u"Ç"_qs).at(0)), quint8(0x80));
        QCOMPARE(quint8(Cp858Codec::encode(u"³"_qs).at(0)), quint8(0xFC));
    }

    void codecOutsideTheSubset()
    {
        // The dotless i holds 0xD5 in CP850, the place CP858 gives to the euro, so it must not
        // slip through as that byte.
        QCOMPARE(Cp858Codec::encode(u"ø\u0131\u00A4"_qs), QByteArray("???"));
        QByteArray ascii;
        for (int b = 0; b < 128; ++b)
            ascii += char(b);
        // Control bytes survive the round trip too: the codec filters nothing, which is why text
        // has to be sanitized before it is encoded.
        QCOMPARE(Cp858Codec::encode(Cp858Codec::decode(ascii)), ascii);
        // 0x9B is ø in CP858, outside the subset; 0xFF is CP858's no-break space, which we never write.
        QCOMPARE(Cp858Codec::decode(QByteArray("\x9B\xFF\x20")), u"?? "_qs);
    }
};

QUARNET_GUILESS_TEST(TestEscPosText)

} // namespace tst_escpos_text

#include "tst_escpos_text.moc"
