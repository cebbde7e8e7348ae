// The menu of the APP key.
#pragma once

#include "scope/seams/app_hooks.h"
