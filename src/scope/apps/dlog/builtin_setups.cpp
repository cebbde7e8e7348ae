/*
 * Provides the built-in data-logging setups: it builds their setup images, loads a chosen one from
 * its file, and draws the circuit each is meant for. One index ties it together, picking the task
 * row, the file name, the picture box, the wiring and the probe marks. Images are built by filling
 * the live settings records and packing them; a load goes the other way and then reapplies the
 * settings. The picture is driven by request bits, which are set at one point and served later by
 * separate open and close functions.
 */
#include "scope/apps/dlog/builtin_setups.h"

#include <array>
#include <cstdio>
#include <optional>

#include "base/text.h"
#include "platform/files.h"
#include "scope/acq/requests.h"
#include "scope/apps/dlog/dlog_panels.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/dlog_views.h"
#include "scope/apps/dlog/plot_items.h"
#include "scope/core/reapply.h"
#include "scope/display/display_hardware.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/storage/save_file.h"
#include "scope/storage/save_settings.h"
#include "scope/storage/setup/dlog_settings.h"
#include "scope/storage/setup_files.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_ids.h"
#include "scope/ui/menu_state.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr const char* SetupFolderName = "CHAR Analysis";
// Goes into scaleIndex, so it is an index and not a voltage.
constexpr std::int8_t OneVoltPerDivision = 10;

// What each task logs: CH1 against CH2 in an XY plot, or both over time.
struct BuiltInTask {
    // N_ marks the text and leaves it as it stands; Translate looks it up when the picture is
    // drawn, so the title follows the current language.
    const char* title;
    const char* part;         // the device drawn in the picture
    std::uint8_t viewKind;    // trend, XY
    std::int16_t intervalMs;  // between samples
    std::uint8_t durationMinutes;
};
// The order is shared with ProbeMarks, the cases of DrawCircuit and the numbers in the file names,
// so a row moved here must move in those too.
constexpr std::array<BuiltInTask, DlogBuiltInSetupCount> Tasks{{
    {N_("Regulator: output against input"), "REG", 1, 200, 1},
    {N_("Transistor: collector against base"), "Q", 1, 200, 1},
    {N_("Two-point voltage trend"), "DUT", 0, 1000, 30},
}};

// --- the setup writer's side ---

void SetTask(const BuiltInTask& task) {
    // Source numbers 0 and 1 below are these two channels, so both are switched on. Other channels
    // keep what the defaults gave them.
    for (int ch = 0; ch < 2; ++ch) {
        Channels[static_cast<std::size_t>(ch)].display = 1;
        Channels[static_cast<std::size_t>(ch)].scaleIndex = OneVoltPerDivision;
    }
    DlogSettingsRecord& d = DlogSettings;
    DlogItemSet& items = d.liveSet;
    items.itemCount = 2;
    items.source = {0, 1};
    items.enabled = {1, 1};
    items.statsEnabled = {1, 1};
    items.xyRole = {RoleX1, RoleY1};
    Dlog_UpdateXyPairCount(items);
    // Copied after the last change to the live set, so that both sets start out equal, pair count
    // included.
    d.recordSet = items;
    d.viewKind = task.viewKind;
    d.timing.interval = {.hours = 0, .minutes = 0, .seconds = 0, .millis = 0};
    // The interval is kept twice, as parts and as total seconds, and the two must agree: 200 ms
    // gives 0 s, 200 ms and 0.2; 1000 ms gives 1 s, 0 ms and 1.0.
    d.timing.interval.seconds = static_cast<std::uint8_t>(task.intervalMs / 1000);
    d.timing.interval.millis = static_cast<std::int16_t>(task.intervalMs % 1000);
    d.timing.intervalSec = static_cast<float>(task.intervalMs / 1000.0);
    d.timing.durationHours = 0;
    d.timing.durationMinutes = task.durationMinutes;
    d.timing.durationSeconds = 0;
    d.timing.durationMillis = 0;
    // The same for the duration: 30 minutes gives 1800 seconds.
    d.timing.durationSec = static_cast<float>(task.durationMinutes * 60.0);
}

