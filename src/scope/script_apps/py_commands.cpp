// The drawing commands of Python scripts: a window with buttons, a list of items with their colours, and requests
// that the UI thread serves. Every field is bounded: texts, labels, data blocks and window sizes.
#include <string>

#include "base/text.h"
#include "platform/kit/kit.h"
#include "scope/display/interface_colours.h"
#include "scope/remote/commands/families.h"
#include "scope/script_apps/py_draw.h"
#include "scope/script_apps/py_runner.h"

namespace {

constexpr std::size_t LongestWindowId = 43;

bool DrawingOn() { return PyAppDrawSwitch != 0; }

// The command does nothing, silently, while its guard fails: no error, and no reply to a query.
std::function<void(RemoteInterface&)> Guarded(bool needsWindow, std::function<void(RemoteInterface&)> handler) {
    return [needsWindow, handler = std::move(handler)](RemoteInterface& remote) {
        if (!DrawingOn() || (needsWindow && !ScpiCmd_PyCanDraw())) return;
        if (handler) handler(remote);
    };
}

std::string_view Text(const RemoteInterface& remote) { return Scpi_GetStringParam(remote); }

std::optional<DrawableId> WindowIdOf(std::string_view text) {
    if (text.size() > LongestWindowId) return std::nullopt;
    const auto fields = Py_Fields(std::string(text) + ",", 1);
    if (fields.empty() || fields[0] <= 0) return std::nullopt;
    return static_cast<DrawableId>(fields[0]);
}

GrColour ColourOf(std::string_view text) {
    auto fields = Py_Fields(text, 3);
    fields.resize(3, 0);
    const auto byte = [](int value) { return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFF); };
    return Rgb(byte(fields[0]), byte(fields[1]), byte(fields[2]));
}

ScpiCommandDef ItemCommand(const char* path, int id, const char* summary, PyItemKind kind) {
    return {.path = path,
            .id = id,
            .summary = summary,
            .takes = {TextParam},
            .set = Guarded(true, [kind](RemoteInterface& remote) { ScpiCmd_PyAppendItem(kind, Text(remote)); }),
            .query = Guarded(true, {})};
}

void CreateButton(RemoteInterface& remote) {
    const std::string_view text = Text(remote);
    const std::vector<int> box = Py_Fields(text, 4);
    if (box.size() < 4) return;
    std::string_view label = text;
    for (int comma = 0; comma < 4; ++comma) label.remove_prefix(label.find(',') + 1);
    label = label.substr(0, label.find(','));
    PyAppDrawRecord& record = PyDrawRecord;
    std::size_t slot = 0;
    while (slot < PyMostButtons && Py_WindowExists(record.buttons[slot].window)) ++slot;
    if (slot == PyMostButtons) return;
    if (label.size() > PyButtonLabelBytes) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    if (box[2] <= 0 || box[3] <= 0 || box[2] > record.width || box[3] > record.height) return;
    record.buttons[slot] = {.window = Py_CreateButton(box[0], box[1], box[2], box[3]),
                            .box = {box[0], box[1], box[2], box[3]},
                            .label = std::string(label)};
    record.selectedButton = static_cast<std::uint8_t>(slot);
}

void ReportButton(RemoteInterface& remote) {
    PyButton& button = PyDrawRecord.buttons[PyDrawRecord.selectedButton];
    if (!Py_WindowExists(button.window)) return Scpi_Reply(remote, "ERROR");
    if (std::exchange(button.pressed, false)) return Scpi_Reply(remote, button.label);
    Scpi_Reply(remote, Format("%u", static_cast<unsigned>(button.window)));
}

void ReportWindow(RemoteInterface& remote) {
    const PyAppDrawRecord& record = PyDrawRecord;
    unsigned id = 0;
    if (std::exchange(PyWindowCreated, false))
        id = static_cast<unsigned>(record.window);
    else if (record.buttons[record.selectedButton].pressed)
        id = static_cast<unsigned>(record.window);
    Scpi_Reply(remote, Format("%u", id));
}

void DeleteButton(RemoteInterface& remote) {
    const auto id = WindowIdOf(Text(remote));
    if (!id) return;
    for (std::size_t slot = 0; slot < PyMostButtons; ++slot) {
        if (PyDrawRecord.buttons[slot].window == *id && Py_WindowExists(*id)) {
            PyDrawRecord.selectedButton = static_cast<std::uint8_t>(slot);
            PyRequests.raise(PyRequest::DeleteButton);
            return App_PyServiceRequests();
        }
    }
}

void DeleteWindow(RemoteInterface& remote) {
    const auto id = WindowIdOf(Text(remote));
    if (!id || *id != PyDrawRecord.window || !Py_WindowExists(*id)) return;
    PyRequests.raise(PyRequest::CloseWindow);
    App_PyServiceRequests();
}

void Request(PyRequest request, bool serveNow) {
    PyRequests.raise(request);
    if (serveNow) App_PyServiceRequests();
}

// A definite-length block of "x,y," pairs, at most one data block long.
void AddData(RemoteInterface& remote) {
    PyAppDrawRecord& record = PyDrawRecord;
    if (record.dataBlocks.size() >= PyMostDataBlocks) return;
    const std::string_view bytes = Scpi_GetStringParam(remote);
    if (bytes.size() > PyDataBlockBytes) return Scpi_SetError(remote, ScpiError::DataOutOfRange);
    record.dataBlocks.emplace_back(bytes);
    ScpiCmd_PyAppendItem(PyItemKind::Data, {});
}

}  // namespace

