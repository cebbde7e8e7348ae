#include "scope/display/overlay/geometry.h"

#include <algorithm>

#include "base/casts.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/top_markers.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/math/math_settings.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/storage/setup/bus_settings.h"
#include "scope/storage/waveform_record.h"
#include "scope/ui/menu_state.h"
#include "scope/ui/split_windows.h"
#include "scope/vertical/channel_settings.h"

namespace {

constexpr VerticalScale MainScale{200, 2.0};
constexpr VerticalScale LowerScale{159, 1.6};
constexpr VerticalScale SplitScale{120, 1.2};

// A bus's rows are kept as rows of the screen; the zoom window's are counted from this one.
constexpr int ZoomWindowBusOrigin = 102;

struct Range {
    int first, last;
};

bool IsQuad() { return DisplaySettings.displayLayout == DisplayLayout::FourWindows; }

// Position markers keep to the lower window's rows in an FFT view unless it is known to fill the screen.
bool HasLowerPositionRows() {
    return Ovl_HasOverview() ||
           (DisplayModeState == DisplayMode::Fft && MathSettings.fftViewLayout != FftViewLayout::FullScreen);
}

Range RangeOf(OverlayElement element) {
    const bool split = Disp_IsSplitLayout();
    switch (element) {
    case OverlayElement::LevelRow: return {1, split ? 239 : Ovl_HasOverview() ? 319 : 399};
    case OverlayElement::FullHeightRow: return {1, split ? 239 : 399};
    // The XY view paints no level marker in its plot, so its block keeps the range of the full-height window.
    case OverlayElement::LevelBlockTop:
        return split ? Range{1, 227} : Disp_IsSplitView() ? Range{0, 305} : Range{0, 387};
    case OverlayElement::TopMarkerColumn: return {1, IsQuad() ? 374 : 749};
    case OverlayElement::TopMarkerBlockLeft: return {1, IsQuad() ? 363 : 738};
    case OverlayElement::PositionRow:
        return split ? Range{6, 234} : HasLowerPositionRows() ? Range{4, 314} : Range{6, 394};
    // The split layouts have no overview: its coordinates all come to 0 there.
    case OverlayElement::OverviewBlockTop: return split ? Range{0, 0} : Range{0, 65};
    case OverlayElement::OverviewLevelRow:
    case OverlayElement::OverviewMarkerRow: return split ? Range{0, 0} : Range{1, 78};
    case OverlayElement::OverviewPositionRow: return split ? Range{0, 0} : Range{4, 76};
    }
    return {};
}

DrawableId StripOf(TraceSource source) {
    if (Disp_IsSplitLayout()) {
        const int window = Ovl_SplitWindowOf(source);
        if (IsQuad()) return window < 0 ? DrawableId::None : ClampedAt(QuadStripWindow, window);
        // A trace that neither of the two windows shows by name belongs to the second.
        return ClampedAt(DualStripWindow, window < 0 ? 1 : window);
    }
    if (DisplayModeState == DisplayMode::Spectrum) return SpectrumStripWindow;
    if (DisplayModeState == DisplayMode::Xy) return XyStripWindow;
    return Ovl_HasOverview() ? ZoomStripWindow : SingleStripWindow;
}

// Single precision is meant: 1.6f x 5 codes is a whole 8 rows.
int RowOf(int position, VerticalScale scale) {
    return scale.centreRow - SaturateCast<int>(static_cast<float>(position) * static_cast<float>(scale.pixelsPerCode));
}

// Math keeps the full window's scale, but for the lower window of the zoom display and an FFT's in its split view.
double MathPixelsPerCode() {
    if (Disp_IsSplitLayout()) return MainScale.pixelsPerCode;
    const bool splitFft = DisplayModeState == DisplayMode::Fft && Disp_IsSplitView();
    const bool lower = DisplayModeState == DisplayMode::Zoom || (MathSettings.type == MathType::Fft && splitFft);
    return lower ? LowerScale.pixelsPerCode : MainScale.pixelsPerCode;
}

int PositionOf(TraceSource source) {
    if (IsChannel(source)) return ClampedAt(Channels, ChannelOf(source)).position;
    if (IsReference(source)) {
        const WaveformHeader& header = ClampedAt(RefRecords, ReferenceOf(source));
        return header.verticalPosition + header.verticalAdjustment;
    }
    if (source == TraceSource::Spectrum) return SpectrumSettings.position;
    if (source != TraceSource::Math) return 0;
    return MathSettings.type == MathType::Fft ? MathSettings.fftPosition : MathSettings.position;
}

// The lowest row that a position marker may have in the single window, the lower window and a split window. It
// follows the window, as the scale does, and not the position markers' rows, which an FFT view narrows until it is
// known to fill the screen.
constexpr int MainLowestRow = 394, LowerLowestRow = 314, SplitLowestRow = 234;

int LowestRow() {
    if (Disp_IsSplitLayout()) return SplitLowestRow;
    return Ovl_HasOverview() ? LowerLowestRow : MainLowestRow;
}

TraceGeometry GeometryAt(int position, TraceSource source) {
    VerticalScale scale = Ovl_VerticalScale();
    if (source == TraceSource::Math) scale.pixelsPerCode = MathPixelsPerCode();
    return {.row = RowOf(position, scale), .lowestRow = LowestRow(), .strip = StripOf(source)};
}

int PlaceTopMarkerAt(int position, int centre, TopMarker entry, float pixelsPerPoint) {
    const int offset = SaturateCast<std::int16_t>(static_cast<float>(position) * pixelsPerPoint);
    MarkerPlace& place = ClampedAt(TopMarkerPlaces, Index(entry));
    place.x = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, centre - offset);
    place.y = TopMarkerStartPlace.y;
    return place.x;
}

}  // namespace

