// What run control, the timebase keys and the acquisition ask of segmented memory: the channel filters while
// segments are taken, the fastest timebase that segments allow, and the segment keys that follow the run state.
#pragma once

// Segments are taken unfiltered: while segmented memory runs the acquisition applies no channel filter, and once it
// stops the filters that the channels have are applied again. Each makes a settings pass when a filter is on.
void Seg_DropFiltersForSegments();
void Seg_ReapplyFilters();
// True while the acquisition is to leave the channel filters off (segmented memory on and taking segments).
bool Seg_FiltersHeldBack();

// Segments are stored as sampled, never interpolated: in segmented memory the timebase goes no faster than the first
// one that the record samples without interpolation. Steps a faster timebase to it; returns the steps, 0 for none.
int Seg_LimitTimebase();
// False in segmented memory when the timebase is already the fastest that segments allow.
bool Seg_TimebaseStepAllowed();

// The acquisition (any thread) notes whether segments are being taken; the UI turn then refreshes the segment keys.
void Seg_SetRunState(bool stopped);
// UI thread: the segment counter and the keys of the segment menus, after the run state or the segments changed.
void Seg_RefreshSegmentKeys();
