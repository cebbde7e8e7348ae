/*
 * Sets up the sampling hardware: the converters and their clock, the FPGA's start-up registers,
 * the partial bitstream and the timing correction for the FPGA build. Changes to a converter field
 * go through one shared array of register images: the field is changed in the image and the whole
 * word is sent, so the word's other bits keep their last value. `AdcImageLock` guards that array.
 * The start-up defaults are written as capture, trigger and display registers, then flushed, and
 * only then is the capture armed. The bitstream loader remembers the last path between calls.
 */
#include "scope/hw/fpga_setup.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>

#include "base/casts.h"
#include "platform/board/display_registers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/acq/code.h"
#include "scope/calibration/calibration.h"
#include "scope/calibration/service_adjust.h"
#include "scope/calibration/temp_comp.h"
#include "scope/core/model.h"
#include "scope/hw/front_end.h"
#include "scope/hw/windows.h"

namespace {

namespace adc = platform::adc;
namespace display = platform::display;

// ---- Converters

// The words of one converter, each with its register address in the upper half.
enum class AdcWord { Setup, FirstOffset, FirstGain, SecondOffset, SecondGain, ClockMode, ChannelEnable, Termination };
// Must equal the number of `AdcWord` values, and their order must be that of `InitialAdcWords`,
// because `Index(word)` is the position within a converter's block.
constexpr int WordsPerConverter = 8;
constexpr int ConverterCount = 2;
constexpr std::array<std::uint32_t, WordsPerConverter> InitialAdcWords{0x11B3FF, 0x12007F, 0x13007F, 0x1A007F,
                                                                       0x1B007F, 0x1D7FFF, 0x1E07FF, 0x1F007F};

// The words of both converters, the first converter's from index 0 and the second's from index 8: the index by which
// `Hw_WriteAdcReg` chooses the device. Always written whole.
std::array<std::uint32_t, ConverterCount * WordsPerConverter> InitialAdcRegImages() {
    std::array<std::uint32_t, ConverterCount * WordsPerConverter> images{};
    for (int converter = 0; converter < ConverterCount; ++converter)
        std::ranges::copy(InitialAdcWords, images.begin() + converter * WordsPerConverter);
    return images;
}

// Held over both the change of an image and its write to the device, so that two threads changing
// fields of the same word cannot send their words in the wrong order or lose a change. It is not
// recursive: code that holds it must not call `WriteAdcField`.
std::mutex AdcImageLock;
std::array<std::uint32_t, ConverterCount* WordsPerConverter> AdcRegImages = InitialAdcRegImages();

// Changes one field of a register and sends the full word. Converter 1 with `SecondGain` (4) gives
// index 1 * 8 + 4 = 12. The image keeps the new value even when the write reports a failure.
int WriteAdcField(int converter, AdcWord word, platform::BitField field, unsigned value) {
    const std::scoped_lock lock(AdcImageLock);
    const int index = converter * WordsPerConverter + Index(word);
    std::uint32_t& image = AdcRegImages[static_cast<std::size_t>(index)];
    field.set(image, value);
    return Hw_WriteAdcReg(index, image);
}

// Cores are numbered across both converters, two to each: core 3 is converter 3 / 2 = 1, and 3 % 2
// = 1 picks its second core. A core outside 0..3 returns -1 and nothing is written.
int WriteTrim(int core, AdcWord ofFirstCore, AdcWord ofSecondCore, unsigned value) {
    if (core < 0 || core >= 2 * ConverterCount) return -1;
    // Reading the field out of a word of all ones gives the largest value that it can hold, so the
    // limit follows the field's width.
    const unsigned largest = adc::Trim.get(~0u);
    return WriteAdcField(core / 2, core % 2 ? ofSecondCore : ofFirstCore, adc::Trim, std::min(value, largest));
}

// ---- FPGA

struct RegisterDefault {
    platform::Register<std::uint32_t> reg;
    std::int32_t value;
};

// Keeps a register's offset but drops its value type, so that registers of different types fit in
// one table and are written as plain 32-bit words.
constexpr platform::Register<std::uint32_t> WholeWord(auto reg) { return {reg.offset}; }

// A stopped capture of 10,000 points on CH1, with the trigger in the middle.
constexpr std::array<RegisterDefault, 17> CaptureDefaults{{
    {WholeWord(fpga::ChannelEnable), 1},
    {WholeWord(fpga::ChannelInhibit), 0},
    {fpga::ClockDivider, 1},
    {WholeWord(fpga::ClockMode), 0},
    {fpga::PreTrigger, -5000},
    {fpga::PostTrigger, -5000},
    {WholeWord(fpga::MemoryMode), 0},
    {fpga::MemorySpan, -20000},
    {WholeWord(fpga::RingBlocks), 9},
    {fpga::LastSegmentBase, 20000},
    {WholeWord(fpga::SegmentSelect), 0},
    {WholeWord(fpga::TrigFlags), Index(fpga::TrigFlag::AutoSweep)},
    {fpga::MemoryTest, 0},
    {fpga::TestPattern, 0},
    {fpga::Reset, 1},
    {fpga::Reset, 0},
    {fpga::MemoryTestResult, 0},
}};

void WriteTriggerDefaults() {
    constexpr std::uint32_t StagesOnOwnChannels = 0x3210;
    constexpr int Hysteresis = 4;
    FpgaRegs.write(fpga::TrigSelect, StagesOnOwnChannels);
    for (int channel = 0; channel < MaxChannels; ++channel) {
        FpgaRegs.write(fpga::TrigLevel[channel], CentreCode);
        FpgaRegs.write(fpga::TrigSecondLevel[channel], CentreCode);
    }
    for (int channel = 0; channel < MaxChannels; ++channel) FpgaRegs.write(fpga::TrigHysteresis[channel], Hysteresis);
}

void WriteDisplayDefaults() {
    constexpr WindowGeometry Window;
    // Both windows start with the same geometry, the default values of `WindowGeometry`.
    for (const display::WindowRegisters& registers : {display::MainWindowRegs, display::ZoomWindowRegs}) {
        DispCtrlRegs.write(registers.start, Window.firstSample);
        DispCtrlRegs.write(registers.span, Window.lastSample);
        DispCtrlRegs.write(registers.stepWhole, Window.stepWhole);
        DispCtrlRegs.write(registers.stepSixteenths, Window.stepSixteenths);
        DispCtrlRegs.write(registers.firstColumn, Window.firstPixel);
        DispCtrlRegs.write(registers.lastColumn, Window.lastPixel);
    }
    DispCtrlRegs.write(display::Control, display::ControlRun);
    DispCtrlRegs.write(display::ChannelEnable, ChannelBit(0));
    DispCtrlRegs.write(display::LayerEnable, 0);
    DispCtrlRegs.write(display::LayerOrder, display::DefaultLayerOrder);
    DispCtrlRegs.write(display::Layout, display::FullLayout);
    DispCtrlRegs.write(display::ClearRequest, SourceBit(TraceSource::Ch1));
}

// A device that cannot be opened and a write that takes only part of the bytes both count as
// failure.
bool WriteDevice(std::string_view path, std::span<const std::uint8_t> bytes) {
    platform::Device* device = platform::OpenDevice(path);
    return device && device->write(bytes) == std::ssize(bytes);
}

// The trigger latency of each FPGA build, in units of 10 ps, newest first; the first is the one the horizontal code's
// timing is for.
struct RevisionTiming {
    std::uint16_t revision;
    std::uint16_t latency;
};

// Looked up by exact revision, so the gaps (38, 39 and 16, for instance) count as unknown. The
// first entry is the reference: putting a build with another latency in front shifts the
// correction of every other build.
constexpr std::array<RevisionTiming, 26> RevisionTimings{{
    {42, 8300},  {41, 8300},  {40, 8300},  {37, 8300},  {36, 8000},  {35, 8000},  {34, 8000},  {33, 10600}, {32, 10600},
    {31, 10600}, {30, 10600}, {29, 10600}, {28, 10600}, {27, 9500},  {26, 10700}, {25, 10700}, {24, 9500},  {23, 9500},
    {22, 9500},  {21, 15100}, {20, 15100}, {19, 15100}, {18, 15000}, {17, 15100}, {15, 16200}, {14, 16200},
}};

}  // namespace

