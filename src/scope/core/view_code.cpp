/*
 * Makes the current view an alias of its stored setting.
 */
#include "scope/core/view_code.h"

#include "scope/storage/setup/dlog_settings.h"

// Bound before dynamic initializers run, so they can use it.
constinit View& ViewCode = DlogSettings.viewCode;
