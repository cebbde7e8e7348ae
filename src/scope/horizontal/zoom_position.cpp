// The position of the zoom window, which counts its own display points from the trigger, and how it follows the main
// window.
#include <algorithm>
#include <cmath>

#include "base/casts.h"
#include "scope/acq/requests.h"
#include "scope/core/key_state.h"
#include "scope/cursor/cursor.h"
#include "scope/cursor/cursor_geometry.h"
#include "scope/display/overlay/zoom_marker.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/position.h"
#include "scope/horizontal/position_text.h"
#include "scope/horizontal/sampling_plan.h"
#include "scope/math/fft_engine.h"
#include "scope/math/fft_span.h"
#include "scope/math/math_settings.h"
#include "scope/seams/la_hooks.h"
#include "scope/search/search.h"
#include "scope/search/search_settings.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

// Zoom points per main point: main positions are multiplied by it to give zoom points, and zoom
// positions divided by it to give main points.
double Magnification() { return Hor_IndexRatio(MainTimebase.index, ZoomTimebase.index); }

// The search moves the zoom window from event to event.
bool SearchHasFocus() {
    // Side3 counts only while one of the two peak tables is open in the side menu. The two search
    // keys count in any menu, and no key does while the search is off.
    const Key key = LastKeyCode;
    const bool peakTable = MenuState.side == SideMenu::SearchPeakTable || MenuState.side == SideMenu::SpectrumPeakTable;
    return SearchSettings.on &&
           (key == Key::SearchPrevious || key == Key::SearchNext || (key == Key::Side3 && peakTable));
}

}  // namespace

// The main window's focus wins over the position knob and the search. With none of the three, no
// position moves, but the shown positions and the marker are still refreshed.
void Hor_StepZoomView(int delta) {
    // Taken before the move, because Hor_UpdateZoomMarker overwrites ZoomCentre and the cursors
    // are shifted by the difference.
    const std::int64_t oldCentre = ZoomCentre;
    const bool positionKnob = LastKeyCode == Key::HorizontalPositionKnob;
    if (positionKnob || SearchHasFocus() || Hor_MainWindowHasFocus()) {
        Hor_ClearSavedPositions(MainHorizontal);
        Hor_ClearSavedPositions(ZoomHorizontal);
    }
    if (Hor_MainWindowHasFocus()) {
        Hor_MoveMainKeepZoom(std::int64_t{MainTimebase.position} + delta);
    } else if (positionKnob || SearchHasFocus()) {
        // A coarse count moves the zoom window by one main point, a fine one by one zoom point: at
        // magnification 10, a delta of 3 gives 30 or 3. A search step is in zoom points whatever
        // the fine setting.
        const double step = positionKnob && !ZoomTimebase.fineZoomSteps ? delta * Magnification() : delta;
        Search_EndNavigation();
        Hor_ClampZoomPosition(ZoomTimebase.position - static_cast<std::int64_t>(step));
    }
    Hor_ApplyShownPositions();
    Hor_UpdateZoomMarker();
    Cursor_ShiftByZoomCentre(SaturateCast<int>(ZoomCentre - oldCentre));
}

// Returns the new zoom position, or ZoomUnchanged when it stays, even if the main window has
// moved.
std::int64_t Hor_MoveMainKeepZoom(std::int64_t position) {
    const std::int32_t before = MainTimebase.position;
    Hor_SetPosition(MainTimebase, MainHorizontal, Hor_ClampMainPosition(position));
    Hor_ApplyPosition(DisplayMode::Normal);

    // Measured from the position actually stored, so a move cut short by the clamp shifts the
    // marks and the zoom window only by the part that took place.
    const std::int64_t delta = std::int64_t{MainTimebase.position} - before;
    if (delta != 0) Search_ShiftMarks(SaturateCast<int>(delta));
    const double magnification = Magnification();
    const std::int64_t zoom = Hor_CapPosition(ZoomTimebase.position + static_cast<std::int64_t>(delta * magnification) +
                                              Hor_ZoomHalfStep(magnification, before, delta));
    if (zoom == ZoomTimebase.position) return ZoomUnchanged;
    Hor_SetZoomPosition(ZoomTimebase, ZoomHorizontal, zoom);
    for (const int key : {MainPositionKey, ZoomPositionKey}) Menu_RequestBottomItemRedraw(key);
    return zoom;
}

