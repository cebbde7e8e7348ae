// The generator's soft-key menus.
#pragma once

void Awg_RegisterMenus();
