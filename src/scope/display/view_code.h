// What the screen shows: the scope, or a view of one of the analysis applications.
#pragma once

#include <atomic>

// The characters are stored in setups. A view that is not full screen has the overview window above its plot.
enum class ViewCode : char {
    Scope = '2',
    Trend = '3',
    TrendFull = '4',
    DlogXy = '5',
    DlogXyFull = '6',
    Histogram = '7',
    HistogramFull = '8',
    Bode = '9',
    BodeFull = ':',
    Complex = ';',
    ComplexFull = '<',
    GainPhase = '=',
    GainPhaseFull = '>',
    Impedance = '?',
    ImpedanceFull = '@',
};

inline std::atomic<ViewCode> CurrentView{ViewCode::Scope};

inline bool AppView_IsScope() { return CurrentView == ViewCode::Scope; }
inline bool AppView_IsDataLogView() { return CurrentView >= ViewCode::Trend && CurrentView <= ViewCode::HistogramFull; }
inline bool AppView_IsFraView() { return CurrentView >= ViewCode::Bode && CurrentView <= ViewCode::GainPhaseFull; }
inline bool AppView_IsImpedanceView() { return CurrentView >= ViewCode::Impedance; }

// Each application view is followed by its full-screen form.
constexpr bool IsFullScreen(ViewCode view) {
    return view > ViewCode::Scope && (static_cast<int>(view) - static_cast<int>(ViewCode::Trend)) % 2 == 1;
}
inline bool AppView_IsFullScreen() { return IsFullScreen(CurrentView); }
