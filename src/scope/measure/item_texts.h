// Measured values as the short texts of the readouts and the remote replies: digits cut, not rounded, an SI prefix
// and the unit of the item.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/number_format.h"
#include "scope/measure/measure_result.h"
#include "scope/measure/unit_texts.h"
#include "scope/vertical/channel_settings.h"

// What the texts of a source need of its record.
struct SourceScale {
    bool shown = false;
    bool overRange = false;
    float voltsPerDiv = 0;  // at the probe tip
    int scaleIndex = 7;
    float probeFactor = 1;
    bool ownScale = false;      // the record's own units a division, as of math or a fine scale, stand in for the above
    std::string_view mathUnit;  // of a math record: its unit in place of the probe's
    MeasUnit unit = MeasUnit::Volts;
    int timebaseIndex = 0;
    float samplesPerDiv = 0;
    // The record's own interval: a spectrum's samples lie this many hertz apart. 0 for a record in time.
    float hertzPerSample = 0;
};

enum class TextForm : std::uint8_t {
    Full,
    Compact,  // the prefix letter without the unit: "1.234k"
};

// The texts of every single-source item of one source, as the measurement thread last wrote them: its amplitude,
// shoot, time, count and flicker texts, by item.
struct MeasItemTexts {
    std::array<std::string, SingleSourceItemCount> items;

    std::string& operator[](MeasItemId item) { return items[static_cast<std::size_t>(item)]; }
    const std::string& operator[](MeasItemId item) const { return items[static_cast<std::size_t>(item)]; }
};

// The text of a switched-off source. It is kept in English and translated where it is shown.
inline constexpr std::string_view NoSourceText = "Ch Off";
std::string Meas_NoSourceText();
inline constexpr std::string_view InvalidText = "?";

// The text of an item of each family: "Ch Off" for a source that is off, "?" for no value or a record over range.
// Pk-Pk to CycleArea, in the source's own unit.
std::string Meas_FormatAmplitudeText(MeasItemId item, MeasValue value, const SourceScale& scale,
                                     TextForm form = TextForm::Full);
// The shoots, the frequency, the times and the duty cycle; empty for any other item. On a spectrum the times are
// spans in hertz.
std::string Meas_FormatTimeOrPercentText(MeasItemId item, MeasValue value, const SourceScale& scale,
                                         TextForm form = TextForm::Full);
// The flicker items: three digits and a blank.
std::string Meas_FormatFlickerText(MeasValue value, const SourceScale& scale);

// Appends the unit of the item's family in the prefix step `prefix` (of "ns".."s", of "mHz".."GHz", or "%"); the
// text of other items stays as it is.
void Meas_AppendItemUnit(std::string& text, int prefix, MeasItemId item);

// The texts of the count, delay and phase items, into `destination`: "Ch Off" for a source that is off (either of a
// pair), "?" for no value or a record over range. `scale` is the first source's; of a pair it is shown only when both
// are, and over range when either is. A count outside the count items is "?". A delay is one of the eight, by its
// index from the first; the phase has index 0 only, and another index leaves `destination` as it was.
void Meas_FormatCountText(std::string& destination, MeasItemId item, MeasValue count, const SourceScale& scale);
void Meas_FormatDelayText(std::string& destination, int index, MeasValue samples, const SourceScale& scale,
                          TextForm form = TextForm::Full);
void Meas_FormatPhaseText(std::string& destination, int index, MeasValue degrees, const SourceScale& scale,
                          TextForm form = TextForm::Full);

// The text of any item by its id into `destination`: one source's items, a digital channel's timing (whose source is
// shown when the channel is on), or a delay or phase whose first source this is. Counts are whole numbers. An id
// beyond the phase leaves `destination` as it was.
void Meas_FormatItemText(std::string& destination, MeasItemId item, MeasValue value, const SourceScale& scale,
                         TextForm form = TextForm::Full);

// The voltmeter's frequency and duty texts, from a frequency in hertz and a duty in percent: the frequency with five
// digits, the duty with one decimal. Other items give no text.
std::string Meas_FormatVoltmeterText(MeasItemId item, MeasValue value, const SourceScale& scale,
                                     TextForm form = TextForm::Full);

// The physical value: volts or amperes, seconds, hertz, volt-seconds; percent, degrees and counts as they are. None
// for the flicker and digital items, which have no scaled form.
MeasValue Meas_ScaleResultItem(MeasItemId item, MeasValue value, const SourceScale& scale);

// The prefix index from which a frequency text of this timebase starts: its group counts in ns, us, ms or s, so a
// frequency in cycles a division is in GHz, MHz, kHz or Hz.
int Meas_FrequencyUnitStep(int timebase);

// The digits of a frequency readout: four significant digits, rounded, in a field of `width`, and the prefix index,
// from `base`, within 0..5 (1 for zero). Cut after width + 1 characters, width + 2 with a minus.
SiMantissa Meas_FormatFourDigits(float value, int width, int base);

// At most five characters, six with a minus, and no point at the end.
std::string Meas_CutToFiveChars(std::string text);
