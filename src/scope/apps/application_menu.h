// The menu of the APP key.
#pragma once

void App_RegisterMenus();
