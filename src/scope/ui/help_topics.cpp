#include "scope/ui/help_topics.h"

#include <array>

#include "base/casts.h"
#include "base/text.h"
#include "platform/files.h"
#include "scope/core/system_settings.h"
#include "scope/storage/system_info.h"
#include "scope/ui/language.h"
#include "scope/ui/language_packs.h"

namespace {

// Four characters a topic, back to back, in the order of the topic numbers from 1, which name the picture files.
constexpr std::string_view HelpTopicCodes =
    "HOMEMEASMEADMERMMEGTMEDPCURSCUHCCUVCTESTTESCACQUAQMDAQXYAQETAQDLDISPDPDVDPPSDPIT"
    "DPWFDPGTSVRCSVIMSVWFSVSTRCWFRCSTSRELUTILUTLGUTSTUTDTUTPOUTFUUTIOZOOMTRIGTGEGTGDL"
    "TGPWTGVDTGPRTGRFTGBSATSTRUSTSINGDEFSCHANMATHMAPMMAFTREFSBUSNBSURBSICBSSPTRG5FROT"
    "TRGLPRTSMEHLMESTAQRSAQRLAQSGUTWGPLAYTGTOTGLAMAADBSPLURDIURTHURCFICDIICTHICADSPDI"
    "SPTHSPCFPLDIPLTHBSDPEVTBEDLBHDOFSEARLFRTSTCROPTISROFSRTPSREGSRPWSRPRSRRFSRLASRBS"
    "OPLAFIUTMERLTEDVTEDLTEDFTEDOTEMDAQEXUTPCUTFIBSCABSLICADICATHCABRLIDILITHLICFSRFP"
    "OAWGOPSAODMMOPPSMENO";
static_assert(HelpTopicCodes.size() == HelpTopicCodeLength * HelpTopicCount);

// A topic may have a text for the series with options: "HOME-mixed-signal" is taken before "HOME".
std::string_view SeriesSuffix() {
    const ModelVariant variant = SysUtil_ModelVariant;
    if (variant == ModelVariant::MixedSignal || variant == ModelVariant::MixedSignalGenerator) return "-mixed-signal";
    return variant >= ModelVariant::MixedDomain ? "-mixed-domain" : "";
}

// The text of one topic in one language from its file: the model's own form of the topic first. Empty when the
// language has neither.
std::optional<std::string> ReadText(std::string_view name, Language language) {
    for (const std::string_view suffix : {SeriesSuffix(), std::string_view{}}) {
        const std::string stem = std::string(name) + std::string(suffix);
        const auto file =
            platform::ReadFile(Format("/home/dso/help_text/%s/%s.txt", LanguageCode(language), stem.c_str()));
        if (file) return std::string(file->begin(), file->end());
    }
    return {};
}

// The markup texts of the help, entry topic x LanguageCount + language; topic 0 is the usage text. An entry is read
// from its language's folder, or else from English, the first time it is shown; Help_ChooseModelTexts empties the
// table, so that each opening takes the texts of the model as it is then.
std::array<std::optional<std::string>, (HelpTopicCount + 1) * LanguageCount> HelpTextTable;

std::optional<HelpText> LoadText(int topic, std::string_view name) {
    std::optional<std::string>& entry =
        HelpTextTable[static_cast<std::size_t>(topic * LanguageCount + Index(UiLanguage))];
    if (!entry) entry = ReadText(name, UiLanguage);
    if (!entry && UiLanguage != Language::English) entry = ReadText(name, Language::English);
    if (!entry) return {};
    return Help_LayOut(*entry);
}

constexpr int UsageTopic = 0;

}  // namespace

int Help_TopicNumber(std::string_view code) {
    for (int topic = 1; topic <= HelpTopicCount; ++topic)
        if (Help_TopicCode(topic) == code) return topic;
    return NoTopic;
}

std::string_view Help_TopicCode(int topic) {
    if (topic < 1 || topic > HelpTopicCount) return {};
    return HelpTopicCodes.substr(static_cast<std::size_t>(topic - 1) * HelpTopicCodeLength, HelpTopicCodeLength);
}

std::optional<HelpText> Help_LoadTopic(std::string_view code) {
    const int topic = Help_TopicNumber(code);
    return topic != NoTopic ? LoadText(topic, code) : std::nullopt;
}

HelpText Help_LoadUsage() { return LoadText(UsageTopic, "usage").value_or(Help_LayOut("")); }

void Help_ChooseModelTexts() { HelpTextTable.fill(std::nullopt); }

std::string Help_PicturePath(std::string_view code, int page) {
    return HelpPictureFolder(UiLanguage) + Format("/help%02d%02d.bmp", Help_TopicNumber(code), page + 1);
}
