#pragma once

#include <QDate>
#include <QString>

// A local calendar date as the API's day text: "2026-03-02".
QString texteDuJour(const QDate& date);
