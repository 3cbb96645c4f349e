#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>

class Clock;

// A repository's sending pass: one at a time. A caller arriving while a pass runs makes it turn once more
// and waits for its end, so that what it queued meanwhile is sent before its call returns. The caller that
// started the pass gets its failure; the others do not.
class PasseUnique
{
public:
    QCoro::Task<> lancer(std::function<QCoro::Task<>()> tour);
    bool enCours() const { return m_enCours != nullptr; }
    // The end of the running pass, for a reader that waits for it (only while enCours()).
    QFuture<void> fin() const { return m_enCours->future(); }

    // A pass (see lancer), then `prevenir` when given, whatever the outcome: the screens read the device
    // again. The failure passes on.
    QCoro::Task<> lancerPuisPrevenir(std::function<QCoro::Task<>()> tour, std::function<void()> prevenir);
    // The same, started without waiting (what was just queued already shows); its failure is dropped, the
    // queue keeps what was not sent.
    void lancerSansAttendre(std::function<QCoro::Task<>()> tour, std::function<void()> prevenir = {});
    // Who keeps a pass started without waiting: by default none; an application hands it to the container,
    // which lets it end before the repository it sends for goes.
    void confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien) { m_gardien = std::move(gardien); }
    // Waits for the running pass, at most `ms` of the clock's time, so that a read holds what was just
    // recorded; the pass's failure and the time-out are ignored.
    QCoro::Task<> attendreLaFin(Clock& clock, int ms = attenteMaximaleMs);

    static constexpr int attenteMaximaleMs = 8000;

private:
    std::shared_ptr<QPromise<void>> m_enCours;
    bool m_aRefaire = false;
    std::function<void(QCoro::Task<>)> m_gardien;
};
