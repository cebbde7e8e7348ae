// The Utility menu with its own pages: language, system, date and time, probe compensation, user settings.
#pragma once

void Sys_RegisterUtilityMenus();
