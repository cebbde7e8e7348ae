// The window kit: a tree of windows on the screen memory, off-screen pixmaps, and drawing into both.
//
// The kit only draws. It has no input, no expose events and no backing store: whatever is uncovered gets its window's
// background, and the program repaints it. Drawing is clipped to the visible part of the window, so it does not reach
// children, windows above, or anything while unmapped. Every call takes the kit's one lock.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/font.h"
#include "platform/kit/image.h"
#include "platform/kit/types.h"

// The root window is 800 pixels wide and as tall as the screen memory: one page of 480 rows under the other.
inline constexpr int ScreenWidth = 800;
inline constexpr int ScreenHeight = 480;

// Opens the kit on the board's screen memory; false when that cannot be mapped.
bool GrOpen();
// Opens the kit on the caller's memory. All windows and pixmaps of an earlier opening are gone.
void GrOpen(std::span<GrPixel> screenMemory);

void GrDelay(int milliseconds);

// ---- Windows and pixmaps

struct GrWindowInfo {
    DrawableId id = DrawableId::None;  // None when there is no such window or pixmap
    DrawableId parent = DrawableId::None;
    int x = 0, y = 0;  // relative to the parent
    int width = 0, height = 0;
    bool mapped = false;
};

struct GrWMProperties {
    std::optional<bool> noBackground = {};  // leave the pixels as they are when the window is mapped or uncovered
    std::optional<GrColour> background = {};
};

// The new window is above its siblings and not mapped.
DrawableId GrNewWindowEx(DrawableId parent, int x, int y, int width, int height, GrColour background);
inline DrawableId GrNewWindowEx(DrawableId parent, GrBox box, GrColour background) {
    return GrNewWindowEx(parent, box.x, box.y, box.width, box.height, background);
}
// A pixmap starts black. One on the caller's memory (width x height pixels, which must outlive it) starts as it is.
DrawableId GrNewPixmap(int width, int height, std::span<GrPixel> memory = {});
// Destroys a pixmap, or a window with its children.
void GrDestroyWindow(DrawableId drawable);

// Mapping paints the background; mapping a mapped window does nothing.
void GrMapWindow(DrawableId window);
void GrUnmapWindow(DrawableId window);
void GrRaiseWindow(DrawableId window);
// What was visible of the window moves with it.
void GrMoveWindow(DrawableId window, int x, int y);
// A change of size repaints the background.
void GrResizeWindow(DrawableId window, int width, int height);

GrWindowInfo GrGetWindowInfo(DrawableId drawable);
// Changes the properties that are given and keeps the others.
void GrSetWMProperties(DrawableId window, const GrWMProperties& properties);
GrWMProperties GrGetWMProperties(DrawableId window);
// The pixmap, placed at the top left, is from now on what the window shows when it is mapped or uncovered.
void GrSetBackgroundPixmap(DrawableId window, DrawableId pixmap);

// ---- Graphics contexts

// White on black, painting the background of texts, in the cell font.
GcId GrNewGC();
void GrDestroyGC(GcId gc);
void GrSetGCForeground(GcId gc, GrColour colour);
void GrSetGCBackground(GcId gc, GrColour colour);
void GrSetGCUseBackground(GcId gc, bool paintTextBackground);
void GrSetGCFont(GcId gc, FontId font);

// ---- Shapes, in the context's foreground

enum class GrArcStyle { Arc, Pie };

void GrPoint(DrawableId drawable, GcId gc, int x, int y);
// Both end points are drawn.
void GrLine(DrawableId drawable, GcId gc, int x1, int y1, int x2, int y2);
void GrRect(DrawableId drawable, GcId gc, int x, int y, int width, int height);
void GrFillRect(DrawableId drawable, GcId gc, int x, int y, int width, int height);
// Joins the points in order; repeat the first one to close the figure.
void GrPoly(DrawableId drawable, GcId gc, std::span<const GrXy> points);
// Closes the figure by itself and includes its outline.
void GrFillPoly(DrawableId drawable, GcId gc, std::span<const GrXy> points);
void GrEllipse(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY);
void GrFillEllipse(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY);
// Counter-clockwise from start to end, both relative to the centre; the whole ellipse when they point the same way.
void GrArc(DrawableId drawable, GcId gc, int x, int y, int radiusX, int radiusY, GrXy start, GrXy end,
           GrArcStyle style);

// ---- Text, images and areas

// (x, y) is the top left of the line. A rotated font turns the text about that point.
void GrText(DrawableId drawable, GcId gc, int x, int y, std::string_view text);

void GrDrawImageBits(DrawableId drawable, GcId gc, int x, int y, const MWIMAGEHDR& image);
// Draws a BMP, PNG or JPEG file of the instrument's storage, stretched to width x height (0 or less: its own).
// False, with nothing drawn, when the file is missing or damaged.
bool GrDrawImageFromFile(DrawableId drawable, GcId gc, int x, int y, int width, int height, std::string_view path);
// The width and height of such a file; nothing when it is missing or damaged.
std::optional<GrXy> GrImageFileSize(std::string_view path);

// Source and destination may be the same and may overlap. A window is read as the screen shows that place.
void GrCopyArea(DrawableId destination, GcId gc, int x, int y, int width, int height, DrawableId source, int sourceX,
                int sourceY);
// Write and read width x height pixels, row after row. What lies outside the drawable reads as 0.
void GrArea(DrawableId drawable, GcId gc, int x, int y, int width, int height, std::span<const GrPixel> pixels);
void GrReadArea(DrawableId drawable, int x, int y, int width, int height, std::span<GrPixel> pixels);

// The texts and image captions drawn since the last call, oldest first; only the newest few thousand are kept. A text
// that was drawn character by character counts as one.
std::vector<std::string> GrTakeDrawnTexts();
