#pragma once

#include <QWidget>

class QScrollArea;

// A page that centres its form in a box at most `maxWidth` wide, scrolling, with 24 of padding.
class CenteredFormScaffold : public QWidget
{
    Q_OBJECT
public:
    CenteredFormScaffold(QWidget* topBar, QWidget* form, int maxWidth = 400, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QScrollArea* m_scroll;
};
