#pragma once

#include <QLayout>
#include <QList>

// How many columns a width holds: one per whole `minimum`, at least 1 and at most 3.
int colonnesDeCartes(double width, double minimum = 360);

// Places its widgets in rows of equal columns (the column rule unless the count is fixed), with `spacing`
// between columns, each row as high as its tallest widget (or a fixed height); each widget keeps its own height,
// aligned at the row's top.
class CardGridLayout : public QLayout
{
public:
    explicit CardGridLayout(QWidget* parent = nullptr, int spacing = 16, int minColumn = 360, int fixedColumns = 0);
    ~CardGridLayout() override;

    int columnsFor(int width) const;
    int columnCount() const { return m_columns; }
    // Every row this high, whatever its widgets want (0: as high as its tallest widget).
    void setRowHeight(int height) { m_rowHeight = height; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    // Puts `widget` in place of the item at `index`; the item taken is given back to the caller.
    QLayoutItem* replaceWidgetAt(int index, QWidget* widget);
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    int m_minColumn;
    int m_fixedColumns;
    int m_rowHeight = 0;
    mutable int m_columns = 1;
};

// The height a widget wants at a width.
int hauteurPour(const QWidget* widget, int width);
