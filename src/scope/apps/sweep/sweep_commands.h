// The remote commands of the frequency-response application.
#pragma once

#include "scope/remote/commands/shapes.h"
#include "scope/seams/sweep_hooks.h"
