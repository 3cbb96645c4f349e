/*
 * Calls a reload function from a periodic timer and from the application's return to the front.
 * Both paths end in siRegarde, which checks that the screen is being looked at; neither reloads
 * before demarrer or after arreter.
 */
#include "shared/widgets/relecture_automatique.h"

#include "shared/widgets/navigator.h"

#include <QGuiApplication>

RelectureAutomatique::RelectureAutomatique(
    std::function<void()> relire, std::function<bool()> estVisible, Clock& clock, int periodeMs, QObject* parent)
    : QObject(parent),
      m_relire(std::move(relire)),
      m_estVisible(std::move(estVisible)),
      m_clock(clock),
      m_periode(periodeMs),
      m_etat(QGuiApplication::applicationState())
{
}

RelectureAutomatique* RelectureAutomatique::pourLEcran(
    QWidget* ecran, std::function<void()> relire, Clock& clock, int periodeMs)
{
    return new RelectureAutomatique(
        std::move(relire), [ecran] { return Navigator::estRegarde(ecran); }, clock, periodeMs, ecran);
}

RelectureAutomatique::~RelectureAutomatique()
{
    arreter();
}

void RelectureAutomatique::demarrer()
{
    // Dropping the previous timer and connection first keeps a repeated start from reloading
    // twice.
    arreter();
    m_abonnement
        = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &RelectureAutomatique::surEtatApplication);
    m_timer = m_clock.createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &RelectureAutomatique::siRegarde);
    m_timer->start(m_periode);
}

void RelectureAutomatique::arreter()
{
    disconnect(m_abonnement);
    if (m_timer) {
        m_timer->stop();
        // Deletion waits for the event loop, because a reload run by this timer's own timeout may
        // call arreter.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void RelectureAutomatique::surEtatApplication(Qt::ApplicationState state)
{
    m_etat = state;
    // While stopped, the state is still recorded but nothing reloads.
    if (m_timer && state == Qt::ApplicationActive)
        siRegarde();
}

void RelectureAutomatique::siRegarde()
{
    if (m_etat == Qt::ApplicationActive && m_estVisible && m_estVisible())
        m_relire();
}

#include "moc_relecture_automatique.cpp"
