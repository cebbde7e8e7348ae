// The simple module's calibration record in its flash: a header word, the record, a trailer word, in two sectors
// of 256 words, written and read through the flash registers of the output's bank.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/board/function_module.h"
#include "platform/board/registers.h"
#include "platform/clock.h"
#include "scope/awg/fgen_module.h"
#include "scope/hw/windows.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"

namespace fgen = platform::fgen;
using namespace std::chrono_literals;

namespace {

// Stores and reloads the calibration record of the current output, one 16-bit word at a time, and
// prepares the outputs at start-up. A store erases, programs and then loads the record back to
// compare it; a load that finds another version stores the record again, so the two call each
// other. Both use the Transfer buffer and FgenCal. After start-up FgenCal holds nominal full-scale
// levels, while the calibrated ones wait in FgenCalLevels and are put back into the image on a
// store.
constexpr std::uint16_t ImageHeader = 0x55AA, ImageTrailer = 0xAA55;
constexpr int RecordWords = sizeof(FgenCalRecord) / 2;
constexpr int ImageWords = RecordWords + 2;             // 292
constexpr int LargestImage = 512;                       // words the flash can hold
// A budget covers a whole operation, not one word or sector: a transfer may meet 10 busy polls in
// total, and the next one fails it.
constexpr int EraseBudget = 1000, TransferBudget = 10;  // polls that find the flash busy
constexpr platform::Duration CommandPulse = 5us, EraseSettle = 100ms, ErasePoll = 10ms, TransferPoll = 10us;
constexpr std::uint16_t NominalFullScale = 100;

// The read-back inside a store overwrites the image just written, so nothing may count on its
// contents after a load.
std::array<std::uint16_t, LargestImage> Transfer{};  // the words of a store or a load

// Address, and data for programming, must be in their registers before this is called. The
// operation is held for the pulse time and then returned to Idle.
void Command(fgen::FlashOp op) {
    Awg_FgenWriteReg(fgen::FlashCommand.offset, static_cast<std::uint16_t>(op));
    platform::Sleep(CommandPulse);
    Awg_FgenWriteReg(fgen::FlashCommand.offset, static_cast<std::uint16_t>(fgen::FlashOp::Idle));
}

// Waits for a status bit; false once the budget of busy polls is spent.
bool Await(std::uint16_t bit, int& budget, platform::Duration poll) {
    while (!(Awg_FgenReadReg(fgen::FlashStatus.offset) & bit)) {
        if (--budget < 0) return false;
        platform::Sleep(poll);
    }
    return true;
}

void PackImage(const FgenCalRecord& record) {
    Transfer[0] = ImageHeader;
    std::memcpy(&Transfer[1], &record, sizeof record);
    Transfer[ImageWords - 1] = ImageTrailer;
}

// The header the program gives every stored record: the defaults, with the output's own full-scale levels.
FgenCalRecord WithDefaultHeader(const FgenCalRecord& record, std::uint16_t sine, std::uint16_t square) {
    FgenCalRecord header{};
    constexpr float StoredDutySlope = 0.987f;
    header.dutySlope = StoredDutySlope;
    header.fullScaleSine = sine;
    header.fullScaleSquare = square;
    FgenCalRecord result = record;
    // Replaces the leading FgenHeaderBytes of the copy and keeps the correction data behind them.
    // The copy goes by bytes, so the header fields must stay at the front of the record.
    std::memcpy(static_cast<void*>(&result), &header, FgenHeaderBytes);
    return result;
}

bool LevelsAreNominal(int output) {
    const FgenCalRecord& cal = FgenCal[output];
    return cal.fullScaleSine == NominalFullScale && cal.fullScaleSquare == NominalFullScale;
}

}  // namespace

// Returns 1, or -1 at the first sector that times out, with the later sectors untouched.
std::int8_t Awg_FgenEraseFlash(int sectors) {
    int budget = EraseBudget;
    for (int sector = 0; sector < sectors; ++sector) {
        Awg_FgenWriteReg(fgen::FlashAddress.offset, static_cast<std::uint16_t>(sector * fgen::FlashSectorWords));
        Command(fgen::FlashOp::Erase);
        platform::Sleep(EraseSettle);
        if (!Await(fgen::FlashDone, budget, ErasePoll)) {
            Msg_ShowText("Erase Func Gen flash time out", MessageTime::UntilClosed);
            return -1;
        }
    }
    return 1;
}