bool Ovl_HasOverview() { return !Disp_IsSplitLayout() && (DisplayModeState == DisplayMode::Xy || Disp_IsSplitView()); }

VerticalScale Ovl_VerticalScale() {
    if (Disp_IsSplitLayout()) return SplitScale;
    return Ovl_HasOverview() ? LowerScale : MainScale;
}

int Ovl_SplitWindowOf(TraceSource source) {
    if (!Disp_IsSplitLayout() || !(IsChannel(source) || IsReference(source))) return -1;
    if (IsQuad()) return Index(source) % MaxChannels;
    for (int window = 0; window < 2; ++window) {
        const TraceSource shown =
            IsReference(source) ? Menu_GetShownRefOfSlot(window) : ClampedAt(DisplaySettings.splitWindowSource, window);
        if (shown == source) return window;
    }
    return -1;
}

int Ovl_GetElementGeometry(OverlayElement element, int coordinate) {
    const Range range = RangeOf(element);
    return std::clamp(coordinate, range.first, range.last);
}

TraceGeometry Ovl_GetTraceGeometry(TraceSource source) {
    TraceGeometry geometry = GeometryAt(PositionOf(source), source);
    if (source == TraceSource::Bus1 || source == TraceSource::Bus2) {
        const BusDecodeRecord::Rows rows = BusDecodeSettings.rows[source == TraceSource::Bus2];
        geometry.row = DisplayModeState == DisplayMode::Zoom ? rows.main - ZoomWindowBusOrigin : rows.main;
        geometry.overviewRow = rows.zoomPane;
    }
    return geometry;
}

int Ovl_PlaceTopMarkerPlain(int position, int centre, TopMarker entry) {
    Cursor_UpdateLayoutIndex();
    return PlaceTopMarkerAt(position, centre, entry, ClampedAt(HorizontalScaleTable, Index(CursorLayoutIndex)));
}

int Ovl_PlaceTopMarker(int position, int centre, TopMarker entry) {
    if (!Disp_IsXyMode()) return Ovl_PlaceTopMarkerPlain(position, centre, entry);
    Cursor_UpdateLayoutIndex();
    return PlaceTopMarkerAt(position, centre, entry, ClampedAt(HorizontalScaleTable, Index(WindowKind::XyOverview)));
}

MenuCurrency Ovl_IsMenuCurrent(BottomMenu menu) {
    if (menu == BottomMenu::None) return MenuCurrency::No;
    if (MenuState.bottom == menu) return MenuCurrency::Current;
    // From a request to open it until the menu update makes it current, the asked-for menu is the one that the open
    // view belongs to.
    return MenuState.bottom == BottomMenu::None && MenuState.pendingBottom == menu ? MenuCurrency::OwnsView
                                                                                   : MenuCurrency::No;
}

MenuCurrency Ovl_IsMenuCurrent(SideMenu menu) {
    return menu != SideMenu::None && MenuState.side == menu ? MenuCurrency::Current : MenuCurrency::No;
}

bool Ovl_IsTriggerMenuCurrent() {
    return Ovl_IsMenuCurrent(BottomMenu::TriggerRunt) != MenuCurrency::No ||
           Ovl_IsMenuCurrent(BottomMenu::TriggerRiseFall) != MenuCurrency::No;
}

bool Ovl_IsAnalogViewMenuActive() {
    return Ovl_IsMenuCurrent(SideMenu::DigitalAnalogView) != MenuCurrency::No && La_IsSelectedAnalogViewShown();
}

bool Ovl_IsBusSelected() { return IsBus(DisplaySettings.selectedTrace); }
