#include "scope/dmm/companion_link.h"

#include <termios.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <optional>
#include <vector>

#include "base/casts.h"
#include "base/text.h"
#include "platform/board/board.h"
#include "platform/board/devices.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scope/acq/requests.h"
#include "scope/apps/dlog/dlog_run.h"
#include "scope/apps/dlog/stats_table.h"
#include "scope/awg/awg_companion_link.h"
#include "scope/bus/source_icons.h"
#include "scope/core/reapply.h"
#include "scope/core/system_settings.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_settings.h"
#include "scope/display/display_hardware.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/redraw.h"
#include "scope/display/xy_pair.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/hw/presence.h"
#include "scope/math/fixed_point.h"
#include "scope/math/spectrum_menus.h"
#include "scope/math/spectrum_settings.h"
#include "scope/measure/measure.h"
#include "scope/seams/awg_hooks.h"
#include "scope/seams/option_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/storage/files/bracketed_fields.h"
#include "scope/storage/setup_files.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/badges.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_boxes.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/help_viewer.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/menu_text.h"
#include "scope/ui/message_box.h"
#include "scope/ui/message_ids.h"
#include "scope/ui/screen_redraw.h"
#include "scope/ui/source_list.h"
#include "scope/ui/views.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr std::size_t LongestIdList = 12;
constexpr std::size_t LongestFoundList = 10;
constexpr std::size_t LongestReply = 100;
constexpr int TicksBetweenAttempts = 2;  // seconds
constexpr int DemoPair = 1;
constexpr platform::Duration GreetingPause = 200ms;
constexpr const char* VendorIdFile = "/home/dso/OstrivelVID";
constexpr const char* ProductIdFile = "/home/dso/OstrivelPID";

// The generator pairs in the order they are tried, with what each stands for.
struct GeneratorPair {
    int pair;
    CompanionGenerator kind;
};
constexpr std::array<GeneratorPair, 10> GeneratorPairs{{{11, {2, 0}},
                                                        {10, {1, 0}},
                                                        {2, {2, 1}},
                                                        {3, {2, 1}},
                                                        {4, {1, 1}},
                                                        {5, {1, 1}},
                                                        {6, {2, 1}},
                                                        {7, {2, 1}},
                                                        {8, {1, 1}},
                                                        {9, {1, 1}}}};

std::vector<std::uint32_t> VendorIds, ProductIds;

struct Link {
    platform::Device* device = nullptr;
    int port = -1;
};
Link GeneratorLink, DemoLink;
CompanionGenerator Generator;

// The seconds that the main loop has counted since the last look for the generator.
std::mutex CompanionPollLock;
int CompanionPollCount = 0;

std::vector<std::uint32_t> LoadIdList(const char* path) {
    const auto bytes = platform::ReadFile(path, 64 << 10);
    if (!bytes) return {};
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t position = 0;
    const auto hex = [](std::string_view field) -> std::optional<std::uint32_t> {
        const std::string_view digits = Trim(field);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 0xFFFF)
            return std::nullopt;
        return value;
    };
    const auto countField = Fm_NextBracketedField(text, position);
    const auto count = countField ? hex(*countField) : std::nullopt;
    std::vector<std::uint32_t> ids;
    // Ids beyond the twelfth are left out.
    for (std::uint32_t n = 0; count && n < std::min<std::uint32_t>(*count, LongestIdList); ++n) {
        const auto field = Fm_NextBracketedField(text, position);
        if (!field) break;
        ids.push_back(hex(*field).value_or(0));
    }
    return ids;
}

bool IsPair(int pair, const platform::UsbHostDevice& device) {
    const auto k = static_cast<std::size_t>(pair);
    return k < VendorIds.size() && k < ProductIds.size() && VendorIds[k] == device.vendorId &&
           ProductIds[k] == device.productId;
}

// The devices on the bus that match a pair, at most ten.
std::vector<platform::UsbHostDevice> Comp_ScanUsbBus() {
    std::vector<platform::UsbHostDevice> found;
    for (const platform::UsbHostDevice& device : platform::TheSystem().usbHostDevices()) {
        for (std::size_t k = 0; k < ProductIds.size() && found.size() < LongestFoundList; ++k) {
            if (IsPair(static_cast<int>(k), device)) found.push_back(device);
        }
    }
    return found;
}

