// The information window that sums up the last run of each sweep, and the picture of how to wire the device under
// test. Each opens from a soft key and closes at the next key.
#pragma once

#include "platform/board/panel.h"

void Fra_OpenInfo();
void Imp_OpenInfo();
void Fra_OpenPicture();
void Imp_OpenPicture();
// Draw or destroy the window on its request; once a redraw.
void Fra_InfoOpenService();
void Fra_InfoCloseService();
void Imp_InfoOpenService();
void Imp_InfoCloseService();
void Fra_PictureOpenService();
void Fra_PictureCloseService();
void Imp_PictureOpenService();
void Imp_PictureCloseService();
// At a change of layout: every window of the sweeps goes.
void Fra_DestroyPopup();
// The key hooks: each closes its window; true when the key did nothing else.
bool Fra_InfoKeyClose(Key key);
bool Imp_InfoKeyClose(Key key);
bool Fra_PictureKeyClose(Key key);
bool Imp_PictureKeyClose(Key key);
bool Sweep_WindowKeyHook(Key key);
// Where a channel's tag goes after its label of the information window: its own place, or past a longer label (of
// another language).
int Sweep_ChannelTagX(int place, int labelWidth);
