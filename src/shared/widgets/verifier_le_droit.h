#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Before a screen opens an action not everyone may do: true when `refus` gives no refusal; otherwise the
// refusal is shown for 6 seconds (while the screen is still there) and the answer is false.
QCoro::Task<bool> verifierLeDroit(QWidget* screen, QCoro::Task<std::optional<QString>> refus);
