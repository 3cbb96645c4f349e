#include "features/inventory/domain/droit_de_corriger.h"

#include "core/session/session_store.h"

#include <QDebug>

namespace {

enum class Verdict { permis, refuse, inconnu };

// The right as the stored session tells it; `inconnu` when the flag is absent for an employee.
QCoro::Task<Verdict> lireLeDroit(SessionStore& session)
{
    auto readingRole = session.role();
    const std::optional<QString> role = co_await std::move(readingRole);
    if (role == QLatin1String("OWNER") || role == QLatin1String("SHOP_MANAGER"))
        co_return Verdict::permis;
    // A missing or unknown role is an employee's.
    auto readingFlag = session.mayAdjustStock();
    const std::optional<bool> flag = co_await std::move(readingFlag);
    if (!flag)
        co_return Verdict::inconnu;
    co_return *flag ? Verdict::permis : Verdict::refuse;
}

} // namespace

QCoro::Task<bool> peutCorrigerLeStock(SessionStore& session, RelectureDeLIdentite refresh)
{
    try {
        auto signedIn = session.isLoggedIn();
        if (!co_await std::move(signedIn))
            co_return false;
        auto first = lireLeDroit(session);
        if (co_await std::move(first) == Verdict::permis)
            co_return true;
        bool answered = false;
        if (refresh) {
            try {
                auto refreshing = refresh();
                answered = co_await std::move(refreshing);
            } catch (...) {
                answered = false;
            }
        }
        auto second = lireLeDroit(session);
        const Verdict verdict = co_await std::move(second);
        co_return verdict == Verdict::permis || (verdict == Verdict::inconnu && answered);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Droit de corriger le stock refusé : ") + QString::fromUtf8(error.what());
        co_return false;
    }
}
