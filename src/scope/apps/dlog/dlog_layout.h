// What the analysis views switch off while they take the screen, and give back after them.
#pragma once

// Entering (true) or leaving (false) an application view, from the layout switch of the UI thread.
void Dlog_LayoutSwitch(bool entering);
// The data log's own layout hook, which has nothing further to do.
void Dlog_LayoutHook(bool entering);