std::optional<GeneratorPair> Comp_ClassifyGenerator(const platform::UsbHostDevice& device) {
    for (const GeneratorPair& candidate : GeneratorPairs) {
        if (IsPair(candidate.pair, device)) return candidate;
    }
    return std::nullopt;
}

speed_t BaudCode(int rate) {
    switch (rate) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
    }
}

// Raw, at the remote serial settings.
std::optional<Link> OpenPort(int port) {
    if (port < 0 || port >= platform::AcmPortCount) return std::nullopt;
    platform::Device* device = platform::OpenDevice(std::string(platform::AcmDevicePrefix) + std::to_string(port));
    if (!device) return std::nullopt;
    const int rate = SerialBaudRates[std::min<std::size_t>(SerialSettings.baudIndex, SerialBaudRates.size() - 1)];
    termios settings{};
    settings.c_cflag = BaudCode(rate) | CS8 | CREAD | CLOCAL;
    if (SerialSettings.parity == SerialParity::None) settings.c_iflag = IGNPAR;
    if (SerialSettings.parity != SerialParity::None) settings.c_cflag |= PARENB;
    if (SerialSettings.parity == SerialParity::Odd) settings.c_cflag |= PARODD;
    if (SerialSettings.twoStopBits) settings.c_cflag |= CSTOPB;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    device->command(platform::SerialFlushCommand, TCIFLUSH);
    if (device->requestWith(platform::SerialSetRequest, settings) != 0) return std::nullopt;
    return Link{device, port};
}

bool Send(Link& link, std::string_view line, std::string_view end) {
    if (!link.device) return false;
    const std::string bytes = std::string(line) + std::string(end);
    return link.device->write(AsBytes(std::string_view(bytes))) == std::ssize(bytes);
}

// Byte by byte, up to a line feed or the first read that gives nothing; never more than LongestReply.
std::string Comp_ReadReply(Link& link, std::chrono::milliseconds pause) {
    if (!link.device) return {};
    if (pause.count() > 0) platform::Sleep(pause);
    std::string reply;
    std::array<std::uint8_t, 1> byte{};
    while (reply.size() < LongestReply && link.device->read(byte) == 1) {
        reply += static_cast<char>(byte[0]);
        if (byte[0] == '\n') break;
    }
    return reply;
}

void Comp_ClearGeneratorIdentity() { Generator = {}; }

// The option menu's generator key, the layout and the generator's badge follow whether a generator is attached;
// the statistics table and the data log's windows are built again over the new layout.
void RefreshForGenerator() {
    if (MenuState.bottom == BottomMenu::Options) Menu_RequestBottomItemRedraw(OptionKey::ExternalGenerator);
    Gui_RequestLayoutRedraw();
    Gui_UpdateBadge(Badge::Generator);
    Meas_CloseStatisticsPanel();
    Dlog_HideAuxWindow2();
    Dlog_HideAuxWindow1();
}

void DetachGenerator(bool closeOutputs) {
    GeneratorLink = {};
    Comp_ClearGeneratorIdentity();
    if (closeOutputs) Awg_CloseGenerator();
    RefreshForGenerator();
}

}  // namespace

void Comp_LoadVendorIds() { VendorIds = LoadIdList(VendorIdFile); }

void Comp_LoadProductIds() { ProductIds = LoadIdList(ProductIdFile); }

void Comp_TickPoll() {
    const std::scoped_lock lock(CompanionPollLock);
    ++CompanionPollCount;
}

void Comp_PollGenerator() {
    if (Dlog_IsRunning()) return;
    {
        const std::scoped_lock lock(CompanionPollLock);
        if (CompanionPollCount < TicksBetweenAttempts) return;
        CompanionPollCount = 0;
    }
    Comp_AttachGenerator();
}

