#pragma once

#include <QWidget>

class ParticleBurst;
class ParticleBurstController;
class ProviderContainer;
struct ParticleEmitter;

// Greets a new owner after sign-up, with two bursts of paper from the bottom corners, then leads to the shops.
class WelcomeScreen : public QWidget
{
    Q_OBJECT
public:
    // Both texts already trimmed.
    WelcomeScreen(
        ProviderContainer& container, const QString& shopName, const QString& firstName, QWidget* parent = nullptr);

    // The three emitters of one corner, fanned around `aim` (a screen angle).
    static QList<ParticleEmitter> emitters(QPointF anchor, double aim);

    ParticleBurstController* controller() const { return m_controller; }
    ParticleBurst* burst() const { return m_burst; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& m_container;
    ParticleBurstController* m_controller;
    ParticleBurst* m_burst;
    bool m_started = false;
};
