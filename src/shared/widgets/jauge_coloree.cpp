/*
 * Paints a track over the whole widget and the level on top of it, both as rounded bars. The level
 * is held between 0 and 1.
 */
#include "shared/widgets/jauge_coloree.h"

#include <QPainter>
#include <algorithm>

JaugeColoree::JaugeColoree(double niveau, const QColor& fond, const QColor& couleur, int hauteur, QWidget* parent)
    : QWidget(parent), m_niveau(std::clamp(niveau, 0.0, 1.0)), m_fond(fond), m_couleur(couleur)
{
    setFixedHeight(hauteur);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void JaugeColoree::setNiveau(double niveau, const QColor& couleur)
{
    m_niveau = std::clamp(niveau, 0.0, 1.0);
    m_couleur = couleur;
    update();
}

void JaugeColoree::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF piste = rect();
    // Half the height makes the ends half circles.
    const qreal rayon = piste.height() / 2;
    painter.setBrush(m_fond);
    painter.drawRoundedRect(piste, rayon, rayon);
    // A level of 0 leaves the track bare.
    if (m_niveau <= 0)
        return;
    // The level's width is its share of the track: 0.25 of 200 pixels gives 50.
    painter.setBrush(m_couleur);
    painter.drawRoundedRect(QRectF(piste.topLeft(), QSizeF(piste.width() * m_niveau, piste.height())), rayon, rayon);
}
