// The course viewer's document, navigation and drawing.
#include "scope/apps/course/course_viewer.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/soft_timer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/kit/font.h"
#include "platform/kit/kit.h"
#include "platform/kit/picture_file.h"
#include "platform/log.h"
#include "scope/display/layout.h"
#include "scope/display/redraw.h"
#include "scope/horizontal/horizontal_settings.h"
#include "scope/storage/screen_image.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"

namespace {

using platform::kit::Bitmap;

// Each load writes the converted tree here and parses it back from here, so a load fails when this
// file cannot be written.
constexpr std::string_view BrowseDocument = "/var/tmp/course.json";
constexpr std::string_view TreeFile = "bookshelf-tree.json";
constexpr std::string_view FolderImage = "/home/dso/folder_image.png";
constexpr std::string_view EmptyImage = "/home/dso/empty.png";
constexpr std::string_view BarBackgroundImage = "/home/dso/scrollbarbg.png";
constexpr std::string_view BarThumbImage = "/home/dso/scrollbarfg.png";
constexpr std::string_view BarIconImage = "/home/dso/scrollbaricon.png";
constexpr std::string_view FontFile = "/home/dso/DroidSansFallback.ttf";

// The page takes rows 2 to 477 of the 480-row window.
constexpr int ViewWidth = 800, ViewHeight = 476, WindowHeight = 480;
constexpr int PageTop = 2;
// The greatest value of the depth, not the number of levels: StepIn refuses to go below it.
constexpr int MaxDepth = 10;
constexpr int EntriesPerPage = 9, Columns = 3;
// With these steps the columns start at 11, 229 and 447 and the rows at 22, 182 and 342. The last
// caption lies at 142 + 320 = 462, still within the view's 476.
constexpr int ColumnStep = 218, RowStep = 160;
constexpr int FirstX = 11, FirstY = 22, ThumbWidth = 200, ThumbHeight = 120;
constexpr int CaptionY = 142, CaptionWidth = 200, FontSize = 16;
constexpr int NarrowCharPixels = 8, WideCharPixels = 16;
constexpr int MaxPlaces = 8;
constexpr int BarHeight = 420, BarWidth = 6, ThumbBarWidth = 4, LeastThumb = 20, IconHeight = 7;
constexpr GrColour Background = Rgb(0x12, 0x12, 0x12);
constexpr GrColour SelectedFrame = Rgb(0xc9, 0xa7, 0x1e);
constexpr GrColour CaptionColour = Rgb(0xf0, 0xf0, 0xf0);
constexpr GrColour FirstForeground = Rgb(0xcc, 0xff, 0xff);  // the pen until a drawing sets its own
// The 2-second countdown, in ticks of 50 ms, after which the scroll bar goes.
constexpr int BarTicks = 40;

// Deleting the root frees the whole tree, so a borrowed node pointer is good only as long as the
// Json that owns its root.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// A text that fails is logged from where the parser stopped, within the text, which need not end in a zero.
Json Parse(std::string_view text) {
    constexpr std::size_t LoggedBytes = 20;
    Json json(cJSON_ParseWithLength(text.data(), text.size()));
    if (json) return json;
    const char* stop = cJSON_GetErrorPtr();
    // A missing stop, or one before the text, counts as offset 0, and one past the end is cut to
    // the size. substr would throw for a greater offset.
    const std::size_t at = stop && stop >= text.data() ? std::min<std::size_t>(stop - text.data(), text.size()) : 0;
    const std::string_view rest = text.substr(at, LoggedBytes);
    platform::Log("Error before: [%.*s]", static_cast<int>(rest.size()), rest.data());
    return json;
}

// An unreadable file gives nothing, an empty one an empty string.
std::optional<std::string> ReadText(std::string_view path) {
    const auto bytes = platform::ReadFile(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// ---- The browse document ----

bool IsShelf(const cJSON* entry) {
    // Goes by position and not by key: the second member has to be the number 1.
    const cJSON* first = entry ? entry->child : nullptr;
    return first && first->next && cJSON_IsNumber(first->next) && first->next->valueint == 1;
}

// The title is the first member, whatever its key. The pointer belongs to the tree and must be
// used while that lives.
const char* FirstString(const cJSON* object) {
    const cJSON* first = object ? object->child : nullptr;
    return cJSON_IsString(first) ? first->valuestring : nullptr;
}

// A screenshot place: "file" and then four numbers, x, y, width and height. Anything else is skipped.
bool AddPlace(cJSON* course, const cJSON* place, const std::string& courseFolder, int number) {
    const cJSON* file = place ? place->child : nullptr;
    if (!cJSON_IsString(file) || !file->string || std::string_view(file->string) != "file") return false;
    // Built apart from the course, so that an incomplete place can be dropped whole.
    cJSON* shot = cJSON_CreateObject();
    cJSON_AddStringToObject(shot, "filepath", (courseFolder + "/assets/screenshot-" + std::to_string(number)).c_str());
    int numbers = 0;
    for (const cJSON* value = file->next; value && numbers < 4; value = value->next, ++numbers) {
        if (!cJSON_IsNumber(value) || !value->string) break;
        cJSON_AddNumberToObject(shot, value->string, value->valuedouble);
    }
    // Not yet attached, the place has no owner and must be deleted here. Once added below, it
    // belongs to the course.
    if (numbers < 4) {
        cJSON_Delete(shot);
        return false;
    }
    cJSON_AddItemToObject(course, ("screenshot-" + std::to_string(number)).c_str(), shot);
    return true;
}

// Stands in where no course can be read. "filename" has to stay the first member, because
// IsCourseEntry knows a course by the key of its first child.
cJSON* BlankCourse() {
    cJSON* course = cJSON_CreateObject();
    cJSON_AddStringToObject(course, "filename", " ");
    cJSON_AddStringToObject(course, "filepath", std::string(EmptyImage).c_str());
    return course;
}

// Takes the title from the summary's first member and the screenshot places from its second. A
// summary that is absent, empty or not parseable gives a blank course; an absent or empty
// course.png keeps the title and shows the empty picture.
cJSON* CourseOf(const std::string& folder) {
    const auto text = ReadText(folder + "/course-summary.json");
    const Json summary = text && !text->empty() ? Parse(*text) : Json();
    const char* title = FirstString(summary.get());
    if (!title) return BlankCourse();
    cJSON* course = cJSON_CreateObject();
    cJSON_AddStringToObject(course, "filename", title);
    const std::string page = folder + "/course.png";
    const auto info = platform::Stat(page);
    cJSON_AddStringToObject(course, "filepath",
                            info && info->size > 0 ? page.c_str() : std::string(EmptyImage).c_str());
    const cJSON* places = summary->child->next;
    if (cJSON_IsArray(places)) {
        int number = 1;
        const cJSON* place = nullptr;
        cJSON_ArrayForEach(place, places) {
            // The number moves on only for a place that was added, so skipped ones leave no gap:
            // of three places with a bad second one, the first and third become screenshot-1 and
            // screenshot-2.
            if (AddPlace(course, place, folder, number)) ++number;
        }
    }
    return course;
}

// The book's second member is its id, which names its folder: id 12 is read from bookshelf/12, one
// course for each subfolder. Without a numeric id the result is an empty array, which StepIn
// refuses to enter.
cJSON* BookOf(const cJSON* book, std::string_view shelfFolder) {
    cJSON* courses = cJSON_CreateArray();
    const cJSON* id = book->child ? book->child->next : nullptr;
    if (!cJSON_IsNumber(id)) return courses;
    const std::string folder = std::string(shelfFolder) + "/bookshelf/" + std::to_string(id->valueint);
    auto entries = platform::ListFolder(folder).value_or(std::vector<platform::FileInfo>{});
    // Sorted by name so that the order does not hang on the folder listing. Names compare as text,
    // so "10" comes before "2".
    std::ranges::sort(entries, {}, &platform::FileInfo::name);
    for (const platform::FileInfo& entry : entries) {
        if (!entry.isFolder || entry.name == "." || entry.name == "..") continue;
        cJSON_AddItemToArray(courses, CourseOf(folder + "/" + entry.name));
    }
    // StepIn needs a first child, so a book without course folders gets one blank course.
    if (cJSON_GetArraySize(courses) == 0) cJSON_AddItemToArray(courses, BlankCourse());
    return courses;
}

void AddBook(cJSON* to, const cJSON* book, std::string_view folder) {
    const char* title = FirstString(book);
    // A book without a title is left out. Two of the same title both stay, since cJSON appends
    // without looking for the name and the viewer walks the list, not the names.
    if (title) cJSON_AddItemToObject(to, title, BookOf(book, folder));
}

// ---- The viewer ----

struct ImageSlot {
    // Also the key of the cached picture: drawing reloads when the path differs.
    std::string path;
    GrBox box{};
    // Empty before loading and after a failed load. The page view tries again at its next drawing,
    // the grid only once the slot was cleared or the path changes.
    std::optional<Bitmap> image;
};

// One step of the way down the document. The pointers borrow nodes of CourseTree.document, so
// after a new document they must be set anew: GoTop does it for level 0, StepIn for a deeper level
// as it is entered.
struct Level {
    const cJSON* first = nullptr;
    const cJSON* selected = nullptr;
    const cJSON* previous = nullptr;
    // Position of `selected` counted from `first`, kept in step by MoveSelection. The grid page
    // follows from it.
    int index = 0;
    const cJSON* screenshots = nullptr;  // the course of the page view
    std::array<ImageSlot, EntriesPerPage> slots{};
};

struct CourseTreeState {
    Json document;
    int depth = 0;
    // One more than MaxDepth, because depth runs from 0 up to and including it.
    std::array<Level, MaxDepth + 1> levels{};
    bool pageView = false;
    // Rows of the page picture scrolled off above the view.
    int lineOffset = 0;
    ImageSlot page;
    const cJSON* drawnFirst = nullptr;  // the first entry of the grid page last drawn
};
CourseTreeState CourseTree;

// Drawing goes to the pixmap and reaches the window in one copy, so half-drawn pages do not show.
struct ViewerWindow {
    DrawableId window = DrawableId::None;
    DrawableId pixmap = DrawableId::None;
    GcId gc{};
    FontId font{};
    bool mapped = false;
    std::optional<GrXy> bar;  // where the scroll bar is drawn; none without
    GrBox thumb{};
    int barTicksLeft = 0;
    // The time up to which ticks have been counted, not the time of the last look.
    double barTickAt = 0;
    // The mode to go back to. It must not become Course itself, or closing the viewer would lead
    // nowhere, so both places that set it test for that.
    DisplayMode savedDisplay = DisplayMode::Normal;
};
ViewerWindow Course_ViewerWindow;

// Indexes without a check and relies on StepIn and BrowseJsonData to keep depth within 0 and
// MaxDepth.
Level& Current() { return CourseTree.levels[static_cast<std::size_t>(CourseTree.depth)]; }

// The kind of a node is told by its shape: a book is an array of courses, a shelf an object of
// such arrays, and a course an object that begins with "filename".
bool IsFolderEntry(const cJSON* entry) {
    return cJSON_IsArray(entry) || (cJSON_IsObject(entry) && entry->child && cJSON_IsArray(entry->child));
}
bool IsCourseEntry(const cJSON* entry) {
    return cJSON_IsObject(entry) && entry->child && entry->child->string &&
           std::string_view(entry->child->string) == "filename";
}
// A shelf of the document is an object of books.
bool IsShelfEntry(const cJSON* entry) { return cJSON_IsObject(entry) && entry->child && !IsCourseEntry(entry); }

std::string StringOf(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : "";
}

// Nothing comes back both for an unreadable file and for one that cannot be decoded.
std::optional<Bitmap> LoadPicture(std::string_view path) {
    const auto bytes = platform::ReadFile(path);
    return bytes ? platform::kit::DecodePicture(*bytes) : std::nullopt;
}

void FreeSlots(Level& level) {
    for (ImageSlot& slot : level.slots) slot = {};
}

void ClearPixmap() {
    GrSetGCForeground(Course_ViewerWindow.gc, Background);
    GrFillRect(Course_ViewerWindow.pixmap, Course_ViewerWindow.gc, 0, 0, ViewWidth, WindowHeight);
}

// Rows `fromRow` on of a picture, scaled to `box` (nearest pixel), cut at the view.
void DrawBitmap(const Bitmap& image, GrBox box, int sourceTop = 0, int sourceHeight = -1) {
    // Also keeps the divisions by the box's width and height below from dividing by zero.
    if (image.width <= 0 || image.height <= 0 || box.width <= 0 || box.height <= 0) return;
    if (sourceHeight < 0) sourceHeight = image.height;
    const int top = std::max(box.y, PageTop), bottom = std::min(box.y + box.height, PageTop + ViewHeight);
    const int left = std::max(box.x, 0), right = std::min(box.x + box.width, ViewWidth);
    if (top >= bottom || left >= right) return;
    std::vector<GrPixel> row(static_cast<std::size_t>(right - left));
    for (int y = top; y < bottom; ++y) {
        // The source row is reckoned from the whole box and not from its visible part, so a box
        // cut at the view's edge shows a part of the picture instead of a squeezed whole. A
        // 240-row picture in a 120-row box takes row 120 for the box's row 60.
        const int sy = std::clamp(sourceTop + (y - box.y) * sourceHeight / box.height, 0, image.height - 1);
        for (int x = left; x < right; ++x) {
            const int sx = std::clamp((x - box.x) * image.width / box.width, 0, image.width - 1);
            row[static_cast<std::size_t>(x - left)] =
                ToPixel(image.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) +
                                     static_cast<std::size_t>(sx)]);
        }
        GrArea(Course_ViewerWindow.pixmap, Course_ViewerWindow.gc, left, y, right - left, 1, row);
    }
}

// The start of a caption that fits 200 pixels, counting 8 for a one-byte character and 16 for any other.
std::string FittedCaption(std::string_view text) {
    int width = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::string_view character = GrFirstCharacter(text.substr(end));
        const int pixels = character.size() == 1 ? NarrowCharPixels : WideCharPixels;
        // Only whole characters are taken, so a multi-byte one is not split. 25 narrow ones fill
        // the 200 pixels; 12 wide ones take 192 and a 13th would need 208. The loop counts on
        // GrFirstCharacter giving at least one byte.
        if (width + pixels > CaptionWidth) break;
        width += pixels;
        end += character.size();
    }
    return std::string(text.substr(0, end));
}

