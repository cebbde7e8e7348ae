// The digit editor of the bus trigger's and the bus search's patterns: the pull-up list of a pattern key shows the
// pattern in binary, in hexadecimal and, on the UART menus, as characters. The knob moves a cursor over all digits;
// Select switches between moving it and changing the digit under it, which runs 0, 1 (or up to the digit's highest
// value) and X (not compared). The trigger's editor and the search's are twins. UI thread only.
#pragma once

#include <string>

#include "platform/kit/types.h"
#include "scope/bus/bus_patterns.h"
#include "scope/ui/menu_form.h"

struct BusPatternEditorState {
    int mode = 0;    // 0 the knob moves the cursor, 1 it changes the digit under it
    int cursor = 0;  // among all digit positions, 0 the leftmost binary digit
    int previousCursor = 0;
};
inline constexpr int CursorMode = 0, DigitMode = 1;
inline BusPatternEditorState BusTriggerPatternEditor;
inline BusPatternEditorState BusSearchPatternEditor;

enum class PatternColumn { Binary, Hex, Ascii };

// One column's digits of the pattern of the current side menu, least significant first: a mask digit other than '0'
// shows X.
struct BusPatternDigits {
    std::string mask;
    std::string value;
};
BusPatternDigits Bus_PatternToDigits(PatternColumn column);
BusPatternDigits Bus_SearchPatternToDigits(PatternColumn column);

// Steps the digit under the cursor of that column by +1 (any count above 0) or -1.
void Bus_StepPatternDigit(PatternColumn column, int step);
void Bus_StepSearchPatternDigit(PatternColumn column, int step);

void Bus_PatternEditorKnob(int count);
void Bus_SearchPatternEditorKnob(int count);
void Bus_TogglePatternEditMode();
void Bus_ToggleSearchPatternEditMode();

// Bytes shown by the editor of the current side menu: the I2C data size, 16 for the other data, 0 for an identifier.
int Bus_PatternByteCount();
int Bus_SearchPatternByteCount();
int Bus_PatternListRows();
int Bus_SearchPatternListRows();

// How a digit is drawn: 0 plain, 1 the cursor moving, 2 the cursor changing its digit, 255 above the width.
enum class PatternDigitState : std::uint8_t { Plain = 0, Cursor = 1, Changing = 2, Outside = 255 };
struct PatternDigitColours {
    GrColour text;
    GrColour background;
    bool operator==(const PatternDigitColours&) const = default;
};
PatternDigitColours Bus_PatternDigitColoursOf(PatternDigitState state);
// Puts the colours of a state into the context, with the background painted behind each character.
void Bus_SetPatternDigitColors(GcId gc, PatternDigitState state);

// The pull-up list of a pattern key: the headings, the digits and the two help lines.
MenuList Bus_PatternEditorList(bool search);
// The rows of the editor of the current side menu, as drawn.
std::string Bus_DrawPatternEditor(int row);
std::string Bus_DrawSearchPatternEditor(int row);
// The painters of those rows in the open list, the trigger's and the search's: the row's text, and over a pattern
// row its digits in the colours of the cursor.
void Bus_DrawTrigDataDigit(const MenuCanvas& row, int entry);
void Bus_DrawSearchDataDigit(const MenuCanvas& row, int entry);
