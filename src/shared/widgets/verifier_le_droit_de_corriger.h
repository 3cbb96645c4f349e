#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Before a screen opens a correction of stock: true when `refus` gives no refusal; otherwise the
// refusal is shown for 6 seconds (while the screen is still there) and the answer is false.
QCoro::Task<bool> verifierLeDroitDeCorriger(QWidget* screen, QCoro::Task<std::optional<QString>> refus);