ScpiCommands ScpiCmd_PyCommands() {
    const auto requestRow = [](const char* path, int id, const char* summary, PyRequest request) {
        return ScpiCommandDef{.path = path,
                              .id = id,
                              .summary = summary,
                              .set = Guarded(false, [request](RemoteInterface&) { Request(request, true); }),
                              .query = Guarded(false, {})};
    };
    return {
        {.path = "PYFLag",
         .id = 802,
         .summary = "Switches the drawing commands of a script on (ON) or off (OFF)",
         .takes = {TextParam},
         .set =
             [](RemoteInterface& remote) {
                 if (Text(remote).starts_with("ON"))
                     PyAppDrawSwitch = 1;
                 else if (Text(remote).starts_with("OFF"))
                     PyAppDrawSwitch = 0;
             },
         .query = [](RemoteInterface&) {}},
        {.path = "PYDELBUTTon",
         .id = 803,
         .summary = "Deletes the button of this window id",
         .takes = {TextParam},
         .set = Guarded(true, DeleteButton),
         .query = Guarded(true, {})},
        {.path = "PYBUTTon",
         .id = 804,
         .summary = "Adds a button \"x,y,w,h,label\"; the query gives a pressed button's label, else its window id",
         .takes = {TextParam},
         .set = Guarded(true, CreateButton),
         .query = Guarded(true, ReportButton)},
        {.path = "PYWID",
         .id = 805,
         .summary = "Creates the script's window \"x,y,w,h,\"; the query gives its id once made",
         .takes = {TextParam},
         .set = Guarded(false,
                        [](RemoteInterface& remote) {
                            auto box = Py_Fields(Text(remote), 4);
                            box.resize(4, 0);
                            App_PyCreateWindow(box[0], box[1], box[2], box[3]);
                        }),
         .query = Guarded(false, ReportWindow)},
        {.path = "PYSELECTWid",
         .id = 806,
         .summary = "Makes the window of this id the current one",
         .takes = {TextParam},
         .set = Guarded(false, [](RemoteInterface&) {}),  // there is one window
         .query = Guarded(false, {})},
        {.path = "PYDELETEWid",
         .id = 807,
         .summary = "Deletes the script's window of this id",
         .takes = {TextParam},
         .set = Guarded(false, DeleteWindow),
         .query = Guarded(false, {})},
        requestRow("PYDELALLWid", 808, "Deletes every window of the script", PyRequest::CloseAll),
        requestRow("PYCLEARWid", 809, "Empties the draw list and blanks the window", PyRequest::ClearDrawing),
        {.path = "PYDraw",
         .id = 810,
         .summary = "Paints the draw list",
         .set = Guarded(true, [](RemoteInterface&) { PyRequests.raise(PyRequest::Draw); }),
         .query = Guarded(true, {})},
        {.path = "PYSETColor",
         .id = 811,
         .summary = "The colour \"r,g,b,\" of the next items",
         .takes = {TextParam},
         .set = Guarded(false,
                        [](RemoteInterface& remote) {
                            if (PyDrawRecord.items.size() < PyMostItems)
                                PyDrawRecord.nextColour = ColourOf(Text(remote));
                        }),
         .query = Guarded(false, [](RemoteInterface&) { PyDrawRecord.nextColour = Colour::Black; })},
        {.path = "PYSETBKColor",
         .id = 812,
         .summary = "The background colour \"r,g,b,\" of the window",
         .takes = {TextParam},
         .set = Guarded(false, [](RemoteInterface& remote) { PyDrawRecord.background = ColourOf(Text(remote)); }),
         .query = Guarded(false, [](RemoteInterface&) { PyDrawRecord.background = Colour::Black; })},
        ItemCommand("PYLIne", 813, "Adds a line \"x1,y1,x2,y2,\"", PyItemKind::Line),
        ItemCommand("PYREct", 814, "Adds a rectangle \"x,y,w,h,\"", PyItemKind::Rect),
        ItemCommand("PYFILLREct", 815, "Adds a filled rectangle \"x,y,w,h,\"", PyItemKind::FillRect),
        ItemCommand("PYPOINT", 816, "Adds a point \"x,y,\"", PyItemKind::Point),
        {.path = "PYDATA",
         .id = 817,
         .summary = "Adds the points of a block of \"x,y,\" pairs",
         .takes = {BlockParam},
         .set = Guarded(true, AddData),
         .query = Guarded(true, {})},
        ItemCommand("PYPOly", 818, "Adds a triangle \"x1,y1,x2,y2,x3,y3,\"", PyItemKind::Poly),
        ItemCommand("PYFILLPOly", 819, "Adds a filled triangle", PyItemKind::FillPoly),
        ItemCommand("PYELlipse", 820, "Adds an ellipse \"x,y,rx,ry,\"", PyItemKind::Ellipse),
        ItemCommand("PYFILLELlipse", 821, "Adds a filled ellipse", PyItemKind::FillEllipse),
        ItemCommand("PYTExt", 822, "Adds a text \"x,y,text\", centred on x", PyItemKind::Text),
    };
}
