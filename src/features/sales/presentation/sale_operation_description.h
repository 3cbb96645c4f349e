#pragma once

#include "shared/sync/operation_descriptions.h"

// The detail line of an unsent sale on the pending operations' screen: the names of what it sold.
void describeSales(DescriptionsDOperations& descriptions);