void DrawCaption(int x, int y, std::string_view text) {
    const std::string caption = FittedCaption(text);
    GrSetGCForeground(Course_ViewerWindow.gc, CaptionColour);
    GrSetGCUseBackground(Course_ViewerWindow.gc, false);
    GrSetGCFont(Course_ViewerWindow.gc, Course_ViewerWindow.font);
    const int width = GrTextWidth(Course_ViewerWindow.font, caption);
    // Centred by the font's real width and not by the estimate used for cutting: a caption 120
    // pixels wide starts 40 to the right of x.
    GrText(Course_ViewerWindow.pixmap, Course_ViewerWindow.gc, x + (CaptionWidth - width) / 2, y, caption);
}

// Runs 9 pixels outside the picture at the sides and 20 above and below, which takes in the
// caption. The grid clears a cell one pixel further out, so an old frame goes with it; the two
// margins have to change together.
void DrawFrame(GrBox thumb, GrColour colour) {
    GrSetGCForeground(Course_ViewerWindow.gc, colour);
    GrRect(Course_ViewerWindow.pixmap, Course_ViewerWindow.gc, thumb.x - 9, thumb.y - 20, thumb.width + 18,
           thumb.height + 40);
}

// Total, position and visible need only share a unit: the page view gives pixels, the grid pages.
// For a page 1000 rows high at offset 200 the thumb starts 200 * 420 / 1000 = 84 below the bar's
// top and is 476 * 420 / 1000 = 199 high.
void Course_PlaceScrollBar(int total, int position, int visible) {
    if (!Course_ViewerWindow.bar) return;
    const GrXy bar = *Course_ViewerWindow.bar;
    GrBox& thumb = Course_ViewerWindow.thumb;
    thumb.x = bar.x + 1;
    // With less than one view to show, the thumb fills the bar. The test for 0 keeps the divisions
    // below defined.
    if (total < visible || total <= 0) {
        thumb.y = bar.y;
        thumb.height = BarHeight;
    } else {
        thumb.y = bar.y + position * BarHeight / total;
        thumb.height = std::max(LeastThumb, BarHeight * visible / total);
    }
    thumb.width = ThumbBarWidth;
}