namespace {

// The first generator on the bus, by the order of the pairs.
std::optional<platform::UsbHostDevice> Comp_FindGeneratorPort() {
    for (const platform::UsbHostDevice& device : Comp_ScanUsbBus()) {
        if (Comp_ClassifyGenerator(device)) return device;
    }
    return std::nullopt;
}

// Remote mode, then the identity twice: the first query after the switch may go unanswered.
void Comp_GreetGenerator() {
    Awg_SendRemoteMode();
    platform::Sleep(GreetingPause);
    Awg_QueryCompanionIdentity();
    platform::Sleep(GreetingPause);
    Awg_QueryCompanionIdentity();
}

}  // namespace

void Comp_AttachGenerator() {
    const std::optional<platform::UsbHostDevice> generator = Comp_FindGeneratorPort();
    const bool open = GeneratorLink.device != nullptr;
    if (open && (!generator || generator->acmPort != GeneratorLink.port)) {
        DetachGenerator(true);
        if (!generator) Msg_Show(Message::ConnectGenerator);
        return;
    }
    if (!generator || open) return;
    const auto link = OpenPort(generator->acmPort);
    if (!link) {
        Msg_Show(Message::ConnectGenerator);
        return;
    }
    GeneratorLink = *link;
    Generator = Comp_ClassifyGenerator(*generator)->kind;
    Comp_GreetGenerator();
    RefreshForGenerator();
    Awg_ResetGenerator();
}

bool Comp_GeneratorAttached() { return GeneratorLink.device != nullptr; }

CompanionGenerator Comp_AttachedGenerator() { return Generator; }

bool Comp_GeneratorSend(std::string_view line) {
    if (Send(GeneratorLink, line, "\n")) return true;
    if (GeneratorLink.device) DetachGenerator(true);
    return false;
}

std::string Comp_GeneratorReadReply(std::chrono::milliseconds pause) { return Comp_ReadReply(GeneratorLink, pause); }

// ---- The demo board

namespace {

constexpr std::string_view DemoIdentity = "Tuvel-07";
constexpr std::string_view DemoMachine = ":DEMo:MACHine 3";
constexpr std::string_view DemoLineEnd = "\r\n";
constexpr const char* DemoFolder = "/home/dso/Tuvel07Config";
constexpr std::chrono::milliseconds IdentityPause{100};
constexpr int LastDemoPort = 1;
constexpr int EightChannels = 8;  // a module of this many digital channels has setups of its own

// The port of the first demo board on the bus; a link open on another port is closed.
std::optional<int> Comp_FindDemoBoardPort() {
    std::optional<int> port;
    for (const platform::UsbHostDevice& device : Comp_ScanUsbBus()) {
        if (IsPair(DemoPair, device)) {
            port = device.acmPort;
            break;
        }
    }
    if (DemoLink.device && DemoLink.port != port) DemoLink = {};
    return port;
}

bool Comp_CheckDemoBoardIdentity(std::string_view reply) {
    if (reply.find(DemoIdentity) != std::string_view::npos) return true;
    Msg_Show(Message::ConnectDemoBoard);
    return false;
}

bool Comp_OpenDemoBoard() {
    const std::optional<int> port = Comp_FindDemoBoardPort();
    if (!port) {
        DemoLink = {};
        Msg_Show(Message::ConnectDemoBoard);
        return false;
    }
    if (!DemoLink.device) {
        // The board has a device name on the first two ports only.
        const auto link = *port <= LastDemoPort ? OpenPort(*port) : std::nullopt;
        if (!link) {
            Msg_Show(Message::ConnectDemoBoard);
            return false;
        }
        DemoLink = *link;
    }
    if (!Send(DemoLink, "*idn?", DemoLineEnd)) {
        DemoLink = {};
        Msg_Show(Message::ConnectDemoBoard);
        return false;
    }
    if (!Comp_CheckDemoBoardIdentity(Comp_ReadReply(DemoLink, IdentityPause))) return false;
    Send(DemoLink, DemoMachine, DemoLineEnd);
    return true;
}

}  // namespace

