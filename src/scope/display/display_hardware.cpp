// Sets up the display controller and applies the display settings.
#include "scope/display/display_hardware.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/casts.h"
#include "platform/board/devices.h"
#include "platform/board/display_registers.h"
#include "platform/board/lcd_bank3.h"
#include "platform/board/panel.h"
#include "platform/kit/kit.h"
#include "platform/log.h"
#include "scope/acq/requests.h"
#include "scope/display/display_settings.h"
#include "scope/display/interface_colours.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_record.h"
#include "scope/hw/acq_images.h"
#include "scope/hw/display_images.h"
#include "scope/hw/wave_window.h"
#include "scope/math/spectrum_screen.h"
#include "scope/seams/la_hooks.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/draw_order.h"

namespace {

namespace display = platform::display;

constexpr std::uint8_t Transparent = 0xFF;
constexpr std::uint8_t HalfTransparent = 0x80;
// Pixels of exactly this grey come out blended, so GraticuleGrey has to avoid it when it picks the
// grey of the graticule.
constexpr GrColour BlendedGrey = Rgb(200, 200, 200);

// The same for every page.
constexpr std::array<std::uint32_t, display::ColourKeysPerPage> ColourKeys{
    display::ColourKeyValue(ToPixel(SeeThroughColour), Transparent),
    display::ColourKeyValue(ToPixel(BlendedGrey), HalfTransparent),
    display::ColourKeyValue(ToPixel(Rgb(255, 128, 128)), HalfTransparent),
    display::ColourKeyValue(ToPixel(Rgb(255, 255, 128)), HalfTransparent),
};

// Runs only when DisplayMapped is set. The pages are enabled last, so that their origins,
// addresses and colour keys are in place before they show.
void SetUpPages() {
    for (const auto origin : display::PageOrigin) DispCtrlRegs.write(origin, 0);
    for (std::uint32_t page = 0; page < display::ShownPages; ++page)
        DispCtrlRegs.write(display::PageAddress[page], display::ScreenMemoryBase + page * display::PageBytes);
    // PageBytes counts bytes and the span counts pixels, hence the division; only the first page
    // is blanked here.
    std::ranges::fill(display::ScreenMemory().first(display::PageBytes / sizeof(GrPixel)), GrPixel{0});
    // The key registers run page after page, so the remainder gives each page the same set:
    // register ColourKeysPerPage + 1 is the second key of page 1 and takes ColourKeys[1].
    for (int key = 0; key < display::ShownPages * display::ColourKeysPerPage; ++key)
        DispCtrlRegs.write(display::ColourKey[key], ColourKeys[key % display::ColourKeysPerPage]);
    DispCtrlRegs.write(display::PagesEnable, 1);
}

// The panel's own copies of the graticule grey and of the drawing orders; the orders in force are loaded from the
// setup's here.
void WriteBank3Registers() {
    const std::uint8_t grey = GreyRamp(DisplaySettings.graticuleIntensity);
    display::wWriteLCD_BANK3(display::Bank3GraticuleColour, ToPixel(Rgb(grey, grey, grey)));
    // Has to come before the writes below, which send the live order; otherwise the registers
    // would keep the order from before a recall.
    LiveTraceOrder = TraceOrderSettings;
    // The sequence must match Bank3TraceOrders: groups, channels, references.
    const std::array orders{LiveTraceOrder.traceGroupOrder, LiveTraceOrder.channelOrder, LiveTraceOrder.refOrder};
    for (std::size_t order = 0; order < orders.size(); ++order)
        display::wWriteLCD_BANK3(display::Bank3TraceOrders[order], orders[order].bits);
}

// Without a mapped display only the page setup is left out; the colour, the settings and the
// requests are still handled. The graticule colour is set separately because Disp_ApplyAllSettings
// leaves it alone.
void Disp_InitDisplayHardware() {
    if (DisplayMapped) SetUpPages();
    Disp_UpdateGraticuleColour();
    Disp_ApplyAllSettings();
    La_LoadDisplayTable();
    La_UpdateAnalogViewSlots();
}

// A default WindowGeometry goes both into the stored records and into the window registers, so
// that the two agree afterwards.
void ResetDisplayWindows() {
    const WindowGeometry whole;
    for (HorizontalRecord& record : HorizontalRecords) {
        record.firstSample = whole.firstSample;
        record.lastSample = whole.lastSample;
        record.stepWhole = whole.stepWhole;
        record.stepSixteenths = whole.stepSixteenths;
        record.firstPixel = whole.firstPixel;
        record.lastPixel = whole.lastPixel;
    }
    Spec_RequestScreenRefresh();
    // The window registers of the channels', the references' and the spectrum's records, in that order, each with
    // its own register set (the spectrum's has the math source's number); a set that the controller lacks is skipped
    // by the writer.
    constexpr std::array RegisterSets{ChannelRegisterSet,       Index(TraceSource::Ref1), Index(TraceSource::Ref2),
                                      Index(TraceSource::Ref3), Index(TraceSource::Ref4), Index(TraceSource::Math)};
    for (const int set : RegisterSets) {
        Hw_WriteWindowRegsA(whole, set);
        Hw_WriteWindowRegsB(whole, set);
    }
    Hw_SetCountImage(1'000'000);
}

// Builds a mask with one bit for each source that the overlay places in this window. The loop
// includes Ref4; a window without sources yields 0.
std::uint32_t SourcesOfSplitWindow(int window) {
    std::uint32_t sources = 0;
    for (int number = 0; number <= Index(TraceSource::Ref4); ++number) {
        const auto source = static_cast<TraceSource>(number);
        if (Ovl_SplitWindowOf(source) == window) sources |= SourceBit(source);
    }
    return sources;
}

void WriteSplitWindow(int window, GrBox box, VerticalScale scale) {
    const display::SplitWindowRegisters regs = display::SplitWindowRegs(window);
    // The grid's last column is its right edge, on which no sample lies. The lower windows reach below the screen.
    DispCtrlRegs.write(regs.left, SaturateCast<std::uint32_t>(box.x));
    DispCtrlRegs.write(regs.columns, SaturateCast<std::uint32_t>(box.width - 1));
    DispCtrlRegs.write(regs.top, SaturateCast<std::uint32_t>(box.y));
    // The register takes the last row itself, not the one after it: a box at y 10 with height 100
    // gives 109, and one that reaches below the screen gives ScreenHeight - 1.
    DispCtrlRegs.write(regs.bottom, SaturateCast<std::uint32_t>(std::min(box.y + box.height, ScreenHeight) - 1));
    // The scale counts its centre row from the top of the box, while the register wants a screen
    // row.
    DispCtrlRegs.write(regs.centreRow, SaturateCast<std::uint32_t>(box.y + scale.centreRow));
    DispCtrlRegs.write(regs.milliRowsPerCode,
                       SaturateCast<std::uint32_t>(std::lround(scale.pixelsPerCode * display::MilliRowsPerRow)));
    DispCtrlRegs.write(regs.sources, SourcesOfSplitWindow(window));
}

}  // namespace

