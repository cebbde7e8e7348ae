// The window tree and the pixmaps. After every change of the tree, the pixels that changed hands get the background
// of their new window.
#include "platform/kit/objects.h"

using namespace platform::kit;

namespace {

constexpr int MaxExtent = 32767;  // of a position or a size
constexpr int MaxPixmapSide = 4096;

Window* FindWindow(DrawableId id) { return Find(TheKit().windows, id); }

// A window that the program may change: any but the root.
Window* FindChildWindow(DrawableId id) { return id == DrawableId::Root ? nullptr : FindWindow(id); }

// Clamps instead of refusing: a width of 40000 becomes 32767. Callers compare or store the result,
// not what was asked for.
GrBox Limited(GrBox box) {
    return {std::clamp(box.x, -MaxExtent, MaxExtent), std::clamp(box.y, -MaxExtent, MaxExtent),
            std::clamp(box.width, 0, MaxExtent), std::clamp(box.height, 0, MaxExtent)};
}

// Adds up the positions on the way to the root, whose parent is not found. A window at (10, 20) in
// a parent at (100, 50) on the root starts at (110, 70).
GrXy ScreenOrigin(const Window& window) {
    GrXy origin;
    for (const Window* w = &window; w; w = FindWindow(w->parent)) origin = {origin.x + w->box.x, origin.y + w->box.y};
    return origin;
}

// The part of the screen that a window covers when nothing lies over it; empty unless it and its parents are mapped.
GrBox ScreenArea(const Window& window) {
    if (!window.mapped) return {};
    const GrXy origin = ScreenOrigin(window);
    const GrBox area{origin.x, origin.y, window.box.width, window.box.height};
    const Window* parent = FindWindow(window.parent);
    // Each ancestor cuts the area down, the root last, so the result lies on the screen and can
    // index the owner map. A window at x 90, 30 wide, in a parent 100 wide keeps 10 columns.
    return parent ? Intersection(area, ScreenArea(*parent)) : area;
}

size_t ScreenOffset(int x, int y) { return static_cast<size_t>(y * ScreenWidth + x); }

// Works out which window shows at each pixel of an area, row after row.
class Ownership {
public:
    explicit Ownership(GrBox area) : area_(area), owners_(static_cast<size_t>(area.width * area.height)) {
        claim(DrawableId::Root, {}, area);
    }
    DrawableId at(int x, int y) const { return owners_[offset(x, y)]; }

private:
    size_t offset(int x, int y) const { return static_cast<size_t>((y - area_.y) * area_.width + x - area_.x); }

    // Writes the window first and its children over it, in list order, so the last child lies on
    // top. The clip shrinks at each level, so no child reaches beyond its parent, and an unmapped
    // window hides its whole subtree. Every id in a children list must still be in the window map,
    // since the lookup is used unchecked.
    void claim(DrawableId id, GrXy parentOrigin, GrBox clip) {
        const Window& window = *FindWindow(id);
        const GrXy origin{parentOrigin.x + window.box.x, parentOrigin.y + window.box.y};
        clip = Intersection(clip, {origin.x, origin.y, window.box.width, window.box.height});
        if (!window.mapped || IsEmpty(clip)) return;
        for (int y = clip.y; y < clip.y + clip.height; ++y) std::fill_n(&owners_[offset(clip.x, y)], clip.width, id);
        for (DrawableId child : window.children) claim(child, origin, clip);
    }

    GrBox area_;
    std::vector<DrawableId> owners_;
};

void PaintBackgroundRun(const Window& window, int x, int y, int length) {
    // Without a background the pixels keep whatever was there, although they have a new owner.
    if (window.noBackground) return;
    const std::span<GrPixel> run = TheKit().screen.subspan(ScreenOffset(x, y), static_cast<size_t>(length));
    // The colour goes first because the pixmap may be smaller than the window: it is laid once
    // from the window's top left corner, not repeated, and pixels beyond it keep the colour.
    std::ranges::fill(run, ToPixel(window.background));
    if (window.backgroundPixmap == DrawableId::None) return;
    const Canvas pixmap = CanvasOf(window.backgroundPixmap);
    const GrXy origin = ScreenOrigin(window);
    x -= origin.x;
    for (GrPixel& pixel : run) {
        if (Contains(pixmap.bounds(), x, y - origin.y)) pixel = pixmap.read(x, y - origin.y);
        ++x;
    }
}

// Brings the owner map of an area up to date with the tree.
void Expose(GrBox area) {
    if (IsEmpty(area)) return;
    std::vector<DrawableId>& owners = TheKit().owners;
    // Worked out from the tree as it is now, so the tree must be changed before this is called.
    // Only pixels whose recorded owner differs are repainted; the others keep their drawing.
    const Ownership now(area);
    const int right = area.x + area.width;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < right;) {
            const DrawableId owner = now.at(x, y);
            const int start = x;
            // Gathers neighbours that go to the same new owner, so that the background is painted
            // in one go. If columns 0 to 2 are unchanged and 3 to 5 change to one window, x steps
            // three times and then one run of 3 is painted. An empty run must still move x on, or
            // the loop would not end.
            while (x < right && now.at(x, y) == owner && owners[ScreenOffset(x, y)] != owner)
                owners[ScreenOffset(x++, y)] = owner;
            if (x > start)
                PaintBackgroundRun(*FindWindow(owner), start, y, x - start);
            else
                ++x;
        }
    }
}

