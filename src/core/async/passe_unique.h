#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>

class Clock;

// A pass (a repository's sending pass, a refresh) that runs one at a time. What a call arriving while a pass
// runs does is its mode; by default the running pass turns once more.
class PasseUnique
{
public:
    enum class IfRunning {
        // The running pass turns once more and the call waits for its end, so that what it queued meanwhile
        // is sent before it returns. The caller that started the pass gets its failure; the others do not.
        RunAgainOnce,
        // The call waits for the running pass and gets its outcome, failure included.
        Join,
        // The call returns at once.
        Drop,
        // A pass of the call's own, started once the running one ends whatever its outcome; the calls that
        // join meanwhile join this one.
        RunAfter,
    };

    QCoro::Task<> lancer(std::function<QCoro::Task<>()> tour, IfRunning mode = IfRunning::RunAgainOnce);
    // The same for a pass that gives a result, shared by the calls that join it (a mode other than Drop).
    template <typename T> QCoro::Task<T> lancer(std::function<QCoro::Task<T>()> tour, IfRunning mode);
    bool enCours() const { return m_enCours != nullptr; }
    // The end of the running pass, for a reader that waits for it (only while enCours()).
    QFuture<void> fin() const;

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
    struct Passe;
    using Resultat = std::shared_ptr<void>;

    // The result of the pass the call ran or joined; null when the call was dropped.
    QCoro::Task<Resultat> passer(std::function<QCoro::Task<Resultat>()> tour, IfRunning mode);

    std::shared_ptr<Passe> m_enCours;
    std::function<void(QCoro::Task<>)> m_gardien;
};

template <typename T> QCoro::Task<T> PasseUnique::lancer(std::function<QCoro::Task<T>()> tour, IfRunning mode)
{
    std::function<QCoro::Task<Resultat>()> tourGarde = [tour = std::move(tour)]() -> QCoro::Task<Resultat> {
        auto passe = tour();
        co_return std::make_shared<T>(co_await std::move(passe));
    };
    auto passe = passer(std::move(tourGarde), mode);
    const Resultat resultat = co_await std::move(passe);
    // A copy: the callers that joined the pass share its result.
    T copie = *std::static_pointer_cast<T>(resultat);
    co_return copie;
}