void DrawScrollBar() {
    if (!Course_ViewerWindow.bar) return;
    const GrXy bar = *Course_ViewerWindow.bar;
    const GrBox& thumb = Course_ViewerWindow.thumb;
    const DrawableId to = Course_ViewerWindow.pixmap;
    GrDrawImageFromFile(to, Course_ViewerWindow.gc, bar.x, bar.y, BarWidth, BarHeight, BarBackgroundImage);
    GrDrawImageFromFile(to, Course_ViewerWindow.gc, thumb.x, thumb.y, thumb.width, thumb.height, BarThumbImage);
    // Drawn last, over the thumb and centred on it: for a thumb 199 high, 99 - 3 = 96 below its
    // top.
    GrDrawImageFromFile(to, Course_ViewerWindow.gc, thumb.x, thumb.y + thumb.height / 2 - IconHeight / 2, ThumbBarWidth,
                        IconHeight, BarIconImage);
}

void DrawPage(int steps) {
    ImageSlot& page = CourseTree.page;
    // Loaded at the first drawing and then kept, so that scrolling does not decode the picture
    // again.
    if (!page.image) page.image = LoadPicture(page.path);
    ClearPixmap();
    const int height = page.image ? page.image->height : 0;
    CourseTree.lineOffset = std::max(0, CourseTree.lineOffset + steps * CourseScrollPixels);
    // The last offset is where the picture's end meets the view's: 524 for 1000 rows. A picture
    // shorter than the view gives a negative limit, which the outer max turns into 0.
    CourseTree.lineOffset = std::max(0, std::min(CourseTree.lineOffset, height - ViewHeight));
    const int offset = CourseTree.lineOffset;
    if (page.image) {
        // A picture wider than 800 is squeezed to fit, a narrower one keeps its width. Rows are
        // drawn one to one, since the box and the source part have the same height.
        const int width = std::min(ViewWidth, page.image->width);
        const int rows = std::min(ViewHeight, height);
        DrawBitmap(*page.image, {0, PageTop, width, rows}, offset, rows);
    }
    // The screenshot places in view whose file exists, each into its rectangle.
    Level& level = Current();
    int drawn = 0;
    for (const cJSON* member = level.screenshots ? level.screenshots->child : nullptr; member && drawn < MaxPlaces;
         member = member->next) {
        if (!cJSON_IsObject(member) || !member->string || !std::string_view(member->string).starts_with("screenshot-"))
            continue;
        // Counted before the test for being in view, so a place keeps its slot, and with it its
        // loaded picture, while it is scrolled out.
        ++drawn;
        std::array<int, 4> numbers{};
        int n = 0;
        // The path, being a string, is passed over; the numbers arrive in the order x, y, width,
        // height in which AddPlace stored them.
        for (const cJSON* value = member->child; value && n < 4; value = value->next)
            if (cJSON_IsNumber(value)) numbers[static_cast<std::size_t>(n++)] = value->valueint;
        // From the picture's coordinates to the window's: a place at y 600 with 500 rows scrolled
        // off is drawn at 102.
        const GrBox box{numbers[0], numbers[1] - offset + PageTop, numbers[2], numbers[3]};
        if (n < 4 || box.y + box.height < PageTop || box.y > PageTop + ViewHeight) continue;
        ImageSlot& slot = level.slots[static_cast<std::size_t>(std::min(drawn, EntriesPerPage - 1))];
        const std::string path = StringOf(member, "filepath");
        // A slot without a picture is tried again at each drawing, so a screenshot saved in the
        // meantime turns up.
        if (slot.path != path || !slot.image)
            slot = {path, box, platform::IsFile(path) ? LoadPicture(path) : std::nullopt};
        if (slot.image) DrawBitmap(*slot.image, box);
    }
    Course_PlaceScrollBar(height, offset, ViewHeight);
}

