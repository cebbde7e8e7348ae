#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/casts.h"
#include "base/text.h"
#include "platform/clock.h"
#include "scope/acq/handshake.h"
#include "scope/display/overlay/refresh.h"
#include "scope/horizontal/acquire_settings.h"
#include "scope/hw/acq_images.h"
#include "scope/remote/command_queue.h"
#include "scope/remote/commands/command_table.h"
#include "scope/remote/interface.h"
#include "scope/remote/scpi/message_reader.h"
#include "scope/remote/scpi/parser.h"
#include "sim/board.h"
#include "unit/temporary_root.h"

namespace {

const ScpiCommandTree& SmallTree() {
    static ScpiCommandTree tree;
    if (!tree.commands().empty()) return tree;
    const auto add = [](int id, const char* path, std::vector<ScpiParamDescriptor> takes, CommandFamily family = {}) {
        tree.add({.path = path, .id = id, .family = family, .takes = takes, .set = DoNothing, .query = DoNothing});
    };
    add(1, "*RST", {});
    add(2, "CHANnel<1-4>:POSition", {RealParam});
    add(3, "CHannel<1-4>:POSition", {RealParam}, CommandFamily::Alternative);
    add(4, "CHANnel<1-4>:COUPling", {ChoiceParam({{"AC", 1}, {"GROund", 5}})});
    add(5, "ACQuire[<1-4>]", {});
    add(6, "ACQuire[<1-4>]:AVERage", {IntegerParam, OptionalParam(SwitchParam)});
    add(7, "LABel|NAMe", {TextParam});
    add(8, "DATa", {BlockParam});
    add(9, "MEASurement", {});
    add(10, "MEASuring", {});
    add(11, "POINt", {IntegerOrRealParam});
    add(12, "SELect", CountedParams(SwitchParam));
    return tree;
}

// Each command as id, "?", [suffixes] and parameters; an error as its code.
std::string Parse(std::string_view message, CommandFamily preferred = CommandFamily::Native) {
    std::string result;
    for (ScpiParser parser(SmallTree(), message); !parser.atEnd();) {
        ScpiCommand command;
        const ScpiError error = parser.next(preferred, command);
        if (!result.empty()) result += ";";
        if (error != ScpiError::None) return result + std::to_string(Index(error));
        result += std::to_string(command.def->id) + (command.isQuery ? "?" : "");
        for (const int suffix : command.suffixes) result += Format("[%d]", suffix);
        for (const ScpiParam& param : command.params)
            result += " " + (param.text.empty() ? Format("%g", param.number) : param.text);
    }
    return result;
}

TEST(ScpiParser, Messages) {
    const std::pair<const char*, const char*> cases[] = {
        {"chan2:pos -1.5e-1", "2[2] -0.15"},
        {":CHANNEL2:POSITION?\r", "2?[2]"},
        {"CH2:POS 1", "3[2] 1"},
        {"CHAN3:POS 1;COUP gro;*RST;coup?;:ACQ?", "2[3] 1;4[3] 5;1;4?[3];5?[-1]"},
        {"ACQ2:AVERA 15.6 , on", "6[2] 16 1"},
        {"LAB \"a;\"\"b\"\"\";NAME Disk:/a b.SET", "7 a;\"b\";7 Disk:/a b.SET"},
        {"DATA #14a;,b;*RST", "8 a;,b;1"},
        {"MEASURE", "9"},
        {"MEASUR", "-113"},
        {"CHAN1:POS 1;LAB x;*RST", "2[1] 1;-113"},
        {"CHAN5:POS?", "-114"},
        {"CHAN:POS?", "-114"},
        {"CHAN99999999999999:POS?", "-114"},
        {"CHAN1:POS", "-109"},
        {"CHAN1:POS 1,", "-109"},
        {"CHAN1:POS 1,2", "-108"},
        {"CHAN1:POS? 1", "-108"},
        {"CHAN1:POS high", "-104"},
        {"CHAN1:POS \"1\"", "-104"},
        {"CHAN1:POS 1e999", "-120"},
        {"CHAN1:COUP DC", "-224"},
        {"LAB \"open", "-151"},
        {"LAB \"a\" b", "-103"},
        {"DATA #15abc", "-161"},
        {"CHAN1::POS", "-102"},
        {"\x80\xff", "-101"},
        // A command that counts its own parameters gets them all, of any kind, up to the most a line may give.
        {"SEL ON", "12 1"},
        {"SEL", "12"},
        {"SEL ON,2,x", "12 1 2 x"},
        {"SEL ON,\"a\",#11b", "12 1 a b"},
        {"SEL maybe", "-224"},
    };
    for (const auto& [message, parsed] : cases) EXPECT_EQ(Parse(message), parsed) << message;
    EXPECT_EQ(Parse("CHANNEL1:POS?;:CHAN1:POS?", CommandFamily::Alternative), "3?[1];2?[1]");
    // Thirty-two parameters are the most; one more is refused.
    std::string counted = "SEL ON", parsed = "12 1";
    for (int n = 1; n < 32; ++n) counted += ",1", parsed += " 1";
    EXPECT_EQ(Parse(counted), parsed);
    EXPECT_EQ(Parse(counted + ",1"), "-108");
}

// A parameter that takes either kind of number is an integer only as long as it is written as one.
TEST(ScpiParser, ANumberOfEitherKindIsTheKindItIsWrittenAs) {
    const std::pair<const char*, ScpiType> cases[] = {
        {"5", ScpiType::Integer}, {"-12", ScpiType::Integer}, {"+7", ScpiType::Integer}, {"5.0", ScpiType::Real},
        {"5.", ScpiType::Real},   {"5e0", ScpiType::Real},    {"1E2", ScpiType::Real},   {".5", ScpiType::Real}};
    for (const auto& [text, type] : cases) {
        const std::string message = std::string("POIN ") + text;
        ScpiParser parser(SmallTree(), message);
        ScpiCommand command;
        ASSERT_EQ(parser.next(CommandFamily::Native, command), ScpiError::None) << text;
        ASSERT_EQ(command.params.size(), 1u);
        EXPECT_EQ(command.params[0].type, type) << text;
    }
    EXPECT_EQ(Parse("POIN 2.5;POIN 1E2"), "11 2.5;11 100");
}

TEST(ScpiMessageReader, CutsMessagesHoweverTheBytesArrive) {
    const std::string stream =
        "A #13\n\n\x03;B\nC \"x #15\nlost\x03"
        "D\nE #9999999999 \nF " +
        std::string(1 << 20, 'x') + "\nG\n";
    for (const std::size_t piece : {1, 7, 1 << 22}) {
        ScpiMessageReader reader;
        std::vector<std::string> messages;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            std::string_view bytes = std::string_view(stream).substr(at, piece);
            while (const auto message = reader.read(bytes)) {
                messages.push_back(message->error == ScpiError::None ? message->text
                                                                     : std::to_string(Index(message->error)));
            }
        }
        EXPECT_EQ(messages, (std::vector<std::string>{"A #13\n\n\x03;B", "C \"x #15", "D", "-223", "-363", "G"}));
    }
}

