#pragma once

#include <QIcon>
#include <QList>
#include <QScrollArea>

class QPushButton;

// A row of chips at their natural width, one after the other; wider than its view, it scrolls sideways under
// the wheel or a drag, with no scroll bar of its own. Given new chips (after a scan, a sale), it starts at its
// first chip.
class ChipRow : public QScrollArea
{
    Q_OBJECT
public:
    // `name` identifies the row of chips inside the scrolling view.
    explicit ChipRow(const QString& name, QWidget* parent = nullptr);

    // The row's chips replaced by these; a chip's own click may be what replaces them. Chips already in the row
    // and given again stay.
    void setChips(const QList<QPushButton*>& chips);
    // The chips placed again after their texts changed, where the row was scrolled.
    void arrange();

    // A chip whose text is cut with an ellipsis; the whole text is its tooltip.
    static QPushButton* chip(const QString& text, const QIcon& icon = {});
    // `text` cut with an ellipsis when too long, then `suffix` whole (a count).
    static void setChipText(QPushButton* chip, const QString& text, const QString& suffix = {});

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<QPushButton*> chips() const;

    QWidget* m_row;
};
