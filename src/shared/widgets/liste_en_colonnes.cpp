#include "shared/widgets/liste_en_colonnes.h"

#include "shared/widgets/colonnes_de_cartes.h"

#include <QEvent>
#include <QScrollBar>

namespace {
constexpr int estimatedRowHeight = 64;
}

ListeEnColonnes::ListeEnColonnes(
    int itemCount, std::function<QWidget*(int)> itemBuilder, Options options, QWidget* parent)
    : QScrollArea(parent),
      m_itemCount(qMax(0, itemCount)),
      m_builder(std::move(itemBuilder)),
      m_options(options),
      m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_options.scrolling);
    setWidget(m_canvas);
    m_canvas->installEventFilter(this);
    for (QWidget* part : { m_options.header, m_options.footer }) {
        if (part) {
            part->setParent(m_canvas);
            part->show();
        }
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListeEnColonnes::relayout);
}

void ListeEnColonnes::setItemCount(int itemCount)
{
    m_itemCount = qMax(0, itemCount);
    if (m_options.refill)
        refillRows();
    else
        dropRows();
    relayout();
}

int ListeEnColonnes::lineCount() const
{
    const int columns = qMax(1, m_columns);
    return (m_itemCount + columns - 1) / columns + (m_options.header ? 1 : 0) + (m_options.footer ? 1 : 0);
}

QList<QWidget*> ListeEnColonnes::rowItems(int row) const
{
    QList<QWidget*> items;
    if (row < 0 || row >= m_rows.size())
        return items;
    const QLayout* layout = m_rows.at(row)->layout();
    for (int i = 0; i < m_columns; ++i)
        items.append(i < layout->count() && !layout->itemAt(i)->isEmpty() ? layout->itemAt(i)->widget() : nullptr);
    return items;
}

void ListeEnColonnes::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

bool ListeEnColonnes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::LayoutRequest)
        relayout();
    return QScrollArea::eventFilter(watched, event);
}

void ListeEnColonnes::dropRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    qDeleteAll(m_spareRows);
    m_spareRows.clear();
    m_built = 0;
}

void ListeEnColonnes::refillRows()
{
    const int rowTotal = m_columns > 0 ? (m_itemCount + m_columns - 1) / m_columns : 0;
    while (m_rows.size() > rowTotal) {
        QWidget* row = m_rows.takeLast();
        if (!m_options.park) {
            delete row;
            continue;
        }
        QLayout* layout = row->layout();
        for (int i = 0; i < layout->count(); ++i)
            parkItem(layout->itemAt(i)->widget());
        row->hide();
        m_spareRows.append(row);
    }
    m_built = 0;
    for (int row = 0; row < m_rows.size(); ++row)
        fillRow(m_rows.at(row), row);
}

void ListeEnColonnes::fillRow(QWidget* widget, int row)
{
    QLayout* layout = widget->layout();
    const int first = row * m_columns;
    const int cells = qMin(m_itemCount, first + m_columns) - first;
    while (!m_options.park && layout->count() > cells) {
        QLayoutItem* item = layout->takeAt(layout->count() - 1);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        if (i >= cells) {
            parkItem(item);
            continue;
        }
        m_options.refill(item, first + i);
        item->show();
    }
    for (int i = layout->count(); i < cells; ++i) {
        QWidget* item = m_builder(first + i);
        layout->addWidget(item);
        item->show();
    }
    m_built += cells;
}

void ListeEnColonnes::parkItem(QWidget* item)
{
    if (item->isHidden())
        return;
    item->hide();
    m_options.park(item);
}

QWidget* ListeEnColonnes::buildRow(int row)
{
    auto* widget = new QWidget(m_canvas);
    auto* layout = new CardGridLayout(widget, m_options.spacing, m_options.minColumn, m_columns);
    const int first = row * m_columns;
    for (int i = first; i < qMin(m_itemCount, first + m_columns); ++i) {
        layout->addWidget(m_builder(i));
        ++m_built;
    }
    widget->show();
    return widget;
}

void ListeEnColonnes::relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const QMargins pad = m_options.padding;
    const int width = viewport()->width();
    const int inner = qMax(0, width - pad.left() - pad.right());
    const int columns = colonnesDeCartes(inner, m_options.minColumn);
    if (columns != m_columns) {
        dropRows();
        m_columns = columns;
    }
    int y = pad.top();
    auto put = [&](QWidget* widget) {
        const int height = hauteurPour(widget, inner);
        widget->setGeometry(pad.left(), y, inner, height);
        y += height;
    };
    if (m_options.header)
        put(m_options.header);
    // Rows are built in order until the bottom of the view (and half a view more) is covered.
    const int reach = verticalScrollBar()->value() + viewport()->height() * 3 / 2;
    const int rowTotal = (m_itemCount + m_columns - 1) / m_columns;
    for (int row = 0; row < rowTotal; ++row) {
        if (row >= m_rows.size()) {
            if (y > reach) {
                const int average
                    = m_rows.isEmpty() ? estimatedRowHeight : (y - pad.top()) / qMax(1, int(m_rows.size()));
                y += average * (rowTotal - row);
                break;
            }
            if (m_spareRows.isEmpty()) {
                m_rows.append(buildRow(row));
            } else {
                QWidget* spare = m_spareRows.takeLast();
                fillRow(spare, row);
                spare->show();
                m_rows.append(spare);
            }
        }
        put(m_rows.at(row));
    }
    if (m_options.footer)
        put(m_options.footer);
    m_canvas->resize(width, y + pad.bottom());
    m_inLayout = false;
}

#include "moc_liste_en_colonnes.cpp"
