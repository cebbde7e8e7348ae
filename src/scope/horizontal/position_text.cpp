#include "scope/horizontal/position_text.h"

#include "base/casts.h"
#include "base/time_format.h"
#include "scope/display/display_settings.h"
#include "scope/horizontal/run_state.h"

namespace {

std::string PointsAsTime(std::int64_t points, int timebaseIndex) {
    // Rounded to a float only once, or 80 ns would read 79.9999 ns.
    const double nanoseconds = static_cast<double>(points) * static_cast<double>(NanosecondsPerDivision(timebaseIndex));
    return Hor_FormatEngText(static_cast<float>(nanoseconds / PointsPerDivision / 1e9));
}

}  // namespace

std::optional<std::string> Hor_FormatPositionTime(bool zoomed, const HorizontalSettings& settings) {
    if (!zoomed) return PointsAsTime(settings.position, settings.index);
    switch (settings.displayMode) {
    case DisplayMode::Normal:
        return PointsAsTime(std::int64_t{settings.position} - ZoomTimebase.position, settings.index);
    case DisplayMode::Zoom: return PointsAsTime(settings.position, ZoomTimebase.index);
    default: return std::nullopt;
    }
}

void HPositionDisp(const HorizontalSettings& settings, int channel) {
    if (Hor_IsRolling()) return HorPositionTexts[0].clear();
    const bool zoomed = settings.displayMode == DisplayMode::Zoom;
    ClampedAt(HorPositionTexts, Disp_IsSplitLayout() ? channel + 1 : 0) = *Hor_FormatPositionTime(zoomed, settings);
}
