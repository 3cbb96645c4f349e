#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Leaves out of a worksheet's XML, as it streams through in pieces, the rows written without a cell
// (`<row r="7" s="3" ht="15"/>`, a million of them below a list formatted to the sheet's end) whose absence
// changes no other row's number: those followed by a row that states its own. What it cannot read for sure
// (a damaged tag, a declaration, a row inside a comment or a CDATA section) goes through unchanged.
class BlankRowFilter
{
public:
    // Appends to `out` what of `in` can be passed on now; returns the bytes left out.
    qint64 feed(QByteArrayView in, QByteArray& out);
    // The end of the stream: what was kept back to be decided goes through.
    void finish(QByteArray& out);

private:
    enum class Mode { text, cdata, comment, instruction, off };

    void passHeld(QByteArray& out);

    Mode m_mode = Mode::text;
    QByteArray m_pending; // the start of a construct the next piece completes
    QByteArray m_held; // a row without a cell and the blanks after it, until the next tag says whether it may go
};
