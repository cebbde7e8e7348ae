/*
 * Reads and writes the calibration in the digital probe's memories and sets the threshold
 * converters of its pods, over a bus driven through registers. Transfer does one bus exchange;
 * words, blocks and the fields of LaProbeCalibration build on it. La_LoadProbeCalibration reads
 * the calibration, files it and then replaces gains and offsets whose checksum is off. It does not
 * set the converters, so La_ApplyPodThresholds has to run afterwards for the values read to take
 * effect.
 */
#include "scope/la/la_probe.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/board/la_registers.h"
#include "platform/clock.h"
#include "scope/calibration/cal_files.h"
#include "scope/calibration/cal_tables.h"
#include "scope/hw/presence.h"
#include "scope/hw/windows.h"
#include "scope/la/la_deskew_file.h"
#include "scope/seams/la_hooks.h"

// FileProbeCalibration copies its fields one behind the other without checking the room left, so
// their sum, with 4 bytes for the two checksums, has to equal the buffer's size.
static_assert(sizeof(ProbeCalibration::podGain) + sizeof(ProbeCalibration::podOffset) + ProbeBlockBytes * 2 + 4 ==
              std::tuple_size_v<decltype(LaThresholdData)>);

namespace {

namespace la = platform::la;
using namespace std::chrono_literals;

constexpr int WordsPerMemory = la::ProbeMemoryWords;
// Word numbers run on through both memories, the second's lying 25 above the first's: 14 and 39
// here, 0 and 25 for the offsets.
constexpr int ChecksumWord1 = 14, ChecksumWord2 = 39;
// The serial block must end before the checksum in word 14, so it has room for ten words, 20
// bytes.
constexpr int SerialWord1 = 4, TagWord1 = 15;
constexpr std::array PodOffsetWord{0, 2, 25, 27};  // the gain is in the word after
constexpr float GainScale = 10000;
constexpr double ThresholdSpan = 10;  // volts either side of 0 that the converter reaches
// A transfer is done within this; one that is not is given up.
constexpr auto TransferLimit = 50ms;

int BusOf(int word) { return word < WordsPerMemory ? 0 : 1; }

// One transfer: false when the bus reports an error or stays busy.
bool Transfer(int bus, int count, std::uint32_t data) {
    PeriphRegs.write(la::ProbeBusCount, count);
    PeriphRegs.write(la::ProbeBusData, data);
    // Starts the transfer, so count and data must be in their registers by now.
    PeriphRegs.write(la::ProbeBusControl, la::ProbeBusStart[bus]);
    const bool idle = platform::WaitFor("the probe bus", TransferLimit,
                                        [] { return !(PeriphRegs.read(la::ProbeBusControl) & la::ProbeBusBusy); });
    return idle && !(PeriphRegs.read(la::ProbeBusControl) & la::ProbeBusError);
}

bool HasSecondMemory() { return LaChannelCount == MaxDigitalChannels; }

// The low byte of a word comes first, as in WriteBlock. The span's size must be even, and a word
// that cannot be read becomes 0.
void ReadBlock(int firstWord, std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint16_t word = La_ProbeReadWord(firstWord + static_cast<int>(i / 2)).value_or(0);
        bytes[i] = static_cast<std::uint8_t>(word);
        bytes[i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
}

bool WriteBlock(int firstWord, std::span<const std::uint8_t> bytes) {
    bool written = true;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto word = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
        // The write stands left of the &&, so the words after a failed one are still written.
        written = La_ProbeWriteWord(firstWord + static_cast<int>(i / 2), word) && written;
    }
    return written;
}

// The same block in each memory the probe has; the second memory's copy is read last.
void ReadEachMemory(int firstWord, std::span<std::uint8_t> bytes) {
    ReadBlock(firstWord, bytes);
    if (HasSecondMemory()) ReadBlock(firstWord + WordsPerMemory, bytes);
}

bool WriteEachMemory(int firstWord, std::span<const std::uint8_t> bytes) {
    const bool first = WriteBlock(firstWord, bytes);
    return (!HasSecondMemory() || WriteBlock(firstWord + WordsPerMemory, bytes)) && first;
}

int ProbePods() { return std::clamp(LaChannelCount.load() / 4, 0, DigitalPodCount); }

}  // namespace

