#pragma once

#include <QLabel>

// A status label in its colour, small and semi-bold, on the same colour at 15 %.
class StatusChip : public QLabel
{
    Q_OBJECT
public:
    StatusChip(const QString& label, const QColor& color, QWidget* parent = nullptr);

    // A new colour; the style sheet is parsed again only when it changes.
    void setColor(const QColor& color);

private:
    QColor m_color;
};
