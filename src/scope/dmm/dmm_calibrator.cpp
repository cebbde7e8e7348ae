/*
 * Drives the calibrator with short text commands over a serial port that the caller holds. Opening
 * sets the line, switches to remote and asks for the identity; from then on the caller sets an
 * output, switches it on or to standby, and finally releases the port. Operate and standby return
 * only after polling for completion, up to a fixed number of polls. CalibratorKind and
 * CalibratorLastOutput are shared with the rest of the program, and the kind together with the
 * service level decides how long silence is endured.
 */
#include "scope/dmm/dmm_calibrator.h"

#include <array>

#include "platform/board/devices.h"
#include "platform/clock.h"
#include "scope/calibration/calibration.h"
#include "scope/dmm/dmm_state.h"

namespace {

constexpr int CompletionPolls = 50;
constexpr int IdentityQueries = 11;
constexpr auto ReplyWait = 50ms;
constexpr std::size_t KindByte = 7;
constexpr platform::Duration CommandPause = 10us;
constexpr platform::Duration QueryPause = 100us;  // between two identification queries
constexpr platform::Duration StatusPause = 10ms;  // before a completion wait, and on each side of "*CLS"

// Waits, discards what stands in both directions, and waits again, so that no stale reply is taken for a new one.
void Flush(SerialPort& port) { Cal_SerialFlush(port, 0, 1); }
struct Frequency {
    const char* command;
    const char* name;
};
// Callers pick a row by index, so the order is part of the interface. A row too many does not
// compile, but a row too few would leave null pointers at the end, which the string code below
// cannot take.
constexpr std::array<Frequency, CalibratorFrequencyCount> Frequencies{{
    {"OUT 30HZ\n", "30Hz"},
    {"OUT 50HZ\n", "50Hz"},
    {"OUT 100HZ\n", "100Hz"},
    {"OUT 1KHZ\n", "1KHz"},
    {"OUT 2KHZ\n", "2KHz"},
    {"OUT 5KHZ\n", "5KHz"},
    {"OUT 10KHZ\n", "10KHz"},
    {"OUT 20KHZ\n", "20KHz"},
    {"OUT 30KHZ\n", "30KHz"},
    {"OUT 50KHZ\n", "50KHz"},
    {"OUT 100KHZ\n", "100KHz"},
}};
constexpr platform::Duration ReleasePause = 1ms;

// At the factory level the calibration goes on without a calibrator: the waits give up at the first silence.
bool WithoutCalibrator() { return CalServiceLevel == FactoryLevel && CalibratorKind == 0; }

int KindOf(const std::string& identity) {
    // The eighth character tells the model, so a reply of seven characters or fewer is kind 0, as
    // is one with another character there.
    if (identity.size() <= KindByte) return 0;
    return identity[KindByte] == '7' ? 2 : identity[KindByte] == '5' ? 1 : 0;
}

}  // namespace

std::optional<SerialPort> Dmm_CalibratorOpen() {
    auto port = Cal_SerialOpen(platform::BenchSerialDevice);
    if (!port) {
        CalibratorKind = 0;
        Cal_WaitForKey("Can't open device.press F5", ContinueKey);
        return std::nullopt;
    }
    if (!Cal_SerialApply(*port, Cal_SerialMakeTermios(B9600, 8, 0, 1))) {
        CalibratorKind = 0;
        Cal_WaitForKey("Can't modify device.press F5", ContinueKey);
        Cal_SerialClose(*port);
        return std::nullopt;
    }
    Flush(*port);
    Dmm_CalibratorRemote(*port);
    // At the factory level the port is returned open even with kind 0, so callers must not take an
    // open port as proof of a calibrator.
    if (Dmm_CalibratorIdentify(*port) == 0 && CalServiceLevel != FactoryLevel) {
        Cal_SerialClose(*port);
        Cal_WaitForKey("No calibrator answers.press F5", ContinueKey);
        return std::nullopt;
    }
    return port;
}

