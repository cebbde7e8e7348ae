#include "scope/core/view_code.h"

#include "scope/apps/dlog_settings.h"

constinit View& ViewCode = DlogSettings.viewCode;