// Returns 1 when the read-back matches, -1 on an erase or program time-out, -2 for an oversized
// image, -3 on a mismatch and -4 on a read time-out. Without verify it returns 0 once programming
// is done, whatever the read-back gave.
std::int8_t Awg_FgenStoreCalRecord(int verify) {
    const int output = std::clamp<int>(FgenCurrentOutput, 0, FgenOutputCount - 1);
    FgenCalRecord& record = FgenCal[output];
    // After start-up the levels in use are the nominal ones: the flash keeps the calibrated ones.
    const bool nominal = LevelsAreNominal(output);
    const FgenCalibratedLevels& calibrated = FgenCalLevels[output];
    const auto sine = nominal ? static_cast<std::uint16_t>(calibrated.sine) : record.fullScaleSine;
    const auto square = nominal ? static_cast<std::uint16_t>(calibrated.square) : record.fullScaleSquare;
    // The record in use keeps the levels it had; the calibrated pair goes only into the image
    // packed below.
    record = WithDefaultHeader(record, record.fullScaleSine, record.fullScaleSquare);
    Awg_FgenDeriveLevels();
    PackImage(WithDefaultHeader(record, sine, square));
    if (ImageWords > LargestImage) {
        Msg_ShowText("Func Gen data overflow", MessageTime::UntilClosed);
        return -2;
    }
    // Rounds up to whole sectors: 292 words in sectors of 256 need 2.
    constexpr int Sectors = (ImageWords + fgen::FlashSectorWords - 1) / fgen::FlashSectorWords;
    if (Awg_FgenEraseFlash(Sectors) < 0) return -1;
    int budget = TransferBudget;
    for (int k = 0; k < ImageWords; ++k) {
        Awg_FgenWriteReg(fgen::FlashAddress.offset, static_cast<std::uint16_t>(k));
        Awg_FgenWriteReg(fgen::FlashData.offset, Transfer[k]);
        Command(fgen::FlashOp::Program);
        if (!Await(fgen::FlashDone, budget, TransferPoll)) {
            Msg_ShowText("Write Func Gen flash time out", MessageTime::UntilClosed);
            return -1;
        }
        platform::Sleep(CommandPulse);
    }

    // The copy must be made before the load, because record refers to FgenCal[output], which the
    // load overwrites.
    FgenCalRecord written = record;
    if (nominal) {
        written.fullScaleSine = sine;
        written.fullScaleSquare = square;
    }
    const std::int8_t loaded = Awg_FgenLoadCalRecord();
    const bool same = loaded == 1 && std::memcmp(&written, &FgenCal[output], sizeof written) == 0;
    // The load has put the calibrated levels into the record in use, so they are moved aside and
    // the nominal ones set again.
    if (nominal && loaded == 1) Awg_FgenNominalLevels(output);
    if (!verify) return 0;
    switch (loaded) {
    case 1:
        if (same) {
            Msg_Show(Message::Complete);
            return 1;
        }
        Msg_ShowText("Write or read Func Gen Flash fail", MessageTime::UntilClosed);
        return -3;
    case -1: Msg_ShowText("Read Func Gen flash time out", MessageTime::UntilClosed); return -4;
    default: Msg_ShowText("Func Gen checksum error", MessageTime::UntilClosed); return 0;
    }
}

std::int8_t Awg_FgenLoadCalRecord() {
    const int output = std::clamp<int>(FgenCurrentOutput, 0, FgenOutputCount - 1);
    // A load that a load's rewrite runs finds the state raised; only the outer one settles it.
    const bool outermost = FgenFlashState == 0;
    // 1 during an outer load, 2 during a nested one. A failed read returns early and leaves it
    // non-zero, which Awg_SelfTestFailed reports.
    FgenFlashState = outermost ? 1 : 2;
    int budget = TransferBudget;
    for (int k = 0; k < ImageWords; ++k) {
        Awg_FgenWriteReg(fgen::FlashAddress.offset, static_cast<std::uint16_t>(k));
        Command(fgen::FlashOp::Read);
        if (!Await(fgen::FlashReadReady, budget, TransferPoll)) return -1;
        platform::Sleep(CommandPulse);
        Transfer[k] = Awg_FgenReadReg(fgen::FlashData.offset);
    }
    // Wrong marker words end the load before FgenCal is touched, so the record in memory stays in
    // use.
    if (Transfer[0] != ImageHeader || Transfer[ImageWords - 1] != ImageTrailer) return -2;
    FgenCalRecord read;
    std::memcpy(static_cast<void*>(&read), &Transfer[1], sizeof read);
    const bool sameVersion = read.version == FgenCal[output].version;
    FgenCal[output] = read;
    if (sameVersion) {
        FgenVersion = read.version;
    } else {
        // Writes the record back with the default header. The load inside that store compares
        // against the record just written, so the versions agree and the recursion ends.
        Awg_FgenStoreCalRecord(0);
    }
    if (outermost) FgenFlashState = 0;
    return 1;
}

// Call this once after a load: a second call would save the nominal 100s as the calibrated levels.
void Awg_FgenNominalLevels(int output) {
    if (output < 0 || output >= FgenOutputCount) return;
    FgenCalRecord& cal = FgenCal[output];
    FgenCalLevels[output] = {static_cast<std::int16_t>(cal.fullScaleSine),
                             static_cast<std::int16_t>(cal.fullScaleSquare)};
    cal.fullScaleSine = NominalFullScale;
    cal.fullScaleSquare = NominalFullScale;
    const std::int16_t previous = FgenCurrentOutput;
    FgenCurrentOutput = static_cast<std::int16_t>(output);
    Awg_FgenDeriveLevels();
    FgenCurrentOutput = previous;
}

void Awg_FgenDetect() {
    using platform::periph::Option;
    const std::uint32_t absent = PeriphRegs.read(platform::periph::OptionStraps);
    // A set strap bit means the output is absent. With only the second bit set the result is 1,
    // and with both clear it is 3.
    FgenPresentOutputs =
        static_cast<std::uint8_t>((absent & static_cast<std::uint32_t>(Option::FunctionOutput1) ? 0 : 1) |
                                  (absent & static_cast<std::uint32_t>(Option::FunctionOutput2) ? 0 : 2));
}

// The record is loaded first because the synthesiser's tuning word and the references are computed
// from it. If the load fails, the remaining steps run with the record already in memory.
void Awg_FgenLoadAll() {
    for (int output = 0; output < FgenOutputCount; ++output) {
        if (!Awg_FgenIsPresent(output)) continue;
        FgenCurrentOutput = static_cast<std::int16_t>(output);
        Awg_FgenLoadCalRecord();
        Awg_FgenNominalLevels(output);
        Awg_FgenInitSynth();
        Awg_FgenApplyReferences();
    }
    FgenCurrentOutput = 0;
}

// Also true while a load is still running.
bool Awg_SelfTestFailed() { return FgenFlashState != 0; }

void Awg_ServiceRequest() { Awg_FgenService(); }
