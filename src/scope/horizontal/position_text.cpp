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

std::optional<std::string> Hor_FormatPositionTime(bool zoomed, const HorizontalSettings& settings) {
    if (!zoomed) return Hor_PointsTimeText(settings.position, settings.index);
    switch (settings.displayMode) {
    case DisplayMode::Normal:
        return Hor_PointsTimeText(std::int64_t{settings.position} - ZoomTimebase.position, settings.index);
    case DisplayMode::Zoom: return Hor_PointsTimeText(settings.position, ZoomTimebase.index);
    default: return std::nullopt;
    }
}

void HPositionDisp(const HorizontalSettings& settings, int channel) {
    if (Hor_IsRolling()) return HorPositionTexts[0].clear();
    // The main block of a split screen has no window of its own: each window shows its own block's position.
    if (settings.displayMode == DisplayMode::Split) return;
    const bool zoomed = settings.displayMode == DisplayMode::Zoom;
    // The course viewer has no horizontal position of its own to show.
    const std::optional<std::string> text = settings.displayMode == DisplayMode::Course
                                                ? std::optional<std::string>("HPositionDisp() error!")
                                                : Hor_FormatPositionTime(zoomed, settings);
    ClampedAt(HorPositionTexts, Disp_IsSplitLayout() ? channel + 1 : 0) = *text;
}
