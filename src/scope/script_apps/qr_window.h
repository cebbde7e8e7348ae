// The QR-code page of the utility menus: up to six codes with captions from the instrument's identity record, in two
// banks. UI thread only.
#pragma once

#include <string_view>

#include "scope/seams/script_hooks.h"

// Side keys 1 and 2 of the page choose the bank.
void App_QrBankKey(int key);
// The side in pixels of the code of this text, or -1 when it cannot be encoded.
int App_QrEncode(std::string_view text);

void App_RegisterQrMenu();
