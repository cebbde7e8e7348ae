// The menus of the mask test.
#pragma once

void Mask_RegisterMenus();
