// Painting a script's draw list: every item into the window's pixmap, which is copied onto the window once the list
// is drawn.
#include "scope/script_apps/py_draw.h"

#include <algorithm>
#include <charconv>

#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/ui/gui.h"
#include "scope/ui/gui_text.h"

namespace {

constexpr GrColour ButtonBackground = Colour::Ivory;
constexpr std::size_t LongestField = 39;
constexpr long LargestField = 1'000'000;  // far beyond any pixel, and safe in every sum of coordinates
constexpr char32_t BraceShift = 127;      // characters in braces are drawn this much higher

int FieldValue(std::string_view field) {
    field = field.substr(0, LongestField);
    std::size_t at = field.find_first_not_of(' ');
    if (at == std::string_view::npos) return 0;
    field.remove_prefix(at);
    if (field.starts_with('+')) field.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc::result_out_of_range) value = field.starts_with('-') ? -LargestField : LargestField;
    return static_cast<int>(std::clamp<long>(value, -LargestField, LargestField));
}

void AppendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// "{A}" becomes "{", the character 65 + 127 and "}".
std::string ShiftBraces(std::string_view text) {
    std::string shown;
    bool inside = false;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '{')
            inside = true;
        else if (c == '}')
            inside = false;
        if (inside && c != '{')
            AppendUtf8(shown, code + BraceShift);
        else
            shown += c;
    }
    return shown;
}

void DrawPoints(std::string_view block) {
    const std::vector<int> numbers = Py_Fields(block, block.size());
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        GrPoint(PyDrawRecord.pixmap, Gui_GcFill2, numbers[i], numbers[i + 1]);
}

}  // namespace

bool Py_WindowExists(DrawableId window) {
    return window != DrawableId::None && GrGetWindowInfo(window).id != DrawableId::None;
}

bool ScpiCmd_PyCanDraw() { return PyDrawRecord.items.size() < PyMostItems && Py_WindowExists(PyDrawRecord.window); }

void ScpiCmd_PyAppendItem(PyItemKind kind, std::string_view text) {
    PyAppDrawRecord& record = PyDrawRecord;
    if (record.items.size() >= PyMostItems) return;
    // A colour stays in force for the items that follow until another is given.
    GrColour colour = record.nextColour;
    if (colour == 0 && !record.items.empty()) colour = record.items.back().colour;
    record.nextColour = 0;
    record.items.push_back(
        {.kind = kind,
         .colour = colour,
         .text = kind == PyItemKind::Data ? std::string() : std::string(text.substr(0, PyItemTextBytes - 1))});
}

