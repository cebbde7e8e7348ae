// The standard, field and line of the video trigger.
#pragma once

#include "scope/trigger/trigger_settings.h"

// The lines of a field. A progressive standard has no even field, and 0 lines in it.
int Trig_VideoLineCount(VideoStandard standard, VideoField field);

// Pulls the lines and the field into what the record's standard has.
void Trig_ClampVideoLines(TriggerSettings& record);

// Complete changes: they limit, store, apply, wait and redraw.
void Trig_SetVideoStandard(VideoStandard standard);
void Trig_SetVideoField(VideoField field);  // the even field of a progressive standard is refused
void Trig_SetVideoLine(VideoField field, int line);