// Climbs the parents until it meets the ancestor or finds no window. A window counts as within
// itself.
bool IsWithin(DrawableId id, DrawableId ancestor) {
    for (const Window* window; id != ancestor && (window = FindWindow(id));) id = window->parent;
    return id == ancestor;
}

// The owner may be a child of the window being reshaped, so each pixel remembers its own.
struct ShownPixel {
    GrXy place;
    DrawableId owner;
    GrPixel value;
};

// Takes the pixels of a window and its children out of the owner map, so that the next exposure repaints them.
std::vector<ShownPixel> Disown(DrawableId id, GrBox area) {
    Kit& kit = TheKit();
    std::vector<ShownPixel> shown;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            DrawableId& owner = kit.owners[ScreenOffset(x, y)];
            if (!IsWithin(owner, id)) continue;
            shown.push_back({{x, y}, owner, kit.screen[ScreenOffset(x, y)]});
            // None differs from any owner the tree can give, so the next Expose takes this pixel
            // as changed. Otherwise, where the old and new places of a window overlap, the owner
            // would stay the same and the old drawing would remain, shifted against the window.
            owner = DrawableId::None;
        }
    }
    return shown;
}

// Gives a window a new box and returns what was visible of it before.
std::vector<ShownPixel> Reshape(DrawableId id, Window& window, GrBox box) {
    // The order matters: the old area and its pixels are taken while the old box still holds. Then
    // the old area is exposed for what was uncovered, and the new one for what is covered now;
    // pixels in both are settled by the first call and skipped by the second.
    const GrBox before = ScreenArea(window);
    std::vector<ShownPixel> shown = Disown(id, before);
    window.box = box;
    Expose(before);
    Expose(ScreenArea(window));
    return shown;
}

void EraseSubtree(DrawableId id) {
    // The extracted node keeps the list of children alive while they are erased in turn. The owner
    // map is not touched, so the window must be unmapped first.
    const auto node = TheKit().windows.extract(id);
    for (DrawableId child : node.mapped().children) EraseSubtree(child);
}

}  // namespace

Canvas platform::kit::CanvasOf(DrawableId drawable) {
    Kit& kit = TheKit();
    // A pixmap has its own memory, starts at (0, 0) and has no owner map, since nothing can cover
    // it.
    if (Pixmap* pixmap = Find(kit.pixmaps, drawable))
        return {pixmap->pixels.data(), pixmap->width, {}, {0, 0, pixmap->width, pixmap->height}, nullptr, drawable};
    const Window* window = FindWindow(drawable);
    if (!window) return {};
    const GrXy origin = ScreenOrigin(*window);
    const GrBox area = ScreenArea(*window);
    // The visible part in the window's own coordinates. A window at screen column -5 has its area
    // start at 0, so its bounds start at 5.
    const GrBox bounds{area.x - origin.x, area.y - origin.y, area.width, area.height};
    return {kit.screen.data(), ScreenWidth, origin, bounds, kit.owners.data(), drawable};
}

void GrOpen(std::span<GrPixel> screenMemory) {
    const auto lock = Lock();
    Kit& kit = TheKit();
    kit.screen = screenMemory;
    // The root owns everything from the start and nothing is painted, so the memory keeps its
    // picture until something is drawn or exposed.
    kit.owners.assign(screenMemory.size(), DrawableId::Root);
    kit.pixmaps.clear();
    kit.windows.clear();
    // A last row that is not complete is left out.
    const int rows = static_cast<int>(screenMemory.size() / ScreenWidth);
    kit.windows[DrawableId::Root] = {.box = {0, 0, ScreenWidth, rows}, .mapped = true};
}

DrawableId GrNewWindowEx(DrawableId parent, int x, int y, int width, int height, GrColour background) {
    const auto lock = Lock();
    Window* parentWindow = FindWindow(parent);
    if (!parentWindow || width <= 0 || height <= 0) return DrawableId::None;
    const auto id = TheKit().newId<DrawableId>();
    // The end of the list is the top, so a new window lies over its older siblings.
    parentWindow->children.push_back(id);
    TheKit().windows[id] = {.parent = parent, .box = Limited({x, y, width, height}), .background = background};
    return id;
}

DrawableId GrNewPixmap(int width, int height, std::span<GrPixel> memory) {
    if (width <= 0 || height <= 0 || width > MaxPixmapSide || height > MaxPixmapSide) return DrawableId::None;
    // With both sides at most 4096 the product is at most 16,777,216, so the int multiplication
    // cannot overflow.
    const auto size = static_cast<size_t>(width * height);
    if (!memory.empty() && memory.size() < size) return DrawableId::None;
    const auto lock = Lock();
    const auto id = TheKit().newId<DrawableId>();
    Pixmap& pixmap = TheKit().pixmaps[id];
    pixmap.width = width;
    pixmap.height = height;
    if (memory.empty()) pixmap.ownMemory.resize(size);
    // Only a view, set after the resize because that may move the memory. Memory given by the
    // caller must outlive the pixmap.
    pixmap.pixels = memory.empty() ? std::span(pixmap.ownMemory) : memory;
    return id;
}

