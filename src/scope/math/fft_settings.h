// The horizontal settings of the math FFT: its length mode, span and position, kept in step with the span records and
// the zoom transform; the FFT's readout texts; and the record lengths that math allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Texts of the FFT view and of the math box.
inline std::string MathScaleText;
inline std::string FftHzPerDivText;
inline std::string FftZoomHzPerDivText;
inline std::string FftPositionText;
inline std::string FftCentreText;
inline std::string FftStartText;
inline std::string FftStopText;
inline std::array<std::string, 8> FftGridLabels;
inline float FftStartFrequency = 0;
inline float FftStopFrequency = 0;

// Span factors of the 1000-point record, by span index ("1X" .. "20X"), as multipliers of its zoom grid.
inline constexpr std::array<int, 5> FftZoomSpanMultipliers{2, 4, 10, 20, 40};
inline constexpr int FftZoomSpanCount = 5;

// Modes above 9 are ignored.
void Fft_SetLengthMode(int mode);
// The transform length of the current mode.
int Fft_GetLength();
// The span and the position of the view. A stopped instrument draws the spectrum of its stopped record again for the
// new band before they return.
void Fft_SetHorizontalScale(int index);
void Fft_StepSpan(int count);
void Fft_SetHorizontalPosition(int position);
void Fft_StepPosition(int count);
// Brings the span index within what the zoom display mode allows; the caller runs the settings pass.
void Fft_LimitSpanIndex();
// The points from the spectrum's first point to the view's centre at position 0: the span's whole spectrum is
// centred on the screen.
float Fft_CentreOffset();
float Fft_GetCentreFrequency();
void Fft_SetCentreFrequency(float frequency);
// The FFT's position, frequency and grid texts; in the spectrum view those of the spectrum.
void Fft_UpdateTexts();
// The same texts from the spectrum view's settings: its position, its levels in its unit, its band.
void Fft_UpdateSpectrumTexts();
// Whether the FFT settings changed since the stopped acquisition was last transformed; clears the mark.
bool Fft_TakeChangedWhileStopped();
void Fft_NoteSettingsChanged();

// The FFT view may be entered.
bool Math_FftAvailable();
void Math_CapRecordLengthForFft();
void Math_CapRecordLength1M();
// Roll mode with math running keeps the record at 100k points, and says so.
void Math_CapRecordLength100k();
void Math_LimitRecordLength();
// Segmented memory keeps the record at 1M points at most, and the segments within what that record holds.
void Math_CapRecordLengthSegmented();
// After the record length was set by remote command: lowers it to what the views, the math, the filters and the
// acquisition mode allow, as their menus would; true when it changed.
bool Math_ApplyRecordLengthLimits();
