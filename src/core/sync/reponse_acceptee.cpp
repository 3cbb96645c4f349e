#include "core/sync/reponse_acceptee.h"

#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/network_failure.h"

#include <QDebug>

namespace {

QCoro::Task<bool> essayer(const QString& quoi, const std::function<QCoro::Task<>()>& etape)
{
    try {
        auto running = etape(); // named: GCC 12 destroys co_await temporaries twice inside try
        co_await std::move(running);
        co_return true;
    } catch (const UnreadableServerId&) {
        // Nothing may name the record by that id: the creation stays queued, answered badly.
        throw;
    } catch (...) {
        qDebug().noquote() << quoi + QStringLiteral(" : accepté par le serveur, réponse non gardée (")
                + describeSyncFailure(std::current_exception()) + QLatin1Char(')');
    }
    co_return false;
}

} // namespace

QCoro::Task<> garderLaReponse(QString quoi, std::function<QCoro::Task<>()> garder, std::function<QCoro::Task<>()> repli)
{
    auto keeping = essayer(quoi, garder);
    if (co_await std::move(keeping) || !repli)
        co_return;
    auto recording = essayer(quoi, repli);
    co_await std::move(recording);
}