void DrawJsonData(bool changed, int steps) {
    Level& level = Current();
    // Entry 13 lies on page 1, which begins with entry 9, and takes slot 4 there. The list has no
    // index, so the page's first entry is found by walking.
    const int page = level.index / EntriesPerPage;
    const cJSON* first = level.first;
    for (int i = 0; first && i < page * EntriesPerPage; ++i) first = first->next;
    // Another page, or a drawnFirst that a caller has set to null to force this, starts from an
    // empty pixmap and empty slots.
    if (first != CourseTree.drawnFirst) {
        ClearPixmap();
        FreeSlots(level);
        CourseTree.drawnFirst = first;
        changed = true;
    }
    // A knob turn against either end of the list moves nothing, and the cells then stay as they
    // are.
    if (changed || steps == 0) {
        int slot = 0;
        for (const cJSON* entry = first; entry && slot < EntriesPerPage; entry = entry->next, ++slot) {
            const int x = FirstX + ColumnStep * (slot % Columns), y = FirstY + RowStep * (slot / Columns);
            if (CaptionY + RowStep * (slot / Columns) > ViewHeight) {
                platform::Log("data informatoin over window sizy");  // word for word, as the logs have it
                break;
            }
            const GrBox thumb{x, y, ThumbWidth, ThumbHeight};
            const bool folder = IsFolderEntry(entry) || IsShelfEntry(entry);
            const std::string path = folder ? std::string(FolderImage) : StringOf(entry, "filepath");
            ImageSlot& image = level.slots[static_cast<std::size_t>(slot)];
            // Moving the frame within a page keeps the paths, so no picture is decoded again.
            if (image.path != path) image = {path, thumb, LoadPicture(path)};
            GrSetGCForeground(Course_ViewerWindow.gc, Background);
            GrFillRect(Course_ViewerWindow.pixmap, Course_ViewerWindow.gc, x - 10, y - 21, ThumbWidth + 20,
                       ThumbHeight + 42);
            if (image.image) DrawBitmap(*image.image, thumb);
            DrawCaption(FirstX + ColumnStep * (slot % Columns), CaptionY + RowStep * (slot / Columns),
                        folder ? (entry->string ? entry->string : "") : StringOf(entry, "filename"));
            if (entry == level.selected) DrawFrame(thumb, SelectedFrame);
        }
    }
    // Counts entries; the rounding up below makes pages of them, so 19 entries give 3. The bar
    // then shows one page of that many.
    int pages = 0;
    for (const cJSON* entry = level.first; entry; entry = entry->next) ++pages;
    Course_PlaceScrollBar((pages + EntriesPerPage - 1) / EntriesPerPage, page, 1);
}

