#pragma once

#include <QIcon>
#include <QList>
#include <QScrollArea>

class QPushButton;

// A row of chips at their natural width, one after the other; wider than its view, it scrolls sideways under
// the wheel or a drag, with no scroll bar of its own. Rebuilt (after a scan, a sale), it starts at its first chip.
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

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_row;
};
