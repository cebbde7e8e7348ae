// The menu of the zoom view, through which the VARIABLE knob works on the main window.
#pragma once

void Hor_RegisterMenus();
