#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <functional>
#include <memory>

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

private:
    std::shared_ptr<QPromise<void>> m_enCours;
    bool m_aRefaire = false;
};