namespace {

// The analog preset "Parallel" and the digital ones from "Logic" on show the digital channels.
bool Comp_DemoShowsDigital(int category, int preset) {
    constexpr int AnalogCategory = 0, DigitalCategory = 1, ParallelPreset = 8, FirstLogicPreset = 4;
    return (category == AnalogCategory && preset == ParallelPreset) ||
           (category == DigitalCategory && preset >= FirstLogicPreset);
}

const char* DemoPrefix(int category) {
    constexpr std::array<const char*, 6> Prefixes{"AMode", "DMode", "FMode", "GMode", "VMode", "CMode"};
    return category >= 0 && category < static_cast<int>(Prefixes.size()) ? Prefixes[category] : nullptr;
}

bool SendPreset(int category, int preset) {
    const char* prefix = DemoPrefix(category);
    if (!prefix) return false;
    const auto bytes = platform::ReadFile(Format("%s/%s%d.rmd", DemoFolder, prefix, preset), 4096);
    if (!bytes) return true;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t position = 0;
    const auto line = Fm_NextBracketedField(text, position);
    if (line && !HasControlCharacters(*line)) Send(DemoLink, *line, DemoLineEnd);
    return true;
}

// A preset of the XY view points the cursors at the pair that it shows.
void FollowXyPair() {
    if (DisplayModeState != DisplayMode::Xy) return;
    Cursor_SetSource(Disp_XyCursorSource(DisplaySettings.xyPair));
}

// The preset's setup in force on the hardware and the screen, as after a recall.
void Comp_DemoApplyPreset() {
    Disp_ApplyAllSettings();
    Sys_ApplyAllSettings();
    Search_RefreshSettingTexts();
    Acq_RestartAndWait();
    LayoutRequestFlags.raise(LayoutRequest::Switch);  // laid out for the preset's view
    Disp_RequestFullRepaint();
}

// The preset's setup, as a setup file holds it; which slots and references hold data stays as it was. A missing or
// foreign file changes nothing and the run goes on; false when the setup needs another logic probe (the default setup
// follows).
bool Comp_DemoLoadPreset(int category, int preset) {
    const bool eightChannels = LaChannelCount == EightChannels && Comp_DemoShowsDigital(category, preset);
    const char* form = eightChannels ? "%s/%s8_%d.SET" : "%s/%s%d.SET";
    const auto bytes = platform::ReadFile(Format(form, DemoFolder, DemoPrefix(category), preset));
    if (!bytes || bytes->size() != SetupUsedLength) return true;
    SetupImage image{};
    std::ranges::copy(*bytes, image.begin());
    const SetupSlotState kept = Setup_KeepSlotState();
    switch (Setup_LoadAndApply(image)) {
    case SetupLoad::Refused: return true;
    case SetupLoad::DefaultsFollow: return false;
    case SetupLoad::Applied: break;
    }
    Setup_PutBackSlotState(kept);
    FollowXyPair();
    Comp_DemoApplyPreset();
    return true;
}

struct DemoCategory {
    const char* name;
    int presets;
    std::array<const char*, 9> texts;  // what each preset shows
};
// The categories that the board serves, then the two that the built-in generator serves.
constexpr int BoardCategories = 6, XyCategory = 6, SpectrumCategory = 7;
constexpr std::array<DemoCategory, 8> Categories{{
    {N_("Analog Mode"),
     9,
     {"Autoset", "XY Mode", "Gating", "Pulse Runt", "Rise Fall", "Searching for analog signals", "Segments", "Parallel",
      "Update Rate"}},
    {N_("Digital Mode"), 9, {"Pulse Width", "Delay", "LM", "Logic", "UART", "I2C", "SPI", "CAN", "LIN"}},
    {N_("FM Mode"), 1, {"FM"}},
    {N_("Generator Mode"), 1, {"Generator"}},
    {N_("Video Mode"), 1, {"Video"}},
    {N_("Channel Decode Mode"), 5, {"UART", "I2C", "SPI", "CAN", "LIN"}},
    {N_("XYAWG"), 1, {"The XY picture of the generator"}},
    {N_("SA Mode"),
     4,
     {"Monitoring the spectrum of an AM signal.", "Monitoring the spectrum of an FM signal.",
      "Monitoring the spectrum of an FSK signal.", "Monitoring the spectrum of a linear sweep."}},
}};
int Category = 0;
std::array<int, Categories.size()> Presets{1, 1, 1, 1, 1, 1, 1, 1};

const DemoCategory& CurrentCategory() { return Categories[static_cast<std::size_t>(Category)]; }
int& CurrentPreset() { return Presets[static_cast<std::size_t>(Category)]; }

// The info window of the demo menu.
constexpr GrBox InfoBox{125, 50, 450, 300};
constexpr GrColour InfoEdge = Colour::Ivory, InfoFill = Colour::DarkGrey;
constexpr GrColour InfoText = Colour::Silver, InfoHighlight = Colour::FrameOrange;
constexpr int InfoMargin = 5, InfoLineX = 20, InfoFirstLine = 25, InfoLinePitch = 20, InfoCharWidth = 8;
constexpr int InfoTagLength = 3;  // "<L>", "<E>" and the like; colour tags have four

// The demo's request word: its info window is to be shown, or taken down; both together build it again.
enum class DemoRequest : std::uint16_t { Show = 0x01, Hide = 0x02 };
FlagWord<DemoRequest> DemoRequests;
DrawableId InfoWindow;
bool InfoShown = false;

// The preset's text in the message markup.
std::string InfoTextOf(int category, int preset) {
    const DemoCategory& c = Categories[static_cast<std::size_t>(category)];
    const char* shown = c.texts[static_cast<std::size_t>(std::clamp(preset, 1, c.presets) - 1)];
    std::string text = Format("<L><C1>%s %d:<C0><L>%s<L><L>Instructions:<L>", c.name, preset, shown);
    if (category < BoardCategories)
        text +=
            "1.Connect the USB cable to power up the demo board.<L>2.Wire the board's outputs to the inputs."
            "<L>3.Press <C1>Run<C0> to proceed.<E>";
    else
        text +=
            "1.Wire <C1>GEN1<C0> output to the input of <C1>CH1<C0> with a cable.<L>2.Press <C1>Run<C0> to "
            "proceed.<E>";
    return text;
}

void RebuildInfo() { DemoRequests.raise(DemoRequest::Show | DemoRequest::Hide); }

// Message 70 where the preset needs the logic module's channels and there is no module.
bool Comp_DemoCheckAvailable(int category, int preset) {
    if (!Comp_DemoShowsDigital(category, preset) || HwPresence.laModule) return true;
    Msg_Show(Message::NotInThisMode);
    return false;
}

}  // namespace

