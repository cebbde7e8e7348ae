/*
 * Handlers read their parsed command through the getters and build the answer in one string, which
 * the first reply call opens and later ones extend. A block reserves its full room at the start,
 * because a release hands the interface's thread a pointer into that string while the handler may
 * still be appending. Releases publish the count of finished bytes through atomics, and the drain
 * wait compares it with the count that thread has sent.
 */
#include "scope/remote/interface.h"

#include <cctype>

#include "base/casts.h"
#include "base/number_format.h"
#include "base/text.h"
#include "platform/clock.h"
#include "scope/core/system_settings.h"

namespace {

// Absent lives as long as the program, so the returned reference stays valid and the parameter
// getters need no count check of their own.
const ScpiParam& ParamOf(const RemoteInterface& remote, int n) {
    static const ScpiParam Absent;
    return n < Scpi_GetParamCount(remote) ? remote.command.params[n] : Absent;
}

}  // namespace

bool Scpi_IsQuery(const RemoteInterface& remote) { return remote.command.isQuery; }

int Scpi_GetParamCount(const RemoteInterface& remote) { return static_cast<int>(remote.command.params.size()); }

bool Scpi_IsChoiceParam(const RemoteInterface& remote, int n) { return ParamOf(remote, n).type == ScpiType::Choice; }

bool Scpi_IsIntegerParam(const RemoteInterface& remote, int n) { return ParamOf(remote, n).type == ScpiType::Integer; }

int Scpi_GetIntParam(const RemoteInterface& remote, int n) { return SaturateCast<int>(ParamOf(remote, n).number); }

double Scpi_GetRealParam(const RemoteInterface& remote, int n) { return ParamOf(remote, n).number; }

// Any positive number is on; 0, a negative number and a left-out parameter are off.
bool Scpi_GetSwitchParam(const RemoteInterface& remote, int n) { return ParamOf(remote, n).number > 0; }

std::string_view Scpi_GetStringParam(const RemoteInterface& remote, int n) { return ParamOf(remote, n).text; }

int Scpi_GetSuffix(const RemoteInterface& remote, int n) {
    return n < std::ssize(remote.command.suffixes) ? remote.command.suffixes[n] : NoSuffix;
}

void Scpi_SetError(RemoteInterface& remote, ScpiError error) {
    remote.error = error;
    // Drops the detail of an earlier error, which would otherwise stand beside this one.
    remote.errorDetail.clear();
}

void Scpi_SetError(RemoteInterface& remote, ScpiError error, std::string_view detail) {
    remote.error = error;
    remote.errorDetail = detail;
}

void Scpi_Reply(RemoteInterface& remote, std::string_view text) {
    if (!remote.reply) {
        remote.reply.emplace(std::move(remote.replyRoom));
        // Removes the earlier reply's text but keeps its capacity.
        remote.reply->clear();
    }
    *remote.reply += text;
}

void Scpi_ReplyInteger(RemoteInterface& remote, std::int64_t value) { Scpi_Reply(remote, std::to_string(value)); }

// Adding zero turns a negative zero into a plain one.
void Scpi_ReplyReal(RemoteInterface& remote, double value) { Scpi_Reply(remote, Format("%.3E", value + 0.0)); }

void Scpi_ReplyReadout(RemoteInterface& remote, std::string_view readout) {
    Scpi_Reply(remote, Fmt_SiTextToExponent(readout));
}

void Scpi_ReplyBlock(RemoteInterface& remote, std::string_view bytes) {
    std::ranges::copy(bytes, Scpi_ReserveBlock(remote, bytes.size()).begin());
}

// The prefix is "#", the number of length digits, then the length: 2500 bytes start with "#42500".
void Scpi_BeginBlock(RemoteInterface& remote, std::size_t bytes) {
    const std::string length = std::to_string(bytes);
    Scpi_Reply(remote, "#" + std::to_string(length.size()) + length);
    std::string& reply = *remote.reply;
    // Without this room an append could reallocate the string and leave the interface's thread
    // reading through a stale pointer.
    reply.reserve(reply.size() + bytes + 1);  // and the line feed that ends the reply
}

