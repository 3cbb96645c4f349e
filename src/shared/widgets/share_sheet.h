#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

// The desktop's share sheet for a plain text: copy it, or hand it to WhatsApp, SMS or e-mail through
// their links. False when it cannot be opened (no navigator holds `context`).
QCoro::Task<bool> partagerTexte(QWidget* context, QString text, QString subject);
