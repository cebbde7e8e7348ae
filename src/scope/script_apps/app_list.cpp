// The application list: loading it, the default applications that every instrument offers, and the installed
// packages that join them in memory.
#include "scope/script_apps/app_list.h"

#include <algorithm>
#include <cstring>

#include "platform/board/board.h"
#include "platform/files.h"
#include "platform/log.h"
#include "scope/calibration/calibration.h"
#include "scope/script_apps/app_icons.h"
#include "scope/storage/files/bracketed_fields.h"
#include "scope/storage/system_info.h"

namespace {

constexpr std::string_view ScriptEnding = ".lua";
// What the script of a built-in application holds: the launcher never runs it.
constexpr std::string_view BuiltInScript = "print(\"APDllDriver\")";

// When an application is offered, by the model's series.
enum class Offer { Always, WithFra, WithMask, ServiceOnly };

struct DefaultApp {
    AppId id;
    const char* name;
    Offer offer;
    const char* help;
};

// In the order of their ids, which is the order of the launcher's grid.
constexpr DefaultApp DefaultApps[] = {
    {AppId::GoNoGo, "GO_NOGO", Offer::Always,
     "<L><C1>Go/No-Go Application:<C0><L>The Go/No-Go application can determine whether the input waveform is "
     "within<L>the preset range and performs a predetermined action when the decision is <L>GO or No-Go.<E>"},
    {AppId::Voltmeter, "DVM", Offer::Always,
     "<L><C1>DVM Application:<C0><L>This app simulates basic DMM functions on the DSO. AC RMS, DC, DC RMS, "
     "Duty<L>and frequency measurements are supported for all the input channels.<E>"},
    {AppId::DataLog, "DataLog", Offer::Always,
     "<L><C1>Data Log Application:<C0><L>The Data Log app logs waveform data or screen shots periodically<L>for a "
     "set period of time with triggered signal.<E>"},
    {AppId::DataLogSecond, "DataLog2", Offer::Always,
     "<L><C1>Data Log II Application:<C0><L>Logs up to four measurements or expressions of them over time,<L>plots "
     "their trend and statistics, and checks them against limits.<E>"},
    {AppId::Fra, "FRA", Offer::WithFra,
     "<L><C1>FRA Application:<C0><L>The FRA app measures gain and phase responses of a device-under-test "
     "(DUT)<L>by exciting the system with sinusoidal signals from the built-in AWG.<L>The measured results are "
     "depitced in Bode plot.<E>"},
    {AppId::DigitalFilter, "DigitalFilter", Offer::Always,
     "<L><C1>Digital Filter Application:<C0><L>The digital filter app allows users to remove unwanted signal "
     "components,<L>be it noise or disturbances, from the signal under observation.<E>"},
    {AppId::Mask, "Mask", Offer::WithMask,
     "<L><C1>Mask Application:<C0><L>This app allows you to test defective signals over a long period of "
     "time.<L>You can use an auto mask or a user-defined mask to restrict only those<L>waveforms that fit within the "
     "mask through to the scope.<E>"},
    {AppId::Course, "Course", Offer::Always,
     "<L><C1>Course Viewer:<C0><L>Reads the courses of the bookshelf page by page, with their pictures,<L>and sets up "
     "the scope for each practice step.<E>"},
    {AppId::Impedance, "Impedance", Offer::WithFra,
     "<L><C1>Impedance Application:<C0><L>Measures the impedance of a part over frequency with the built-in "
     "AWG<L>and a reference resistor, and plots magnitude and phase.<E>"},
    {AppId::CanFd, "CAN_FD", Offer::ServiceOnly, "<L><C1>CAN-FD Application:<C0><E>"},
};

const DefaultApp* DefaultAppOf(std::uint16_t id) {
    const auto found = std::ranges::find(DefaultApps, static_cast<AppId>(id), &DefaultApp::id);
    return found == std::end(DefaultApps) ? nullptr : &*found;
}

bool InServiceState() { return CalServiceLevel >= ServiceLevel; }

bool VariantIn(std::initializer_list<ModelVariant> variants) {
    return std::ranges::find(variants, SysUtil_ModelVariant) != variants.end();
}

bool IsOffered(Offer offer) {
    using enum ModelVariant;
    switch (offer) {
    case Offer::Always: return true;
    case Offer::WithFra:
        return InServiceState() || VariantIn({MixedSignalGenerator, MixedDomain, MixedDomainGenerator, MixedDomainMeter,
                                              MixedDomainSupply, MixedDomainComplete, Education});
    case Offer::WithMask:
        return InServiceState() || (SysUtil_ModelVariant >= MixedSignal && SysUtil_ModelVariant <= Education);
    case Offer::ServiceOnly: return InServiceState();
    }
    return false;
}

bool Terminated(std::span<const char> field) { return std::ranges::find(field, '\0') != field.end(); }

bool IsSound(const AppListRecord& record) {
    return Terminated(record.iconFile.bytes) && Terminated(record.folder.bytes) &&
           Terminated(record.scriptFile.bytes) && Terminated(record.helpFile.bytes) && Terminated(record.logFile.bytes);
}

void CountUsed(AppListState& list) {
    list.count =
        static_cast<std::uint8_t>(std::ranges::count_if(list.slots, [](const AppListRecord& r) { return r.used(); }));
}

std::uint32_t CalendarNow() { return static_cast<std::uint32_t>(platform::TheSystem().time()); }

std::string PathIn(const AppListRecord& record, std::string_view file) {
    return record.folder.str() + "/" + std::string(file);
}

void WriteText(const std::string& path, std::string_view text) {
    if (!platform::WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        platform::Log("cannot write %s", path.c_str());
}

AppListRecord DefaultRecord(const DefaultApp& app) {
    const std::string name = app.name;
    AppListRecord record;
    record.assetKind = static_cast<std::uint16_t>(app.id);
    record.folder = std::string(AppHomeFolder) + "/" + name;
    record.helpFile = name + ".txt";
    record.iconFile = name + ".png";
    record.scriptFile = name + std::string(ScriptEnding);
    record.logFile = name + ".log";
    record.kind = static_cast<std::uint8_t>(app.id == AppId::GoNoGo ? AppKind::Script : AppKind::BuiltIn);
    record.enable = 1;
    record.removable = 0;
    record.appId = static_cast<std::uint16_t>(app.id);
    record.variant = 0;
    record.installTime = CalendarNow();
    return record;
}

AppPackageInfo InfoOf(const AppListRecord& record) {
    return {.appId = record.appId,
            .variant = record.variant,
            .folder = record.folder.str(),
            .iconFile = record.iconFile.str(),
            .scriptFile = record.scriptFile.str(),
            .helpFile = record.helpFile.str(),
            .logFile = record.logFile.str(),
            .kind = record.kind,
            .enable = record.enable,
            .removable = record.removable};
}

enum class CreateStep { Folder, Help, Icon, Script, Description };

std::optional<std::uint32_t> HexField(std::optional<std::string_view> field) {
    if (!field || !field->starts_with("0x")) return std::nullopt;
    std::uint32_t value = 0;
    std::string_view digits = field->substr(2);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (const char digit : digits) {
        const int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                           : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                          : -1;
        if (nibble < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// A text that fits its record field with its terminator.
std::optional<std::string> TextField(std::optional<std::string_view> field, std::size_t width) {
    if (!field || field->size() >= width || field->find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(*field);
}

}  // namespace

std::string AppListRecord::name() const {
    const std::string_view script = scriptFile.view();
    return std::string(
        script.substr(0, script.size() >= ScriptEnding.size() ? script.size() - ScriptEnding.size() : 0));
}

void App_DecodeList(std::span<const std::uint8_t> bytes, AppListState& list) {
    list = {};
    const std::size_t whole = std::min(bytes.size(), AppListFileBytes) / sizeof(AppListRecord);
    std::size_t next = 0;
    for (std::size_t slot = 0; slot < whole; ++slot) {
        AppListRecord record;
        std::memcpy(&record, bytes.data() + slot * sizeof(AppListRecord), sizeof record);
        if (record.used() && IsSound(record)) list.slots[next++] = record;
    }
    CountUsed(list);
}

std::vector<std::uint8_t> App_EncodeList(const AppListState& list) {
    std::vector<std::uint8_t> bytes(AppListFileBytes);
    std::memcpy(bytes.data(), list.slots.data(), AppListFileBytes);
    return bytes;
}

void App_CompactList(AppListState& list) {
    const auto end =
        std::stable_partition(list.slots.begin(), list.slots.end(), [](const AppListRecord& r) { return r.used(); });
    std::fill(end, list.slots.end(), AppListRecord{});
    CountUsed(list);
}

void App_LoadList() {
    const auto bytes = platform::ReadFile(AppListFile);
    App_DecodeList(bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>{}, AppList);
    App_AddDefaultApps(bytes.has_value());
    App_MergeInstallList();
}

int App_DefaultAppOffered(AppId kind) {
    const DefaultApp* app = DefaultAppOf(static_cast<std::uint16_t>(kind));
    return app && IsOffered(app->offer) ? 0 : 1;
}

AppAssets App_DefaultAppAssets(std::uint16_t assetKind) {
    const DefaultApp* app = DefaultAppOf(assetKind);
    if (!app) return {};
    return {app->help, App_DefaultIcon(static_cast<AppId>(assetKind))};
}

void App_WriteDefaultAppFile(std::size_t slot, int step) {
    const AppListRecord& record = AppList.slots[slot];
    switch (static_cast<CreateStep>(step)) {
    case CreateStep::Folder:
        if (!platform::MakeFolders(record.folder.view())) platform::Log("cannot make %s", record.folder.str().c_str());
        break;
    case CreateStep::Help:
        WriteText(PathIn(record, record.helpFile), App_DefaultAppAssets(record.assetKind).helpText);
        break;
    case CreateStep::Icon:
        if (!platform::WriteFile(PathIn(record, record.iconFile), App_DefaultAppAssets(record.assetKind).icon))
            platform::Log("cannot write the icon of %s", record.name().c_str());
        break;
    case CreateStep::Script:
        if (record.kind != static_cast<std::uint8_t>(AppKind::Script))
            WriteText(PathIn(record, record.scriptFile), BuiltInScript);
        break;
    case CreateStep::Description:
        WriteText(PathIn(record, record.name() + ".inf"), App_FormatPackageInfo(InfoOf(record)));
        break;
    }
}

void App_AddDefaultApps(bool listFileExisted) {
    for (const DefaultApp& app : DefaultApps) {
        if (!IsOffered(app.offer)) continue;
        std::optional<std::size_t> slot;
        if (listFileExisted) {
            const auto begin = AppList.slots.begin(), end = begin + AppList.count;
            const auto same = std::find_if(
                begin, end, [&](const AppListRecord& r) { return r.appId == static_cast<std::uint16_t>(app.id); });
            if (same != end && same->variant == 0) continue;
            if (same != end) slot = static_cast<std::size_t>(same - begin);
        }
        if (!slot && AppList.count >= AppListSlots) {
            platform::Log("the application list is full; %s is left out", app.name);
            continue;
        }
        const std::size_t target = slot.value_or(AppList.count);
        AppList.slots[target] = DefaultRecord(app);
        for (int step = 0; step <= static_cast<int>(CreateStep::Description); ++step)
            App_WriteDefaultAppFile(target, step);
        if (!slot) ++AppList.count;
        App_SaveList();
    }
}

bool App_SaveList() {
    return platform::MakeFolders(AppListFolder) && platform::WriteFile(AppListFile, App_EncodeList(AppList));
}

void App_MergeInstallList() {
    const auto bytes = platform::ReadFile(AppInstallListFile);
    App_DecodeList(bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>{}, AppInstallList);
    for (std::size_t index = 0; index < AppInstallList.count; ++index) {
        const AppListRecord& installed = AppInstallList.slots[index];
        const auto begin = AppList.slots.begin(), end = begin + AppList.count;
        // A package that replaced another variant of a listed application takes its place.
        const auto same = std::find_if(begin, end, [&](const AppListRecord& r) { return r.appId == installed.appId; });
        if (same != end) {
            *same = installed;
        } else if (AppList.count < AppListSlots) {
            AppList.slots[AppList.count++] = installed;
        } else {
            platform::Log("the application list is full; %s is left out", installed.name().c_str());
        }
    }
}

std::string App_FormatPackageInfo(const AppPackageInfo& info) {
    return Format("[0x%x]\n[0x%x]\n[0x%x]\n[%s]\n[%s]\n[%s]\n[%s]\n[%s]\n[0x%x]\n[0x%x]\n[0x%x]\n[%s]", AppCheckWord,
                  info.appId, static_cast<std::uint8_t>(info.variant), info.folder.c_str(), info.iconFile.c_str(),
                  info.scriptFile.c_str(), info.helpFile.c_str(), info.logFile.c_str(), info.kind, info.enable,
                  info.removable, info.minimumVersion.c_str());
}

std::optional<AppPackageInfo> App_ParsePackageInfo(std::string_view text) {
    std::size_t position = 0;
    const auto next = [&] { return Fm_NextBracketedField(text, position); };
    if (HexField(next()) != AppCheckWord) return std::nullopt;
    const auto appId = HexField(next());
    const auto variant = HexField(next());
    auto folder = TextField(next(), sizeof(AppListRecord::folder));
    auto icon = TextField(next(), sizeof(AppListRecord::iconFile));
    auto script = TextField(next(), sizeof(AppListRecord::scriptFile));
    auto help = TextField(next(), sizeof(AppListRecord::helpFile));
    auto log = TextField(next(), sizeof(AppListRecord::logFile));
    const auto kind = HexField(next());
    const auto enable = HexField(next());
    const auto removable = HexField(next());
    const auto version = next();
    if (!appId || *appId > 0xFFFF || !variant || *variant > 0xFF || !folder || !icon || icon->empty() || !script ||
        !help || !log || !kind || *kind > 0xFF || !enable || *enable > 0xFF || !removable || *removable > 0xFF ||
        !version || !version->starts_with('V') || !ParseReal(version->substr(1)))
        return std::nullopt;
    return AppPackageInfo{.appId = static_cast<std::uint16_t>(*appId),
                          .variant = static_cast<std::int8_t>(*variant),
                          .folder = std::move(*folder),
                          .iconFile = std::move(*icon),
                          .scriptFile = std::move(*script),
                          .helpFile = std::move(*help),
                          .logFile = std::move(*log),
                          .kind = static_cast<std::uint8_t>(*kind),
                          .enable = static_cast<std::uint8_t>(*enable),
                          .removable = static_cast<std::uint8_t>(*removable),
                          .minimumVersion = std::string(*version)};
}