void Disp_WriteSplitWindows() {
    // The explicit spans give both branches one type even if the arrays differ in length. Any
    // layout other than TwoWindows takes the four boxes, so this is meant for split layouts only.
    const std::span<const GrBox> boxes = DisplaySettings.displayLayout == DisplayLayout::TwoWindows
                                             ? std::span<const GrBox>(DualWaveBoxes)
                                             : std::span<const GrBox>(QuadWaveBoxes);
    for (int window = 0; window < display::SplitWindowCount; ++window) {
        // A window beyond the layout's boxes is switched off by an empty source mask alone; its
        // position and scale registers keep their old values.
        if (static_cast<std::size_t>(window) < boxes.size())
            WriteSplitWindow(window, boxes[window], Ovl_VerticalScale());
        else
            DispCtrlRegs.write(display::SplitWindowRegs(window).sources, 0);
    }
}

std::span<std::uint8_t> Disp_MapPhysical(platform::PhysicalAddress address, std::size_t length) {
    return platform::TheBoard().map(address, length);
}

// Must run before Disp_InitDisplay, which reads DisplayMapped. Both parts are tested before
// anything is reported, so a start-up lacking both names both.
void Disp_MapDisplayMemory() {
    const bool screen = !Disp_MapPhysical(display::ScreenMemoryBase, display::ScreenMemoryBytes).empty();
    const bool controller = platform::TheBoard().decodes(DispCtrlRegs.base, DispCtrlRegs.size);
    DisplayMapped = screen && controller;
    if (!screen) platform::Trace("[Disp_MapDisplayMemory] the screen memory cannot be mapped");
    if (!controller) platform::Trace("[Disp_MapDisplayMemory] the display controller cannot be mapped");
}

