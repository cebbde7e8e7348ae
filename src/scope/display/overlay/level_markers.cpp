#include "scope/display/overlay/level_markers.h"

#include <array>
#include <optional>
#include <vector>

#include "base/casts.h"
#include "base/soft_timer.h"
#include "scope/display/layout.h"
#include "scope/display/overlay/geometry.h"
#include "scope/display/overlay/pen.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/run_state.h"
#include "scope/math/spectrum_settings.h"
#include "scope/seams/bus_hooks.h"
#include "scope/search/search_settings.h"
#include "scope/trigger/trigger_settings.h"
#include "scope/ui/gui.h"
#include "scope/ui/menu_ids.h"

namespace {

constexpr int LineTicks = 5 * TicksPerSecond;
constexpr int TriangleSize = 6;  // from the tip to the base, and from the base's middle to its ends
constexpr int OverviewShrink = 4;

// A line that is shown for a while after its level changed.
struct TimedLine {
    MarkerFlag changed;
    MarkerFlag shown;
    OverlayRefresh refresh;
    SoftTimer timer{};

    // For the painter: the time runs from the first drawing after a change.
    bool isDue() {
        if (MarkerFlags.take(changed)) {
            MarkerFlags.raise(shown);
            timer.count = LineTicks;
        }
        return MarkerFlags.test(shown);
    }

    void service() {
        if (Timer_Expired(timer) && MarkerFlags.take(shown)) OverlayRefreshBits.raise(refresh);
    }
};

TimedLine TriggerLine{MarkerFlag::TriggerLevelChanged, MarkerFlag::TriggerLineShown, OverlayRefresh::TriggerLevel};
TimedLine SearchLine{MarkerFlag::SearchLevelChanged, MarkerFlag::SearchLineShown, OverlayRefresh::SearchLevels};
Footprint TriggerFootprint;
Footprint SearchFootprint;

// The row of a level above a trace's zero, before it is limited to the window.
int RowOfLevel(int level, int position) {
    const VerticalScale scale = Ovl_VerticalScale();
    const int row =
        scale.centreRow - SaturateCast<std::int16_t>((static_cast<double>(level) + position) * scale.pixelsPerCode);
    return Ovl_HasOverview() || Disp_IsFullSpectrum() ? row + 1 : row;
}

// ---- The trigger

constexpr int MarkerA = 0, MarkerB = 1;

bool HasTwoMarkers() { return Trigger.type == TriggerType::Delay || HasTwoLevels(Trigger.type); }

// The channel whose level marker A or B stands for: the second one of the delay type is its first stage's.
std::optional<int> MarkerChannel(int which) {
    if (Trigger.type == TriggerType::SetupHold || Trigger.type == TriggerType::Logic) return std::nullopt;
    if (Trigger.type == TriggerType::Bus) return Bus_ThresholdChannel();
    const TriggerSource source =
        Trigger.type == TriggerType::Delay && which == MarkerB ? TriggerFirstStage.source : Trigger.source;
    return IsChannel(source) ? std::optional(ChannelOf(source)) : std::nullopt;
}

struct TriggerMark {
    int channel;
    int level;
};

std::vector<TriggerMark> TriggerMarks() {
    std::vector<TriggerMark> marks;
    for (int which = MarkerA; which <= (HasTwoMarkers() ? MarkerB : MarkerA); ++which)
        if (const auto channel = MarkerChannel(which)) marks.push_back({*channel, Ovl_GetTriggerLevel(which)});
    return marks;
}

// The marker in one window. Near the top and the bottom its triangle is flattened, to stay inside.
void Ovl_PaintLevelMarker(DrawableId window, OverlayElement rows, int wantedRow, GrColour colour, bool withLine) {
    const auto limited = [rows](int row) { return Ovl_GetElementGeometry(rows, row); };
    const int lastColumn = Ovl_GetElementGeometry(OverlayElement::TopMarkerColumn, WindowPixels);
    // The lower corner is measured from the wanted row: a quarter row of 0 has its tip limited to 1, its corner not.
    const GrXy tip{lastColumn - TriangleSize, limited(wantedRow)};
    const GrXy top{lastColumn, limited(tip.y - TriangleSize)};
    const GrXy bottom{lastColumn, limited(wantedRow + TriangleSize)};

    const Pen pen(window, &TriggerFootprint);
    if (withLine) {
        pen.lines({{top.x, limited(top.y - 1)}, {tip.x - 1, tip.y}, {bottom.x, limited(bottom.y + 1)}}, Colour::Black);
        pen.box({1, tip.y, lastColumn, 1}, colour);
    }
    pen.polygon(std::array{top, tip, bottom}, colour, colour);
}

// The window that shows the channel at full height; none when only the overview does.
DrawableId WindowOfChannel(int channel) {
    if (!Disp_IsSplitLayout()) {
        if (DisplayModeState == DisplayMode::Zoom) return ZoomWaveWindow;
        return Ovl_HasOverview() ? DrawableId::None : MainWaveWindow;
    }
    const int window = Ovl_SplitWindowOf(ChannelSource(channel));
    if (window < 0 || !ClampedAt(Channels, channel).display) return DrawableId::None;
    return DisplaySettings.layout == DisplayLayout::FourWindows ? ClampedAt(QuadWaveWindow, window)
                                                                : ClampedAt(DualWaveWindow, window);
}

// ---- The search

bool HasLevelSource() { return IsChannel(SearchSettings.source) || SearchSettings.source == SearchSource::Math; }

int SearchSourcePosition() {
    if (IsChannel(SearchSettings.source)) return ClampedAt(Channels, Index(SearchSettings.source)).position;
    if (MathSettings.type != MathType::Fft) return MathSettings.position;
    return DisplayModeState == DisplayMode::Spectrum ? SpectrumSettings.position : MathSettings.fftPosition;
}

GrColour SearchLineColour() {
    if (DisplayModeState == DisplayMode::Spectrum) return Colour::Spectrum;
    return IsChannel(SearchSettings.source) ? ChannelColour(Index(SearchSettings.source)) : Colour::Math;
}

void Ovl_PaintSearchLine(int level) {
    const auto paint = [](DrawableId window, int row) {
        Pen(window, &SearchFootprint).box({1, row, WindowPixels, 1}, SearchLineColour());
    };
    const int row = Ovl_GetElementGeometry(OverlayElement::FullHeightRow, RowOfLevel(level, SearchSourcePosition()));
    if (DisplayModeState != DisplayMode::Xy) paint(Ovl_HasOverview() ? ZoomWaveWindow : MainWaveWindow, row);
    if (DisplayModeState == DisplayMode::Zoom || DisplayModeState == DisplayMode::Xy)
        paint(OverviewWindow, Ovl_GetElementGeometry(OverlayElement::OverviewLevelRow, row / OverviewShrink + 1));
}

}  // namespace