void CopyToWindow() {
    if (Course_ViewerWindow.window == DrawableId::None) return;
    GrCopyArea(Course_ViewerWindow.window, Course_ViewerWindow.gc, 0, 0, ViewWidth, WindowHeight,
               Course_ViewerWindow.pixmap, 0, 0);
}

void FreeAllSlots() {
    for (Level& level : CourseTree.levels) FreeSlots(level);
    CourseTree.page = {};
    CourseTree.drawnFirst = nullptr;
}

void GoTop() {
    FreeAllSlots();
    CourseTree.depth = 0;
    CourseTree.pageView = false;
    CourseTree.lineOffset = 0;
    Level& top = CourseTree.levels[0];
    // Drops whatever the level pointed to before; the entries shown are the root's children, not
    // the root. Deeper levels may keep old pointers, since they are reset on the way down.
    top = {};
    top.first = CourseTree.document ? CourseTree.document->child : nullptr;
    top.selected = top.first;
    ClearPixmap();
}

// A page opens without a level of its own, so leaving it changes neither the depth nor the
// selection.
void LeavePage() {
    CourseTree.pageView = false;
    CourseTree.page = {};
    Current().screenshots = nullptr;
    CourseTree.lineOffset = 0;
    // Makes the grid clear this level's slots, in which the page kept its screenshots.
    CourseTree.drawnFirst = nullptr;
}

