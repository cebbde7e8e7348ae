// Installing an application package (a gzip-compressed tar archive of one folder) and removing an installed
// application. Both end in a request to restart the instrument. UI thread only.
#pragma once

#include <string_view>

#include "scope/seams/script_hooks.h"
#include "scope/ui/message_ids.h"

bool App_InstallFromFolder(std::string_view folder, std::string_view name);
bool App_SaveInstallList();

// The Uninstall key of the application list: acts on a removable application only.
void App_RemoveKeyHandler();
void App_RemoveSelected();
