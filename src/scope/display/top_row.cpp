// The logo, the record length, the sample rate and the clock.
#include "scope/display/top_row.h"

#include <array>
#include <cstdint>
#include <mutex>

#include "base/casts.h"
#include "base/month_names.h"
#include "base/soft_timer.h"
#include "base/text.h"
#include "scope/acq/display_record.h"
#include "scope/core/date_time_menu.h"
#include "scope/core/system_settings.h"
#include "scope/core/view_code.h"
#include "scope/display/display_settings.h"
#include "scope/display/panel_drawing.h"
#include "scope/display/record_bar.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/horizontal/run_state.h"
#include "scope/hw/rtc.h"
#include "scope/ui/gui.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/message_box.h"
#include "scope/ui/split_windows.h"

namespace {

// Paces the clock's repaint: once a second.
SoftTimer DateTimeTimer;

constexpr GrBox LogoBox{24, 1, 90, 13};
constexpr GrBox RecordLengthBox{145, 1, 70, 15};
constexpr GrBox SampleRateBox{237, 1, 70, 15};
constexpr GrBox DateTimeBox{617, 1, 165, 15};

constexpr Glyph Logo(R"(
    ..########... .......... .......... ......... ##... ............ ........... ##.
    .##########.. .......... ..##...... ......... ##... ............ ........... ##.
    ###......###. .......... ..##...... ......... ..... ............ ........... ##.
    ##........##. .########. ########.. ##.#####. ##... ##......##.. .#######... ##.
    ##...#....##. #########. ########.. ########. ##... ##......##.. #########.. ##.
    ##..#.#..###. ##........ ..##...... ###...... ##... .##....##... ##.....##.. ##.
    ####...##.##. ########.. ..##...... ##....... ##... .##....##... #########.. ##.
    ##........##. .......##. ..##...... ##....... ##... ..##..##.... ##......... ##.
    ##........##. ########.. ...#####.. ##....... ##... ...####..... .########.. ###
    ###......###. .......... .......... ......... ..... ............ ........... ...
    .##########.. .......... .......... ......... ..... ............ ........... ...
    ..########... .......... .......... ......... ..... ............ ........... ...)");

DrawableId LogoWindow, RecordLengthWindow, SampleRateWindow, DateTimeWindow;

constexpr int ReadoutBaseline = 14;  // in the readout's window

void ShowReadout(DrawableId& window, GrBox box, int x, std::string_view text) {
    const PanelCanvas canvas(box.width, box.height, SeeThroughColour);
    canvas.text(x, ReadoutBaseline, text, Colour::White, TextMode::Uncut);
    ShowPanelWindow(window, box, Colour::ScreenBackground);
    canvas.showIn(window);
}

bool AreRecordReadoutsHidden() {
    return Help_IsOpen() || DisplayModeState == DisplayMode::Spectrum || AppView_IsFullScreen();
}

// While stopped that of the record on the screen, else the one that the next record will have.
std::string_view SampleRateText() {
    const bool split = Disp_IsSplitLayout();
    const int channel = split ? std::max(Menu_GetModeChannel(), 0) : Disp_FirstShownChannel();
    const bool stopped = split ? Hor_IsWindowStopped(channel) : Hor_IsStopped() && Channels[channel].display;
    const bool inHertz = UiLanguage == Language::Russian;

    if (const DisplayRecord& record = AcqDisplayRecords[channel]; stopped && record.hasData())
        return inHertz ? record.freqText : record.rateText;
    const HorizontalRecord& plan = split ? HorizontalRecords[channel] : MainHorizontal;
    return inHertz ? plan.freqText : plan.rateText;
}

constexpr std::size_t ReadoutChars = 8;

std::string PadReadout(std::string_view text) {
    std::string padded(text);
    if (!padded.empty() && padded.size() < ReadoutChars) padded.resize(ReadoutChars, ' ');
    return padded;
}

// The last local time read, and the fields of the clock as they were last painted. The time is read by the
// acquisition thread too, under its lock.
std::mutex LastLocalTimeLock;
std::tm LastLocalTime{};
bool LocalTimeRead = false;
struct PaintedDateTime {
    std::int16_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};
PaintedDateTime Painted;
bool DateTimeJustShown = false;  // the window was made by this paint: every field is drawn

// The year that the clock shows: the range of the date menu.
int ShownYear(const std::tm& time) {
    constexpr int FirstYear = 2022;
    constexpr int LastYear = 2037;
    const int year = time.tm_year + 1900;
    return year < FirstYear || year > LastYear ? FirstYear : year;
}

std::string DateTimeText(const std::tm& time) {
    // The month in English whatever the language, as in the file stamps.
    return Format("%.2d %s %d %.2d:%.2d:%.2d", time.tm_mday, std::string(MonthAbbreviation(time.tm_mon)).c_str(),
                  ShownYear(time), time.tm_hour, time.tm_min, time.tm_sec);
}

// The time alone, at its fields' places, in a clock window left over from the single layout. Only the fields that
// changed since the last paint are drawn, each over its own place; the others stay as they are.
void ShowSplitClock(const std::tm& now) {
    struct Field {
        int x;
        std::int16_t painted;
        int value;
        const char* format;
    };
    const std::array fields{Field{9, Painted.hour, now.tm_hour, "%.2d:"},
                            Field{35, Painted.minute, now.tm_min, "%.2d:"},
                            Field{61, Painted.second, now.tm_sec, "%.2d"}};
    constexpr int FieldCells = 3;
    for (const Field& field : fields) {
        if (!DateTimeJustShown && field.painted == field.value) continue;
        const PanelCanvas canvas(FieldCells * CellWidth, DateTimeBox.height, SeeThroughColour);
        canvas.text(0, ReadoutBaseline, Format(field.format, field.value), Colour::White, TextMode::Uncut);
        canvas.showIn(DateTimeWindow, field.x, 0);
    }
}

void NotePainted(const std::tm& time) {
    const auto field = [](int value) { return static_cast<std::int16_t>(value); };
    Painted = {field(ShownYear(time)), field(time.tm_mon), field(time.tm_mday),
               field(time.tm_hour),    field(time.tm_min), field(time.tm_sec)};
}

}  // namespace

void Disp_PaintLogo() {
    if (AppView_IsDataLogView()) return;
    const PanelCanvas canvas(LogoBox.width, LogoBox.height, SeeThroughColour);
    canvas.glyph(0, 0, Logo, Colour::White);
    Gui_FillBox(canvas.drawable(), Colour::FrameOrange, {13, 10, 13, 3});
    ShowPanelWindow(LogoWindow, LogoBox);
    canvas.showIn(LogoWindow);
}

void Disp_PaintRecordLength() {
    constexpr std::array Texts{"1k pts", "10k pts", "100k pts", "1M pts", "10M pts", "20M pts"};
    if (AreRecordReadoutsHidden() || AppView_IsDataLogView()) return;
    ShowReadout(RecordLengthWindow, RecordLengthBox, 2,
                Disp_PadPointsText(ClampedAt(Texts, Index(Acquire.recordLength))));
}

void Disp_PaintSampleRate() {
    if (!AreRecordReadoutsHidden()) ShowReadout(SampleRateWindow, SampleRateBox, 4, Disp_PadRateText(SampleRateText()));
}

std::string Disp_PadRateText(std::string_view text) { return PadReadout(text); }
std::string Disp_PadPointsText(std::string_view text) { return PadReadout(text); }

// A split layout makes no clock window, since its windows reach into the top row; one left over from the single layout
// shows the time alone, at its fields' places.
// While the setting is off the clock is still read and drawn each second, into a window kept unmapped, so that
// switching it on shows the time at once.
void Disp_PaintDateTime() {
    const bool split = Disp_IsSplitLayout();
    DateTimeJustShown = !split && !Gui_WindowExists(DateTimeWindow);
    if (DateTimeJustShown) ShowPanelWindow(DateTimeWindow, DateTimeBox, Colour::ScreenBackground);
    {
        const std::scoped_lock lock(LastLocalTimeLock);
        Hw_GetLocalTime(LastLocalTime);
        LocalTimeRead = true;
    }
    if (!Gui_WindowExists(DateTimeWindow)) return;
    (SystemSettings.dateShown ? GrMapWindow : GrUnmapWindow)(DateTimeWindow);
    if (!split) {
        const PanelCanvas canvas(DateTimeBox.width, DateTimeBox.height, SeeThroughColour);
        canvas.text(0, ReadoutBaseline, DateTimeText(LastLocalTime), Colour::White, TextMode::Uncut);
        canvas.showIn(DateTimeWindow);
    } else {
        ShowSplitClock(LastLocalTime);
    }
    NotePainted(LastLocalTime);
}

void Disp_DestroyLogo() { Gui_DestroyWindow(LogoWindow); }
void Disp_DestroyRecordLength() { Gui_DestroyWindow(RecordLengthWindow); }
void Disp_DestroySampleRate() { Gui_DestroyWindow(SampleRateWindow); }
void Disp_DestroyDateTime() { Gui_DestroyWindow(DateTimeWindow); }

void Disp_DelayDateTimeRepaint() { DateTimeTimer.count = TicksPerSecond; }

std::tm Disp_LastClockTime() {
    const std::scoped_lock lock(LastLocalTimeLock);
    if (LocalTimeRead) return LastLocalTime;
    std::tm now{};
    Hw_GetLocalTime(now);
    return now;
}

void Disp_TickDateTime() {
    if (Timer_Start(DateTimeTimer, TicksPerSecond)) PanelPaintFlags.raise(Panel::DateTime);
}

bool Disp_SetDateTime(int menu, int key) {
    std::tm localTime = Sys_DateTimeBeingSet();
    if (menu != 0 || key != 0) localTime.tm_sec = 0;
    localTime.tm_isdst = -1;
    const bool written = Hw_WriteRtcTm(localTime);
    Msg_Show(written ? Message::Complete : Message::SettingError);
    Disp_RebuildPanels(Panel::DateTime);
    return written;
}

bool Disp_SyncClockFromRtc() { return Hw_SyncSystemTimeFromRtc(); }
