#pragma once

#include <QList>
#include <QWidget>

class CardGridLayout;

// Cards in one to three equal columns by the column rule; the last row keeps the cards' width.
class GrilleDeCartes : public QWidget
{
    Q_OBJECT
public:
    explicit GrilleDeCartes(
        const QList<QWidget*>& cards, int spacing = 16, int minColumn = 360, QWidget* parent = nullptr);

    int columnCount() const;

private:
    CardGridLayout* m_layout;
};