// Programs the clock synthesiser first and then sends all 16 register images. It sends the images
// as they stand, not the initial words, so a later call restores trims and modes set in the
// meantime.
void Hw_InitConverters() {
    // The synthesiser's reference divider and control word; its main divider only once those have taken effect.
    constexpr std::uint32_t VcoReferenceDivider = 0x300021, VcoControl = 0x403920, VcoMainDivider = 0xC22;
    Hw_WriteVco(VcoReferenceDivider);
    Hw_WriteVco(VcoControl);
    platform::Sleep(15ms);
    Hw_WriteVco(VcoMainDivider);
    ConverterTestTimer.count = 2 * TicksPerSecond;

    // Taken only after the 15 ms pause, so that other writers are not held up by it. The loop
    // calls `Hw_WriteAdcReg` directly because `WriteAdcField` would take the same lock again.
    const std::scoped_lock lock(AdcImageLock);
    for (std::size_t index = 0; index < AdcRegImages.size(); ++index)
        Hw_WriteAdcReg(static_cast<int>(index), AdcRegImages[index]);
}

// Sets the mode bit in both converters, records the mode, and then sends the per-channel
// corrections again. The lock is taken separately for each write, so the caller must not hold it.
void Hw_SetConverterClockMode(std::uint8_t mode) {
    // Only mode 1 interleaves the cores; any other value leaves them apart.
    constexpr std::uint8_t Interleaved = 1;
    for (int converter = 0; converter < ConverterCount; ++converter) {
        WriteAdcField(converter, AdcWord::ClockMode, adc::ModeBit, mode == Interleaved);
    }
    // Stores the mode as given, even a value other than 0 or 1 that the converters treat as not
    // interleaved.
    AdcClockModeFlag = mode;
    if (CalRunning) return;
    // Hidden channels are included: their offset DAC is written too, while the trims are skipped
    // inside `Hw_ApplyAdcTrims`.
    for (int channel = 0; channel < Sys_AnalogChannelCount; ++channel) {
        Hw_ApplyOffsetDacFine(channel);
        Hw_ApplyAdcTrims(channel);
        Hw_SendSecondFrontEndValue(channel);
    }
}

