// The reply to *IDN?, kept apart from the system information so that any thread can give it at any time.
#pragma once

#include <string>

// "maker,model,serial number,firmware version"
std::string Scpi_Identification();

// On the UI thread, at start-up and whenever one of the four changes.
void Rmt_UpdateIdentification();