void GrDestroyWindow(DrawableId drawable) {
    const auto lock = Lock();
    TheKit().pixmaps.erase(drawable);
    const Window* window = FindChildWindow(drawable);
    if (!window) return;
    // Takes the lock a second time, so Lock must allow that within one thread. The pixels have to
    // pass to other windows while this one is still in the tree.
    GrUnmapWindow(drawable);
    // Before the erasure, which ends the life of window and would leave its id in the parent's
    // list for claim to look up.
    std::erase(FindWindow(window->parent)->children, drawable);
    EraseSubtree(drawable);
}

void GrMapWindow(DrawableId id) {
    const auto lock = Lock();
    Window* window = FindChildWindow(id);
    if (!window || window->mapped) return;
    window->mapped = true;
    // After the flag is set, because an unmapped window has no area. While a parent is unmapped
    // the area stays empty and nothing is painted.
    Expose(ScreenArea(*window));
}

void GrUnmapWindow(DrawableId id) {
    const auto lock = Lock();
    Window* window = FindChildWindow(id);
    if (!window) return;
    // Read before the flag is cleared; afterwards the area would be empty and nothing would be
    // exposed.
    const GrBox area = ScreenArea(*window);
    window->mapped = false;
    Expose(area);
}

void GrRaiseWindow(DrawableId id) {
    const auto lock = Lock();
    const Window* window = FindChildWindow(id);
    if (!window) return;
    std::vector<DrawableId>& siblings = FindWindow(window->parent)->children;
    if (siblings.back() == id) return;
    std::erase(siblings, id);
    siblings.push_back(id);
    // Only the pixels that siblings covered get the background; what showed already stays.
    Expose(ScreenArea(*window));
}

void GrMoveWindow(DrawableId id, int x, int y) {
    const auto lock = Lock();
    Window* window = FindChildWindow(id);
    if (!window) return;
    const GrBox from = window->box, to = Limited({x, y, from.width, from.height});
    if (to == from) return;
    // The window takes its picture along: Reshape paints the background, then the saved pixels go
    // back at the shifted place. Moved from x 10 to 15, a pixel saved at column 30 goes to 35.
    const std::vector<ShownPixel> shown = Reshape(id, *window, to);
    const GrBox area = ScreenArea(*window);
    Kit& kit = TheKit();
    for (const ShownPixel& pixel : shown) {
        const int newX = pixel.place.x + to.x - from.x, newY = pixel.place.y + to.y - from.y;
        // A pixel returns only where the same window shows at the new place. The area test comes
        // first, as it keeps the offset inside the owner map. Parts that were hidden before keep
        // the background.
        if (Contains(area, newX, newY) && kit.owners[ScreenOffset(newX, newY)] == pixel.owner)
            kit.screen[ScreenOffset(newX, newY)] = pixel.value;
    }
}

void GrResizeWindow(DrawableId id, int width, int height) {
    const auto lock = Lock();
    Window* window = FindChildWindow(id);
    if (!window || width <= 0 || height <= 0) return;
    const GrBox box = Limited({window->box.x, window->box.y, width, height});
    // The saved pixels are dropped, so a new size clears the window and its children to their
    // backgrounds. The same size changes nothing.
    if (box != window->box) Reshape(id, *window, box);
}

GrWindowInfo GrGetWindowInfo(DrawableId drawable) {
    const auto lock = Lock();
    if (const Pixmap* pixmap = Find(TheKit().pixmaps, drawable))
        return {.id = drawable, .width = pixmap->width, .height = pixmap->height};
    const Window* window = FindWindow(drawable);
    if (!window) return {};
    const GrBox& box = window->box;
    return {drawable, window->parent, box.x, box.y, box.width, box.height, window->mapped};
}

void GrSetWMProperties(DrawableId id, const GrWMProperties& properties) {
    const auto lock = Lock();
    Window* window = FindWindow(id);
    if (!window) return;
    // Properties not given keep their values. Nothing is repainted here: the new background shows
    // with the next exposure.
    window->noBackground = properties.noBackground.value_or(window->noBackground);
    window->background = properties.background.value_or(window->background);
}

GrWMProperties GrGetWMProperties(DrawableId id) {
    const auto lock = Lock();
    const Window* window = FindWindow(id);
    return window ? GrWMProperties{window->noBackground, window->background} : GrWMProperties{};
}

void GrSetBackgroundPixmap(DrawableId id, DrawableId pixmap) {
    const auto lock = Lock();
    // An id that names no pixmap takes the picture away and leaves the plain colour.
    if (Window* window = FindWindow(id))
        window->backgroundPixmap = TheKit().pixmaps.contains(pixmap) ? pixmap : DrawableId::None;
}
