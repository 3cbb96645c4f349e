#pragma once

#include "core/time/clock.h"

#include <QObject>

class QWidget;
#include <functional>

// Reloads a screen every `periodeMs` while the application is in front and the screen is watched, and at
// once when the application comes back to the front.
class RelectureAutomatique : public QObject
{
    Q_OBJECT
public:
    RelectureAutomatique(std::function<void()> relire, std::function<bool()> estVisible, Clock& clock = Clock::system(),
        int periodeMs = 120000, QObject* parent = nullptr);
    ~RelectureAutomatique() override;
    // Reloads `ecran`, which owns it, while it is the screen watched in its navigator.
    static RelectureAutomatique* pourLEcran(
        QWidget* ecran, std::function<void()> relire, Clock& clock, int periodeMs = 120000);

    void demarrer();
    void arreter();
    bool estDemarree() const { return m_timer != nullptr; }

public slots:
    // A change of the application's state, as the application reports it.
    void surEtatApplication(Qt::ApplicationState state);

private:
    void siRegarde();

    std::function<void()> m_relire;
    std::function<bool()> m_estVisible;
    Clock& m_clock;
    int m_periode;
    ClockTimer* m_timer = nullptr;
    Qt::ApplicationState m_etat;
    QMetaObject::Connection m_abonnement;
};