int Dmm_CalibratorIdentify(SerialPort& port) {
    Flush(port);
    for (int query = 0; query < IdentityQueries; ++query) {
        Cal_SerialSend(port, "*idn?\n");
        const std::string identity = Cal_SerialReadLine(port, ReplyWait);
        // The first reply that is not empty ends the search, even when it gives kind 0.
        if (!identity.empty()) return CalibratorKind = KindOf(identity);
        // CalibratorKind still holds the previous identification here. At the factory level a
        // silent port therefore ends the loop after one query if that was 0, but gets all 11
        // queries if a calibrator was known before.
        if (WithoutCalibrator()) break;
        platform::Sleep(QueryPause);
    }
    return CalibratorKind = 0;
}

void Dmm_CalibratorRemote(SerialPort& port) { Cal_SerialSend(port, "REMOTE\n"); }
void Dmm_CalibratorLocal(SerialPort& port) { Cal_SerialSend(port, "LOCAL\n"); }
void Dmm_CalibratorQueryComplete(SerialPort& port) { Cal_SerialSend(port, "*OPC?\n"); }
void Dmm_CalibratorClearStatus(SerialPort& port) { Cal_SerialSend(port, "*CLS\n"); }
void Dmm_CalibratorSelectDc(SerialPort& port) { Cal_SerialSend(port, "OUT 0HZ\n"); }

void Dmm_CalibratorOutput(SerialPort& port, std::string_view command) {
    Cal_SerialSend(port, command);
    // Replaces the text, while the frequency functions append to it. The output therefore comes
    // first and the frequency second; two frequencies in a row would leave both names, as in "
    // 50Hz 100Hz".
    CalibratorLastOutput = command;
}

void Dmm_CalibratorOperate(SerialPort& port) {
    Cal_SerialSend(port, "OPER\n");
    Dmm_CalibratorWaitComplete(port);
}

void Dmm_CalibratorStandby(SerialPort& port) {
    Cal_SerialSend(port, "STBY\n");
    Dmm_CalibratorWaitComplete(port);
}

void Dmm_CalibratorWaitComplete(SerialPort& port) {
    platform::Sleep(StatusPause);
    // A "1" left over from an earlier query would otherwise end this wait before the new command
    // is done.
    Flush(port);
    for (int poll = 0; poll < CompletionPolls; ++poll) {
        Dmm_CalibratorQueryComplete(port);
        const std::string reply = Cal_SerialReadLine(port, ReplyWait);
        platform::Sleep(StatusPause);
        Dmm_CalibratorClearStatus(port);
        platform::Sleep(StatusPause);
        // Tested only after "*CLS" has gone out, so the status is cleared on the last poll too.
        // When the polls run out the function returns just the same, and the caller is not told.
        if (reply.starts_with("1") || (reply.empty() && WithoutCalibrator())) return;
    }
}

void Dmm_CalibratorSetFrequency(SerialPort& port, int index) {
    if (index < 0 || index >= CalibratorFrequencyCount) return;
    const Frequency& frequency = Frequencies[static_cast<std::size_t>(index)];
    Cal_SerialSend(port, frequency.command);
    CalibratorLastOutput += std::string(" ") + frequency.name;
}

std::string_view Dmm_CalibratorFrequencyName(int index) {
    return index >= 0 && index < CalibratorFrequencyCount ? Frequencies[static_cast<std::size_t>(index)].name : "";
}

void Dmm_CalibratorSet600Hz(SerialPort& port) {
    CalibratorLastOutput += " 600HZ";
    Cal_SerialSend(port, "OUT 600HZ\n");
}

void Dmm_CalibratorRelease(std::optional<SerialPort>& port) {
    if (!port) return;
    // Standby comes before the change to DC and 0 V, so the output is switched off first.
    // Resetting the port at the end makes a second release do nothing.
    Dmm_CalibratorStandby(*port);
    platform::Sleep(ReleasePause);
    Dmm_CalibratorSelectDc(*port);
    platform::Sleep(CommandPause);
    Dmm_CalibratorOutput(*port, "OUT 0V\n");
    platform::Sleep(ReleasePause);
    Flush(*port);
    Dmm_CalibratorLocal(*port);
    Cal_SerialClose(*port);
    port.reset();
    DmmState.calPoint = 0;
}
