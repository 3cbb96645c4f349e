#pragma once

#include <QColor>
#include <QWidget>

// A thin level bar in the colours it is given, painted by itself: a list draws dozens of them per keystroke,
// which a progress bar with a style sheet of its own each would make slow.
class JaugeColoree : public QWidget
{
public:
    // `niveau` between 0 and 1.
    JaugeColoree(double niveau, const QColor& fond, const QColor& couleur, int hauteur = 4, QWidget* parent = nullptr);

    double niveau() const { return m_niveau; }
    void setNiveau(double niveau, const QColor& couleur);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_niveau;
    QColor m_fond;
    QColor m_couleur;
};
