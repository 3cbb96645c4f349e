#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

// What the user chose when a retry by hand would send an operation that a newer one of the same record,
// already accepted by the server, has superseded.
enum class OvertakenRetryAnswer { send, abandon, closed };

// Asks, from the screen `from`, whether to send `name` anyway or abandon it.
QCoro::Task<OvertakenRetryAnswer> askOvertakenRetry(QWidget* from, QString name);
