#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The rows of a workbook's first worksheet that holds data, with their worksheet row numbers.
struct GrilleDeClasseur
{
    QList<QStringList> rows;
    QList<int> lineNumbers;
};

// Reads an .xlsx workbook; throws ClasseurIllisible for what is not one, or is too large once inflated.
// A worksheet or shared-strings part that is not well-formed XML, or an entry that cannot be inflated,
// throws a plain std::runtime_error.
GrilleDeClasseur lireClasseurXlsx(const QByteArray& bytes);

// The text of a numeric cell's value: the numeric-cell marker and the exact number, or the text itself
// when it is no number.
QString _nombreExact(const QString& value);

// Bounds on the work a workbook may cause.
inline constexpr qint64 maxInflatedWorkbookBytes = 64LL * 1024 * 1024;
inline constexpr qint64 maxWorkbookCells = 2'000'000;
