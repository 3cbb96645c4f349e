#pragma once

#include <QJsonObject>

// Keeping the device's copy of the savings overview in step with what the server answered, on the raw JSON
// of the snapshot. Pure functions: overview and movement in, new overview out.

// A movement the server accepted: listed first and counted, unless the overview already lists it (a re-sent
// entry is never counted twice).
QJsonObject fusionnerUnMouvementAccepte(const QJsonObject& overview, const QJsonObject& movement);

// A movement the server cancelled: put in place of the listed one, and taken out of the balances once; a
// movement already cancelled on the device is only replaced, so that a repeated cancel never subtracts twice.
QJsonObject fusionnerUneAnnulation(const QJsonObject& overview, const QJsonObject& movement);

// The balances with the movement added (sign +1) or taken out (sign -1), greatest "lastAt" first; an
// institution left with no movement leaves the list.
QJsonObject ajusterLesSoldes(const QJsonObject& overview, const QJsonObject& movement, int sign);
