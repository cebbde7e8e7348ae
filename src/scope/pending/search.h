// The search and segmented memory: idle answers until they are built.
#pragma once

inline void Search_ShiftMarks(int /*points*/) {}
inline void Search_ScaleMarks(float /*factor*/) {}
inline void Search_EndNavigation() {}
inline void Seg_SetDisplayAll(bool) {}
inline void Seg_DropFiltersForSegments() {}
inline void Seg_ReapplyFilters() {}
inline void Seg_LimitTimebase() {}
inline void Seg_ResetSelection() {}
inline void Seg_SetRunState(bool /*stopped*/) {}
