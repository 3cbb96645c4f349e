#pragma once

#include <QFrame>
#include <functional>

class QVBoxLayout;

class QMouseEvent;

// A left button released over `widget`: what taps a card, a row or a tile.
bool estUnTape(const QWidget* widget, const QMouseEvent* event);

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

// A card that runs its action when tapped.
class CarteATaper : public Carte
{
    Q_OBJECT
public:
    explicit CarteATaper(std::function<void()> tap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tap;
};