void Disp_InitDisplay() {
    Disp_InitDisplayHardware();
    DisplayStartingUp = false;
    Disp_RequestFullRepaint();
    // Replaces the restored choice, upper window first, before the layout switch is requested, so
    // that the switch finds the new sources.
    DisplaySettings.splitWindowSource = {Menu_GetShownChannelOfSlot(0), Menu_GetShownChannelOfSlot(1)};
    LayoutRequestFlags.raise(LayoutRequest::Switch);
}

// Works in two ways: windows, bank 3 registers and backlight are written at once, while intensity,
// persistence and wave style are only requested and follow in the acquisition thread's settings
// pass.
void Disp_ApplyAllSettings() {
    ResetDisplayWindows();
    DisplayCtrlImages.mathEnabled = false;
    DisplayCtrlImages.referencesEnabled = 0;
    WriteBank3Registers();

    Disp_RequestIntensityUpdate();
    Disp_RequestPersistenceUpdate();
    if (DisplayMapped) DispCtrlRegs.write(display::PersistenceHold, 0);
    Disp_RequestWaveStyleUpdate();
    Disp_SetBacklightPercent(DisplaySettings.backlight);
    Chan_UpdateTraceOrder();
}

// Integer steps of about 2.5: 0 or less gives 2, 50 gives 126 and 99 gives 247. The formula would
// reach only 250 at 100, so full intensity is handled apart.
std::uint8_t GreyRamp(int percent) {
    if (percent >= 100) return 255;
    return static_cast<std::uint8_t>((std::max(percent, 0) + 1) * 255 / 103);
}

// Only 80 percent hits the blended grey: 81 * 255 / 103 is 200, so the ramp's value for 79, 198,
// is used instead. Neighbouring percentages differ by at least 2, so one step down is enough.
std::uint8_t GraticuleGrey(int percent) {
    const std::uint8_t grey = GreyRamp(percent);
    // The controller would show that one grey half transparent.
    return grey == RedOf(BlendedGrey) ? GreyRamp(percent - 1) : grey;
}

// Changes the variable only. Grids already on the screen keep their old grey until they are
// redrawn, which callers must arrange.
void Disp_UpdateGraticuleColour() {
    const std::uint8_t grey = GraticuleGrey(DisplaySettings.graticuleIntensity);
    GraticuleColour = Rgb(grey, grey, grey);
}

// Multiplies before dividing, since 5 / 2 alone would be 2: 50 gives 130, and the odd 81 gives 202
// + 5 = 207.
std::uint32_t BacklightLevel(int percent) {
    return static_cast<std::uint32_t>(std::clamp(percent, 0, 100) * 5 / 2 + 5);
}

// Drops the result, so a backlight that cannot be written goes unnoticed by the callers.
void Disp_SetBacklightPercent(int percent) { Disp_WriteBacklight(BacklightLevel(percent)); }

// Zero means success, so the result must not be read as a truth value.
int Disp_WriteBacklight(std::uint32_t level) {
    platform::Device* device = platform::OpenDevice(platform::IoFpgaDevice);
    return device && device->requestWith(display::BacklightRequest, level) >= 0 ? 0 : 1;
}

// Store the new setting before calling any of these requests, as the value is written later. A
// caller that needs it in effect on return follows up with Acq_PlainPassAndWait, as the Display
// menu does.
void Disp_RequestWaveStyleUpdate() { Acq_RequestDisplay(DisplayChange::WaveStyle); }
void Disp_RequestPersistenceUpdate() { Acq_RequestDisplay(DisplayChange::Persistence); }
void Disp_RequestLayerPriorityUpdate() { Acq_RequestDisplay(DisplayChange::LayerOrder); }
void Disp_RequestIntensityUpdate() { Acq_RequestDisplay(DisplayChange::Intensity); }
