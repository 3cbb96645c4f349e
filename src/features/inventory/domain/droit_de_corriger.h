#pragma once

#include <QCoroTask>
#include <functional>

class SessionStore;

// Reloads the signed-in user's identity from the server; true only when the server answered.
using RelectureDeLIdentite = std::function<QCoro::Task<bool>()>;
// Answers whether the signed-in user may correct stock now.
using VerificationDuDroitDeCorriger = std::function<QCoro::Task<bool>()>;

// Owners and shop managers may always correct stock; anyone else only with `mayAdjustStock` true, judged
// again after one identity refresh when not. Fails closed: no or an unreadable session, and any failure,
// refuse. A flag that the server does not send at all allows: such a server predates the right.
QCoro::Task<bool> peutCorrigerLeStock(SessionStore& session, RelectureDeLIdentite refresh);
