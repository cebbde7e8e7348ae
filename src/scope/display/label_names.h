// The names that the user gives to traces and stored setups. Each table is mirrored by one file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scope/acq/source.h"

struct LabelRecord {
    std::array<char, 20> characters{};  // NUL-terminated; what follows the NUL is left over from older labels
    std::int32_t length = 0;            // 0: no label, whatever the characters say

    bool empty() const { return length == 0; }
    std::string_view text() const;
    void assign(std::string_view text);  // cut to fit
};
static_assert(sizeof(LabelRecord) == 24);

// AnalogLabelTable holds the channels, the references, the stored setups and math, in this order.
inline constexpr int FirstRefLabel = 4;
inline constexpr int FirstSetupLabel = 8;
inline constexpr int MathLabel = 28;
inline constexpr int AnalogLabelCount = 29;

// DigitalLabelTable holds D0..D15 and then the bus.
inline constexpr int BusLabel = 16;

inline std::array<LabelRecord, AnalogLabelCount> AnalogLabelTable;
inline std::array<LabelRecord, BusLabel + 1> DigitalLabelTable;
inline std::array<LabelRecord, 2> AnalogViewLabelTable;

// The index in AnalogLabelTable of a channel, a reference or math.
constexpr int LabelIndexOf(TraceSource source) {
    return source == TraceSource::Math ? MathLabel : static_cast<int>(source);
}

// The labels that can stand beside a trace, in the order of their shown flags: CH1..CH4 and REF1..REF4 (by source
// code), math, D0..D15, the bus, and the two analog views of the digital channels. The setup labels have no flag.
namespace ShownLabel {
inline constexpr int Math = 8, FirstDigital = 9, Bus = FirstDigital + 16, FirstAnalogView = Bus + 1,
                     Count = FirstAnalogView + 2;
constexpr int OfTrace(TraceSource source) { return source == TraceSource::Math ? Math : static_cast<int>(source); }
}  // namespace ShownLabel

// Whether the label `label` (a ShownLabel index) is drawn beside its trace: 0 hidden, 1 shown. The flags travel with
// the setups, in the blocks they belong to: the analog ones with the reference settings, the others with the logic
// analyzer's. The texts do not; they live only in the files.
std::uint8_t& LabelShownFlags(int label);

inline constexpr std::array<std::string_view, 20> LabelPresets{
    "ACK",  "AD0",   "ADDR",   "ANALOG", "BIT", "CAS", "CLK", "CLOCK", "CLR",  "COUNT",
    "DATA", "DTACK", "ENABLE", "HALT",   "INT", "IN",  "IRQ", "LATCH", "LOAD", "NMI"};

// What the label editors offer.
inline constexpr std::string_view LabelCharacterSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.0123456789-_";

// Load a table from its file. A missing file leaves it alone; a short one replaces only the bytes it holds. The result
// is that of closing the file: 0, or -1 when closing failed; 0 also when there is no file to read.
int Label_ReadLabelNames();
int Label_ReadDigitalLabels();
int Label_ReadDigitalWaveLabels();

// Set one label and write its table's file. False when the file could not be written; the label then lasts until
// power-off. An empty text removes the label.
bool Label_WriteAnalog(int index, std::string_view text);
bool Label_WriteDigital(int index, std::string_view text);
bool Label_WriteAnalogView(int index, std::string_view text);