TEST(ScpiErrorQueue, KeepsTheOldestAndMarksAnOverflow) {
    ScpiErrorQueue queue;
    queue.push(ScpiError::SettingsConflict);
    for (int i = 0; i < 20; ++i) queue.push(ScpiError::Syntax);
    EXPECT_EQ(Scpi_ErrorText(queue.pop()), "-221, \"Settings conflict\"");
    for (int i = 0; i < 14; ++i) EXPECT_EQ(queue.pop(), ScpiError::Syntax);
    EXPECT_EQ(queue.pop(), ScpiError::QueueOverflow);
    EXPECT_EQ(Scpi_ErrorText(queue.pop()), "+0, \"No error.\"");
}

// The cause goes after the standard text, and cannot end the reply's string.
TEST(ScpiErrorQueue, CarriesWhatTheInstrumentSaysOfTheCause) {
    ScpiErrorQueue queue;
    queue.push(ScpiError::SettingsConflict, "\"a.SET\" can't be opened.");
    queue.push(ScpiError::DataOutOfRange);
    EXPECT_EQ(queue.popText(), "-221, \"Settings conflict;'a.SET' can't be opened.\"");
    EXPECT_EQ(queue.popText(), "-222, \"Data out of range\"");
    EXPECT_EQ(queue.popText(), "+0, \"No error.\"");
}

// Two rows of one family that claim the same path would hide each other.
TEST(CommandTable, EveryPathLeadsToItsOwnRow) {
    for (const ScpiCommandDef& row : Scpi_CommandTree().commands()) {
        for (const std::string_view path : Split(row.path, '|')) {
            std::vector<std::string> words;
            for (const std::string_view pattern : Split(path, ':')) {
                const auto open = pattern.find('<');
                const auto lowest =
                    open == pattern.npos ? "" : pattern.substr(open + 1, pattern.find('-', open) - open - 1);
                words.push_back(ToUpper(pattern.substr(0, pattern.find_first_of("[<"))) + std::string(lowest));
            }
            ScpiCommand command{.isQuery = !row.set};
            EXPECT_EQ(Scpi_CommandTree().find(words, row.family, command), ScpiError::None) << path;
            EXPECT_EQ(command.def, &row) << path;
        }
    }
}