// At 2.5 a main step is no whole number of zoom points, and the caller's cast drops the half. This
// returns the point to add back. From 0, a step of 1 goes to llround(2.5) = 3, so 3 - 2 = 1 is
// added; from 1, it goes from 3 to 5, so 0 is added. Two steps thus make 5 points, not 4.
int Hor_ZoomHalfStep(double ratio, std::int64_t before, std::int64_t delta) {
    constexpr double HalfPointRatio = 2.5;
    constexpr double Tolerance = 0.01;
    if (std::abs(ratio - HalfPointRatio) > Tolerance) return 0;
    const auto inZoomPoints = [ratio](std::int64_t points) {
        return std::llround(static_cast<double>(points) * ratio);
    };
    const std::int64_t rounded = inZoomPoints(before + delta) - inZoomPoints(before);
    return static_cast<int>(rounded - static_cast<std::int64_t>(static_cast<double>(delta) * ratio));
}

void Hor_ClampZoomPosition(std::int64_t position) {
    // The range is centred on the main position in zoom points. Main position 100, magnification
    // 10 and a reach of 5000 allow -4000 to 6000.
    const auto centre = SaturateCast<std::int64_t>(MainTimebase.position * Magnification());
    const auto reach = SaturateCast<std::int32_t>(Hor_HalfRecordInZoomPoints());
    const std::int64_t inside = std::clamp(position, centre - reach, centre + reach);
    Hor_SetZoomPosition(ZoomTimebase, ZoomHorizontal, inside);
    if (inside != position && ZoomPlayState.running) {  // playing has reached the end of the record
        ZoomPlayState.running = false;
        // With the sign turned, a play resumed with this step runs away from the end just reached.
        ZoomPlayState.step = static_cast<std::int16_t>(-ZoomPlayState.step);
    }
    Hor_PlanSampling(DisplayModeState);
    Menu_RequestBottomItemRedraw(ZoomPositionKey);
}

// Keeps the position, its float copy and the one saved for the current timebase index equal, all
// after the cap. The display work is done in the zoom view only, while the acquisition request
// goes out in every mode.
void Hor_SetZoomPosition(HorizontalSettings& settings, HorizontalRecord& record, std::int64_t position) {
    settings.position = Hor_CapPosition(position);
    settings.exactPosition = static_cast<float>(settings.position);
    record.savedPositions[settings.index] = settings.position;
    if (DisplayModeState == DisplayMode::Zoom) {
        HPositionDisp(settings, 0);
        PanelPaintFlags.raise(Panel::Timebase);
        // The spectrum that follows the zoom window is placed at it; the 1000-point zoom transform places its own.
        if (MathSettings.fftLengthMode != FftMode1000) {
            Fft_SetObjectPosition(FftSpanZoom, settings.position, true);
            Fft_FollowZoomWindow(FftSpanMain, FftSpanZoom, Cursor_GetZoomRatio(true), MainTimebase.position);
        }
        if (MathSettings.shown) Acq_PlainPassAndWait(AcqJob::MathSettings);
    }
    Acq_RequestTimebase(TimebaseChange::ZoomPosition | TimebaseChange::Record);
}

void Hor_UpdateZoomMarker() {
    const double magnification = Magnification();
    // In zoom points. With main 20, zoom 300 and magnification 10 it is 100 past HalfWindowPoints.
    ZoomCentre =
        SaturateCast<std::int64_t>(ZoomTimebase.position - MainTimebase.position * magnification + HalfWindowPoints);
    // The same distance in main points: 300 / 10 - 20 = 10 past the middle. The marker may lie up
    // to one window width beyond either edge.
    const int marker =
        std::clamp(SaturateCast<int>(ZoomTimebase.position / magnification - MainTimebase.position + HalfWindowPoints),
                   -WindowPoints, 2 * WindowPoints);
    Ovl_MoveZoomMarker(marker);
    ZoomMarkerPosition = static_cast<float>(marker - HalfWindowPoints);
    Search_FollowZoomWindow();
}
