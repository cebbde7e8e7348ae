#include "scope/ui/language.h"

#include <algorithm>

#include "base/text.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/display/redraw.h"
#include "scope/storage/files/files_service.h"
#include "scope/ui/catalogue.h"
#include "scope/ui/gui_text.h"
#include "scope/ui/label_files.h"
#include "scope/ui/language_packs.h"
#include "scope/ui/menu.h"
#include "scope/ui/message_box.h"

namespace {

struct LanguageInfo {
    const char* code;
    const char* name;
};

constexpr int LanguageKey = 1;    // of the language menu, which shows the language in force
constexpr int SideTitleItem = 0;  // the title of a side menu, as Menu_RequestSideItemRedraw takes it

constexpr std::array<LanguageInfo, LanguageCount> Languages{{
    {"en", "English"},
    {"zh_TW", "繁體中文"},
    {"zh_CN", "简体中文"},
    {"ko", "한국어"},
    {"ja", "日本語"},
    {"pl", "Polski"},
    {"fr", "Français"},
    {"es", "Español"},
    {"ru", "Русский"},
    {"de", "Deutsch"},
    {"pt", "Português"},
    {"it", "Italiano"},
}};

// A recalled setup may hold any number; English stands in for one that is no language.
const LanguageInfo& InfoOf(Language language) {
    const auto index = static_cast<std::size_t>(language);
    return Languages[index < Languages.size() ? index : 0];
}

Catalogue LoadCatalogue(Language language) {
    const std::string path = Format("/home/dso/locale/%s.mo", InfoOf(language).code);
    const auto file = platform::ReadFile(path);
    if (!file) return {};
    auto catalogue = ParseCatalogue(*file);
    if (!catalogue) platform::Trace("[%s] %s is damaged", __func__, path.c_str());
    return std::move(catalogue).value_or(Catalogue{});
}

// Follows UiLanguage, whoever changes it.
const Catalogue& CurrentCatalogue() {
    static Language loaded = Language::English;
    static Catalogue catalogue;
    if (std::exchange(loaded, UiLanguage) != UiLanguage) catalogue = LoadCatalogue(UiLanguage);
    return catalogue;
}

}  // namespace

std::string Translate(std::string_view english) {
    const Catalogue& catalogue = CurrentCatalogue();
    if (const auto found = catalogue.find(english); found != catalogue.end()) return found->second;
    constexpr char ContextEnd = '\004';
    const std::size_t context = english.find(ContextEnd);
    return std::string(context == std::string_view::npos ? english : english.substr(context + 1));
}

const char* LanguageName(Language language) { return InfoOf(language).name; }
const char* LanguageCode(Language language) { return InfoOf(language).code; }

int Menu_CountEnabledLanguages() { return static_cast<int>(std::ranges::count(LanguageAvailable, true)); }

int Menu_GetLanguagePosition() {
    const int upTo = std::min(static_cast<int>(UiLanguage) + 1, LanguageCount);
    return static_cast<int>(std::count(LanguageAvailable.begin(), LanguageAvailable.begin() + upTo, true)) - 1;
}

Language Menu_GetEnabledLanguage(int n) {
    for (int language = 0; language < LanguageCount; ++language)
        if (LanguageAvailable[language] && n-- == 0) return static_cast<Language>(language);
    return Language::English;
}

void Menu_ChangeLanguage(Language language) {
    if (language == UiLanguage) return;
    // The notice is already in the new language, so its glyphs come first.
    UiLanguage = language;
    Gui_SetLanguageFont();
    Msg_SetBoxText(Message::PleaseWait, BoxMode::Progress);
    Msg_DrawBox();
    Menu_UnpackMenuBitmaps(language);
    Help_InstallLanguagePack(language);
    Menu_LoadMenuBitmaps(language);
    // The keys and the language menu's item and title are drawn again from the new pictures.
    Menu_RequestBottomMenuSwitch();
    Menu_RequestSideItemRedraw(LanguageKey);
    Menu_RequestSideItemRedraw(SideTitleItem);
    Fm_RemountUsbDisk();
    Msg_CloseBox();
    Disp_RequestFullRepaint();
}

void Menu_PrepareLanguage() {
    if (!platform::IsFolder(HelpPictureFolder(UiLanguage))) Help_InstallLanguagePack(UiLanguage);
    Menu_LoadMenuBitmaps(UiLanguage);
}
