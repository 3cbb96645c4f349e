#pragma once

#include <QCoroTask>
#include <functional>

class SessionStore;

// Reloads the signed-in user's identity from the server into the session; its answer is not read.
using RelectureDeLIdentite = std::function<QCoro::Task<bool>()>;
// Answers whether the signed-in user may correct stock now.
using VerificationDuDroitDeCorriger = std::function<QCoro::Task<bool>()>;

// Owners and shop managers may always correct stock; anyone else only with "mayAdjustStock" true, judged
// again after one identity refresh when not (the owner may have granted it since). Fails closed: no or an
// unreadable session, an absent, empty or unknown role, a flag absent or null, and any failure refuse.
QCoro::Task<bool> peutCorrigerLeStock(SessionStore& session, RelectureDeLIdentite refresh);
