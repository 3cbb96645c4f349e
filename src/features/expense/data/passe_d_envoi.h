#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>

// A pass in progress that every caller awaits together.
class PasseEnCours : public QObject
{
    Q_OBJECT
public:
    bool finie = false;
    std::exception_ptr echec;

signals:
    void terminee();
};

// The sending pass of a repository that sends its own queued operations at once after recording them: one
// pass at a time, shared by every caller; a request made while it runs makes it turn once more.
class PasseDEnvoi
{
public:
    // `rejouer`: one turn over the due operations; `prevenir`: tells the screens a pass ended.
    PasseDEnvoi(std::function<QCoro::Task<>()> rejouer, std::function<void()> prevenir, Clock& clock);

    // The pass in progress, or a new one.
    QCoro::Task<> flushPending();
    // Starts a pass (or asks the running one for one more turn) without waiting; its failure is ignored.
    void envoyerSansAttendre();
    // Waits for a running pass, at most 8 seconds; its failure and the time-out are ignored.
    QCoro::Task<> attendreLEnvoiEnCours();
    bool enCours() const { return m_envoiEnCours != nullptr; }
    // Who keeps a pass started without waiting: by default none; the application hands it to the container,
    // which lets it end before the repository it sends for goes.
    void confierLesEnvoisA(std::function<void(QCoro::Task<>)> gardien);

    static constexpr int attenteMaximaleMs = 8000;

private:
    QCoro::Task<> envoyerMaintenant();
    QCoro::Task<> rejouerJusquAuBout(std::shared_ptr<PasseEnCours> passe);

    std::function<QCoro::Task<>()> m_rejouer;
    std::function<void()> m_prevenir;
    Clock& m_clock;
    std::shared_ptr<PasseEnCours> m_envoiEnCours;
    bool m_aRenvoyer = false;
    std::function<void(QCoro::Task<>)> m_gardien;
};
