#include "scope/core/power_on_report.h"

#include <array>
#include <string>

#include "base/casts.h"
#include "scope/pending/awg.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"

namespace {

// In the order of PowerOnTest.
constexpr std::array FailureMessages{Message::PllTestFailed, Message::AdcTestFailed, Message::InterpolationTestFailed};

void Sys_AppendStatusText(std::string& report, Message id) {
    const std::string text = Translate(Msg_Text(id));
    report += text.substr(0, text.rfind("<E>"));
}

}  // namespace

bool Sys_FlagTimeoutError(PowerOnTest test, const SoftTimer* timer) {
    if (!timer || !Timer_Expired(*timer)) return true;
    PowerOnTestErrors |= static_cast<std::uint16_t>(1 << Index(test));
    return false;
}

void Sys_ComposePowerOnReport() {
    const unsigned errors = PowerOnTestErrors;
    std::string report;
    for (std::size_t test = 0; test < FailureMessages.size(); ++test) {
        if (errors >> test & 1) Sys_AppendStatusText(report, FailureMessages[test]);
    }
    Sys_AppendStatusText(report, errors != 0 ? Message::PowerCycleAfterError : Message::PowerOnTestPassed);

    const bool failed = errors != 0 || Awg_SelfTestFailed();
    Msg_ShowText(report, failed ? MessageTime::UntilClosed : MessageTime::Normal);
}
