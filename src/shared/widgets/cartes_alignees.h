#pragma once

#include <QWidget>

// Shows a list of cards with the cards' outer margin removed, so that they line up with the list's padding.
class CartesAlignees : public QWidget
{
    Q_OBJECT
public:
    explicit CartesAlignees(QWidget* list, QWidget* parent = nullptr);
};
