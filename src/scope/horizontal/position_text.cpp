#include "scope/horizontal/position_text.h"

#include <algorithm>

#include "base/casts.h"
#include "base/time_format.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/run_state.h"

std::string Hor_PointsTimeText(std::int64_t points, int timebaseIndex) {
    // An index from a file counts as the nearer end, as the timebase's own texts do.
    const auto perDivision = NanosecondsPerDivision(std::clamp(timebaseIndex, 0, TimebaseCount - 1));
    const double nanoseconds = static_cast<double>(points) * static_cast<double>(perDivision);
    return Hor_FormatEngText(static_cast<float>(nanoseconds / PointsPerDivision / 1e9));
}

namespace {

// Mode values 1 and 3, which no view sets, read as the normal view with its zoom window.
constexpr auto ZoomedNormal = static_cast<DisplayMode>(1);
constexpr auto ZoomedSpare = static_cast<DisplayMode>(3);

bool IsOneOf(DisplayMode mode, std::initializer_list<DisplayMode> modes) {
    return std::ranges::find(modes, mode) != modes.end();
}

}  // namespace

std::optional<std::string> Hor_FormatPositionTime(bool zoomed, const HorizontalSettings& settings) {
    // A mode below 0, as from a damaged file, names no window.
    if (static_cast<int>(settings.displayMode) < 0) return std::nullopt;
    if (!zoomed) return Hor_PointsTimeText(settings.position, settings.index);
    if (IsOneOf(settings.displayMode, {DisplayMode::Normal, ZoomedNormal, ZoomedSpare}))
        return Hor_PointsTimeText(std::int64_t{settings.position} - ZoomTimebase.position, settings.index);
    if (settings.displayMode == DisplayMode::Zoom) return Hor_PointsTimeText(settings.position, ZoomTimebase.index);
    return std::nullopt;
}

void HPositionDisp(const HorizontalSettings& settings, int channel) {
    if (Hor_IsRolling()) return HorPositionTexts[0].clear();
    // The main block of a split screen has no window of its own: each window shows its own block's position.
    if (settings.displayMode == DisplayMode::Split) return;
    const DisplayMode mode = settings.displayMode;
    // The course viewer, and a mode that no view has, have no horizontal position to show.
    std::string text = "HPositionDisp() error!";
    if (IsOneOf(mode, {DisplayMode::Normal, DisplayMode::Xy, DisplayMode::Spectrum, DisplayMode::Fft})) {
        text = *Hor_FormatPositionTime(false, settings);
    } else if (IsOneOf(mode, {DisplayMode::Zoom, ZoomedNormal})) {
        text = *Hor_FormatPositionTime(true, settings);
    }
    ClampedAt(HorPositionTexts, Disp_IsSplitLayout() ? channel + 1 : 0) = text;
}
