// Images of the display controller's registers: channel gain, offset and inversion, persistence and layer order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scope/acq/source.h"

// ---- What the readout does to each channel's samples

struct ChannelScaling {
    std::uint32_t gain = 0;    // 14 fraction bits
    std::uint16_t offset = 0;  // as in the register
    // The share of the gain that makes the fine scale. Every channel starts at 1, so that a division by it before the
    // channel's first gain leaves the value as it is, where a ratio of 0 would divide by zero.
    float fineRatio = 1;
};

inline std::array<ChannelScaling, MaxChannels> ChannelScalingImages;

// The two finest scales are magnified 4 and 2 times; the fine scale is all in this gain.
void Hw_SetChannelDisplayGain(int channel, int scaleIndex, int finePercent);
// The display gain of a scale, magnification and fine scale together; keeps the fine scale's share of it as the
// channel's gain ratio.
float Hw_ComputeFineGain(int channel, int scaleIndex, int finePercent);
// Whether the channel's stored record must be read out with the display gain it was taken with: where it was taken
// or is shown on a magnified scale, or on the fine scale. Elsewhere the gain in force is already its own.
bool Hw_NeedsRecordedGain(int channel);
// Moves the samples by twice `position`, which is what inverting a stored record around its ground line takes.
void Hw_SetChannelDisplayOffset(int channel, int position);
// The register's 10 bits of the offset, and its image; a channel outside 0..3 is ignored.
void Hw_WriteChannelOffset(int channel, int offset);
// A channel outside 0..3, or a gain above the register's maximum, is ignored.
void Hw_WriteChannelGain(int channel, std::uint32_t gain);
// A gain in the register's form, with 14 fraction bits: truncated, and held within 32 unsigned bits.
std::uint32_t Hw_ToQ14(float x);
// A channel is inverted for a value other than 0; for InvertMaskWord the value is the whole mask, of which the register
// takes five bits. Any other bit is ignored.
inline constexpr int InvertMaskWord = MaxChannels + 1;
void Hw_SetInvertMaskBit(int bit, unsigned value);
void Hw_WriteInvertMask();
// A channel outside 0..3 leaves the value as it is.
std::int32_t Hw_DivideByGainRatio(std::int32_t value, int channel);

// The gain ratio in the form a raw 32-bit word carries it, as the saved images hold it.
void Hw_SetChannelGainRatio(int channel, std::uint32_t ratioBits);

using ChannelGainImages = std::array<std::uint32_t, MaxChannels>;
using ChannelOffsetImages = std::array<std::uint16_t, MaxChannels>;
using ChannelGainRatios = std::array<float, MaxChannels>;
void Hw_SaveChannelGainImages(ChannelGainImages& gains);
void Hw_SaveChannelOffsetImages(ChannelOffsetImages& offsets);
void Hw_SaveChannelImagesB(ChannelGainRatios& ratios);

// Puts back the gains and offsets that were in force when it was made, after a stored record was read with its own.
class SavedChannelScaling {
public:
    SavedChannelScaling();
    SavedChannelScaling(const SavedChannelScaling&) = delete;
    ~SavedChannelScaling();

private:
    ChannelGainImages gains_;
    ChannelOffsetImages offsets_;
    ChannelGainRatios ratios_;
};

// ---- Persistence. The channels share one word, math has one, and the references share one.

struct PersistenceImages {
    std::uint16_t channels = 0;  // the display controller's persistence register
    std::uint16_t math = 0;
    std::uint16_t references = 0;
    bool mathEnabled = false;
    unsigned referencesEnabled = 0;
};

inline PersistenceImages DisplayCtrlImages;

enum class DisplayCtrlField { Infinite, Off, Decay, WholeWord };

// Any channel stands for all four. Only the channels have a decay.
void Hw_SetDisplayCtrlBit(TraceSource source, DisplayCtrlField field, unsigned value);
void Hw_ApplyDisplayCtrl(TraceSource source);
// Math and the references only.
void Hw_SetSourceEnableImage(TraceSource source, bool on);
// The channels' persistence flags (infinite, off) in the form that math and the references take as a whole word.
unsigned Hw_ChannelDrawMode();

inline constexpr int PersistenceTimeChoices = 9;  // 16 ms .. 4 s
// A choice that is not a time leaves the text as it was, and has the code 0.
void Hw_FormatPersistenceText(int choice, std::string& text);
int Hw_PersistenceDecayCode(int choice);

// ---- Layers

// Puts a source at a position of the stacking order and returns the next position, or -1 when it has no layer of its
// own (the references share that of the first).
int Hw_SetLayerOrderCode(TraceSource source, int position);
void Hw_WriteLayerOrder();

// Layers 0..3 are the references.
inline constexpr int MathLayer = 4;
// Also brings the layer to the front and has the acquisition thread draw or clear a reference.
void Hw_SetTraceLayerEnable(int layer, bool on);
void Hw_SetLayerEnableBit(int layer, bool on);
