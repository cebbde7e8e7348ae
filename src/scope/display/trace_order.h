// The drawing order of the traces: the last one selected lies on top.
#pragma once

#include "scope/display/display_settings.h"

// `order` with `entry` at the front; the entries that were before it move back by one.
PackedOrder MoveToFront(PackedOrder order, int entry);

// These only reorder. Chan_UpdateTraceOrder then brings the new order to the screen.
void Disp_SetTopTraceGroup(TraceGroup group);
void Disp_SetTopChannel(int channel);
void Disp_SetTopRef(int reference);
void Disp_RaiseSelectedSource();
void Disp_RaiseSelectedRef();

// Hands TraceOrder to the display controller and, once the threads run, waits until it is in force.
void Disp_WriteLayerPriority();
