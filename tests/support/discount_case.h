#pragma once

#include <QTest>

// One row of the one table of discounts that the counter's cart, a held cart, the sale sent and the counter
// screen are each checked against, on a subtotal of `subtotal`.
struct DiscountCase
{
    static constexpr double subtotal = 3000;

    QString type;
    // As typed at the counter.
    QString typed;
    // The number a held cart or a sale carries: what the counter reads of `typed` (0 when unreadable).
    double value;
    // What the discount takes off the subtotal.
    double discount;
    // The value the server is sent: within 0 and 100 for a percentage, within 0 and the subtotal otherwise.
    double sent;

    double total() const { return subtotal - discount; }
    // A "NONE" discount is left out of the sale.
    bool carried() const { return type != QLatin1String("NONE"); }

    static void table()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("sent");
        const auto add = [](const char* name, const char* type, const char* typed, double value, double discount,
                             double sent) {
            QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(typed) << value << discount << sent;
        };
        add("fixed within", "FIXED", "500", 500, 500, 500);
        add("fixed above the subtotal", "FIXED", "5000", 5000, 3000, 3000);
        add("fixed negative", "FIXED", "-200", -200, 0, 0);
        add("fixed unreadable", "FIXED", "1e3", 0, 0, 0);
        add("percentage", "PERCENTAGE", "10", 10, 300, 10);
        add("percentage with a comma", "PERCENTAGE", "12,5", 12.5, 375, 12.5);
        add("percentage above 100", "PERCENTAGE", "150", 150, 3000, 100);
        add("percentage negative", "PERCENTAGE", "-5", -5, 0, 0);
        add("percentage unreadable", "PERCENTAGE", "abc", 0, 0, 0);
        add("none with a value", "NONE", "300", 300, 0, 0);
    }

    // The row under test.
    static DiscountCase row()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(double, discount);
        QFETCH(double, sent);
        return { type, typed, value, discount, sent };
    }
};
