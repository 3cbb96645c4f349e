#pragma once

#include <QLabel>

// A status label in its colour, small and semi-bold, on the same colour at 15 %.
class StatusChip : public QLabel
{
    Q_OBJECT
public:
    StatusChip(const QString& label, const QColor& color, QWidget* parent = nullptr);
};
