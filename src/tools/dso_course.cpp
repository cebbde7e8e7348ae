// dso-course HOME: writes the course viewer's artwork into the folder HOME (the instrument's /home/dso) and a sample
// bookshelf in HOME/eCourse: two shelves' worth of books, their course pages and summaries.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/font.h"
#include "platform/kit/image.h"
#include "platform/kit/picture_file.h"

namespace {

namespace fs = std::filesystem;
using platform::kit::Bitmap;

// The palette of every picture drawn here.
enum Ink : uint8_t { Paper, Text, Heading, Accent, Frame, Shade, Dark, Light, Inks };
// The colours stand in the order of Ink, whose values are the indices, so both must change
// together; Inks comes last and is their number, 8.
const std::vector<GrColour> Palette{Rgb(255, 255, 255), Rgb(32, 32, 32),    Rgb(11, 95, 138), Rgb(30, 167, 201),
                                    Rgb(138, 138, 138), Rgb(230, 242, 247), Rgb(18, 18, 18),  Rgb(90, 90, 90)};

constexpr int PageWidth = 800;
constexpr int Margin = 40;
constexpr int LineHeight = 26;

// The image holds palette indices rather than colours, so what is drawn on it later takes an Ink.
MWIMAGEHDR Canvas(int width, int height, Ink fill) {
    MWIMAGEHDR image = GrNewImage(width, height, fill, 8);
    image.palette = Palette;
    return image;
}

// Makes missing parent folders first, as the stream creates none. A file that did not open also
// ends in the message, since writing to it fails.
bool Write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    if (file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return true;
    std::fprintf(stderr, "dso-course: cannot write %s\n", path.c_str());
    return false;
}

bool WritePng(const fs::path& path, const MWIMAGEHDR& image) {
    Bitmap bitmap{image.width, image.height, {}};
    bitmap.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    // Row by row from the top, as the bitmap has one flat list. The remainder keeps an index
    // within the eight colours.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) bitmap.pixels.push_back(Palette[image.at(x, y) % Inks]);
    const std::vector<uint8_t> png = platform::kit::EncodePng(bitmap);
    // An empty result counts as a failure, and no file is written then.
    return !png.empty() && Write(path, {reinterpret_cast<const char*>(png.data()), png.size()});
}

// A screenshot place: where a course page leaves room for the user's own screen.
struct Place {
    // In pixels from the page's top left corner. CoursePage draws the place and SummaryOf writes
    // the same numbers, so the two agree.
    int x, y, width, height;
};

struct Course {
    const char* folder;
    const char* title;
    std::vector<const char*> lines;  // paragraphs, "#" before a heading
    std::vector<Place> places;
};

struct Book {
    int id;
    std::vector<Course> courses;
};

MWIMAGEHDR CoursePage(const Course& course) {
    const FontId body = GrBuiltinFont(GrFace::Sans, 18), heading = GrBuiltinFont(GrFace::SansBold, 28);
    // The text starts at 120, and 80 is the room below. The 12 extra pixels of a heading are not
    // counted and come out of those 80.
    int height = 120 + LineHeight * static_cast<int>(course.lines.size()) + 80;
    // The lowest place may need more than the text. For 01-probe, 14 lines ask for 564, but the
    // second place for 1010 + 384 + 80 = 1474, which wins.
    for (const Place& place : course.places) height = std::max(height, place.y + place.height + 80);
    MWIMAGEHDR page = Canvas(PageWidth, height, Paper);
    page.fill({0, 0, PageWidth, 90}, Shade);
    page.fill({0, 86, PageWidth, 4}, Accent);
    GrImageText(page, heading, Margin, 30, course.title, Heading);
    int y = 120;
    for (const char* line : course.lines) {
        const bool isHeading = line[0] == '#';
        GrImageText(page, isHeading ? heading : body, Margin, y, isHeading ? line + 1 : line,
                    isHeading ? Heading : Text);
        y += isHeading ? LineHeight + 12 : LineHeight;
    }
    for (const Place& place : course.places) {
        page.fill({place.x, place.y, place.width, place.height}, Shade);
        // Two pixels outside the place, so a picture of the place's exact size leaves the frame
        // visible.
        page.outline({place.x - 2, place.y - 2, place.width + 4, place.height + 4}, Frame);
        GrImageTextCentred(page, body, {place.x, place.y, place.width, place.height}, "Quick-save your screen here",
                           Light);
    }
    return page;
}

// Builds the JSON by hand and puts the title in as it stands, so a title must hold no quotation
// marks, backslashes or control characters. Without places the list is empty.
std::string SummaryOf(const Course& course) {
    std::string text = std::string("{\n  \"title\": \"") + course.title + "\",\n  \"screenshots\": [";
    for (std::size_t n = 0; n < course.places.size(); ++n) {
        const Place& p = course.places[n];
        // The comma goes before each entry but the first, so none trails. File numbers start at 1.
        text += (n ? ",\n" : "\n") + std::string("    {\"file\": \"screenshot-") + std::to_string(n + 1) +
                "\", \"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) +
                ", \"width\": " + std::to_string(p.width) + ", \"height\": " + std::to_string(p.height) + "}";
    }
    return text + "\n  ]\n}\n";
}

// The ids must match those in BookshelfTree, since main names the book folders by them. Places do
// not move with the text: the lines of 01-probe end at 520, above its first place at 600, and a
// much longer text would run into it.
const std::vector<Book> Books{
    {1,
     {{"01-probe",
       "Connecting a probe",
       {"#Before you measure", "Set the probe's attenuation switch and the channel's",
        "probe setting to the same ratio, 10X for most work.", "Hook the probe tip to the calibration output and the",
        "ground clip to its ground terminal.", "#Compensating the probe",
        "Press Autoset. A square wave appears. When its corners",
        "overshoot or round off, turn the trimmer in the probe", "until the top is flat.", "#Your screen",
        "Press the hide key to see the scope, then Save to keep", "the square wave in the place below.",
        "Pick the second place under Practice, turn the trimmer", "too far and save that screen there to compare."},
       {{80, 600, 640, 384}, {80, 1010, 640, 384}}},
      {"02-timebase",
       "The time base",
       {"#Seconds a division", "The horizontal knob sets how much time each of the ten",
        "divisions shows. Turn it until two or three periods of", "the signal fill the screen.", "#Position",
        "The position knob moves the trigger point. The marker at", "the top shows where it lies in the record."},
       {{80, 360, 300, 180}, {420, 360, 300, 180}}}}},
    {2,
     {{"01-edge",
       "The edge trigger",
       {"#A stable picture", "The trigger starts each capture at the same point of the",
        "signal: where it crosses the level on the chosen slope.",
        "Move the level into the signal until the Trig'd mark", "lights up."},
       {}}}},
    {3, {}},  // a book whose courses are still to come
};

// Book 3 stands beside the shelf rather than on it.
std::string BookshelfTree() {
    return "[\n"
           "  {\"shelf\": \"Getting started\", \"kind\": 1, \"about\": \"The first steps with the instrument\",\n"
           "   \"books\": [{\"title\": \"Probes and time base\", \"id\": 1},\n"
           "             {\"title\": \"Triggering\", \"id\": 2}]},\n"
           "  {\"title\": \"Measurements\", \"id\": 3}\n"
           "]\n";
}

// The artwork: a folder, a course without a page, and the three parts of the scroll bar.
bool WriteArtwork(const fs::path& home) {
    MWIMAGEHDR folder = Canvas(200, 120, Dark);
    folder.fill({30, 22, 60, 16}, Accent);
    // Starts at 34, above the tab's lower end at 38, so the two join without a gap.
    folder.fill({30, 34, 140, 70}, Accent);
    folder.fill({36, 42, 128, 56}, Heading);
    MWIMAGEHDR empty = Canvas(200, 120, Light);
    empty.outline({10, 10, 180, 100}, Frame);
    // The outline's last pixel is 10 + 180 - 1 = 189 across and 109 down, so the diagonals meet
    // its corners.
    empty.line({10, 10}, {189, 109}, Frame);
    empty.line({189, 10}, {10, 109}, Frame);
    MWIMAGEHDR barBackground = Canvas(6, 420, Light);
    MWIMAGEHDR barThumb = Canvas(4, 207, Accent);
    MWIMAGEHDR barIcon = Canvas(4, 7, Paper);
    // The first failure skips the remaining pictures and reaches main as false.
    return WritePng(home / "folder_image.png", folder) && WritePng(home / "empty.png", empty) &&
           WritePng(home / "scrollbarbg.png", barBackground) && WritePng(home / "scrollbarfg.png", barThumb) &&
           WritePng(home / "scrollbaricon.png", barIcon);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dso-course HOME\n", stderr);
        return 2;
    }
    const fs::path home = argv[1];
    const fs::path shelf = home / "eCourse";
    if (!WriteArtwork(home) || !Write(shelf / "bookshelf-tree.json", BookshelfTree())) return 1;
    for (const Book& book : Books) {
        const fs::path folder = shelf / "bookshelf" / std::to_string(book.id);
        // Needed for a book without courses: book 3 has no file whose writing would create the
        // folder.
        fs::create_directories(folder);
        for (const Course& course : book.courses) {
            // Write would make the course's folder but not assets, which stays empty here.
            fs::create_directories(folder / course.folder / "assets");
            if (!WritePng(folder / course.folder / "course.png", CoursePage(course)) ||
                !Write(folder / course.folder / "course-summary.json", SummaryOf(course)))
                return 1;
        }
    }
    return 0;
}
