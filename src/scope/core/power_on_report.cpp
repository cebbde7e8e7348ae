#include "scope/core/power_on_report.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/casts.h"
#include "base/text.h"
#include "scope/calibration/cal_files.h"
#include "scope/seams/awg_hooks.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"

namespace {

// In the order of PowerOnTest.
constexpr std::array FailureMessages{Message::PllTestFailed, Message::AdcTestFailed, Message::InterpolationTestFailed};

// The report being composed, in the markup of the message texts.
std::string StatusTextBuffer;
// What the message line shows of the report: the buffer once it is composed.
std::string_view StatusTextPtr;
// A composed report waits to be shown, and for how long it is to stay.
bool StatusTextPending = false;
MessageTime StatusTextTime = MessageTime::Normal;
constexpr std::string_view EndMark = "<E>";

// A damaged calibration file does not get better by switching off and on: it is named, and the defaults serve.
void Sys_AppendRefusedFiles() {
    for (const CalFileId file : Cal_RefusedFiles()) {
        const std::string name(Cal_FileName(file));
        StatusTextBuffer += Format(
            Translate(N_("<L><C9>Calibration file %s is damaged; the defaults are used.<C0>")).c_str(), name.c_str());
    }
}

// The message in the current language, without its end mark.
void Sys_AppendStatusText(Message id) {
    const std::string text = Translate(Msg_Text(id));
    StatusTextBuffer += text.substr(0, text.rfind(EndMark));
}

}  // namespace

void Sys_AppendModuleInstalled(std::string_view name) {
    // The message's own line mark and end mark are left out: the line is formed here, with the name in front.
    constexpr std::size_t MarkLength = 3;
    const std::string text = Translate(Msg_Text(Message::ModuleInstalledLine));
    const std::string_view words =
        text.size() >= 2 * MarkLength ? std::string_view(text).substr(MarkLength, text.size() - 2 * MarkLength) : "";
    StatusTextBuffer += Format("<L>%.*s %.*s", static_cast<int>(name.size()), name.data(),
                               static_cast<int>(words.size()), words.data());
}

bool Sys_FlagTimeoutError(PowerOnTest test, const SoftTimer* timer) {
    if (!timer || !Timer_Expired(*timer)) return true;
    PowerOnTestErrors |= static_cast<std::uint16_t>(1 << Index(test));
    return false;
}

void Sys_ComposePowerOnReport() {
    // What was appended before, the lines of the installed modules, stays in front.
    const unsigned errors = PowerOnTestErrors;
    // A damaged calibration file is no pass either, though the tests passed.
    if (errors == 0 && Cal_RefusedFiles().empty()) Sys_AppendStatusText(Message::PowerOnTestPassed);
    for (std::size_t test = 0; test < FailureMessages.size(); ++test) {
        if (errors >> test & 1) Sys_AppendStatusText(FailureMessages[test]);
    }
    if (errors != 0) Sys_AppendStatusText(Message::PowerCycleAfterError);
    // Its two lines are the texts that the check of the records left in "<S1>" and "<S2>".
    if (StartupFailureRecordFlag) Sys_AppendStatusText(Message::TwoErrorLines);
    Sys_AppendRefusedFiles();

    const bool failed = errors != 0 || StartupFailureRecordFlag || !Cal_RefusedFiles().empty() || Awg_SelfTestFailed();
    StatusTextTime = failed ? MessageTime::UntilClosed : MessageTime::Normal;
    StatusTextPending = true;
    StatusTextBuffer += EndMark;
    StatusTextPtr = StatusTextBuffer;
}

std::string_view Sys_StatusText() { return StatusTextPtr; }

void Sys_ShowPendingStatusText() {
    if (std::exchange(StatusTextPending, false)) Msg_ShowMarkup(StatusTextPtr, StatusTextTime);
}
