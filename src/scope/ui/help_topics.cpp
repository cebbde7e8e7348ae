#include "scope/ui/help_topics.h"

#include "base/text.h"
#include "platform/files.h"
#include "scope/storage/system_info.h"
#include "scope/ui/language.h"
#include "scope/ui/language_packs.h"

namespace {

// In the order of the topic numbers, from 1, which name the picture files.
constexpr std::string_view HelpTopicCodes =
    "HOME MEAS MEAD MERM MEGT MEDP CURS CUHC CUVC TEST TESC ACQU AQMD AQXY AQET AQDL DISP DPDV DPPS DPIT "
    "DPWF DPGT SVRC SVIM SVWF SVST RCWF RCST SREL UTIL UTLG UTST UTDT UTPO UTFU UTIO ZOOM TRIG TGEG TGDL "
    "TGPW TGVD TGPR TGRF TGBS ATST RUST SING DEFS CHAN MATH MAPM MAFT REFS BUSN BSUR BSIC BSSP TRG5 FROT "
    "TRGL PRTS MEHL MEST AQRS AQRL AQSG UTWG PLAY TGTO TGLA MAAD BSPL URDI URTH URCF ICDI ICTH ICAD SPDI "
    "SPTH SPCF PLDI PLTH BSDP EVTB EDLB HDOF SEAR LFRT STCR OPTI SROF SRTP SREG SRPW SRPR SRRF SRLA SRBS "
    "OPLA FIUT MERL TEDV TEDL TEDF TEDO TEMD AQEX UTPC UTFI BSCA BSLI CADI CATH CABR LIDI LITH LICF SRFP "
    "OAWG OPSA ODMM OPPS MENO ";
constexpr std::size_t CodePitch = 5;

// 0 for a code that names no topic.
int TopicNumber(std::string_view code) {
    for (std::size_t at = 0; at < HelpTopicCodes.size(); at += CodePitch)
        if (HelpTopicCodes.substr(at, CodePitch - 1) == code) return static_cast<int>(at / CodePitch) + 1;
    return 0;
}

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

std::optional<HelpText> Help_LoadTopic(std::string_view code) {
    return TopicNumber(code) != 0 ? LoadText(code) : std::nullopt;
}

HelpText Help_LoadUsage() { return LoadText("usage").value_or(Help_LayOut("")); }

std::string Help_PicturePath(std::string_view code, int page) {
    return HelpPictureFolder(UiLanguage) + Format("/help%02d%02d.bmp", TopicNumber(code), page + 1);
}
