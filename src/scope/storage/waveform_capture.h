// Fills a WaveformRecord from a live channel: its settings as the header, its whole readout as the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scope/storage/waveform_record.h"

// The record that waveform files and transfers are written from; the references follow it.
WaveformRecord& SaveWorkRecord();

// The area in which the waveform file writers build their text, a header or a piece of lines at a time, from its start:
// its length is the write cursor. It holds the longest file text that is read back, and keeps its room when it is
// cleared. UI thread only.
inline constexpr std::size_t SaveTextBufferBytes = 7'000'000;
std::string& SaveTextBuffer();

// The raw 8-bit codes of a piece of a channel's record, copied from capture memory before they are widened. UI thread
// only.
inline constexpr std::size_t SampleStagingBytes = 1'000'000;
std::span<std::uint8_t> SampleStagingBuffer();

// The header of a channel 0..3, from the record that the acquisition last made of it, for a writer that takes the
// samples from capture memory itself: outside roll mode both last-dot addresses are 1,000,000, and outside the zoom
// window both position texts "0.000s".
void Save_CaptureChannelHeader(int channel, WaveformHeader& header);

// The unit that follows a time record's sample rate in its header ("SPS" in English), in the interface language.
std::string Save_RateUnitText();

// Source 4 of a capture, after the channels 0..3.
inline constexpr int MathCaptureSource = 4;

// What a capture is for: a file or a transfer; the reference that SaveRecallSettings names as the save target, into
// which the capture goes on and which then shows it; or a Go/No-Go template, whose samples and vertical position the
// caller has put into the record already and which is kept at one screen of TemplateRecordPoints.
enum class CapturePurpose : std::uint8_t { Save = 0, Reference = 2, Template = 6 };
inline constexpr int TemplateRecordPoints = 1000;

// A channel's header and samples, at most MaxWaveformPoints of them; it waits for the acquisition thread. Or the math
// waveform as shown: dual-source or advanced math, timed by the record of its first source, with the math scale,
// position and result; the FFT with every bin that it shows and its frequency axis. False, with the record untouched,
// while math is off or has no result, and for any other source; a template's source is a channel. A capture for the
// target reference is made in `record` and is false, with the reference as it was, when the reference refuses it.
bool Save_CaptureWaveform(int source, WaveformRecord& record, CapturePurpose purpose = CapturePurpose::Save);

// Where a one-source file writer takes its record from: a fresh capture of a live source (index 0..3 the channels, 4
// the math waveform) into SaveWorkRecord, or a reference slot (index 0..3).
enum class RecordOrigin : std::uint8_t { Capture = 1, Reference = 2 };
// The record, or nothing when the capture has none.
const WaveformRecord* Save_OriginRecord(RecordOrigin origin, int index);

// The formula of advanced math, which names the source of its records; empty for the other math.
std::string Save_MathFormulaText();
