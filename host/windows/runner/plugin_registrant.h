#pragma once

#include "zelvora_engine.h"

// Registers every platform plugin the application uses, each once, under its own name.
void RegisterPlugins(ZelvoraEngineRef engine);