void MoveSelection(int steps) {
    Level& level = Current();
    if (!level.selected) return;
    level.previous = level.selected;
    int moved = 0;
    while (steps > 0 && level.selected->next) {
        level.selected = level.selected->next;
        --steps;
        ++moved;
    }
    // In a cJSON list the first item's prev points to the last, so prev alone would lead round to
    // the end; the comparison with `first` stops the walk.
    while (steps < 0 && level.selected->prev && level.selected != level.first) {
        level.selected = level.selected->prev;
        ++steps;
        --moved;
    }
    // Follows the moves made and not those asked for: 5 steps with 2 entries left add 2.
    level.index = std::max(0, level.index + moved);
}

int StepIn() {
    Level& level = Current();
    const cJSON* entry = level.selected;
    // An empty level has a null selection, which fails these tests and the one for a course, and
    // so ends in the error below.
    if (IsFolderEntry(entry) || IsShelfEntry(entry)) {
        if (CourseTree.depth >= MaxDepth || !entry->child) {
            platform::Log("JSON Data not exist");
            return -1;
        }
        ++CourseTree.depth;
        Level& next = Current();
        // Clears what an earlier visit left at this depth, pictures included.
        next = {};
        next.first = entry->child;
        next.selected = entry->child;
        CourseTree.drawnFirst = nullptr;
        return 0;
    }
    if (IsCourseEntry(entry)) {
        CourseTree.pageView = true;
        CourseTree.lineOffset = 0;
        CourseTree.page = {StringOf(entry, "filepath"), {0, PageTop, ViewWidth, ViewHeight}, std::nullopt};
        // The page stays on the level that lists the course. GetSTInfo finds the places through
        // this pointer until LeavePage clears it.
        level.screenshots = entry;
        return 0;
    }
    platform::Log("%s : error json format", "BrowseJsonData");
    return -1;
}

// One movement and the drawing after it. `move` is -1 out, 0 none, 1 in.
int BrowseJsonData(int move, int steps, bool top) {
    // Once the document was released, the levels still point into it, so nothing below may run
    // without one.
    if (!CourseTree.document) return -1;
    if (top) {
        GoTop();
        move = 0;
    } else if (move == 0 && steps == 0) {
        // A plain redraw: with drawnFirst gone, the grid is built again from the files.
        ClearPixmap();
        CourseTree.drawnFirst = nullptr;
    }
    bool changed = false;
    if (move == -1) {
        if (CourseTree.pageView) {
            LeavePage();
        } else {
            FreeSlots(Current());
            // Stepping out at the top stays there and draws it again.
            CourseTree.depth = std::max(0, CourseTree.depth - 1);
        }
        CourseTree.drawnFirst = nullptr;
        ClearPixmap();
        // The movement is used up: the new view must not scroll as well, and 0 makes the grid draw
        // its cells.
        steps = 0;
    } else if (move == 1) {
        // From a page there is nothing further in, so it is only drawn again. A failed step
        // returns before drawing and leaves the window's picture alone.
        if (!CourseTree.pageView && StepIn() != 0) return -1;
        ClearPixmap();
        steps = 0;
    } else if (!CourseTree.pageView && steps != 0) {
        const cJSON* before = Current().selected;
        MoveSelection(steps);
        changed = before != Current().selected;
    }
    if (CourseTree.pageView)
        DrawPage(steps);
    else
        DrawJsonData(changed, steps);
    DrawScrollBar();
    CopyToWindow();
    return 0;
}

}  // namespace

// Turns the bookshelf's tree into the document that the viewer walks: an object whose members are
// books, or shelves that hold books, in the order of the tree. The result is empty when the tree
// does not parse.
std::string FormatJsonForBrowse(std::string_view bookshelfTree, std::string_view folder) {
    const Json tree = Parse(bookshelfTree);
    if (!tree) return {};
    const Json browse(cJSON_CreateObject());
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, tree.get()) {
        if (IsShelf(entry)) {
            const char* name = FirstString(entry);
            // The books are the fourth member. The first two are known to exist, since IsShelf has
            // looked at both.
            const cJSON* books = entry->child->next->next ? entry->child->next->next->next : nullptr;
            if (!name || !cJSON_IsArray(books)) continue;
            cJSON* shelf = cJSON_CreateObject();
            const cJSON* book = nullptr;
            cJSON_ArrayForEach(book, books) AddBook(shelf, book, folder);
            cJSON_AddItemToObject(browse.get(), name, shelf);
        } else {
            AddBook(browse.get(), entry, folder);
        }
    }
    // cJSON_Print allocates the text, which has to go back through cJSON_free.
    const std::unique_ptr<char, void (*)(void*)> text(cJSON_Print(browse.get()), cJSON_free);
    return text ? std::string(text.get()) : std::string();
}