std::vector<int> Py_Fields(std::string_view text, std::size_t most) {
    std::vector<int> fields;
    std::size_t start = 0;
    for (std::size_t comma; fields.size() < most && (comma = text.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        fields.push_back(FieldValue(text.substr(start, comma - start)));
    return fields;
}

void App_PyClearDrawing(bool blank) {
    PyAppDrawRecord& record = PyDrawRecord;
    if (blank) {
        record.items.clear();
        record.nextColour = 0;
        record.dataBlocks.clear();
        if (record.pixmap != DrawableId::None) {
            GrSetGCForeground(Gui_GcFill2, Colour::Black);
            GrFillRect(record.pixmap, Gui_GcFill2, 0, 0, record.width, record.height);
        }
    }
    record.dataReadPosition = 0;
}

std::string_view Py_TextField(std::string_view parameter) {
    for (int comma = 0; comma < 2; ++comma) {
        const std::size_t at = parameter.find(',');
        if (at == std::string_view::npos) return {};
        parameter.remove_prefix(at + 1);
    }
    return parameter;
}

void App_PyDrawText(std::string_view text) {
    const std::vector<int> at = Py_Fields(text, 2);
    if (at.size() < 2) return;
    const std::string shown = ShiftBraces(Py_TextField(text));
    GrSetGCUseBackground(Gui_GcFill2, false);
    GrSetGCFont(Gui_GcFill2, Gui_LanguageFont);
    Gui_DrawText(PyDrawRecord.pixmap, Gui_GcFill2, at[0], at[1], shown, TextMode::Centred);
}

void App_PyDrawItem(const PyItem& item) {
    const DrawableId pixmap = PyDrawRecord.pixmap;
    const GcId gc = Gui_GcFill2;
    GrSetGCForeground(gc, item.colour);
    const std::vector<int> n = Py_Fields(item.text, 6);
    const auto has = [&](std::size_t count) { return n.size() >= count; };
    switch (item.kind) {
    case PyItemKind::Point:
        if (has(2)) GrPoint(pixmap, gc, n[0], n[1]);
        break;
    case PyItemKind::Data:
        if (PyDrawRecord.dataReadPosition < PyDrawRecord.dataBlocks.size())
            DrawPoints(PyDrawRecord.dataBlocks[PyDrawRecord.dataReadPosition]);
        ++PyDrawRecord.dataReadPosition;
        break;
    case PyItemKind::Line:
        if (has(4)) GrLine(pixmap, gc, n[0], n[1], n[2], n[3]);
        break;
    case PyItemKind::Rect:
        if (has(4)) GrRect(pixmap, gc, n[0], n[1], n[2], n[3]);
        break;
    case PyItemKind::FillRect:
        if (has(4)) GrFillRect(pixmap, gc, n[0], n[1], n[2], n[3]);
        break;
    case PyItemKind::Poly:
    case PyItemKind::FillPoly:
        if (has(6)) {
            const GrXy points[] = {{n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]}, {n[0], n[1]}};
            item.kind == PyItemKind::Poly ? GrPoly(pixmap, gc, points) : GrFillPoly(pixmap, gc, points);
        }
        break;
    case PyItemKind::Ellipse:
        if (has(4)) GrEllipse(pixmap, gc, n[0], n[1], n[2], n[3]);
        break;
    case PyItemKind::FillEllipse:
        if (has(4)) GrFillEllipse(pixmap, gc, n[0], n[1], n[2], n[3]);
        break;
    case PyItemKind::Text: App_PyDrawText(item.text); break;
    }
}

// The list is drawn whole into the pixmap, which reaches the window once, not after every item.
void App_PyRender() {
    const PyAppDrawRecord& record = PyDrawRecord;
    if (!Py_WindowExists(record.window)) return;
    for (const PyItem& item : record.items) App_PyDrawItem(item);
    GrCopyArea(record.window, Gui_GcCopy, 0, 0, record.width, record.height, record.pixmap, 0, 0);
}

void App_PyCreateWindow(int x, int y, int width, int height) {
    PyAppDrawRecord& record = PyDrawRecord;
    record.x = x, record.y = y, record.width = width, record.height = height;
    if (Py_WindowExists(record.window)) return;
    // Only a window that fits the screen gets made.
    if (width <= 0 || height <= 0 || width > ScreenWidth || height > ScreenHeight) return;
    record.window = GrNewWindowEx(MainWindow, x, y, width, height, Colour::Black);
    GrMapWindow(record.window);
    GrDestroyWindow(record.pixmap);
    record.pixmap = GrNewPixmap(width, height);
    PyWindowCreated = true;
}

// Destroys the buttons, the list, and the window with its pixmap, which a later window does not reuse.
void App_PyDestroyWindows() {
    PyAppDrawRecord& record = PyDrawRecord;
    if (!Py_WindowExists(record.window)) return;
    for (std::size_t slot = PyMostButtons; slot-- > 0;) {
        GrDestroyWindow(record.buttons[slot].window);
        record.buttons[slot] = {};
    }
    App_PyClearDrawing(true);
    GrDestroyWindow(record.window);
    record.window = DrawableId::None;
    GrDestroyWindow(record.pixmap);
    record.pixmap = DrawableId::None;
}

DrawableId Py_CreateButton(int x, int y, int width, int height) {
    const DrawableId button = GrNewWindowEx(PyDrawRecord.window, x, y, width, height, ButtonBackground);
    GrMapWindow(button);
    return button;
}

void Py_PressButtonAt(int x, int y) {
    PyAppDrawRecord& record = PyDrawRecord;
    for (std::size_t slot = 0; slot < PyMostButtons; ++slot) {
        PyButton& button = record.buttons[slot];
        const int left = record.x + button.box.x, top = record.y + button.box.y;
        if (Py_WindowExists(button.window) && x >= left && y >= top && x < left + button.box.width &&
            y < top + button.box.height) {
            button.pressed = true;
            record.selectedButton = static_cast<std::uint8_t>(slot);
            return;
        }
    }
}
