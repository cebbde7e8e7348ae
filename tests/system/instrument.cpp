/*
 * Runs the built program as a child process in a temporary folder and works it through two
 * connections: a Unix socket for bench commands and a TCP client for SCPI. Construction writes the
 * bench script, then start() picks a port, forks, polls the console log for the ready line and
 * only then opens the bench socket. The SCPI client connects on first use, and stop() drops both
 * connections. The log is also the evidence: fail() attaches it to the errors it throws.
 */
#include "system/instrument.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/text.h"

namespace {

const std::string Loopback = "127.0.0.1";
constexpr auto AnswerLimit = 120s;
// Caps bench answers only. SCPI blocks come in through ScpiClient::fill() and may be longer:
// 10,000,000 two-byte points make 20,000,000 bytes.
constexpr std::size_t LongestAnswer = 16 << 20;

std::string MakeTemporaryFolder() {
    std::string path = std::filesystem::temp_directory_path() / "dso-test-XXXXXX";
    // mkdtemp() overwrites the X's in the string's own buffer, so `path` then names the new
    // folder.
    if (!::mkdtemp(path.data())) throw std::runtime_error("cannot make a temporary folder");
    return path;
}

// Port 0 lets the system choose. The listener is a temporary, gone before the caller uses the
// number, which leaves the port for the program to bind.
int FreePort() { return platform::Listener::onTcp(Loopback, 0).value().port(); }

platform::Stream Connect(int port) {
    auto stream = platform::ConnectTcp(Loopback, port);
    if (!stream) throw std::runtime_error("cannot connect to the LAN socket");
    return std::move(*stream);
}

}  // namespace

// The condition is tested before the clock, so it runs at least once, and once more after the last
// sleep. The deadline does not interrupt it: a condition that itself waits can overrun.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(15ms);
    }
    return true;
}

// The test signals never run level across the screen, so a long row of CH1's colour is the trigger-level line.
bool ShowsTriggerLevelLine(const Picture& area) {
    for (int y = 0; y < area.height; ++y) {
        // The run must reach from column 30 through 499 in one exact colour. The area has to be at
        // least 500 pixels wide, since at() does not check its range.
        const Rgb first = area.at(30, y);
        int x = 30;
        while (x < 500 && area.at(x, y) == first) ++x;
        if (x == 500 && first.red > 200 && first.green > 150 && first.blue < 50) return true;
    }
    return false;
}

// Keeps the order of the reply and skips words that are not numbers: "1 4 6 9" gives "1 4 6".
std::string FirstLeds(Instrument& scope) {
    constexpr int FirstLedCount = 8;
    const std::string leds = scope.sim("leds");  // the words below point into it
    std::string lit;
    for (const std::string_view led : SplitWords(leds)) {
        if (const auto number = ParseInteger(led); number && *number < FirstLedCount) {
            lit += (lit.empty() ? "" : " ") + std::string(led);
        }
    }
    return lit;
}

