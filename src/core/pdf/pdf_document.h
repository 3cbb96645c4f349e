#pragma once

#include "core/pdf/pdf_block.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace pdf {

// A page's size and margins in points. A height of 0 makes the page as tall as its content (paper rolls).
struct PageFormat
{
    QSizeF size {};
    QMarginsF margins {};

    static PageFormat a4(const QMarginsF& margins = {});
    static PageFormat roll(qreal widthMm, const QMarginsF& margins = {});
    qreal contentWidth() const { return size.width() - margins.left() - margins.right(); }
};

// The header or footer of a page, built for the page's number (from 1) and the document's page count.
using PageBand = std::function<BlockPtr(int page, int pageCount)>;

// A body that flows over as many pages as it needs; each flow starts on a new page.
struct Flow
{
    PageFormat format {};
    BlockPtr body {};
    PageBand header {};
    PageBand footer {};
};

// A PDF document: flows of pages and the information every document of the application carries.
class PdfDocument
{
public:
    // The creation time is the moment of this call.
    explicit PdfDocument(QString title, std::optional<QString> author = std::nullopt);

    void add(Flow flow);
    // The PDF's bytes; a failure of the writer throws StateError, data a block cannot take ArgumentError.
    QByteArray render() const;

    const QString& title() const { return m_title; }
    const QDateTime& creationDate() const { return m_creationDate; }

private:
    QString m_title;
    std::optional<QString> m_author;
    QDateTime m_creationDate;
    QList<Flow> m_flows;
};

} // namespace pdf
