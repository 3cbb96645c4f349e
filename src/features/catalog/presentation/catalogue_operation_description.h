#pragma once

#include "shared/sync/operation_descriptions.h"

// The detail lines of the catalogue's unsent operations on the pending operations' screen: the new product's
// name, or the product a gesture is about, with the batch's quantity or the variant's value.
void describeCatalogueOperations(DescriptionsDOperations& descriptions);
