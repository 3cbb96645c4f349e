/*
 * Checks that lireNombreSaisi turns typed text into a number, or into an empty optional when the
 * text is not a plain number, and that it reads back what the application's own writers produce.
 * Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
 * row. The read-back rows carry an index into ecritures(), a list built once and shared by the
 * table and the test, together with the value to write. A last check makes sure that the French
 * locale row really contains the separator it is there to cover.
 */
#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/validation/nombre_saisi.h"
#include "test_registry.h"

#include <QLocale>
#include <QTest>
#include <functional>

namespace tst_nombre_saisi {

using Lu = std::optional<double>;

// Pairs a writer with the number its text should read back as, since most writers round and the
// original value is then no longer what the text says.
struct Ecriture
{
    const char* nom;
    std::function<QString(double)> ecrire;
    // The value the written text stands for, once the writer has rounded it.
    std::function<double(double)> valeurEcrite;
};

// The divisor is 100.0 so that the division is done in floating point whatever type enCentimes
// returns. The French locale writes 999.999 with two decimals as 1 000,00, so its row needs 1000
// from here.
double auCentime(double v)
{
    return enCentimes(v) / 100.0;
}

QString enLocaleFrancaise(double v)
{
    return QLocale(QLocale::French, QLocale::France).toString(v, 'f', 2);
}

// Built on the first call and kept, so an index put in a table row still names the same writer
// when the test looks it up.
const QList<Ecriture>& ecritures()
{
    // The expected value follows each writer's precision: 12.345 stays 12.345 with three decimals,
    // but is rounded by the writers of cents. The texteDuTaux entries expect the value unchanged,
    // so their text has to carry all the digits of 1234567.89.
    static const QList<Ecriture> liste {
        { "formatAmount", formatAmount, auCentime },
        { "formatAmountExact", formatAmountExact, auCentime },
        { "formatAmountWhole", formatAmountWhole, arrondiEntier },
        { "formatAmountForInput", formatAmountForInput, auCentime },
        { "formatQuantity", formatQuantity, [](double v) { return QString::number(v, 'f', 3).toDouble(); } },
        { "texteDuTaux", [](double v) { return texteDuTaux(v); }, [](double v) { return v; } },
        { "texteDuTaux point", [](double v) { return texteDuTaux(v, QLatin1Char('.')); }, [](double v) { return v; } },
        // What French QLocale writes (narrow no-break spaces), and the same with the older no-break space.
        { "QLocale fr", enLocaleFrancaise, auCentime },
        { "no-break space", [](double v) { return enLocaleFrancaise(v).replace(QChar(0x202F), QChar(0x00A0)); },
            auCentime },
    };
    return liste;
}

class TestNombreSaisi : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatPeopleType_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("lu");
        QTest::addColumn<bool>("lisible");
        // The cast matters for whole numbers: Qt Test checks the type put in a row against the
        // column's, and an int is not accepted in a double column.
        QTest::newRow("whole") << "1500" << double(1500) << true;
        QTest::newRow("decimal comma") << "12,5" << double(12.5) << true;
        QTest::newRow("decimal point") << "12.5" << double(12.5) << true;
        QTest::newRow("trimmed") << "  7,25 \t" << double(7.25) << true;
        QTest::newRow("negative") << "-3" << double(-3) << true;
        QTest::newRow("plus sign") << "+3" << double(3) << true;
        QTest::newRow("leading mark") << ",5" << double(0.5) << true;
        QTest::newRow("trailing mark") << "5," << double(5) << true;
        QTest::newRow("zero") << "0" << double(0) << true;
        QTest::newRow("leading zeros") << "007" << double(7) << true;
        // Spaces are accepted only between groups of three digits; the first group may be shorter,
        // as the 1 is here.
        QTest::newRow("space groups") << "1 500 000,75" << double(1500000.75) << true;
        QTest::newRow("no-break space") << QString("1") + QChar(0x00A0) + "500,5" << double(1500.5) << true;
        QTest::newRow("narrow no-break space") << QString("1") + QChar(0x202F) + "500,5" << double(1500.5) << true;
        QTest::newRow("grouped negative") << "-10 000" << double(-10000) << true;
        // In the refused rows 0.0 only fills the column: the test ignores it when lisible is
        // false.
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("blank") << "   " << 0.0 << false;
        QTest::newRow("sign alone") << "-" << 0.0 << false;
        QTest::newRow("mark alone") << "," << 0.0 << false;
        QTest::newRow("letters") << "dix" << 0.0 << false;
        QTest::newRow("trailing letters") << "12abc" << 0.0 << false;
        QTest::newRow("currency word") << "1 500 FCFA" << 0.0 << false;
        QTest::newRow("exponent") << "1e3" << 0.0 << false;
        QTest::newRow("capital exponent") << "1E3" << 0.0 << false;
        QTest::newRow("infinity") << "inf" << 0.0 << false;
        QTest::newRow("not a number") << "nan" << 0.0 << false;
        QTest::newRow("hexadecimal") << "0x10" << 0.0 << false;
        QTest::newRow("two decimal marks") << "1.500,5" << 0.0 << false;
        QTest::newRow("two commas") << "1,5,0" << 0.0 << false;
        QTest::newRow("short group") << "1 50" << 0.0 << false;
        QTest::newRow("long first group") << "1500 000" << 0.0 << false;
        QTest::newRow("double space") << "1  500" << 0.0 << false;
        QTest::newRow("space in decimals") << "1,500 5" << 0.0 << false;
        QTest::newRow("space after sign") << "- 5" << 0.0 << false;
        QTest::newRow("thin space") << QString("1") + QChar(0x2009) + "500" << 0.0 << false;
        QTest::newRow("tab inside") << "1\t500" << 0.0 << false;
        QTest::newRow("em dash of a non-finite amount") << QString(QChar(0x2014)) << 0.0 << false;
        // 400 nines is beyond the largest double, about 1.8e308, so the text is refused even
        // though it holds only digits.
        QTest::newRow("too long to be finite") << QString(400, QLatin1Char('9')) << 0.0 << false;
    }
    void readsWhatPeopleType()
    {
        QFETCH(QString, texte);
        QFETCH(double, lu);
        QFETCH(bool, lisible);
        // An empty optional differs from one holding 0, so "0" must give zero while "" must give
        // nothing. Optionals are compared with ==, without the tolerance QCOMPARE has for bare
        // doubles.
        QCOMPARE(lireNombreSaisi(texte), lisible ? Lu(lu) : Lu());
    }

    // Every text the application's formatting writes reads back as the value it shows.
    void readsBackWhatTheFormattingWrites_data()
    {
        QTest::addColumn<int>("ecriture");
        QTest::addColumn<double>("valeur");
        // With two decimals, 999.999 rounds up to 1000 and gains a separator, 1234567.89 needs two
        // of them, and -0.004 rounds to zero, where a kept minus sign does no harm because -0.0
        // equals 0.0.
        const double valeurs[] = { 0, 5, 19.25, 1500.5, -1500.5, 999.999, 1234567.89, 0.05, 1000000, -0.004, 12.345 };
        for (int i = 0; i < ecritures().size(); ++i)
            for (const double v : valeurs)
                QTest::addRow("%s %g", ecritures().at(i).nom, v) << i << v;
    }
    void readsBackWhatTheFormattingWrites()
    {
        QFETCH(int, ecriture);
        QFETCH(double, valeur);
        const Ecriture& e = ecritures().at(ecriture);
        const QString ecrit = e.ecrire(valeur);
        QCOMPARE(lireNombreSaisi(ecrit), Lu(e.valeurEcrite(valeur)));
    }

    void theFrenchLocaleReallyGroupsWithANarrowNoBreakSpace()
    {
        // Guards the table above: were QLocale to change its separator, the row would test nothing.
        QVERIFY(enLocaleFrancaise(1500.5).contains(QChar(0x202F)));
    }
};

QUARNET_TEST(TestNombreSaisi)

} // namespace tst_nombre_saisi

#include "tst_nombre_saisi.moc"