void Course_Init() {
    ViewerWindow& viewer = Course_ViewerWindow;
    // The window is made last, so its presence means that the context, the font and the pixmap
    // have been set up; further calls do nothing.
    if (viewer.window != DrawableId::None) return;
    viewer.gc = GrNewGC();
    GrSetGCForeground(viewer.gc, FirstForeground);
    GrSetGCBackground(viewer.gc, Background);
    viewer.font = GrCreateFont(FontFile, FontSize);
    viewer.pixmap = GrNewPixmap(ViewWidth, WindowHeight);
    viewer.window = GrNewWindowEx(DrawableId::Root, 0, 0, ViewWidth, WindowHeight, Background);
}

// 0 releases the document and ignores the folder; another value loads. A load that fails leaves
// the former document in place, because it is replaced only after the new one has parsed.
int Course_LoadBookshelf(int load, std::string_view folder) {
    if (load == 0) {
        FreeAllSlots();
        CourseTree.document.reset();
        return 0;
    }
    const auto tree = ReadText(std::string(folder) + "/" + std::string(TreeFile));
    if (!tree) {
        platform::Log("eCourse file not exist");
        return -1;
    }
    const std::string browse = FormatJsonForBrowse(*tree, folder);
    if (browse.empty() ||
        !platform::WriteFile(BrowseDocument, {reinterpret_cast<const std::uint8_t*>(browse.data()), browse.size()}))
        return -1;
    const auto written = ReadText(BrowseDocument);
    Json document = written ? Parse(*written) : Json();
    if (!document) {
        platform::Log("~~~~~~~~~~~~~~~~~~JSON open file error");
        return -1;
    }
    FreeAllSlots();
    CourseTree.document = std::move(document);
    // Must follow at once: the assignment freed the old tree, and the depth and level 0 still
    // refer to it.
    GoTop();
    return 0;
}

void Course_ShowWindow(bool show, std::string_view folder) {
    Course_Init();
    ViewerWindow& viewer = Course_ViewerWindow;
    if (!show) {
        if (viewer.mapped) GrUnmapWindow(viewer.window);
        viewer.mapped = false;
        return;
    }
    // A document already loaded is shown as it is and the folder is not looked at. If loading
    // fails, the window stays unmapped.
    if (!CourseTree.document && Course_LoadBookshelf(1, folder) != 0) return;
    GrMapWindow(viewer.window);
    GrRaiseWindow(viewer.window);
    viewer.mapped = true;
    Course_Navigate(CourseAction::Redraw, 0);
}

int Course_Open(std::string_view folder) {
    Course_Init();
    // Released first, so that a folder that cannot be loaded leaves no document, while CourseMenu
    // keeps its values.
    Course_LoadBookshelf(0, folder);
    if (Course_LoadBookshelf(1, folder) != 0) return -1;
    CourseMenu.bookshelf = std::string(folder);
    CourseMenu.on = true;
    CourseMenu.hidden = false;
    CourseMenu.shown = true;
    // Opened from within the viewer, the mode is already Course, and Normal becomes the way back.
    Course_ViewerWindow.savedDisplay = DisplayModeState == DisplayMode::Course ? DisplayMode::Normal : DisplayModeState;
    DisplayModeState = DisplayMode::Course;
    Disp_ApplyLayout(Disp_CurrentLayoutCode());
    Course_ShowWindow(true, folder);
    Course_Navigate(CourseAction::Top, 0);
    // The numbers of the Course, Home, Practice and Display keys in the course menu; they must
    // match the constants there.
    for (const int key : {2, 3, 4, 6}) Menu_RequestBottomItemRedraw(key);
    return 0;
}

int Course_Navigate(CourseAction action, int steps) {
    ViewerWindow& viewer = Course_ViewerWindow;
    // Dropped at each call, so the bar shows only after the scroll actions that place it again
    // below.
    viewer.bar.reset();
    switch (action) {
    case CourseAction::Redraw: return BrowseJsonData(0, steps, false);
    case CourseAction::StepIn: return BrowseJsonData(1, steps, false);
    case CourseAction::Top: return BrowseJsonData(0, 0, true);
    case CourseAction::StepOut: return BrowseJsonData(-1, steps, false);
    case CourseAction::RedrawWithoutBar: return BrowseJsonData(0, 0, false);
    // Left of the side menu, just beyond the grid, whose last picture ends at 647. The other two
    // places end at the window's right edge, 794 + 6 = 800.
    case CourseAction::ScrollInSideMenu: viewer.bar = GrXy{658, 2}; break;
    case CourseAction::ScrollInBottomMenu: viewer.bar = GrXy{794, 2}; break;
    case CourseAction::ScrollFree: viewer.bar = GrXy{794, 25}; break;
    case CourseAction::FreePageImages:
        // Nothing is drawn here; the next drawing of the page finds these slots empty and reads
        // their files again.
        for (std::size_t slot = 1; slot <= 7; ++slot) Current().slots[slot] = {};
        return 0;
    }
    return BrowseJsonData(0, steps, false);
}