// The spectrum presets: the generator's output 1 plays the signal, and the spectrum view shows its band, 20 dB a
// division and lifted by some divisions. The sweep's band shows best with the max-hold trace. The AM preset puts two
// cursors on the carrier and a sideband; three presets switch the search on, which marks the peaks in the view.
struct SpectrumView {
    float centre, span, rbw;
    double liftDivisions;
    bool maxHold = false, cursors = false;
    std::optional<SearchType> search;
};
const std::array<SpectrumView, 4> SpectrumViews{{
    {1e6f, 1e6f, 1e3f, 2, false, true, SearchType::RiseFall},
    {15e6f, 20e6f, 20e3f, 3},
    {10e6f, 5e6f, 5e3f, 2.68, false, false, SearchType::PulseWidth},
    {5e6f, 5e6f, 5e3f, 3, true, false, SearchType::PulseWidth},
}};
constexpr std::int32_t CarrierCursor = 500, SidebandCursor = 550;  // display points
constexpr float SpectrumDbPerDivision = 20;
constexpr int MaxHoldTrace = 1;

// The channels, the trigger, the cursors, the search and the spectrum view start from their factory settings: the
// trigger's so that a normal sweep left from before cannot hold the view still.
void Comp_DemoSpectrumDefaults() {
    Channels = DefaultChannels;
    Trigger = TriggerSettings{};
    CursorSets.main = DefaultCursorSets().main;
    SearchSettings = {};
    SpectrumSettings = {};
}

