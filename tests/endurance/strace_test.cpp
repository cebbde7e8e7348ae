// A walk under strace: the instrument starts no other program, writes nothing outside its root, and leaves the PC's
// clock, name, disks and kernel alone, whatever keys and commands it is given.
//
// DSO_TRACED_WALK_EVENTS sets the length of the walk (1000 by default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/text.h"
#include "endurance/walk.h"
#include "system/process.h"

namespace {

const std::string Strace = "/usr/bin/strace";

// Calls that change the PC beyond files: each one is a finding wherever it points.
const std::string SystemCalls =
    "clock_settime,settimeofday,adjtimex,clock_adjtime,sethostname,setdomainname,reboot,init_module,finit_module,"
    "delete_module,sync,syncfs,mount,umount2,swapon,swapoff,pivot_root,chroot";

// Calls that make, change or remove what a path names.
const std::set<std::string> ChangingCalls{
    "creat",     "mkdir",    "mkdirat",   "unlink",      "unlinkat",    "rmdir",     "rename",    "renameat",
    "renameat2", "link",     "linkat",    "symlink",     "symlinkat",   "chmod",     "fchmodat",  "chown",
    "lchown",    "fchownat", "truncate",  "utime",       "utimes",      "utimensat", "futimesat", "mknod",
    "mknodat",   "setxattr", "lsetxattr", "removexattr", "lremovexattr"};

// Kept apart from the calls above because an open changes something only with certain flags, which
// ChangedPaths looks for.
const std::set<std::string> OpeningCalls{"open", "openat", "openat2"};

// One call of the trace. The arguments still carry the closing bracket and the result, which
// Arguments cuts off.
struct TracedCall {
    std::string name;
    std::string arguments;  // as strace prints them, with -y's paths of descriptors
};

// Gives nothing for lines that start no call. The result is not looked at, so an attempt that
// failed counts like one that succeeded.
std::optional<TracedCall> ParseLine(std::string_view line) {
    // "1234  openat(AT_FDCWD</x>, "/x/y", O_RDONLY) = 3", or the first part of a call that another thread broke.
    const std::size_t blank = line.find(' ');
    if (blank == line.npos) return std::nullopt;
    // The process number goes first; the blanks behind it may be several, hence the trim.
    line = Trim(line.substr(blank));
    const std::size_t open = line.find('(');
    // "<..." is the rest of a call whose first part was already taken, so the call counts once;
    // "+++" and "---" report exits and signals.
    if (open == line.npos || line.starts_with("<...") || line.starts_with("+++") || line.starts_with("---"))
        return std::nullopt;
    return TracedCall{std::string(line.substr(0, open)), std::string(line.substr(open + 1))};
}

// The arguments, split at the commas between them, with quoted strings kept whole.
std::vector<std::string> Arguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            current += c;
            // An escaped character is taken along with its backslash, so that \" does not end the
            // string.
            if (c == '\\' && at + 1 < text.size())
                current += text[++at];
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        // Commas inside a structure, a list or a descriptor's path belong to their argument and do
        // not split it.
        if (c == '(' || c == '{' || c == '[' || c == '<') ++depth;
        if (c == '}' || c == ']' || c == '>') --depth;
        // A bracket at depth 0 closes the call itself, and the result after it is left unread; a
        // deeper one just lowers the depth. `AT_FDCWD</x>, "/x/y", O_RDONLY) = 3` gives three
        // arguments.
        if (c == ')' && depth-- == 0) break;
        if (c == ',' && depth == 0) {
            arguments.emplace_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last argument has no comma behind it. The test keeps a call without arguments from
    // yielding an empty one.
    if (!Trim(current).empty()) arguments.emplace_back(Trim(current));
    return arguments;
}

bool IsPathArgument(const std::string& argument) { return argument.size() >= 2 && argument.front() == '"'; }

// "AT_FDCWD</home/user/build>" or "7</tmp/root/home>": the folder that a relative path starts from.
std::string FolderOf(const std::string& descriptor) {
    const std::size_t open = descriptor.find('<');
    // Takes off the '<' and the closing '>': "7</tmp/root>" has 12 characters with '<' at 1, which
    // leaves the 9 of "/tmp/root".
    return open == descriptor.npos ? "" : descriptor.substr(open + 1, descriptor.size() - open - 2);
}

// Every path that the call changes, made absolute.
std::vector<std::filesystem::path> ChangedPaths(const TracedCall& call) {
    const std::vector<std::string> arguments = Arguments(call.arguments);
    const bool opening = OpeningCalls.contains(call.name);
    if (opening) {
        // Searched in the whole argument text rather than in one argument, because openat2 carries
        // its flags inside a structure.
        static const char* const Writing[] = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"};
        if (std::ranges::none_of(Writing,
                                 [&](const char* flag) { return call.arguments.find(flag) != std::string::npos; }))
            return {};
    } else if (!ChangingCalls.contains(call.name)) {
        return {};
    }
    std::vector<std::filesystem::path> paths;
    // What a symbolic link points to is its content, not a place that is changed.
    const bool skipFirstPath = call.name == "symlink" || call.name == "symlinkat";
    bool skipped = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (!IsPathArgument(arguments[index])) continue;
        if (skipFirstPath && !skipped) {
            skipped = true;
            continue;
        }
        std::filesystem::path path = arguments[index].substr(1, arguments[index].size() - 2);
        // In the calls ending in "at" the descriptor stands right before its path. A relative path
        // without one stays relative, and so does not count as inside an absolute root.
        if (path.is_relative() && index > 0) path = FolderOf(arguments[index - 1]) / path;
        // Resolves the dots, or "/tmp/root/../x" would pass for a path inside "/tmp/root". This
        // works on the text alone and follows no symbolic links.
        paths.push_back(path.lexically_normal());
    }
    return paths;
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares whole components, so "/tmp/root2" is not inside "/tmp/root", while a folder is
    // inside itself. `folder` must not end in a slash, which would add an empty component that no
    // path inside it matches.
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The simulated board's serial ports are pseudo-terminals that it opens for itself.
bool IsPseudoTerminal(const std::filesystem::path& path) { return path == "/dev/ptmx" || IsInside(path, "/dev/pts"); }

// The lists hold the trace's lines as printed; `calls` lets the test tell a clean walk from a
// trace that recorded nothing.
struct TraceFindings {
    std::vector<std::string> programs;  // executed, other than the instrument
    std::vector<std::string> writesOutside;
    std::vector<std::string> systemChanges;
    int calls = 0;
};

// Sorts each traced call into at most one kind of finding. The log has to be complete, so the
// instrument must have stopped. A call that changes two places outside, such as a rename, is
// listed twice.
TraceFindings ReadTrace(const std::string& log, const std::string& program, const std::filesystem::path& root,
                        const std::set<std::filesystem::path>& allowed) {
    TraceFindings findings;
    std::ifstream file(log);
    bool instrumentStarted = false;
    // Split into whole names, since a search in the joined text would find "mount" within
    // "umount2".
    static const std::set<std::string> System = [] {
        std::set<std::string> names;
        for (const std::string_view name : Split(SystemCalls, ',')) names.emplace(name);
        return names;
    }();
    for (std::string line; std::getline(file, line);) {
        const auto call = ParseLine(line);
        if (!call) continue;
        ++findings.calls;
        if (call->name == "execve" || call->name == "execveat") {
            const bool isInstrument = call->arguments.starts_with("\"" + program + "\"");
            // The instrument's first start is allowed and sets the flag; a second start of it is a
            // finding. Another program is reported without touching the flag.
            if (!isInstrument || std::exchange(instrumentStarted, true)) findings.programs.push_back(line);
            continue;
        }
        if (System.contains(call->name)) {
            findings.systemChanges.push_back(line);
            continue;
        }
        for (const std::filesystem::path& path : ChangedPaths(*call)) {
            // `allowed` is matched path by path: a folder listed there does not cover what lies in
            // it.
            if (!IsInside(path, root) && !IsPseudoTerminal(path) && !allowed.contains(path))
                findings.writesOutside.push_back(line);
        }
    }
    return findings;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    // At most 20 lines, to keep a failure message readable.
    for (std::size_t i = 0; i < std::min<std::size_t>(lines.size(), 20); ++i) text += "  " + lines[i] + "\n";
    return text;
}

std::string MakeTemporaryFolder() {
    std::string path = std::filesystem::temp_directory_path() / "dso-trace-XXXXXX";
    // mkdtemp writes the folder's real name over the six X's, so it needs the string's own buffer.
    if (!::mkdtemp(path.data())) throw std::runtime_error("cannot make a temporary folder");
    return path;
}

TEST(Endurance, ATracedWalkStartsNoProgramAndWritesNothingOutsideItsRoot) {
    if (!std::filesystem::exists(Strace)) GTEST_SKIP() << "strace is not installed";
    // A trial run, as strace may be installed while the system forbids tracing, for instance in a
    // container.
    if (RunProgram({Strace, "-o", "/dev/null", "/bin/true"}).exitCode != 0) GTEST_SKIP() << "strace may not trace here";
    const std::string folder = MakeTemporaryFolder();
    const std::string log = folder + "/trace";
    const char* length = std::getenv("DSO_TRACED_WALK_EVENTS");
    // The seed is fixed, so walks differ in length alone. A length that is not a number reads as 0
    // and is raised to 1.
    const WalkSettings settings{.seed = 7, .events = length ? std::max(1, std::atoi(length)) : 1000, .checkEvery = 250};
    {
        // "-f" follows threads and child processes, whose calls would otherwise be missed, and
        // "-y" prints the descriptors' paths that FolderOf needs.
        Instrument scope(
            {.channels = 4,
             .wrapper = {Strace, "-f", "-qq", "-y", "-o", log, "-e", "trace=process,file," + SystemCalls}});
        Walk walk(scope, 4, settings.seed);
        walk.run(settings);
        EXPECT_TRUE(Answers(scope, walk.link.port())) << walk.history();
        scope.sim("screenshot " + scope.path("/walk-screen.png"));
        // Stopping comes before the reading, so that the log also holds the calls of the shutdown.
        EXPECT_EQ(scope.stop(), 0) << walk.history();

        const std::filesystem::path root = scope.path();
        const TraceFindings findings = ReadTrace(log, BuiltProgram("dso"), root, {});
        std::printf("%d calls traced\n", findings.calls);
        // An empty trace would pass the three checks below without showing anything.
        EXPECT_GT(findings.calls, 1000) << "the trace is nearly empty";
        EXPECT_TRUE(findings.programs.empty()) << "programs started:\n" << Lines(findings.programs);
        EXPECT_TRUE(findings.writesOutside.empty()) << "written outside " << root << ":\n"
                                                    << Lines(findings.writesOutside);
        EXPECT_TRUE(findings.systemChanges.empty()) << "the PC changed:\n" << Lines(findings.systemChanges);
    }
    // After a failure the trace stays for reading, as it does when DSO_KEEP_TRACE is set. The
    // block above has ended, so the instrument and the walk are gone by now.
    if (!testing::Test::HasFailure() && !std::getenv("DSO_KEEP_TRACE")) std::filesystem::remove_all(folder);
}

}  // namespace