// --- loading ---

// What a load may not change: which references and setup slots hold data.
struct HeldData {
    // The types are taken from the record itself, so these copies follow it if a field changes its
    // type.
    decltype(SaveRecallRecord::refSaved) refSaved;
    decltype(SaveRecallRecord::refPosition) refPosition;
    decltype(SaveRecallRecord::setupSlotSaved) setupSlotSaved;
    decltype(SaveRecallRecord::waveformSlotSaved) waveformSlotSaved;
};

// Gives nothing when the file can't be opened or the read fails, so a partly filled image never
// reaches the caller.
std::optional<SetupImage> ReadImage(const std::string& path) {
    auto file = platform::InputFile::open(path);
    if (!file) return std::nullopt;
    SetupImage image{};
    if (!file->read(Setup_UsedBytes(image))) return std::nullopt;
    return image;
}

// --- the picture ---

constexpr GrColour PictureBackground = SeeThroughColour;
constexpr GrColour PictureFill = Rgb(32, 32, 32);
constexpr GrColour Ch1Colour = Colour::Channel1;
constexpr GrColour Ch2Colour = Colour::Channel2;
constexpr GrColour Ink = Rgb(200, 200, 200);
constexpr int PictureX = 100, PictureWidth = 400;
constexpr GrBox ShortPicture{PictureX, 115, PictureWidth, 240};  // of setup 0
constexpr GrBox TallPicture{PictureX, 110, PictureWidth, 300};

// Both boxes are in picture window coordinates. The tip lies across the end of its wire: in setup
// 0, CH1's tip covers x 37 to 39 and is centred on y 92, where the wire starts at (39, 92). Marks
// and wiring have to be moved together.
struct Mark {
    GrBox bar, tip;
};
// Where each probe touches the circuit: CH1's two marks, then CH2's.
constexpr std::array<std::array<Mark, 2>, DlogBuiltInSetupCount> ProbeMarks{{
    {{{{17, 90, 18, 4}, {37, 86, 2, 12}}, {{375, 90, 18, 4}, {371, 86, 2, 12}}}},
    {{{{26, 159, 26, 4}, {54, 155, 2, 12}}, {{202, 206, 4, 27}, {198, 202, 12, 2}}}},
    {{{{169, 58, 27, 4}, {197, 54, 2, 12}}, {{169, 109, 27, 4}, {197, 105, 2, 12}}}},
}};

DrawableId PictureWindow = DrawableId::None;
std::uint8_t PictureRequests = 0;

GrBox PictureBox(int setup) { return setup == 0 ? ShortPicture : TallPicture; }

void Fill(DrawableId w, GrColour colour, GrBox box) {
    GrSetGCForeground(Gui_GcDraw, colour);
    GrFillRect(w, Gui_GcDraw, box.x, box.y, box.width, box.height);
}

void Line(DrawableId w, int x1, int y1, int x2, int y2) {
    GrSetGCForeground(Gui_GcDraw, Ink);
    GrLine(w, Gui_GcDraw, x1, y1, x2, y2);
}

void Outline(DrawableId w, GrBox box) {
    GrSetGCForeground(Gui_GcDraw, Ink);
    GrRect(w, Gui_GcDraw, box.x, box.y, box.width, box.height);
}

void Label(DrawableId w, GrColour colour, int x, int y, std::string_view text) {
    GrSetGCForeground(Gui_GcDraw, colour);
    Gui_DrawText(w, Gui_GcDraw, x, y, text, TextMode::Centred);
}

