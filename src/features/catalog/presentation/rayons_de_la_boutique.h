#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QStringList>

// The rayon names a shop can choose from: its stored rayons first, then the default ones, without "Autres";
// an empty list when the stored rayons cannot be read.
QCoro::Task<QStringList> lireLesRayonsDeLaBoutique(ProviderContainer& container, QString shopId);