// Places are known only while a page is open, so elsewhere the count is 0. It is set even when no
// path is returned, which is how the practice menu gets it.
std::optional<std::string> GetSTInfo(ScreenshotQuery kind, int number, int& count) {
    count = 0;
    if (!CourseTree.document) return std::nullopt;
    const cJSON* course = Current().screenshots;
    std::vector<std::string> paths;
    for (const cJSON* member = course ? course->child : nullptr; member; member = member->next)
        if (cJSON_IsObject(member) && member->string && std::string_view(member->string).starts_with("screenshot-"))
            paths.push_back(StringOf(member, "filepath"));
    count = static_cast<int>(paths.size());
    // Numbers start at 1, so place 3 is index 2; 0 and below give the first.
    const int index = kind == ScreenshotQuery::First ? 0 : std::max(0, number - 1);
    if (index >= count) return std::nullopt;
    return paths[static_cast<std::size_t>(index)];
}

int Course_LineOffset() { return CourseTree.pageView ? CourseTree.lineOffset : -1; }

bool Course_IsAtHome() { return CourseTree.depth == 0 && !CourseTree.pageView; }

// The menu's flag alone is not enough: the window stays unmapped when its bookshelf fails to load.
bool Course_IsOpen() { return CourseMenu.shown && Course_ViewerWindow.mapped; }

void Course_RestartBarCountdown() {
    Course_ViewerWindow.barTicksLeft = BarTicks;
    Course_ViewerWindow.barTickAt = platform::NowSeconds();
}

void Course_KnobStep(int count) {
    Course_RestartBarCountdown();
    // A positive knob count goes back, hence the sign.
    Course_Navigate(CourseAction::ScrollFree, -count);
}

void Course_RedrawWhenDue() {
    ViewerWindow& viewer = Course_ViewerWindow;
    if (viewer.barTicksLeft <= 0) return;
    const double now = platform::NowSeconds();
    while (viewer.barTicksLeft > 0 && now - viewer.barTickAt >= TimerTickSeconds) {
        // Moves on by whole ticks and not to the present time, so the remainder counts later:
        // after 130 ms two ticks of 50 are taken and 30 ms carry over.
        viewer.barTickAt += TimerTickSeconds;
        --viewer.barTicksLeft;
    }
    // Runs once for each countdown, because the test at the top ends later calls. The redraw
    // itself takes the bar away.
    if (viewer.barTicksLeft == 0) Course_RedrawIfVisible();
}

void Course_ShowViewer(bool show) {
    // Hiding goes through in any case, showing only when the menu has the viewer on and not
    // hidden.
    if (!show || (CourseMenu.shown && !CourseMenu.hidden)) Course_ShowWindow(show, CourseMenu.bookshelf);
}

void Course_RedrawIfVisible() {
    if (Course_IsOpen()) Course_Navigate(CourseAction::RedrawWithoutBar, 0);
}

std::optional<std::string> Course_QuickSaveScreenshotPath() {
    // A place is filled only while the scope stands in for the page. The tree keeps its page open
    // meanwhile, so the chosen place can still be looked up.
    if (!CourseMenu.hidden || !CourseTree.document) return std::nullopt;
    int count = 0;
    return GetSTInfo(ScreenshotQuery::BeforeNumber, CourseMenu.selectedScreenshot, count);
}

void Course_NoteScreenshotSaved() { Course_Navigate(CourseAction::FreePageImages, 0); }

// The saved display state, for the menus.
void Course_EnterViewerDisplay() {
    if (DisplayModeState != DisplayMode::Course) Course_ViewerWindow.savedDisplay = DisplayModeState;
    DisplayModeState = DisplayMode::Course;
    Disp_ApplyLayout(Disp_CurrentLayoutCode());
    Disp_RequestPanelsRepaint();
}

void Course_RestoreDisplay() {
    // Only while the mode is still the viewer's, so a repeated call does not bring back an old
    // mode.
    if (DisplayModeState == DisplayMode::Course) DisplayModeState = Course_ViewerWindow.savedDisplay;
    // This unmaps the window but keeps the document, so coming back needs no load and finds the
    // same place.
    Course_ShowWindow(false, CourseMenu.bookshelf);
    Disp_ApplyLayout(Disp_CurrentLayoutCode());
    Disp_RequestPanelsRepaint();
}
