// The menu of the Option key. Each option that is fitted adds its own key to it with Menu_RegisterKey.
#pragma once

void Opt_RegisterMenus();
