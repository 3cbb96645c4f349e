#pragma once

#include <QIcon>
#include <QList>
#include <QScrollArea>

class QPushButton;

// A row of chips at their natural width, one after the other; wider than its view, it scrolls sideways.
class CounterChipRow : public QScrollArea
{
    Q_OBJECT
public:
    // `name` identifies the row of chips inside the scrolling view.
    explicit CounterChipRow(const QString& name, QWidget* parent = nullptr);

    // The row's chips replaced by these; a chip's own click may be what replaces them.
    void setChips(const QList<QPushButton*>& chips);

    // A chip whose text is cut with an ellipsis; the whole text is its tooltip.
    static QPushButton* chip(const QString& text, const QIcon& icon = {});

private:
    QWidget* m_row;
};
