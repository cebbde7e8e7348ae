// The menus of the channels with their bandwidth and probe menus, and the keys that are also pressed from elsewhere.
#pragma once

#include "platform/board/panel.h"
#include "scope/ui/menu_ids.h"
#include "scope/vertical/channel_settings.h"

void Chan_RegisterMenus();

// The keys of a channel's menu, whose id is the channel's number.
namespace ChannelKey {
constexpr int Coupling = 1, Scale = 2, Invert = 3, Bandwidth = 4, Expand = 5, Position = 6, Probe = 7;
}
constexpr BottomMenu Chan_MenuOf(int channel) { return BottomMenu::Ch1 + channel; }

void Chan_SetCoupling(int channel, Coupling coupling);
// The key handlers of a channel's menu, as its keys call them with the menu and the key.
void Chan_KeyCoupling(BottomMenu menu, int key);  // DC, AC, ground, DC
void Chan_KeyInvert(BottomMenu menu, int key);
void Chan_KeyExpand(BottomMenu menu, int key);
void Chan_ToggleFineKnob(int channel);
void Chan_KeyFineKnob(BottomMenu menu, int key);  // the Scale key: coarse or fine steps of the scale knob

// Keys 2 and 3 of a channel's probe menu: the attenuation takes the knob, or becomes 10X.
void Chan_ProbeMenuKey(SideMenu menu, int key);
void Menu_ProbeDeskewKey(SideMenu menu, int key);
// The complete change of a channel's bandwidth limit, held to the limits the model has (remote commands).
void Chan_ApplyBandwidthLimit(int channel, int choice);
// Key 1.. of a channel's bandwidth menu chooses full bandwidth or a limit; a key beyond the model's limits, or a
// greyed one, does nothing.
void Menu_SelectBandwidthLimit(SideMenu menu, int key);

// The push of the position knob, and the menu's position key (Bottom6), which it highlights. `key` goes on to the
// service-access sequence.
void Chan_ResetPosition(int channel, Key key);
