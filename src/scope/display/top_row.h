// The readouts of the screen's top row: logo, record length, sample rate, date and time.
#pragma once

#include <ctime>

void Disp_PaintLogo();
void Disp_DestroyLogo();
void Disp_PaintRecordLength();
void Disp_DestroyRecordLength();
void Disp_PaintSampleRate();
void Disp_DestroySampleRate();
void Disp_PaintDateTime();
void Disp_DestroyDateTime();

// Sets the real-time clock to this local time, tells the user whether that worked and rebuilds the readout.
bool Disp_SetDateTime(const std::tm& localTime);
