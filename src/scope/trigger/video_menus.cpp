// The side menus of the video trigger: the standard, and the field or line.
#include "base/casts.h"
#include "scope/trigger/side_menus.h"
#include "scope/trigger/video_trigger.h"
#include "scope/ui/language.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

constexpr std::array StandardNames{"NTSC", "PAL", "SECAM", "480P", "576P", "720P", "1080i", "1080P"};
constexpr std::array FieldNames{N_("Odd Field"), N_("Even Field"), N_("All Fields"), N_("All Lines")};

// Standards that share a key, which remembers the one chosen last.
struct Family {
    const char* name;
    int key;
    VideoStandard first;
    VideoStandard last;
    VideoStandard remembered = first;

    bool isInForce() const { return Trigger.videoStandard >= first && Trigger.videoStandard <= last; }
    int size() const { return Index(last) - Index(first) + 1; }
    VideoStandard chosen() const { return isInForce() ? Trigger.videoStandard : remembered; }
};

Family Edtv{"EDTV", 4, VideoStandard::Edtv480p, VideoStandard::Edtv576p};
Family Hdtv{"HDTV", 5, VideoStandard::Hdtv720p, VideoStandard::Hdtv1080p};

const Family* FamilyInForce() {
    for (const Family* family : {&Edtv, &Hdtv})
        if (family->isInForce()) return family;
    return nullptr;
}

int LineOf(VideoField field) { return field == VideoField::Even ? Trigger.videoLine2 : Trigger.videoLine1; }

// Every key of the standard menu answers the length of the list of the family in force, and none while a single
// standard is: the EDTV and HDTV keys put their family in force before they open its list.
int Trig_VideoFormatListCount() {
    const Family* family = FamilyInForce();
    return family ? family->size() : 0;
}

bool HasLineNumber(VideoField field) { return field <= VideoField::Even; }

void Choose(Family& family, VideoStandard standard) {
    family.remembered = standard;
    Trig_SetVideoStandard(standard);
}

// clang-format off
MenuItemRecord StandardKey(VideoStandard standard) {
    return {.label = StandardNames[Index(standard)], .chosen = WhenEquals(Trigger.videoStandard, standard),
            .press = [standard] { Trig_VideoStandardKey(Index(standard) + 1); },
            .list = {.count = Trig_VideoFormatListCount}};
}

MenuItemRecord FamilyKey(Family& family) {
    return {.label = family.name, .chosen = [&family] { return family.isInForce(); },
            .value = [&family] { return StandardNames[Index(family.chosen())]; },
            .press = [&family] { Trig_VideoStandardKey(family.key); },
            .list = {.count = Trig_VideoFormatListCount,
                     .index = [&family] { return Index(family.chosen()) - Index(family.first); },
                     // A remote command may bring the other family in force under this key's open list.
                     .text = [&family](int row) {
                         return row < family.size() ? StandardNames[Index(family.first) + row] : "";
                     }}};
}

// Keys 1-4: odd field, even field, all fields, all lines; a field with a line number takes the knob.
void Trig_VideoFieldKey(int key) {
    const auto field = static_cast<VideoField>(key - 1);
    Trig_SetVideoField(field);
    Menu_SetKnobKey(key);
}

// One line a step, down for a clockwise turn, on the line of the field whose key has the knob: key 1 the odd field's,
// key 2 the even field's.
void Trig_VideoLineKnob(int steps) {
    const int key = Menu_KnobKey();
    const auto field = static_cast<VideoField>(key - 1);
    if (key < 1 || !HasLineNumber(field)) return;
    Trig_SetVideoLine(field, LineOf(field) - steps);
}

MenuItemRecord FieldKey(VideoField field) {
    MenuItemRecord key{.label = FieldNames[Index(field)], .chosen = WhenEquals(Trigger.videoField, field),
                .greyed = [field] { return Trig_VideoLineCount(Trigger.videoStandard, field) == 0; },
                .press = [field] { Trig_VideoFieldKey(Index(field) + 1); }};
    if (HasLineNumber(field)) {
        key.value = [field] { return std::to_string(LineOf(field)); };
        key.knob = Trig_VideoLineKnob;
    }
    return key;
}

}  // namespace

void Trig_RegisterVideoMenus() {
    Menu_Register(SideMenuDef{.id = SideMenu::VideoStandard, .title = N_("Standard"), .keys = {
        StandardKey(VideoStandard::Ntsc), StandardKey(VideoStandard::Pal), StandardKey(VideoStandard::Secam),
        FamilyKey(Edtv), FamilyKey(Hdtv)}, .knob = Trig_VideoStandardKnob});
    Menu_Register(SideMenuDef{.id = SideMenu::VideoTriggerOn, .title = N_("Trigger On"), .keys = {
        FieldKey(VideoField::Odd), FieldKey(VideoField::Even), FieldKey(VideoField::AllFields),
        FieldKey(VideoField::AllLines)},
        // The knob goes with the field in force, however it was chosen: a field without a line number leaves the
        // knob nothing to do.
        .knobKey = [] { return Index(Trigger.videoField) + 1; }});
}
// clang-format on

void Trig_VideoStandardKey(int key) {
    if (key < Edtv.key) {
        Menu_RequestListClose();
        Trig_SetVideoStandard(Nth(VideoStandard::Ntsc, key - 1));
        return;
    }
    Family& family = key == Edtv.key ? Edtv : Hdtv;
    Choose(family, family.chosen());
    // Pressed again, the key keeps its list open.
    Menu_RequestListClose(ClosedList::Keep);
    Menu_RequestListOpen(family.key);
}

// The knob walks the open EDTV or HDTV list round, and the standard follows it.
void Trig_VideoStandardKnob(int steps) {
    const int listKey = Menu_ListKey();
    if (steps == 0 || (listKey != Edtv.key && listKey != Hdtv.key)) return;
    Family& family = listKey == Edtv.key ? Edtv : Hdtv;
    const int rows = family.size();
    const int row = Index(family.chosen()) - Index(family.first);
    const int next = (row + (steps > 0 ? 1 : -1) + rows) % rows;
    Choose(family, Nth(family.first, next));
    Menu_RequestListSelectionRedraw(listKey, next, row);
}

std::string Trig_VideoStandardName() {
    const Family* family = FamilyInForce();
    return family ? family->name : ClampedAt(StandardNames, Index(Trigger.videoStandard));
}

std::string Trig_VideoSubStandardText() {
    return FamilyInForce() ? ClampedAt(StandardNames, Index(Trigger.videoStandard)) : "";
}

std::string Trig_VideoFieldName() {
    const VideoField field = Trigger.videoField;
    if (!HasLineNumber(field)) return ClampedAt(FieldNames, Index(field));
    return field == VideoField::Odd ? N_("Odd") : N_("Even");
}

std::string Trig_VideoLineText() {
    return HasLineNumber(Trigger.videoField) ? std::to_string(LineOf(Trigger.videoField)) : "";
}
