#pragma once

#include <QCoroTask>

class ProviderContainer;
class QWidget;

// Before a screen opens a stock correction: true when the user may go on; otherwise the refusal is shown
// for 6 seconds (while the screen is still there) and the answer is false.
QCoro::Task<bool> verifierLeDroitDeCorriger(QWidget* screen, ProviderContainer& container);