// Resolves the link to the running test binary, so the result does not depend on the working
// directory.
std::string BuiltProgram(std::string_view name) {
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

Picture Picture::load(const std::string& pngPath) {
    png_image png{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_file(&png, pngPath.c_str())) throw std::runtime_error("cannot read " + pngPath);
    // Set between the two read calls, this makes libpng convert to three bytes a pixel, the layout
    // of Rgb, and write straight into the vector.
    png.format = PNG_FORMAT_RGB;
    Picture picture{static_cast<int>(png.width), static_cast<int>(png.height),
                    std::vector<Rgb>(png.width * png.height)};
    if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("damaged: " + pngPath);
    return picture;
}

// The rectangle must lie inside the picture; nothing is clipped. `width` is the whole picture's:
// in one 800 wide, row 2 from x = 5 starts at pixel 1605.
Picture Picture::crop(int x, int y, int cropWidth, int cropHeight) const {
    Picture part{cropWidth, cropHeight};
    for (int row = y; row < y + cropHeight; ++row) {
        const auto first = pixels.begin() + row * width + x;
        part.pixels.insert(part.pixels.end(), first, first + cropWidth);
    }
    return part;
}

ScpiClient::ScpiClient(int port) : stream_(Connect(port)) {}

void ScpiClient::write(std::string_view line) { writeRaw(std::string(line) + "\n"); }

void ScpiClient::writeRaw(std::string_view bytes) {
    if (!stream_.send(bytes, AnswerLimit)) throw std::runtime_error("the instrument takes no more bytes");
}

// Appends whatever has arrived, which may be more than the caller needs; the surplus stays in
// received_ for the next read.
void ScpiClient::fill() {
    std::array<char, 1 << 16> chunk;
    const auto count = stream_.receive(chunk, AnswerLimit);
    if (count.value_or(0) == 0)
        throw std::runtime_error(count ? "no reply came" : "the instrument closed the connection");
    received_.append(chunk.data(), *count);
}

std::string ScpiClient::readBytes(std::size_t count) {
    received_.reserve(count);
    while (received_.size() < count) fill();
    std::string bytes = received_.substr(0, count);
    received_.erase(0, count);
    return bytes;
}

std::string ScpiClient::readLine() {
    while (received_.find('\n') == received_.npos) fill();
    std::string line = readBytes(received_.find('\n') + 1);
    line.pop_back();
    return line;
}

// The payload is taken by count, so it may contain line feeds or "#". For "abc#15HELLO" and a line
// feed, the header is "abc", one digit gives the length 5, and the block is "HELLO".
std::string ScpiClient::readBlock(std::string* header) {
    while (received_.find('#') == received_.npos) fill();
    const std::string before = readBytes(received_.find('#'));
    if (header) *header = before;
    const int digits = readBytes(2)[1] - '0';
    std::string block = readBytes(std::stoul(readBytes(digits)));
    // Takes the closing line feed as well; left behind, it would be an empty reply to the next
    // query.
    if (!readLine().empty()) throw std::runtime_error("bytes follow the block");
    return block;
}

std::string ScpiClient::query(std::string_view line) {
    write(line);
    return readLine();
}

double ScpiClient::number(std::string_view line) {
    const std::string reply = query(line);
    const auto value = ParseReal(Trim(reply));
    if (!value) throw std::runtime_error(std::string(line) + " gave \"" + reply + "\", not a number");
    return *value;
}

// Clearing the queue first ties the code to this line, and drops errors of earlier writes. stoi()
// stops at the comma, so "+0, ..." gives 0. A query passed here must be one that is refused, or
// its own reply is read as the error.
int ScpiClient::errorOf(std::string_view line) {
    write("*CLS");
    write(line);
    return std::stoi(query(":SYSTem:ERRor?"));
}

void ScpiClient::set(std::string_view line) {
    if (const int error = errorOf(line))
        throw std::runtime_error(Format("%s gave error %d", std::string(line).c_str(), error));
}

Instrument::Instrument(Options options)
    : options_(std::move(options)), folder_(MakeTemporaryFolder()), root_(folder_ + "/root") {
    std::ofstream script(folder_ + "/script");
    for (const std::string& line : options_.script) script << line << '\n';
    // Closed before start(), so that the whole script is on disk when the program opens it. Every
    // later start() passes the same script again.
    script.close();
    start();
}

Instrument::~Instrument() {
    // True while an exception unwinds the test; a failed ASSERT only returns and prints no
    // console.
    if (std::uncaught_exceptions() > 0) std::fprintf(stderr, "The instrument's console:\n%s", console().c_str());
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void Instrument::spawn() {
    std::vector<std::string> words{BuiltProgram("dso"),
                                   "--root",
                                   root_,
                                   "--scpi-port",
                                   std::to_string(port_),
                                   "--channels",
                                   std::to_string(options_.channels),
                                   "--speed",
                                   std::to_string(options_.speed),
                                   "--sim-script",
                                   folder_ + "/script"};
    if (!options_.window) words.push_back("--headless");
    words.insert(words.end(), options_.extra.begin(), options_.extra.end());
    // The wrapper goes in front, so its first word is what execv() runs. That word must be a path,
    // as execv() does not search PATH.
    words.insert(words.begin(), options_.wrapper.begin(), options_.wrapper.end());
    // Collected after the last insertion, because inserting moves the strings and would leave
    // these pointers stale.
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    // Truncating matters on a restart: the ready line of the previous run would otherwise count
    // for this one.
    const platform::Descriptor log(
        ::open((folder_ + "/console").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(log.number(), STDOUT_FILENO);
    ::dup2(log.number(), STDERR_FILENO);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
}

bool Instrument::waitUntilReady() {
    const auto isReady = [this] { return console().find("dso: ready") != std::string::npos; };
    const auto hasEnded = [this] {
        // A child that has ended is reaped here and forgotten, so stop() cannot signal a process
        // number that is no longer its own.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ < 0;
    };
    return Eventually([&] { return isReady() || hasEnded(); }, AnswerLimit) && pid_ > 0;
}

// Call it only while stopped, since spawn() overwrites pid_. The countdown from 3 to 0 allows four
// attempts, and only a console that says "in use" earns another.
void Instrument::start() {
    // Another test may take the port between choosing it and the program's start.
    for (int tries = 3;; --tries) {
        port_ = FreePort();
        spawn();
        if (waitUntilReady()) break;
        stop(true);
        if (tries == 0 || console().find("in use") == std::string::npos) fail("it did not get ready");
    }
    bench_ = platform::ConnectPath(path("/sim.sock"));
    if (!bench_) fail("it has no simulator socket");
}

// References obtained from scpi() end here. The signal goes to the instrument itself, while the
// wait is for the direct child, so a wrapper has to exit once its program has. Returns -1 if
// nothing was running or a signal ended the child.
int Instrument::stop(bool cutPower) {
    scpi_.reset();
    bench_.reset();
    if (pid_ < 0) return -1;
    int status = 0;
    ::kill(pid(), cutPower ? SIGKILL : SIGTERM);
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Instrument::pid() const {
    if (options_.wrapper.empty() || pid_ < 0) return pid_;
    pid_t child = -1;
    // Takes the first process listed; if there is none yet, the wrapper's own number is returned.
    std::ifstream(Format("/proc/%d/task/%d/children", pid_, pid_)) >> child;
    return child > 0 ? child : pid_;
}

std::string Instrument::console() const {
    std::ostringstream text;
    text << std::ifstream(folder_ + "/console").rdbuf();
    return text.str();
}

void Instrument::fail(const std::string& what) const {
    throw std::runtime_error("instrument: " + what + "\n" + console());
}

std::string Instrument::trySim(std::string_view command) {
    const bool sent = bench_ && bench_->send(std::string(command) + "\n", AnswerLimit);
    auto answer = sent ? bench_->receiveLine(AnswerLimit, LongestAnswer) : std::nullopt;
    if (!answer) fail("no answer to " + std::string(command));
    return std::move(*answer);
}

std::string Instrument::sim(std::string_view command) {
    const std::string answer = trySim(command);
    if (!answer.starts_with("ok")) fail(std::string(command) + ": " + answer);
    // sizeof "ok" is 3 with its terminator, which also removes the blank: "ok 8 on" gives "8 on".
    // For a bare "ok" the minimum is 2 and the result is empty, where substr(3) would throw.
    return answer.substr(std::min(answer.size(), sizeof "ok"));
}

void Instrument::press(std::string_view keys) {
    for (const std::string_view key : SplitWords(keys)) sim("press " + std::string(key));
}

void Instrument::turn(std::string_view knob, int steps) { sim(Format("turn %s %d", std::string(knob).c_str(), steps)); }

Picture Instrument::screenshot() {
    const std::string file = folder_ + "/screen.png";
    sim("screenshot " + file);
    return Picture::load(file);
}

std::vector<std::string> Instrument::texts() {
    // Starts with the strings that shows() fetched while polling, so they are handed out once and
    // not lost.
    std::vector<std::string> texts = std::exchange(drawn_, {});
    const std::string answer = sim("texts");
    for (const std::string_view text : Split(answer, '\t')) {
        if (!text.empty()) texts.emplace_back(text);
    }
    return texts;
}

bool Instrument::shows(std::string_view text, std::chrono::milliseconds deadline) {
    return Eventually(
        [&] {
            // Old and new strings are put back together, so several shows() calls can match the
            // same repaint in any order. Call texts() before an action to keep earlier strings
            // from matching.
            drawn_ = texts();
            return std::ranges::any_of(drawn_,
                                       [&](const std::string& drawn) { return drawn.find(text) != drawn.npos; });
        },
        deadline);
}

ScpiClient& Instrument::scpi() {
    // After a stop() and start() this connects anew, to the port chosen by that start.
    if (!scpi_) scpi_ = std::make_unique<ScpiClient>(port_);
    return *scpi_;
}
