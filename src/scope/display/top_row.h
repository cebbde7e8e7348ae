// The readouts of the screen's top row: logo, record length, sample rate, date and time.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

void Disp_PaintLogo();
void Disp_DestroyLogo();
void Disp_PaintRecordLength();
void Disp_DestroyRecordLength();
void Disp_PaintSampleRate();
void Disp_DestroySampleRate();
void Disp_PaintDateTime();
void Disp_DestroyDateTime();

// A readout of fewer than 8 characters is padded with blanks to 8; an empty one stays empty.
std::string Disp_PadRateText(std::string_view text);
std::string Disp_PadPointsText(std::string_view text);

// Sets the real-time clock to this local time, tells the user whether that worked and rebuilds the readout.
bool Disp_SetDateTime(const std::tm& localTime);
