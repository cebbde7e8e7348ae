// The commands of the simple function generator module.
#pragma once

#include "scope/remote/commands/shapes.h"
#include "scope/seams/awg_hooks.h"
