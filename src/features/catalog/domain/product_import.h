#pragma once

#include "platform/errors/app_errors.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The role of one column of a product list; the order is the order of the column menu's values.
enum class ImportColumn {
    ignore,
    name,
    salePrice,
    purchasePrice,
    stock,
    minStock,
    barcode,
    category,
    unit,
    variant1,
    variant2,
    weight,
    rate,
    description,
    wholesalePrice,
    wholesaleMinQuantity,
    expiryDate,
};

// The French title of a role, shown in the column menu and written in the template's header row.
QString titreDeColonne(ImportColumn column);
// The value's own name ("salePrice"), used in control names.
QString nomDeColonne(ImportColumn column);

// A product list read into rows, the header row set apart.
struct ImportTable
{
    QList<QStringList> rows; // at most maxImportRows
    QList<int> lineNumbers;
    bool hasHeader = false;
    int headerLine = 1; // the header's line in the file: lines above it were left aside
    // The columns with a title or a value in a row kept, in their order; empty ones are dropped.
    QList<ImportColumn> columns;
    QList<int> columnNumbers; // each column's place in the file, from 1
    bool truncated = false;
    QStringList headers; // trimmed, markers removed; empty without header
};

inline constexpr int maxImportRows = 5000;
// Columns with a title or a value that a person can still match one by one on the check screen.
inline constexpr int maxImportColumns = 60;
inline constexpr qsizetype maxImportFileBytes = 5'242'880;
// The header row is looked for in the first rows of a list, below a title line or two.
inline constexpr int maxHeaderSearchRows = 10;
// The rows of a grid that the table can use: a header among the first rows, the data rows it keeps, and one
// more to know that the list was cut. Readers stop there.
inline constexpr int maxImportGridRows = maxHeaderSearchRows + maxImportRows + 1;

// Put by the workbook reader in front of the value of a numeric cell: the parsers read such a text as a
// machine number, and it is removed from every text shown.
inline constexpr QChar numericCellMarker = QChar(0x2060);

// An unreadable workbook or product file; the message is shown as it is.
class ClasseurIllisible : public AppError
{
public:
    using AppError::AppError;
};

// The cell's text without numeric-cell markers.
QString texteDeCellule(const QString& text);

// Lower case, accents dropped, anything but letters and digits made spaces, runs of spaces made one.
QString _fold(const QString& text);
std::optional<ImportColumn> _columnForTitle(const QString& title);
// Throws ClasseurIllisible when more than maxImportColumns columns hold a title or a value. `columnNumbers` gives
// each grid column's place in the file (from 1) when it is not its index plus one (a workbook's grid).
ImportTable parseImportCells(
    const QList<QStringList>& grid, const QList<int>& lineNumbers, const QList<int>& columnNumbers = {});
// Refuses a list with more filled columns than a person can match one by one.
void refuseTooManyColumns(qsizetype filled);

// The header row of a grid: where it is, the role of each of its cells and how many have one.
struct HeaderRow
{
    qsizetype index = 0;
    QList<std::optional<ImportColumn>> roles;
    qsizetype titled = 0;
};
// The row of the first rows with the most recognised titles, below title lines and empty rows; none when the
// list begins with products.
std::optional<HeaderRow> findHeaderRow(const QList<QStringList>& grid);

std::optional<double> parseImportNumber(const QString& text);
std::optional<QDate> parseImportDate(const QString& text);
std::optional<double> parseImportWeight(const QString& text);
std::optional<QString> uniteDepuisTexte(const QString& text);

// Pasted text or a text file: separator given by a first line "sep=;" or found from the lines, else free text
// (name, price, stock). Throws ClasseurIllisible as parseImportCells does.
ImportTable parseImportText(const QString& text);
// A chosen file: a workbook when it looks like one, else text (UTF-8, UTF-16 or UTF-32 with its byte-order
// mark, else Windows-1252). Throws ClasseurIllisible, also for bytes that are no text.
ImportTable lireFichierDeProduits(const QString& fileName, const QByteArray& bytes);
