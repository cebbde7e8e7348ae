// The overview: a long record thinned to a million samples in AcqOverviewStream, for search, bus decoding and the FFT.
#pragma once

#include <cstdint>
#include <span>

#include "base/flags.h"
#include "scope/acq/sample_record.h"
#include "scope/hw/streams.h"

// Where the samples of the overview lie in the record, written with them.
inline MemoryPlace AcqOverviewPlace;

// With a fresh record: reads its overview if somebody has asked for one, about once a second.
void Acq_ServeOverviewRequest(const SegmentRecord& record, unsigned channels);

// Reads the overview of the stored record, as it was acquired. Acquisition thread only.
void Acq_SyncChannelFrontEnd(unsigned channels);

// The acquisition's state word, whose bits are set from start-up on.
enum class AcqStateBit : std::uint16_t {
    Started = 0x1,
    // The board keeps the whole record readable beside the zoom window's half-length readout, so that the FFT of the
    // zoom view can transform all of it.
    WholeRecordReadable = 0x2,
    // The selection of the math stage follows the math type: a formula is evaluated every turn while it is the type.
    StageFollowsMathType = 0x4,
};
inline FlagWord<AcqStateBit> AcqStateWord{AcqStateBit::Started | AcqStateBit::WholeRecordReadable |
                                          AcqStateBit::StageFollowsMathType};
inline bool Acq_WholeRecordReadable() { return AcqStateWord.test(AcqStateBit::WholeRecordReadable); }

// The samples a channel's whole record holds: those of the readout, or twice them where the zoom view halves it.
int Acq_WholeRecordLength();

// Reads one channel's stored record whole, as it was acquired, at the full rate; empty when there is none to read
// (no data, or a roll record). Acquisition thread only; the samples stay until the next call.
std::span<const std::uint8_t> Acq_ReadWholeRecord(int channel);

// Forgets which records search and decoding have seen, so that the next look at any of them reads it again.
void Acq_ClearSourceStamps();

// The digital-update word: whether the overview of the stored record is due, and the channel whose record stands for
// the others. Acquisition thread only.
inline constexpr std::uint32_t DigitalRereadDue = 0x8;
inline constexpr int DigitalUpdateChannelShift = 30;
inline std::uint32_t AcqDigitalUpdateWord = 0;
constexpr int DigitalUpdateChannel(std::uint32_t word) { return static_cast<int>(word >> DigitalUpdateChannelShift); }

// Whether search or decoding is on and has not seen the stored record yet; its overview is then due, and the
// digital-update word says so.
bool Acq_CheckDigitalReread();

// Reads the overview if it is due: of every channel, since search and the decoders read the overview of each channel
// they use (an I2C bus takes two), and the channel named in the word only stands for the others in the check.
void Acq_RereadDigitalSegment();