bool Comp_DemoSpectrumPreset(int preset) {
    if (preset < 1 || preset > static_cast<int>(SpectrumViews.size())) return false;
    const SpectrumView& view = SpectrumViews[static_cast<std::size_t>(preset - 1)];
    // Leaving the view brings back what was there before the preset, not its factory settings.
    Menu_SaveNormalViewSettings();
    Comp_DemoSpectrumDefaults();
    if (!Awg_LoadSpectrumPreset(preset)) return false;
    Math_StoreNearestTableIndex(&SpectrumSettings, static_cast<std::uint32_t>(SpectrumScaleKind::DbV),
                                SpectrumDbPerDivision);
    SpectrumSettings.position = static_cast<std::int16_t>(Math_DivToPositionPoints(view.liftDivisions));
    Spec_SetCenterFrequency(SpectrumSettings, view.centre);
    Spec_SetSpan(SpectrumSettings, view.span);
    Spec_SetManualRbw(view.rbw);
    if (view.maxHold) Spec_ShowTrace(MaxHoldTrace, true);
    if (view.cursors && !CursorSets.main.locked) {
        CursorSets.main.timePosA = CarrierCursor;
        CursorSets.main.timePosB = SidebandCursor;
        Cursor_SetMode(CursorMode::Time);
    }
    if (view.search) {
        SearchSettings.type = *view.search;
        SearchSettings.source = SearchSource::Ch1;  // where the generator's signal comes in
        SearchSettings.on = 1;
    }
    Menu_EnterSpectrumView();
    return true;
}

bool Comp_DemoRun(int category, int preset) {
    if (category == XyCategory) return Awg_StartXYPicture(preset) == AwgXyStart::SetUp;
    if (category == SpectrumCategory) {
        if (!Comp_DemoSpectrumPreset(preset)) return false;
        Comp_DemoApplyPreset();
        return true;
    }
    if (!DemoPrefix(category) || preset < 1 || preset > Categories[static_cast<std::size_t>(category)].presets)
        return false;
    if (!Comp_DemoCheckAvailable(category, preset) || !Comp_OpenDemoBoard()) return false;
    SendPreset(category, preset);
    return Comp_DemoLoadPreset(category, preset);
}

void Comp_DemoPresetKnob(int count) {
    if (Category != 0 && Category != 1 && Category != 5 && Category != SpectrumCategory) return;
    const int step = count > 0 ? -1 : count < 0 ? 1 : 0;
    CurrentPreset() = std::clamp(CurrentPreset() + step, 1, CurrentCategory().presets);
    if (InfoShown) Comp_DemoDrawInfo();
    Menu_RequestSideItemRedraw(1);
}

void Comp_DemoListKey() {
    Menu_ToggleSideList(1);
    RebuildInfo();
}

bool Comp_DemoRunKey() { return Comp_DemoRun(Category, CurrentPreset()); }

bool Comp_DemoIsCategoryAvailable(int category) {
    return category >= 0 && category <= SpectrumCategory && category != XyCategory;
}

void Comp_DemoInfoVisibility() {
    if (Help_IsOpen()) return;
    const bool menuOpen = MenuState.side == SideMenu::Demo;
    const bool exists = Gui_WindowExists(InfoWindow);
    if (menuOpen && !exists)
        DemoRequests.raise(DemoRequest::Show);
    else if (!menuOpen && exists)
        DemoRequests.raise(DemoRequest::Hide);
    else
        return;
    Disp_RequestPopupsHide();
}

void Comp_DemoShowInfoOnRequest() {
    if (!DemoRequests.take(DemoRequest::Show)) return;
    Comp_DemoOpenInfoWindow();
    InfoShown = true;
}

void Comp_DemoHideInfoOnRequest() {
    if (!DemoRequests.take(DemoRequest::Hide)) return;
    Gui_DestroyWindow(InfoWindow);
    Disp_RequestPanelsRepaint();
    InfoShown = false;
}

void Comp_DemoOpenInfoWindow() {
    if (!Gui_WindowExists(InfoWindow)) InfoWindow = GrNewWindowEx(MainWindow, InfoBox, InfoEdge);
    GrMapWindow(InfoWindow);
    Gui_DrawBevelBox(InfoWindow, InfoFill, 0, 0, InfoBox.width, InfoBox.height);
    Comp_DemoDrawInfo();
}

