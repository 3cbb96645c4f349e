#pragma once

#include "design/app_typography.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

// The articles of a receipt, drawn by one widget: a category's title, then each article's name and amount, and
// under it its quantity × unit price and serial numbers. A cart of 40 articles would otherwise build some 160
// labels, each styled apart, while the receipt opens.
class ReceiptLinesView : public QWidget
{
    Q_OBJECT
    // Every text it draws, a line each, as labels would give theirs.
    Q_PROPERTY(QString drawnText READ drawnText)
public:
    explicit ReceiptLinesView(QWidget* parent = nullptr);

    void addTitle(const QString& text);
    // A name on the left, its amount on the right.
    void addLine(const QString& label, const QString& amount);
    // A small grey line under the article.
    void addNote(const QString& text);

    QString drawnText() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item
    {
        TextRole role;
        QColor colour;
        QString left;
        QString right;
    };
    // Each item's rectangle for `width`, top to bottom; worked out once per width and set of items.
    const QList<QRect>& layoutFor(int width) const;

    QList<Item> m_items;
    mutable QHash<int, QList<QRect>> m_laidOut; // by width
};
