// The ring of system pages of the Utility menu, and the user and education pages that a key sequence opens.
// The calibration code adds the keys of the service levels to the system pages.
#pragma once

void Sys_RegisterSystemPages();