std::optional<std::uint16_t> La_ProbeReadWord(int word) {
    if (word < 0 || word >= ProbeMemoryWords) return std::nullopt;
    const int bus = BusOf(word);
    const auto address = static_cast<std::uint32_t>(2 * (word % WordsPerMemory));
    // Sends just the byte address, twice the word: 28 for word 14. The second transfer reads from
    // there, and its answer lies above the register's lowest byte.
    if (!Transfer(bus, 2, la::ProbeMemoryWrite | address << 8)) return std::nullopt;
    if (!Transfer(bus, 3, la::ProbeMemoryRead)) return std::nullopt;
    return static_cast<std::uint16_t>(PeriphRegs.read(la::ProbeBusData) >> 8);
}

bool La_ProbeWriteWord(int word, std::uint16_t value) {
    if (word < 0 || word >= ProbeMemoryWords) return false;
    const int bus = BusOf(word);
    const auto address = static_cast<std::uint32_t>(2 * (word % WordsPerMemory));
    // One byte a transfer, the low one first: 0x1234 into word 4 puts 0x34 at address 8 and 0x12
    // at address 9.
    for (std::uint32_t byte = 0; byte < 2; ++byte) {
        const std::uint32_t data = value >> 8 * byte & 0xFF;
        if (!Transfer(bus, 3, la::ProbeMemoryWrite | (address + byte) << 8 | data << 16)) return false;
    }
    return true;
}

// Linear, with 1024 codes for 10 V and the fraction cut off: 0 V gives 1024 above the least code,
// 1 V gives 1126 above it.
int La_ThresholdCode(double volts) {
    if (volts >= ThresholdSpan) return la::MostThresholdCode;
    if (volts <= -ThresholdSpan) return la::LeastThresholdCode;
    return static_cast<int>((volts + ThresholdSpan) / ThresholdSpan * 1024) + la::LeastThresholdCode;
}

// Pods 0 and 1 are on the first bus, 2 and 3 on the second. The code is split over two bytes:
// 0x5A3 puts 5 beside the command and 0xA3 into the last byte.
bool La_WritePodThresholdDac(int pod, float volts) {
    const auto code = static_cast<std::uint32_t>(La_ThresholdCode(volts));
    const std::uint32_t data = la::ThresholdDacAddress | std::uint32_t{la::ThresholdDacSelector[pod % 2]} << 8 |
                               (la::ThresholdDacCommand | (code >> 8 & 0xF)) << 16 | (code & 0xFF) << 24;
    return Transfer(pod / 2, 4, data);
}

// The threshold is that of the pod's first channel, channel 8 for pod 2. The offset counts
// hundredths of a volt: 2 V with gain 1.5 and offset 3 gives 3.03 V.
float La_CalibratedPodVolts(int pod) {
    const float threshold = LaSettingsBlock.channels[pod * 4].threshold;
    return threshold * LaProbeCalibration.podGain[pod] + static_cast<float>(LaProbeCalibration.podOffset[pod]) / 100.0f;
}

bool La_ApplyPodThreshold(int pod) {
    return !HwPresence.laModule || La_WritePodThresholdDac(pod, La_CalibratedPodVolts(pod));
}

void La_ApplyPodThresholds() {
    if (!HwPresence.laModule) return;
    for (int pod = 0; pod < ProbePods(); ++pod) La_ApplyPodThreshold(pod);
}

// Kinds 0 and 1 are the deskew tables; 2 and 3 cover the serial block with pods 0 and 1, or 2 and
// 3. Another kind gives 0.
std::uint16_t La_CalDataChecksum(int kind) {
    if (kind == 0) return La_DeskewChecksum(LaDeskewData);
    if (kind == 1) return La_DeskewChecksum(LaDeskewOffsetData);
    if (kind != 2 && kind != 3) return 0;
    std::uint16_t sum = 0;
    for (const std::uint8_t byte : LaProbeCalibration.serial)
        sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(byte));
    const int first = kind == 2 ? 0 : 2;
    for (int pod = first; pod < first + 2; ++pod) {
        // Cut to an integer just as La_ProbeWritePodCal does, so the sum matches the words stored.
        // Gain 1.5 with offset 3 adds 15'003, and the sum wraps at 16 bits.
        const auto gain = static_cast<std::int32_t>(LaProbeCalibration.podGain[pod] * GainScale);
        sum = static_cast<std::uint16_t>(sum + gain + LaProbeCalibration.podOffset[pod]);
    }
    return sum;
}

bool La_ProbeReadSerial() {
    ReadEachMemory(SerialWord1, LaProbeCalibration.serial);
    return true;
}
bool La_ProbeWriteSerial() { return WriteEachMemory(SerialWord1, LaProbeCalibration.serial); }

bool La_ProbeReadTag() {
    ReadEachMemory(TagWord1, LaProbeCalibration.tag);
    return true;
}
bool La_ProbeWriteTag() { return WriteEachMemory(TagWord1, LaProbeCalibration.tag); }