// The wiring from the probe marks to the device, with the generator or supply that drives it.
void DrawCircuit(DrawableId w, int setup) {
    switch (setup) {
    case 0:  // a regulator between a supply on the left and a load on the right
        Outline(w, {160, 70, 80, 40});
        Label(w, Ink, 200, 95, "REG");
        Line(w, 39, 92, 160, 92);
        Line(w, 240, 92, 371, 92);
        Line(w, 200, 110, 200, 180);
        Line(w, 180, 180, 220, 180);
        Outline(w, {300, 120, 30, 60});
        Label(w, Ink, 315, 200, Translate(N_("Load")));
        Line(w, 315, 92, 315, 120);
        break;
    case 1:  // a transistor: base drive on the left, collector resistor and probe below
        // GrEllipse is called directly here, without a helper that sets the colour, so the shared
        // context needs it set first.
        GrSetGCForeground(Gui_GcDraw, Ink);
        GrEllipse(w, Gui_GcDraw, 200, 160, 30, 30);
        Line(w, 56, 161, 185, 161);
        Line(w, 185, 140, 185, 180);
        Line(w, 185, 150, 215, 125);
        Line(w, 185, 170, 215, 195);
        Line(w, 215, 125, 215, 60);
        Outline(w, {205, 40, 20, 20});
        Line(w, 215, 195, 204, 202);
        Label(w, Ink, 200, 280, "Q");
        break;
    default:  // a part probed at its two ends from the left
        Outline(w, {230, 40, 60, 90});
        Label(w, Ink, 260, 90, "DUT");
        Line(w, 199, 60, 230, 60);
        Line(w, 199, 111, 230, 111);
        Line(w, 290, 60, 340, 60);
        Line(w, 290, 111, 340, 111);
        Line(w, 340, 60, 340, 111);
        break;
    }
}

}  // namespace

std::string Dlog_BuiltInSetupFileName(int setup) {
    std::array<char, 32> name{};
    // Names count from 1 while the index counts from 0: setup 0 gives CA_BuiltIn_001.SET. The two
    // zeros are fixed text, so the pattern suits single-digit numbers.
    std::snprintf(name.data(), name.size(), "CA_BuiltIn_00%d.SET", setup + 1);
    return name.data();
}

std::string Dlog_BuiltInSetupPath(int setup) {
    std::string path(HomeFolder);
    path.append("/").append(SetupFolderName).append("/").append(Dlog_BuiltInSetupFileName(setup));
    return path;
}

SetupImage Dlog_MakeBuiltInSetupImage(int setup) {
    // The defaults come first, because SetTask changes only some fields. This works on the live
    // records and doesn't put them back, so a caller that needs the current settings must keep
    // them itself.
    Setup_UnpackDefaults();
    SetTask(Tasks[static_cast<std::size_t>(setup % DlogBuiltInSetupCount)]);
    DlogSettings.builtInSetup = static_cast<std::uint8_t>(setup);  // the list shows the setup loaded
    return Setup_PackImage();
}

bool Dlog_LoadBuiltInSetup() {
    const SaveRecallRecord& now = SaveRecallSettings;
    // These must be copies: now and after below refer to the same record, which the load
    // overwrites.
    const HeldData held{now.refSaved, now.refPosition, now.setupSlotSaved, now.waveformSlotSaved};
    std::optional<SetupImage> image;
    {
        // The busy scope covers the file read alone and ends before the image is applied.
        SaveBusyScope busy;
        image = ReadImage(Dlog_BuiltInSetupPath(DlogSettings.builtInSetup % DlogBuiltInSetupCount));
    }
    if (!image || Setup_LoadAndApply(*image) != SetupLoad::Applied) return false;
    SaveRecallRecord& after = SaveRecallSettings;
    // Put back before the calls below, so that they run with the held values and not those from
    // the image.
    after.refSaved = held.refSaved;
    after.refPosition = held.refPosition;
    after.setupSlotSaved = held.setupSlotSaved;
    after.waveformSlotSaved = held.waveformSlotSaved;
    Save_SyncPlaceKeys();
    Disp_ApplyAllSettings();
    Sys_ApplyAllSettings();
    Acq_RestartAndWait();
    Disp_RequestFullRepaint();
    LayoutRequestFlags.raise(LayoutRequest::Switch);
    Dlog_CompileExpressions();
    return true;
}

