// The menu of the Option key. Each option that is fitted adds its own key to it with Menu_RegisterKey.
#pragma once

#include "scope/seams/option_hooks.h"