namespace {

void Release(RemoteInterface& remote, bool whole) {
    if (!remote.early.allowed || !remote.reply || Scpi_WantsReplyHeader(remote.command.def->header)) return;
    // The pointer goes first and the count follows with release order, so a thread that acquires
    // the new count also sees the pointer and the bytes it covers.
    remote.early.bytes.store(remote.reply->data(), std::memory_order_relaxed);
    remote.early.made.store(remote.reply->size(), std::memory_order_release);
    // After the count, so that whoever sees the reply whole sees all of it.
    if (whole) remote.early.whole.store(true, std::memory_order_release);
    if (!remote.early.wake) return;
    remote.early.releases.fetch_add(1, std::memory_order_release);
    remote.early.wake->post();
}

}  // namespace

void Scpi_ReleaseReplySoFar(RemoteInterface& remote) { Release(remote, false); }

void Scpi_ReleaseWholeReply(RemoteInterface& remote) { Release(remote, true); }

int Rmt_WaitOutputDrain(RemoteInterface& remote) {
    constexpr int Rounds = 7;
    constexpr platform::Duration Pause = 200us;
    // A reply that cannot leave early goes out whole after its handler: there is nothing to wait for.
    if (!remote.early.allowed) return 0;
    // Seven checks with six pauses between them ask for 1.2 ms of sleep at most; the first check
    // comes at once, so a drained reply costs no pause.
    for (int round = 0; round < Rounds; ++round) {
        if (round > 0) platform::Sleep(Pause);
        if (remote.early.failed.load(std::memory_order_acquire)) return -1;
        if (remote.early.sent.load(std::memory_order_acquire) >= remote.early.made.load(std::memory_order_acquire))
            break;
    }
    // Also reached when the rounds run out with bytes still unsent: the handler then simply goes
    // on.
    return 0;
}

std::span<char> Scpi_ReserveBlock(RemoteInterface& remote, std::size_t bytes) {
    Scpi_BeginBlock(remote, bytes);
    std::string& reply = *remote.reply;
    // Taken after the prefix is written, so the span covers the block's bytes alone.
    const std::size_t start = reply.size();
    reply.resize(start + bytes);
    return std::span(reply).subspan(start);
}

void Scpi_ReplyChoiceValue(RemoteInterface& remote, int value, KeywordForm form) {
    for (const ScpiParamDescriptor& param : remote.command.def->takes) {
        const auto choice = std::ranges::find(param.choices, value, &ScpiChoice::value);
        if (choice != param.choices.end()) return Scpi_Reply(remote, Scpi_Keyword(choice->keyword, form));
    }
    // No parameter of the row lists the value, so the command gets an error and no text is added.
    Scpi_SetError(remote, ScpiError::SettingsConflict);
}

bool Scpi_IsAlternativeSet() { return SystemSettings.commandSetMode != CommandSet::Native; }

// With the switch on, WhenSwitchedOn gives a header in both command sets, the remaining rules only
// in an alternative one.
bool Scpi_WantsReplyHeader(ReplyHeader rule) {
    if (rule == ReplyHeader::Never || !SystemSettings.altReplyHeaderFlag) return false;
    return rule == ReplyHeader::WhenSwitchedOn || Scpi_IsAlternativeSet();
}

std::string Scpi_BuildReplyHeaderLevel(const RemoteInterface& remote, std::size_t level, bool withSuffix) {
    const std::vector<std::string>& keywords = remote.command.keywords;
    if (level >= keywords.size()) return "";
    std::string keyword = Scpi_Keyword(keywords[level], ReplyKeywordForm);
    // Only digits at the end go: "CH2" gives ":CH".
    if (!withSuffix) {
        while (!keyword.empty() && std::isdigit(static_cast<unsigned char>(keyword.back()))) keyword.pop_back();
    }
    return ":" + keyword;
}

std::string Scpi_BuildReplyHeader(const RemoteInterface& remote) {
    std::string header;
    for (const std::string& keyword : remote.command.keywords) header += ":" + Scpi_Keyword(keyword, ReplyKeywordForm);
    return header;
}