int Ovl_GetTriggerLevel(int which) {
    const auto channel = MarkerChannel(which);
    if (!channel) return 0;
    const bool second = which == MarkerB;
    if (HasTwoLevels(Trigger.type) && second) return ClampedAt(Trigger.lowLevel, *channel);
    return ClampedAt(Trigger.type == TriggerType::Delay && second ? TriggerFirstStage.level : Trigger.level, *channel);
}

bool Ovl_IsTriggerLevelMarkerShown() {
    bool anyChannel = false, anyOn = false;
    for (int which = MarkerA; which <= (HasTwoMarkers() ? MarkerB : MarkerA); ++which) {
        if (const auto channel = MarkerChannel(which)) {
            anyChannel = true;
            anyOn = anyOn || ClampedAt(Channels, *channel).display != 0;
        }
    }
    // The single window shows the level of a channel that is off; a split layout has no window for it.
    return anyChannel && (anyOn || !Disp_IsSplitLayout());
}

bool Ovl_HasSearchLevel() {
    return HasLevelSource() && SearchSettings.type != SearchType::Logic && SearchSettings.type != SearchType::Bus;
}

int Ovl_GetSearchLevel(int which) {
    const SearchSettingsRecord& search = SearchSettings;
    if (!Ovl_HasSearchLevel()) return 0;  // the logic and bus searches draw no line
    const int source = Index(search.source);
    return which == MarkerB && HasTwoLevels(search.type) ? ClampedAt(search.lowLevel, source)
                                                         : ClampedAt(search.level, source);
}

void Ovl_DrawTriggerLevelMarkers() {
    if (Hor_IsRolling() || Disp_IsFullSpectrum() || AppView_IsFullScreen()) return;
    const bool withLine = TriggerLine.isDue();
    if (!Ovl_IsTriggerLevelMarkerShown()) return;
    for (const auto [channel, level] : TriggerMarks()) {
        const int row =
            Ovl_GetElementGeometry(OverlayElement::LevelRow, RowOfLevel(level, ClampedAt(Channels, channel).position));
        const GrColour colour = ChannelColour(channel);
        if (const DrawableId window = WindowOfChannel(channel); window != DrawableId::None)
            Ovl_PaintLevelMarker(window, OverlayElement::LevelRow, row, colour, withLine);
        if (Ovl_HasOverview())
            Ovl_PaintLevelMarker(OverviewWindow, OverlayElement::OverviewLevelRow, row / OverviewShrink, colour,
                                 withLine);
    }
}

void Ovl_EraseTriggerLevelMarkers() { TriggerFootprint.erase(); }

void Ovl_DrawSearchLevelMarkers() {
    if (!SearchSettings.on || Disp_IsSplitLayout() || !Ovl_HasSearchLevel() || !SearchLine.isDue()) return;
    Ovl_PaintSearchLine(Ovl_GetSearchLevel(MarkerA));
    if (HasTwoLevels(SearchSettings.type)) Ovl_PaintSearchLine(Ovl_GetSearchLevel(MarkerB));
}

void Ovl_EraseSearchLevelMarkers() { SearchFootprint.erase(); }

void Ovl_ServiceLevelLines() {
    TriggerLine.service();
    SearchLine.service();
}