void La_ProbeReadChecksums() {
    LaProbeCalibration.storedChecksum1 = La_ProbeReadWord(ChecksumWord1).value_or(0);
    if (HasSecondMemory()) LaProbeCalibration.storedChecksum2 = La_ProbeReadWord(ChecksumWord2).value_or(0);
}

// The sums are taken from LaProbeCalibration, not from the probe, so the serial, gains and offsets
// must be final there first.
bool La_ProbeWriteChecksums() {
    const bool first = La_ProbeWriteWord(ChecksumWord1, La_CalDataChecksum(2));
    return (!HasSecondMemory() || La_ProbeWriteWord(ChecksumWord2, La_CalDataChecksum(3))) && first;
}

void La_ProbeReadPodCal() {
    for (int pod = 0; pod < ProbePods(); ++pod) {
        LaProbeCalibration.podOffset[pod] = static_cast<std::int16_t>(La_ProbeReadWord(PodOffsetWord[pod]).value_or(0));
        LaProbeCalibration.podGain[pod] = La_ProbeReadWord(PodOffsetWord[pod] + 1).value_or(0) / GainScale;
    }
}

bool La_ProbeWritePodCal() {
    bool written = true;
    for (int pod = 0; pod < ProbePods(); ++pod) {
        const auto gain =
            static_cast<std::uint16_t>(static_cast<std::int32_t>(LaProbeCalibration.podGain[pod] * GainScale));
        written =
            La_ProbeWriteWord(PodOffsetWord[pod], static_cast<std::uint16_t>(LaProbeCalibration.podOffset[pod])) &&
            La_ProbeWriteWord(PodOffsetWord[pod] + 1, gain) && written;
    }
    return written;
}

// A blank or damaged memory shows as a checksum that is off; a difference of exactly 2 is accepted.
void La_CheckProbeChecksums() {
    // Puts gain 1 and an offset of 0.01 V in force for one memory's two pods, in
    // LaProbeCalibration only; the probe keeps its words.
    const auto reset = [](int first) {
        for (int pod = first; pod < first + 2; ++pod) {
            LaProbeCalibration.podOffset[pod] = 1;
            LaProbeCalibration.podGain[pod] = 1;
        }
    };
    // The signed 16-bit difference works across the wrap: 1 against 65535 differs by 2 and is
    // accepted.
    const auto off = [](std::uint16_t computed, std::uint16_t stored) {
        const int difference = std::abs(static_cast<std::int16_t>(computed - stored));
        return difference != 0 && difference != 2;
    };
    if (off(La_CalDataChecksum(2), LaProbeCalibration.storedChecksum1)) reset(0);
    if (HasSecondMemory() && off(La_CalDataChecksum(3), LaProbeCalibration.storedChecksum2)) reset(2);
}

// The calibration as read, in LA_Threshold.dat: pod gains, pod offsets, serial block, both checksums, tag block.
static void FileProbeCalibration() {
    const ProbeCalibration& c = LaProbeCalibration;
    std::span<std::uint8_t> out(LaThresholdData);
    const auto put = [&out](const auto& value) {
        std::memcpy(out.data(), &value, sizeof(value));
        out = out.subspan(sizeof(value));
    };
    put(c.podGain);
    put(c.podOffset);
    put(c.serial);
    put(c.storedChecksum1);
    put(c.storedChecksum2);
    put(c.tag);
    Cal_ReadWriteFile(CalFileId::LaThreshold, CalFileAccess::Write);
}

void La_LoadProbeCalibration() {
    if (!HwPresence.laModule || LaChannelCount == 0) return;
    // Everything the check at the end compares, the stored checksums included, has to be read
    // before it.
    La_ProbeReadPodCal();
    La_ProbeReadSerial();
    La_ProbeReadChecksums();
    La_ProbeReadTag();
    // The file keeps what was read, even when the checksums then put the defaults in force.
    FileProbeCalibration();
    La_CheckProbeChecksums();
}

bool La_ProbeTagAccepted() {
    // Compares the tag up to and including the first ']'. The text must contain one: otherwise
    // npos + 1 is 0, and the empty part would match whatever the probe holds.
    const std::string_view model = ProbeTagText.substr(0, ProbeTagText.find(']') + 1);
    return std::equal(model.begin(), model.end(), LaProbeCalibration.tag.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

void La_EnableProbe(bool on) { PeriphRegs.write(la::ProbeBusControl, on ? la::ProbeEnable : 0); }