int Hw_SetConverterChannelBits(unsigned channels) {
    // Each converter takes two channel bits; it is enabled when the first of its pair is set.
    int result = 0;
    // Converter 0 looks at channel bit 0 and converter 1 at bit 2: channels 0b0101 enables both,
    // 0b0001 only the first. The second is written even if the first write fails.
    for (int converter = 0; converter < ConverterCount; ++converter) {
        result = WriteAdcField(converter, AdcWord::ChannelEnable, adc::ModeBit, HasChannel(channels, 2 * converter));
    }
    return result;
}

int Hw_WriteAdcOffsetTrim(int core, unsigned value) {
    return WriteTrim(core, AdcWord::FirstOffset, AdcWord::SecondOffset, value);
}

int Hw_WriteAdcGainTrim(int core, unsigned value) {
    return WriteTrim(core, AdcWord::FirstGain, AdcWord::SecondGain, value);
}

// Polls for up to a second until all bits of `StepReady` are set together; one of several would
// not do. False means that the time ran out.
bool Hw_WaitStepReady() {
    const bool ready = platform::WaitFor(
        "the phase stepper", 1s, [] { return (FpgaRegs.read(fpga::StepStatus) & fpga::StepReady) == fpga::StepReady; });
    // This pause follows a timeout as well as a success.
    platform::Sleep(100us);
    return ready;
}

