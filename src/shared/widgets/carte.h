#pragma once

#include <QFrame>

class QVBoxLayout;

// A card of the theme: white, flat, rounded, with a thin border and the theme's outer margin.
class Carte : public QFrame
{
    Q_OBJECT
public:
    explicit Carte(QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }

private:
    QVBoxLayout* m_body;
};
