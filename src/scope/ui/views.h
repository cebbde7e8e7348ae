// Switching between the views of the scope: normal, zoom, XY, FFT and spectrum. Each switch adjusts the settings that
// do not fit the new view and waits for the acquisition to take them.
#pragma once

#include "scope/display/display_settings.h"
#include "scope/ui/menu_ids.h"

// The two keys of the XY side menu. A switch that names its key, as the menu and the commands that stand for a press of
// it do, does a little more than one that an application or another command asks for (key 0).
inline constexpr int XyOffKey = 1, XyOnKey = 2;
// Pressed there, XY leaves the menus of the spectrum and of the script decoders and switches bus decoding off.
void Menu_EnterXYView(SideMenu menuId, int key);
// Pressed there while XY is off, it does nothing.
void Menu_LeaveXYView(SideMenu menuId, int key);
void Menu_SetNormalView();
void Menu_EnterFftView();
void Menu_EnterSpectrumView();
// Keeps the normal view's settings for the way back, unless they are kept already. Entering the spectrum view does it;
// a caller that changes settings on its way there does it first.
void Menu_SaveNormalViewSettings();
void Menu_LeaveSpectrumView();
void Menu_ZoomKey();  // enters or leaves zoom; in zoom under another menu it opens the zoom menu
void Menu_ZoomOff();  // leaves zoom, under any menu
void Menu_RefreshAfterLayoutChange();

// The halves of entering zoom and the spectrum view that applying a whole setup needs too. No menu is opened.
void Menu_ZoomOn();
// The same for a zoom that a whole setup brings: the view is taken by a settings pass, waited for, before the zoom
// window's position is applied.
void Menu_EnterZoomMode();
void Menu_PrepareSpectrumSettings();

// Lays the screen out for the current view: an application view by its own code, the scope view by the split layout
// in force. Serves the layout request of the UI turn.
void Menu_ApplyViewLayout(DisplayLayout splitLayout);

// What the current view and modes rule out.
bool Menu_IsRecordLengthFixed();  // the longest record
bool Menu_IsZoomLengthFixed();    // the second longest
bool Menu_IsFilterBlocked();
bool Menu_IsSpecialView();  // one in which segmented memory does not work
bool Menu_IsSegmented();
bool Menu_IsXyBlockedByExt();  // on the series whose EXT input shares a converter with a channel
