#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

// Once the server answered 2xx, it accepted the operation: keeping what its answer says on this device
// comes after, and never decides whether the operation was sent. `garder` reads the answer and writes it
// here; when it fails (an answer that cannot be read, a local write that fails), the failure is logged
// under `quoi`, `repli` (when given) records the acceptance without the answer, and nothing reaches the
// queue, which would otherwise send the operation again. An identifier that cannot be adopted
// (UnreadableServerId) is passed on: the records that name it must not be sent under any identifier.
QCoro::Task<> garderLaReponse(
    QString quoi, std::function<QCoro::Task<>()> garder, std::function<QCoro::Task<>()> repli = {});
