#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The rows of a workbook's first worksheet that holds data, with their worksheet row numbers; at most
// maxImportGridRows of them. Only the columns with a title or a value are in the rows, each with its place in the
// worksheet (from 1).
struct GrilleDeClasseur
{
    QList<QStringList> rows;
    QList<int> lineNumbers;
    QList<int> columnNumbers;
};

// Reads an .xlsx workbook; throws ClasseurIllisible for what is not one, or is too large once inflated.
// A worksheet or shared-strings part that is not well-formed XML, or an entry that cannot be inflated,
// throws a plain std::runtime_error.
GrilleDeClasseur lireClasseurXlsx(const QByteArray& bytes);

// The text of a numeric cell's value: the numeric-cell marker and the exact number, or the text itself
// when it is no number.
QString _nombreExact(const QString& value);

// Bounds on the work a workbook may cause, past which it is refused; a worksheet is read no further than
// the rows the import can use.
// Inflated bytes kept: rows that hold no value are left out of it.
inline constexpr qint64 maxInflatedWorkbookBytes = 64LL * 1024 * 1024;
// Every inflated byte, blank rows included: bounds the time a workbook of 5 MiB can take.
inline constexpr qint64 maxInflatedWorkbookWork = 512LL * 1024 * 1024;
inline constexpr qint64 maxWorkbookTags
    = 24'000'000; // "<" read, across the parts: the XML reader's work, blank rows included
inline constexpr qint64 maxWorkbookCells = 1'000'000;
inline constexpr qsizetype maxSharedStrings = 500'000;
inline constexpr qsizetype maxSharedStringChars = 8 * 1024 * 1024;
// Bytes of text or blanks between two tags: far more than the 32,767 characters a cell holds.
inline constexpr qsizetype maxWorkbookTextRun = 1024 * 1024;
