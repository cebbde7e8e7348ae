// The transfer of a channel's record to a remote client: a keyed header and a block of samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "scope/acq/code.h"
#include "scope/remote/interface.h"

// The facts about a record that its header states.
struct TransferHeader {
    int channel = 0;  // 0..3
    bool shown = false;
    int length = 0;         // samples
    int triggerSample = 0;  // index of the trigger in the record
    int triggerFraction = 0;
    float voltsPerDiv = 0;  // at the probe tip
    float probeFactor = 1;
    int probeType = 0;
    int position = 0;  // codes of the ground line above the centre
    int timebaseIndex = 0;
    double horizontalPosition = 0;  // s
    double samplePeriod = 0;        // s
    std::string label;
    std::string triggerLevel;  // the level's readout
    int interpolation = 1;     // of the display record: 0 equivalent time, 1 real time, above that the sin(x)/x factor
};

// The header text, from "Format," to "Waveform Data;" and its line feed.
std::string ScpiCmd_BuildWaveformHeader(const TransferHeader& header);

// Samples as the block carries them: each code less the ground line, as a signed 16-bit word, high byte first.
void ScpiCmd_PackSamples(std::span<const Code> samples, int groundCode, std::span<char> out);
void ScpiCmd_PackRawSamples(std::span<const std::uint8_t> samples, int groundCode, std::span<char> out);

// The reply of ACQuire<n>:MEMory? for channel 0..3. The longest record is read from acquisition memory, for which a
// running acquisition stops and then runs again.
void ScpiCmd_SendChannelMemory(RemoteInterface& remote, int channel);
