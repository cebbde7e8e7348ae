// The pop-up in which a filter's cut-off is edited digit by digit.
#pragma once

void Chan_CreateFreqPopup();
void Chan_UpdateFreqPopup();
