#pragma once

#include "shared/sync/operation_descriptions.h"

// The detail line of an unsent stock movement on the pending operations' screen: its product and what it
// did ("Riz — 3 ajoutés", "compté : 7").
void describeStockMovements(DescriptionsDOperations& descriptions);
