// The menus of the channels with their bandwidth and probe menus, and the keys that are also pressed from elsewhere.
#pragma once

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

void Chan_RegisterMenus();

void Chan_SetCoupling(int channel, Coupling coupling);
void Chan_KeyCoupling(int channel);  // DC, AC, ground, DC
void Chan_KeyInvert(int channel);
void Chan_KeyExpand(int channel);
void Chan_ToggleFineKnob(int channel);
void Chan_KeyFineKnob(int channel);  // the Scale key: coarse or fine steps of the scale knob

// The keys of the probe menu: the attenuation takes the knob, or becomes 10X.
void Chan_ProbeMenuKey(int channel, int key);
void Menu_ProbeDeskewKey(int channel, int key);
// The complete change of a channel's bandwidth limit, held to the limits the model has (remote commands).
void Chan_ApplyBandwidthLimit(int channel, int choice);
// Key 1.. of a channel's bandwidth menu chooses full bandwidth or a limit; a key beyond the model's limits, or a
// greyed one, does nothing.
void Menu_SelectBandwidthLimit(SideMenu menu, int key);

// The push of the position knob, and the menu's position key (Bottom6), which it highlights. `key` goes on to the
// service-access sequence.
void Chan_ResetPosition(int channel, Key key);
