#pragma once

#include <QString>
#include <QTest>

// The sums in words that every document writing one is checked against: the columns "amount", "currency" and
// "words", with the rows all documents share; a test adds its own rows after them.
inline void amountInWordsTable()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("words");
    QTest::newRow("one franc") << 1.0 << QStringLiteral("XAF") << QStringLiteral("Un franc CFA.");
    QTest::newRow("two francs") << 2.0 << QStringLiteral("XOF") << QStringLiteral("Deux francs CFA.");
}
