// The information window that sums up the last run of each sweep, and the picture of how to wire the device under
// test. Each opens from a soft key and closes at the next key.
#pragma once

#include "platform/board/panel.h"
#include "scope/seams/sweep_hooks.h"

void Fra_OpenInfo();
void Imp_OpenInfo();
void Fra_OpenPicture();
void Imp_OpenPicture();
// The key hooks: each closes its window; true when the key did nothing else.
bool Fra_InfoKeyClose(Key key);
bool Imp_InfoKeyClose(Key key);
bool Fra_PictureKeyClose(Key key);
bool Imp_PictureKeyClose(Key key);
bool Sweep_WindowKeyHook(Key key);
// Where a channel's tag goes after its label of the information window: its own place, or past a longer label (of
// another language).
int Sweep_ChannelTagX(int place, int labelWidth);
