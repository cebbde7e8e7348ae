// The numbers of the two sweeps' generator pages, set digit by digit: the entry side menus, whose keys move the
// highlighted digit or restore a default, the knob that adds or takes one unit of that digit, the limit checks, and
// the window that shows the number in groups of three digits with the highlighted one marked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scope/seams/sweep_hooks.h"
#include "scope/ui/menu_form.h"
#include "scope/ui/menu_ids.h"

// What an entry edits: start and stop frequency, generator amplitude and offset, the reference resistance.
enum class EntryKind : int { Start, Stop, Amplitude, Offset, Reference };

// The limit checks of a knob step (step the sign of the count) or of a default (step 0): a frequency above its range is
// clipped to it, one below keeps its previous value; an amplitude outside is clipped, and keeps its previous value
// after a knob step; an offset outside keeps its previous value after a knob step; each with the message that says
// which limit. The reference resistance is clamped without a message. Return the value to store.
double Fra_CheckEntryValue(EntryKind kind, double value, double previous, int step);
double Imp_CheckEntryValue(EntryKind kind, double value, double previous, int step);

// The value line of the entry window: " 00,000,100.0 Hz", "  00.200 Vpp", "  00,001,000 Ohm", with the column of the
// highlighted digit of `position`.
struct EntryLine {
    std::string text;
    std::size_t highlight = 0;
};
EntryLine Sweep_EntryLine(EntryKind kind, double value, int position);
// The value moved by one unit of the digit at `position` against the sign of `count` (a count of -1 raises it),
// rounded as the kind is stored; not yet checked against the limits.
double Sweep_StepEntryDigit(EntryKind kind, double value, int position, int count);

// The highlighted digit of the kind being edited; it lasts until power-off.
std::uint8_t& Fra_EntryDigitPosition();
std::uint8_t& Imp_EntryDigitPosition();
void Fra_EntryKeyAction(SideMenu menu, int key);
void Imp_EntryKeyAction(SideMenu menu, int key);
// One knob count on the number being edited, checked against its limits.
void Fra_EntryKnobStep(int count);
void Imp_EntryKnobStep(int count);
// The knob of the applications' entry and cursor menus: the number in an entry menu, else the selected cursor.
void Fra_KnobAction(int count);
void Imp_KnobAction(int count);

// An entry menu that a bottom menu remembers becomes the page that opened it, so that no entry reopens by itself.
SideMenu Sweep_EntryParent(SideMenu menu);

void Sweep_RegisterEntryMenus();

// The painters of the two applications' side keys, by menu and key: each key's value where the key's face puts it,
// and the default of an entry menu on its dark field.
using SweepItemPainter = void (*)(const MenuCanvas&, const MenuValueSpot&, SideMenu, int key);
void Fra_PaintSideItem(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
void Imp_PaintSideItem(const MenuCanvas& canvas, const MenuValueSpot& at, SideMenu menu, int key);
// The default value of entry menu `menu` on its field; false for a menu that is not an entry menu.
bool Sweep_DrawEntryDefault(const MenuCanvas& key, SideMenu menu);
