#include "scope/ui/help_topics.h"

#include "base/text.h"
#include "platform/files.h"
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

std::optional<HelpText> LoadText(std::string_view name) {
    for (const Language language : {UiLanguage, Language::English}) {
        for (const std::string_view suffix : {SeriesSuffix(), std::string_view{}}) {
            const std::string stem = std::string(name) + std::string(suffix);
            const auto file =
                platform::ReadFile(Format("/home/dso/help_text/%s/%s.txt", LanguageCode(language), stem.c_str()));
            if (file) return Help_LayOut(std::string(file->begin(), file->end()));
        }
    }
    return {};
}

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
    return Help_TopicNumber(code) != NoTopic ? LoadText(code) : std::nullopt;
}

HelpText Help_LoadUsage() { return LoadText("usage").value_or(Help_LayOut("")); }

std::string Help_PicturePath(std::string_view code, int page) {
    return HelpPictureFolder(UiLanguage) + Format("/help%02d%02d.bmp", Help_TopicNumber(code), page + 1);
}