// Sends one step and waits until the stepper is ready again; false if it does not become ready in
// time.
bool Hw_StepCommand(bool backwards, int code) {
    std::uint32_t command = 0;
    fpga::StepDirection.set(command, backwards);
    fpga::StepCode.set(command, code);
    // The strobe goes low, high, low while direction and code stay the same, so that they are
    // already stable when the strobe rises and still stable when it falls.
    for (const std::uint32_t word : {command, command | fpga::StepStrobe, command}) {
        FpgaRegs.write(fpga::StepCommand, word);
    }
    return Hw_WaitStepReady();
}

// The phase can only be toggled, not written, so this toggles and reads back until the status
// shows the wanted one. The toggle comes before the check: a phase that is already right is
// toggled too. If the phase is not reached within a second, the wait for the stepper is skipped
// and the result is false.
bool Hw_StepSetPhase(bool phase) {
    const auto toggleAndCheck = [phase] {
        FpgaRegs.write(fpga::StepCommand, fpga::StepTogglePhase);
        FpgaRegs.write(fpga::StepCommand, 0);
        platform::Sleep(1us);
        return ((FpgaRegs.read(fpga::StepStatus) & fpga::StepPhase) != 0) == phase;
    };
    return platform::WaitFor("the converter clock's phase", 1s, toggleAndCheck) && Hw_WaitStepReady();
}

void Fpga_WriteStartupDefaults() {
    // The order of the table matters: the reset is set and released after the capture settings, by
    // two entries for the same register.
    for (const auto& [reg, value] : CaptureDefaults) FpgaRegs.write(reg, value);
    WriteTriggerDefaults();
    WriteDisplayDefaults();
    // The defaults must have reached the FPGA before the capture is armed.
    constexpr std::uint32_t DefaultsSpan = 4096;
    FpgaRegs.flush(DefaultsSpan);
    constexpr int ArmWrites = 5;
    // Writes the whole control word, so each write leaves `Arm` as the only bit set.
    for (int write = 0; write < ArmWrites; ++write)
        FpgaRegs.write(WholeWord(fpga::Control), Index(fpga::ControlBit::Arm));
}

// Loads a bitstream unless it is the one tried last. The state is kept in plain statics, so calls
// must not overlap. `BitstreamRefused` therefore also means that the file is already in place, and
// a caller cannot take it as proof of an error.
int Hw_LoadPartialBitstream(std::string_view path) {
    static std::string loaded;
    static bool partialMode = false;
    if (path == loaded) return BitstreamRefused;
    const auto bitstream = platform::ReadFile(path);
    // A file that cannot be read leaves `loaded` alone, so the same path may be tried again at the
    // next call.
    if (!bitstream) return BitstreamRefused;

    // The path counts as loaded before the load is tried: a file that failed is not tried again until another one
    // has been loaded, so a damaged file is not written into the FPGA at every change of the trigger type.
    loaded = path;
    // The switch to partial mode is written until it succeeds once, and not again after that. If
    // it fails, the bitstream is not sent.
    partialMode = partialMode || WriteDevice(platform::PartialBitstreamSwitch, AsBytes("1\n"));
    const bool done = partialMode && WriteDevice(platform::FpgaConfigDevice, *bitstream);
    return done ? BitstreamLoaded : BitstreamRefused;
}

// Revision 33 gives 10600 - 8300 = 2300, or 23 ns; revision 36 gives 8000 - 8300 = -300, or -3 ns.
// An unknown revision gives 0, as if it had the reference latency. The largest difference in the
// table, 7900, fits the 16-bit result.
void Key_FpgaRevisionCorrection(std::uint16_t revision) {
    const auto timing = std::ranges::find(RevisionTimings, revision, &RevisionTiming::revision);
    FpgaRevisionCorrection =
        static_cast<std::int16_t>(timing == RevisionTimings.end() ? 0 : timing->latency - RevisionTimings[0].latency);
}