void Comp_DemoDrawInfo() {
    if (!Gui_WindowExists(InfoWindow)) return;
    Gui_FillBox(InfoWindow, InfoFill,
                {InfoMargin, InfoMargin, InfoBox.width - 2 * InfoMargin, InfoBox.height - 2 * InfoMargin});
    const std::string text = InfoTextOf(Category, CurrentPreset());
    GrColour colour = InfoText;
    int x = InfoLineX, y = InfoFirstLine - InfoLinePitch;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '<') {
            const std::size_t close = text.find('>', at);
            if (close == std::string::npos) break;
            const std::string_view tag(text.data() + at, close - at + 1);
            at = close + 1;
            if (tag == "<E>") break;
            if (tag == "<L>") x = InfoLineX, y += InfoLinePitch;
            if (tag == "<C1>") colour = InfoHighlight;
            if (tag == "<C0>") colour = InfoText;
            continue;
        }
        const std::size_t end = std::min(text.find('<', at), text.size());
        const std::string_view run(text.data() + at, end - at);
        GrSetGCForeground(Gui_GcDraw, colour);
        Gui_DrawText(InfoWindow, Gui_GcDraw, x, y, run, TextMode::Left);
        x += InfoCharWidth * static_cast<int>(run.size());
        at = end;
    }
}

// Where the Mode key shows the picture of its mode: left of the mode's preset number, which stands at x 80.
constexpr int ModePictureLeft = 44;
constexpr int ModePictureBottom = 20;  // pixels from the key's bottom edge to the picture's top

namespace {

// The list of the categories: each row shows the picture of its mode beside its name.
MenuList DemoSignalList(const SourceList& categories) {
    MenuList list = SourceChoiceList(
        categories, ChoiceOf(Category),
        [](int code) { return std::string(Categories[static_cast<std::size_t>(code)].name); },
        [](int code) {
            Category = code;
            RebuildInfo();
        });
    list.draw = [categories](const MenuCanvas& row, int entry) { Bus_DrawDemoSignalEntry(row, categories, entry); };
    list.width = [categories] {
        int widest = 0;
        for (const int code : Menu_ListedSourceCodes(categories))
            widest = std::max(widest, Menu_LineWidth(MenuFonts().front(),
                                                     Translate(Categories[static_cast<std::size_t>(code)].name)));
        return widest + 2 * DemoSignalPictureRoom;
    };
    return list;
}

}  // namespace

void Comp_RegisterMenus() {
    // The list offers the categories that are available: the XY picture is not among them.
    const SourceList categories{.size = static_cast<int>(Categories.size()), .available = Comp_DemoIsCategoryAvailable};
    Menu_Register(SideMenuDef{
        .id = SideMenu::Demo,
        .title = N_("Demo"),
        .keys = {{
            {.label = N_("Mode"),
             // The mode's preset, and the picture of the mode chosen, under the label.
             .value = [] { return std::to_string(CurrentPreset()); },
             .draw =
                 [categories](const MenuCanvas& key) {
                     Bus_DrawSourceIcon(key.drawable, categories,
                                        Menu_MapSourceListIndex(categories, Category, SourceListMap::PositionOfCode),
                                        key.x + ModePictureLeft, key.y + key.height - ModePictureBottom);
                 },
             .press = Comp_DemoListKey,
             .list = DemoSignalList(categories),
             // Select takes the category and shows its info window again, with the list closed.
             .select =
                 [] {
                     RebuildInfo();
                     Menu_RequestListClose();
                 }},
            {.label = N_("Preset"),
             .value = [] { return std::to_string(Presets[static_cast<std::size_t>(Category)]); },
             // A press takes the next preset, and the last leads back to the first.
             .press =
                 [] {
                     CurrentPreset() = CurrentPreset() % CurrentCategory().presets + 1;
                     RebuildInfo();
                 },
             .marked = true},
            {.label = N_("Run"),
             .press =
                 [] {
                     if (Comp_DemoRunKey()) Menu_CloseAll();
                 }},
        }},
        // The preset steps one at a time, within the category's.
        .knob = Comp_DemoPresetKnob,
        // The return key closes the open list, which may have covered the info window.
        .back = [] {
            if (Menu_ListKey() != 0 && MenuState.bottom == BottomMenu::Applications) RebuildInfo();
        }});
}
