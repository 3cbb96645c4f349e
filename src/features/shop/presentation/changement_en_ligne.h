#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

// Runs a change that needs the server and tells the user how it went, while `screen` is shown: a snack bar
// with `succes`, or a red one with the server's "message" (else a fixed sentence saying the change needs the
// network). True when the change went through and the screen is still shown.
QCoro::Task<bool> changementEnLigne(QWidget* screen, std::function<QCoro::Task<>()> changement, QString succes);
