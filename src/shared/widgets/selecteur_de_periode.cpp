/*
 * Writes month titles and draws a band whose two chevrons pass a step of -1 or +1 to a callback.
 * The band holds no period of its own: a click changes nothing on it, and whoever handles the step
 * sets the new title and whether a further step forward is allowed.
 */
#include "shared/widgets/selecteur_de_periode.h"

#include "core/formatting/date_format.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

QString libelleDuMoisAffiche(const QDate& jour)
{
    QString nom = nomDuMois(jour.month());
    // Only the first letter is raised, and the name must not be empty since its first character is
    // read.
    nom[0] = nom.at(0).toUpper();
    return nom + QLatin1Char(' ') + QString::number(jour.year());
}

QString libelleDuMoisAffiche(const QDateTime& instant)
{
    // The local date decides the month: 31 July at 22:30 UTC is already August in a zone two hours
    // ahead.
    return libelleDuMoisAffiche(instant.toLocalTime().date());
}

SelecteurDePeriode::SelecteurDePeriode(const QString& titre, std::function<void(int)> surPas, bool peutAvancer,
    const QString& aidePrecedent, const QString& aideSuivant, QWidget* parent)
    : QFrame(parent), m_titre(new QLabel(titre)), m_suivant(new QToolButton)
{
    setObjectName(QStringLiteral("selecteur-periode"));
    auto* precedent = new QToolButton;
    precedent->setObjectName(QStringLiteral("periode-precedente"));
    precedent->setIcon(appIcon(AppIcon::chevronLeft, AppColors::onSurface));
    precedent->setToolTip(aidePrecedent);
    precedent->setAccessibleName(aidePrecedent);
    m_suivant->setObjectName(QStringLiteral("periode-suivante"));
    m_suivant->setIcon(appIcon(AppIcon::chevronRight, AppColors::onSurface));
    m_suivant->setToolTip(aideSuivant);
    m_suivant->setAccessibleName(aideSuivant);
    m_titre->setObjectName(QStringLiteral("periode-titre"));
    m_titre->setAlignment(Qt::AlignCenter);
    m_titre->setFont(AppTypography::font(16, 700));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(precedent);
    layout->addWidget(m_titre, 1);
    layout->addWidget(m_suivant);
    // Each chevron keeps its own copy of the callback, which may be empty; a click then does
    // nothing.
    connect(precedent, &QToolButton::clicked, this, [surPas] {
        if (surPas)
            surPas(-1);
    });
    connect(m_suivant, &QToolButton::clicked, this, [surPas] {
        if (surPas)
            surPas(+1);
    });
    setPeutAvancer(peutAvancer);
}

void SelecteurDePeriode::setTitre(const QString& titre)
{
    m_titre->setText(titre);
}

QString SelecteurDePeriode::titre() const
{
    return m_titre->text();
}

void SelecteurDePeriode::setPeutAvancer(bool peutAvancer)
{
    m_suivant->setEnabled(peutAvancer);
}

void SelecteurDePeriode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A one-pixel line is centred on its path, so the half-pixel inset keeps it whole inside the
    // widget: at a width of 200 the path runs from 0.5 to 199.5 and the line covers 0 to 200.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, AppColors::surface);
    painter.setPen(QPen(AppColors::outlineVariant, 1));
    painter.drawPath(path);
}

SelecteurDeMois::SelecteurDeMois(const QDate& mois, std::function<void(int)> surPas, bool peutAvancer, QWidget* parent)
    : SelecteurDePeriode(libelleDuMoisAffiche(mois), std::move(surPas), peutAvancer, QStringLiteral("Mois précédent"),
        QStringLiteral("Mois suivant"), parent)
{
}

// Only the title follows the month; the next chevron keeps its state until setPeutAvancer is
// called.
void SelecteurDeMois::setMois(const QDate& mois)
{
    setTitre(libelleDuMoisAffiche(mois));
}

#include "moc_selecteur_de_periode.cpp"
