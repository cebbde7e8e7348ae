// The timed-saving menu: start and stop, and the side menu of what is saved and how often.
#include <cstdio>
#include <string>

#include "scope/apps/dlog_settings.h"
#include "scope/apps/timed_save/timed_save.h"
#include "scope/apps/timed_save/timed_save_hooks.h"
#include "scope/core/model.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"

namespace {

constexpr int ListedSources = TimedSaveSourceAll + 1;
constexpr int SaveKinds = 2;

bool IsActive() { return TimedSaveSettings.active != 0; }

std::string SourceName(int code) {
    if (code == TimedSaveSourceAll) return "All";
    if (code >= TimedSaveFirstDigital) return "D" + std::to_string(code - TimedSaveFirstDigital);
    return "CH" + std::to_string(code + 1);
}

std::string ClockText(const ClockTime& time) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03ds", time.hours, time.minutes, time.seconds,
                  time.millis);
    return text.data();
}

bool IsSourceAvailable(int code) { return code < 2 || code > 3 || Sys_IsFourChannelModel(); }

void StepSource(int count) {
    int code = TimedSaveSettings.sourceCode;
    const int step = count > 0 ? 1 : -1;
    for (int tried = 0; tried < ListedSources; ++tried) {
        code = (code + step + ListedSources) % ListedSources;
        if (IsSourceAvailable(code)) break;
    }
    TimedSaveSettings.sourceCode = static_cast<std::uint8_t>(code);
    TimedSaveSettings.sourceListPos = TimedSaveSettings.sourceCode;
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

void StepSaveKind(int) {
    TimedSaveSettings.saveKind = static_cast<std::uint8_t>((TimedSaveSettings.saveKind + 1) % SaveKinds);
    TimedSave_UpdateShortMinimum();
    Dlog_ClampTimeSettings();
    Dlog_SplitTimeSettings();
}

}  // namespace

void TimedSave_RegisterMenus() {
    Menu_Register(BottomMenuDef{.id = BottomMenu::DataLogging,
                                .keys = {{
                                    {.label = N_("Data Logging"),
                                     .choices = N_("Off|On"),
                                     .choice = [] { return IsActive() ? 1 : 0; },
                                     .press = TimedSave_KeyAction},
                                    {.label = N_("Setup"), .greyed = IsActive, .opens = SideMenu::DataLoggingSetup},
                                    {},
                                    {},
                                    {},
                                    {},
                                    {.label = N_("Return"), .greyed = IsActive, .press = Menu_CloseAll},
                                }}});
    Menu_Register(SideMenuDef{
        .id = SideMenu::DataLoggingSetup,
        .title = N_("Data Logging"),
        .keys = {{
            {.label = N_("Source"),
             .value = [] { return SourceName(TimedSaveSettings.sourceCode); },
             .greyed = [] { return TimedSaveSettings.saveKind == 0; },
             .knob = StepSource},
            {.label = N_("Save"),
             .choices = N_("Image|Waveform"),
             .choice = ChoiceOf(TimedSaveSettings.saveKind),
             .knob = StepSaveKind},
            {.label = N_("Interval"), .value = [] { return ClockText(TimedSaveTimes.interval); }},
            {.label = N_("Duration"), .value = [] { return ClockText(TimedSaveTimes.duration); }},
        }},
    });
}
