// Installing an application package (a gzip-compressed tar archive of one folder) and removing an installed
// application. Both end in a request to restart the instrument. UI thread only.
#pragma once

#include <string_view>

#include "scope/ui/message_ids.h"

// The package at this instrument path, chosen in the file manager. False on failure, with the message to show in
// App_InstallError; on success the instrument halts for its restart.
bool App_InstallPackage(std::string_view archive);
bool App_InstallFromFolder(std::string_view folder, std::string_view name);
Message App_InstallError();
bool App_SaveInstallList();

// The Uninstall key of the application list: acts on a removable application only.
void App_RemoveKeyHandler();
void App_RemoveSelected();
