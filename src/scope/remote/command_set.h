// The choice between the instrument's own command set and the two alternative ones.
#pragma once

#include "scope/core/system_settings.h"

void Rmt_SelectCommandSet(CommandSet set);
