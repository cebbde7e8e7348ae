// The draw list of a script's window: what the drawing commands append, and how the UI thread paints it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/types.h"

enum class PyItemKind : std::uint8_t {
    Point = 0,
    Data = 1,  // the points of the next data block
    Line = 2,
    Rect = 3,
    FillRect = 4,
    Poly = 5,  // a triangle
    FillPoly = 6,
    Ellipse = 7,
    FillEllipse = 8,
    Text = 9,
};

inline constexpr std::size_t PyMostItems = 100'000;
inline constexpr std::size_t PyItemTextBytes = 50;  // with the terminator
inline constexpr std::size_t PyMostDataBlocks = 30;
inline constexpr std::size_t PyDataBlockBytes = 20'000;
inline constexpr std::size_t PyMostButtons = 20;
inline constexpr std::size_t PyButtonLabelBytes = 15;  // the longest label
inline constexpr int PyMostWindowSide = 800;

struct PyItem {
    PyItemKind kind = PyItemKind::Point;
    GrColour colour = 0;  // 0: none given
    std::string text;     // at most PyItemTextBytes - 1
};

struct PyButton {
    DrawableId window = DrawableId::None;
    GrBox box{};  // in the script's window
    std::string label;
    bool pressed = false;  // pressed and not reported yet
};

struct PyAppDrawRecord {
    DrawableId window = DrawableId::None;
    GrColour background = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<PyItem> items;
    GrColour nextColour = 0;  // of the item about to be appended
    std::array<PyButton, PyMostButtons> buttons{};
    std::uint8_t selectedButton = 0;
    std::vector<std::string> dataBlocks;
    std::size_t dataReadPosition = 0;
    DrawableId pixmap = DrawableId::None;
};
inline PyAppDrawRecord PyDrawRecord;
inline bool PyWindowCreated = false;  // until PYWID's query reports it

bool Py_WindowExists(DrawableId window);
bool ScpiCmd_PyCanDraw();
void ScpiCmd_PyAppendItem(PyItemKind kind, std::string_view text);

// The comma-ended decimal fields of a parameter text, at most `most`; text after the last comma is not taken.
std::vector<int> Py_Fields(std::string_view text, std::size_t most);
// The text of a text item "x,y,text": all after its second comma, commas included.
std::string_view Py_TextField(std::string_view parameter);

void App_PyClearDrawing(bool blank);
void App_PyRender();
void App_PyDrawItem(const PyItem& item);
void App_PyDrawText(std::string_view text);
void App_PyCreateWindow(int x, int y, int width, int height);
void App_PyDestroyWindows();
DrawableId Py_CreateButton(int x, int y, int width, int height);
// A touch of the screen at this pixel presses the button under it.
void Py_PressButtonAt(int x, int y);
