// The serial buses: idle answers until they are built.
#pragma once

#include "scope/ui/menu_ids.h"

inline bool Bus_IsThresholdMenuShown() { return false; }