// A script's command runs by its id on the UI thread, played here by a thread that serves the queue. Each result is
// that command's own: a query that says nothing gives no text, and a word that is no choice never reaches the handler.
TEST(InternalInterface, RunsACommandByItsIdAndGivesOnlyItsOwnReply) {
    // Each command done also writes the settings backup.
    TemporaryRoot root;
    sim::Board board{4};
    platform::InstallBoard(board);
    std::atomic<bool> serving = true;
    std::thread ui([&] {
        while (serving) {
            Scpi_ServeQueue();
            std::this_thread::yield();
        }
    });
    constexpr int Version = 173, Lock = 172, BlockTest = 674;
    EXPECT_EQ(Scpi_ExecInternal(Version, true, NoSuffix).reply, "1992.0");
    const InternalResult silent = Scpi_ExecInternal(BlockTest, true, NoSuffix);
    EXPECT_EQ(silent.reply, "");
    EXPECT_EQ(silent.error, ScpiError::None);
    const ScpiToken word{.text = "sideways"};
    EXPECT_EQ(Scpi_ExecInternal(Lock, false, NoSuffix, std::span(&word, 1)).error, ScpiError::IllegalParameterValue);
    EXPECT_EQ(Scpi_ExecInternal(Lock, false, NoSuffix).error, ScpiError::MissingParameter);
    EXPECT_EQ(Scpi_ExecInternal(9999, true, NoSuffix).error, ScpiError::UndefinedHeader);
    serving = false;
    ui.join();
}

}  // namespace

namespace {

// Between the pieces of a long reply the handler waits a little for what it released, and learns there whether the
// client still takes it.
TEST(RemoteReply, WaitingForTheOutputIsShortAndTellsOfALostClient) {
    RemoteInterface remote{InterfaceId::Socket};
    EXPECT_EQ(Rmt_WaitOutputDrain(remote), 0);  // a reply that leaves after its handler
    remote.early.allowed = true;
    remote.early.made = 100;
    remote.early.sent = 100;
    EXPECT_EQ(Rmt_WaitOutputDrain(remote), 0);

    remote.early.sent = 40;
    const platform::Duration start = platform::Now();
    EXPECT_EQ(Rmt_WaitOutputDrain(remote), 0);
    const platform::Duration waited = platform::Now() - start;
    EXPECT_GE(waited, 1200us);  // six pauses between the seven looks
    EXPECT_LT(waited, 1s);

    remote.early.failed = true;
    EXPECT_EQ(Rmt_WaitOutputDrain(remote), -1);
}

}  // namespace

namespace {

TEST(ForeignCommands, ScaleAndAverageSetsKeepTheMarkersAndTheModeInStep) {
    TemporaryRoot root;
    sim::Board board{4};
    platform::InstallBoard(board);
    std::atomic<bool> serving = true;
    std::thread ui([&] {
        Acq_BecomeServer();  // no acquisition thread serves the passes that the command asks for
        while (serving) {
            Scpi_ServeQueue();
            std::this_thread::yield();
        }
    });
    constexpr int Volts = 261;
    OverlayRefreshBits.clear();
    const ScpiToken value{.text = "0.5"};
    EXPECT_EQ(Scpi_ExecInternal(Volts, false, 1, std::span(&value, 1)).error, ScpiError::None);
    EXPECT_TRUE(OverlayRefreshBits.test(OverlayRefresh::TriggerPosition));

    // A count of averages set while peak detect is chosen leaves the board in peak detect.
    constexpr int Averages = 273;
    Acquire.mode = AcquireMode::PeakDetect;
    Hw_SetAcqCtrlImageBit(AcqControl::PeakDetect, true);
    const ScpiToken count{.text = "16"};
    EXPECT_EQ(Scpi_ExecInternal(Averages, false, NoSuffix, std::span(&count, 1)).error, ScpiError::None);
    EXPECT_EQ(Acquire.averageIndex, 4);
    EXPECT_TRUE(AcqCtrlImages.control.test(AcqControl::PeakDetect));
    Acquire = {};
    serving = false;
    ui.join();
}

}  // namespace
