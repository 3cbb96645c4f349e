#pragma once

#include <QScrollArea>

// A strip of chips that scrolls sideways without a scroll bar: with the mouse wheel (either way, or a touchpad's
// swipe), and by dragging it. A drag that starts on a chip moves the strip and does not press the chip.
class BandeDefilante : public QScrollArea
{
    Q_OBJECT
public:
    explicit BandeDefilante(QWidget* parent = nullptr);

    // Puts the chips in the strip, at their own size.
    void poserContenu(QWidget* contenu);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void suivre(QObject* objet);

    qreal m_departDuGlisser = 0;
    int m_valeurAuDepart = 0;
    bool m_presse = false;
    bool m_glisse = false;
};
