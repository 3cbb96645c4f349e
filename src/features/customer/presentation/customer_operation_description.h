#pragma once

#include "shared/sync/operation_descriptions.h"

// The detail line of a customer made on this device and not sent yet: the customer's name.
void describeCustomerOperations(DescriptionsDOperations& descriptions);
