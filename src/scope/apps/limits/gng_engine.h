// The Go/No-Go test: templates made from the references or from the live channel, a run of the test that a script
// repeats, its counts and its result line. The second template set (REF3 and REF4) serves the two-channel test.
// Everything runs on the UI thread; a script's calls are carried there by Gng_CallOnUiThread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "scope/apps/limits/mask_limits.h"

// Which template set: the first (REF1 and REF2) or the second (REF3 and REF4).
enum class GngSet : std::uint8_t { First, Second };
// Which template of a set.
enum class GngBound : std::uint8_t { Maximum, Minimum };

// What a run returns: done, or why it could not run.
enum class GngRun : std::int8_t {
    Done = 1,
    Ref1Missing = -1,
    Ref2Missing = -2,
    Ref1Unusable = -3,
    Ref2Unusable = -4,
    Ref3Missing = -5,
    Ref4Missing = -6,
    Ref3Unusable = -7,
    Ref4Unusable = -8,
};

struct GngTemplateSet {
    ColumnLimits limits;
    std::array<std::int16_t, 2> rememberedShift{};  // by GngBound: the reference's move, kept over a reload
};
inline std::array<GngTemplateSet, 2> GngTemplates;

// Set by a remote change of a setting while the test runs; the script's next start then does not run.
inline std::atomic<bool> GngInterrupted{false};
// The result of CH1 in the two-channel test.
inline std::atomic<bool> GngFirstChannelFailed{false};
// The script that runs the test. Under the hard-copy script a failure leaves the pass/fail output high.
inline std::string GngScriptName = "GO_NOGO.lua";
inline constexpr std::string_view GngHoldingScript = "GO_NOGO_HCPY.lua";
inline constexpr std::string_view GngTwoChannelScript = "GO_NOGO_2CH.lua";
// The channels of the two-channel test, bit 0 CH1 to bit 3 CH4.
inline std::atomic<std::uint8_t> GngTwoChannelMask{0};
// The mailbox between a controller and the script, of at most 39 characters; read and written whole.
void Gng_SetRemoteText(std::string_view text);
std::string Gng_RemoteText();
// Whether the templates are drawn over the references.
inline bool GngTemplateShown = false;

GngSettingsRecord& Gng_Settings(GngSet set);

// Shows a limit table in a reference: 1000 points at the table's first level, with the channel's other settings. The
// reference then holds a waveform but has no file of it.
bool Limits_ShowInReference(int reference, std::span<const std::int16_t, LimitColumns> table, int channel);

void Gng_SelectSource(int how);
void Gng_BuildAutoTemplate(float percent, GngSet set = GngSet::First);
void Gng_SelectTemplateMode(GngSet set = GngSet::First);
void Gng_SelectTemplateSource(int step, GngBound bound);
void Gng_TemplatePositionStep(float divisions, GngBound bound, GngSet set = GngSet::First);
void Gng_SaveTemplate(GngSet set = GngSet::First);
// The template's position in divisions: its reference's level and move over 25.
float Gng_TemplatePosition(GngBound bound, GngSet set = GngSet::First);

void Gng_CountResult(TestResult result, std::string& failText, std::string& totalText);
void Gng_ClearCounts();
void Gng_PostResultText(const std::string& text);
void Gng_DrawResultLine();
void Gng_ClearResultLine();
// The message line of the application's screen, below the result line: any thread posts, the UI turn draws.
void Gng_PostApplicationMessage(std::string_view text);
void Gng_DrawApplicationMessage();

// One run against the first set, and the two runs of the two-channel test.
GngRun Gng_RunTest();
GngRun Gng_TestFirstChannel();
GngRun Gng_RunTwoChannelTest();

// The second set's operations, as the script's functions of that set call them.
inline void Gng_BuildAutoTemplateAdv(float percent) { Gng_BuildAutoTemplate(percent, GngSet::Second); }
inline void Gng_SelectTemplateModeAdv() { Gng_SelectTemplateMode(GngSet::Second); }
inline void Gng_TemplatePositionStepAdv(float divisions, GngBound bound) {
    Gng_TemplatePositionStep(divisions, bound, GngSet::Second);
}
inline void Gng_SaveTemplateAdv() { Gng_SaveTemplate(GngSet::Second); }
// Reduces a reference's samples into a template table: into the set's upper table each column keeps its lowest
// sample, into any other table its highest.
void Gng_CompressReference(float ratio, std::span<const std::uint16_t> samples,
                           std::span<std::int16_t, LimitColumns> destination, GngSet set = GngSet::First);
inline void Gng_CompressReferenceAdv(float ratio, std::span<const std::uint16_t> samples,
                                     std::span<std::int16_t, LimitColumns> destination) {
    Gng_CompressReference(ratio, samples, destination, GngSet::Second);
}

// The soft key of the pass/fail output's polarity: the other polarity, and the output at its idle level under it.
void Gng_PolarityKey(int key);
// Puts that key into the user menu.
void Gng_RegisterMenus();

// The name of a template source that is not stored ("REF1", "Wave3"); empty when both of the mode's sources are.
std::string Gng_MissingTemplate(GngSet set = GngSet::First);

// Has the UI thread run the call in its turn, and waits until it has. On the UI thread it runs at once.
void Gng_CallOnUiThread(const std::function<void()>& call);
void Gng_ServiceCalls();
