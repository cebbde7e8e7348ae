// What a command handler works with: the interface that the command came over, its parameters, reply and error.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/threads.h"
#include "scope/remote/scpi/command.h"
#include "scope/remote/scpi/keyword.h"

enum class InterfaceId : std::uint8_t {
    Gpib = 3,
    UsbSerial = 4,
    UsbTmc = 5,
    WebBridge = 8,  // neither this nor the next has a transport
    Vxi11 = 9,
    Socket = 10,
    Internal = 11,  // scripts
};

// The part of a long reply that may leave while its handler still makes the rest. The interface's thread allows it
// before a command whose reply would start its line, and sends what is made as it comes.
struct EarlyReply {
    bool allowed = false;
    std::atomic<const char*> bytes = nullptr;
    std::atomic<std::size_t> made = 0;  // bytes of the reply that are final
    std::atomic<bool> whole = false;    // and nothing follows them: a line that ends with the reply may end
    // Posted at each release, counted first, so that the interface's thread sends at once what it may. The same
    // semaphore tells it that the command is done.
    platform::Semaphore* wake = nullptr;
    std::atomic<unsigned> releases = 0;
    // Kept by the interface's thread: the bytes of the reply that have left, and whether the client can take no more.
    std::atomic<std::size_t> sent = 0;
    std::atomic<bool> failed = false;
};

// One for each client. Its own thread uses it, except while it waits for the UI thread to run the command.
struct RemoteInterface {
    InterfaceId id;
    ScpiCommand command;
    ScpiError error = ScpiError::None;  // of the command being run
    std::string errorDetail;            // what the instrument says of its cause, when anything
    ScpiErrorQueue errors;
    // Whether the client is still there, asked now and then while a command waits for its turn; none stands for
    // always.
    std::function<bool()> present;
    // The reply of the command being run. The interface's thread sends it afterwards, so no client can hold up the
    // UI thread.
    std::optional<std::string> reply;
    // The room of an earlier reply, which the next one starts in: a record's block needs no fresh memory each time.
    std::string replyRoom;
    EarlyReply early;
};

// The parser has checked count and types against the command's row. A parameter that was left out reads as 0 or empty.
bool Scpi_IsQuery(const RemoteInterface& remote);
int Scpi_GetParamCount(const RemoteInterface& remote);
bool Scpi_IsChoiceParam(const RemoteInterface& remote, int n = 0);
bool Scpi_IsIntegerParam(const RemoteInterface& remote, int n = 0);
int Scpi_GetIntParam(const RemoteInterface& remote, int n = 0);
double Scpi_GetRealParam(const RemoteInterface& remote, int n = 0);
bool Scpi_GetSwitchParam(const RemoteInterface& remote, int n = 0);
std::string_view Scpi_GetStringParam(const RemoteInterface& remote, int n = 0);

template <class Value = int>
Value Scpi_GetChoiceParam(const RemoteInterface& remote, int n = 0) {
    return static_cast<Value>(Scpi_GetIntParam(remote, n));
}

// The n-th numeric suffix of the header, as it was written; NoSuffix when it was left out.
int Scpi_GetSuffix(const RemoteInterface& remote, int n = 0);

// Enters the queue when the command completes; a later call replaces an earlier one.
void Scpi_SetError(RemoteInterface& remote, ScpiError error);
// With a word on the cause, which SYSTem:ERRor? adds to the standard text.
void Scpi_SetError(RemoteInterface& remote, ScpiError error, std::string_view detail);

// Adds to the reply. The engine adds the header that the row asks for, the ";" and the line end.
void Scpi_Reply(RemoteInterface& remote, std::string_view text);
void Scpi_ReplyInteger(RemoteInterface& remote, std::int64_t value);
// "5.000E-01"
void Scpi_ReplyReal(RemoteInterface& remote, double value);
// A readout such as "500mV", in the same form.
void Scpi_ReplyReadout(RemoteInterface& remote, std::string_view readout);
// A definite-length block.
void Scpi_ReplyBlock(RemoteInterface& remote, std::string_view bytes);
// The same for a block that the handler fills in place: the space for its bytes, which the next reply moves.
std::span<char> Scpi_ReserveBlock(RemoteInterface& remote, std::size_t bytes);
// The start of a block whose bytes the handler then adds with Scpi_Reply, all of them: its room is reserved at once.
void Scpi_BeginBlock(RemoteInterface& remote, std::size_t bytes);
// Within a begun block: the reply so far is final, and where the interface allows, it leaves now. A reply that the
// engine rewrites afterwards (with its command's header) waits for the end.
void Scpi_ReleaseReplySoFar(RemoteInterface& remote);
// The same at the end of the reply: the handler adds nothing more to it, whatever else it still does.
void Scpi_ReleaseWholeReply(RemoteInterface& remote);
// Between the pieces of a long reply: gives the interface a moment, at most about a millisecond, to send what was
// released. 0, or -1 when the client can take no more and the rest need not be made.
int Rmt_WaitOutputDrain(RemoteInterface& remote);

// The first keyword of the command's own choices that has this value, in capitals.
void Scpi_ReplyChoiceValue(RemoteInterface& remote, int value, KeywordForm form);
template <class Value>
void Scpi_ReplyChoice(RemoteInterface& remote, Value value, KeywordForm form = KeywordForm::Long) {
    Scpi_ReplyChoiceValue(remote, static_cast<int>(value), form);
}

// VERBose: the form of the keywords in reply headers and in the choice replies of the alternative commands.
inline KeywordForm ReplyKeywordForm = KeywordForm::Long;

// HEADer in the native command set: memory transfers start with their keyed header.
inline bool WaveformHeaderFlag = true;

bool Scpi_IsAlternativeSet();
bool Scpi_WantsReplyHeader(ReplyHeader rule);
// The command's path, in capitals: ":ACQUIRE:NUMAVG".
std::string Scpi_BuildReplyHeader(const RemoteInterface& remote);
// One level of it, ":NUMAVG", without its numeric suffix when `withSuffix` is false; empty beyond the path.
std::string Scpi_BuildReplyHeaderLevel(const RemoteInterface& remote, std::size_t level, bool withSuffix = true);
