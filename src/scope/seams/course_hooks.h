// What the base instrument asks of the course viewer.
#pragma once

#include <optional>
#include <string>

// Once, with the other windows of the screen: the viewer's window (unmapped), its pixmap and its graphics context.
void Course_Init();
bool Course_IsOpen();  // the viewer covers the screen
void Course_KnobStep(int count);
void Course_RedrawWhenDue();  // takes the scroll bar away once the knob has rested
void Course_ShowViewer(bool show);
void Course_RedrawIfVisible();
// A quick save while the scope is shown over a course: the screen becomes the course's selected screenshot, at this
// path. None when no course wants it, and the usual save goes ahead.
std::optional<std::string> Course_QuickSaveScreenshotPath();
// The screenshot is in place: the page's pictures are let go, to be loaded afresh.
void Course_NoteScreenshotSaved();