// A missing or refused file changes nothing, and the menu is opened again all the same.
void Dlog_BuiltInSetupKey() {
    Dlog_LoadBuiltInSetup();
    Menu_RequestListClose();
    Menu_RequestSideMenuClose();
    Menu_ResetAllMenuStates();
    // Set after the load, since a loaded image brings its own data-log settings.
    DlogSettings.fullScreen = 0;
    if (MenuState.bottom != BottomMenu::DataLogSetup) Menu_OpenAppMenu(BottomMenu::DataLogSetup);
    AppView_SwitchView(false);
    AppView_RequestRedraw();
    AppView_RequestPanelRedraws();
}

// Requests gather as bits, so several of one kind before the next service count as one.
void Dlog_RequestSetupPicture(DlogPicture request) { PictureRequests |= static_cast<std::uint8_t>(request); }

void Dlog_ServeSetupPictureOpen() {
    constexpr auto open = static_cast<std::uint8_t>(DlogPicture::Open);
    if (!(PictureRequests & open)) return;
    // Clears only its own bit; a waiting close request stays for its own service function.
    PictureRequests &= static_cast<std::uint8_t>(~open);
    Dlog_DrawSetupPicture();
    AppPanelPaintFlags.raise(AppPanel::DlogStats);
}

void Dlog_ServeSetupPictureClose() {
    constexpr auto close = static_cast<std::uint8_t>(DlogPicture::Close);
    if (!(PictureRequests & close)) return;
    PictureRequests &= static_cast<std::uint8_t>(~close);
    Gui_DestroyWindow(PictureWindow);
    AppPanelPaintFlags.raise(AppPanel::DlogStats);
}

void Dlog_DrawSetupPicture() {
    const int setup = DlogSettings.builtInSetup % DlogBuiltInSetupCount;
    const GrBox box = PictureBox(setup);
    if (!Gui_WindowExists(PictureWindow)) {
        PictureWindow = GrNewWindowEx(MainWindow, box, PictureBackground);
    } else if (GrGetWindowInfo(PictureWindow).y != box.y) {
        // Comparing y is enough because the two boxes differ there, 115 against 110, and share x
        // and width. If they ever got the same y, a change of height would be missed here.
        GrUnmapWindow(PictureWindow);
        GrMoveWindow(PictureWindow, box.x, box.y);
        GrResizeWindow(PictureWindow, box.width, box.height);
    }
    GrMapWindow(PictureWindow);
    GrRaiseWindow(PictureWindow);
    const DrawableId w = PictureWindow;
    // Covers the whole window, which wipes the previous setup's picture before the new one is
    // drawn.
    Gui_DrawBevelBox(w, PictureFill, 0, 0, box.width, box.height);
    const BuiltInTask& task = Tasks[static_cast<std::size_t>(setup)];
    Label(w, Colour::White, box.width / 2, box.height - 12, Translate(task.title));
    DrawCircuit(w, setup);
    const auto& marks = ProbeMarks[static_cast<std::size_t>(setup)];
    for (int probe = 0; probe < 2; ++probe) {
        const GrColour colour = probe == 0 ? Ch1Colour : Ch2Colour;
        Fill(w, colour, marks[static_cast<std::size_t>(probe)].bar);
        Fill(w, colour, marks[static_cast<std::size_t>(probe)].tip);
    }
    const GrBox ch1 = marks[0].bar, ch2 = marks[1].bar;
    Label(w, Ch1Colour, ch1.x + ch1.width / 2, ch1.y - 8, "CH1");
    // In setup 1 CH2's bar is upright, so its label goes to the right of it: x is 202 + 2 + 22 =
    // 226 and y is 206 + 20 = 226. Otherwise it sits 8 pixels above the bar, as for CH1.
    Label(w, Ch2Colour, ch2.x + ch2.width / 2 + (setup == 1 ? 22 : 0), ch2.y - (setup == 1 ? -20 : 8), "CH2");
}
