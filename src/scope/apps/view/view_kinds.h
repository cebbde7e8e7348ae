// What the current view code says beyond the base's predicates: the data log's trend, and the wide views.
#pragma once

#include "scope/core/view_code.h"

inline bool AppView_IsTrendView() { return ViewCode == View::TrendStrip || ViewCode == View::TrendFull; }

// The full-screen codes; the strip codes and the scope view are the normal ones.
inline bool AppView_IsNotNormalView() { return AppView_IsFullScreen(); }

// The full-screen views whose knobs step a time or frequency axis.
inline bool AppView_IsWideDlogOrBodeView() {
    return ViewCode == View::TrendFull || ViewCode == View::DataLogXyFull || ViewCode == View::HistogramFull ||
           ViewCode == View::BodeFull;
}
