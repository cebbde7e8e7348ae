// The runner thread starts one interpreter at a time, as a child with its words and no shell, and keeps its id: a
// stop ends that child and nothing else.
#include "scope/script_apps/py_runner.h"

#include <mutex>

#include "platform/board/board.h"
#include "platform/board/devices.h"
#include "platform/board/panel.h"
#include "platform/clock.h"
#include "platform/kit/kit.h"
#include "platform/log.h"
#include "platform/programs.h"
#include "platform/threads.h"
#include "scope/core/key_handler.h"
#include "scope/core/system_settings.h"
#include "scope/display/redraw.h"
#include "scope/script/lua_thread.h"
#include "scope/script_apps/launcher.h"
#include "scope/script_apps/py_draw.h"
#include "scope/seams/script_hooks.h"
#include "scope/ui/menu.h"
#include "scope/ui/menu_state.h"

namespace {

using namespace std::chrono_literals;

constexpr auto DisabledPause = 1ms;
constexpr std::size_t RunnerStackBytes = 1 << 16;

std::mutex Lock;  // the queued script, the child's id, and the run bit
std::string QueuedScript;
bool QueuedDirect = false;
int QueuedPort = 0;  // of the socket that the script talks to
int ChildId = 0;
bool MenusClosedForStart = false;  // UI thread

bool RunnerEnabled() { return SystemSettings.socketServerOn != 0; }

// Starts the queued script and waits for its end.
void RunQueued() {
    std::string script;
    int port = 0;
    {
        const std::scoped_lock lock(Lock);
        if (!PyRequests.take(PyRequest::Run)) return;
        script = QueuedScript;
        port = QueuedPort;
    }
    std::vector<std::string> words = platform::PythonInterpreter();
    const auto path = platform::PcPathOf(script);
    if (words.empty() || !path) {
        platform::Log("python: cannot start %s", script.c_str());
        return;
    }
    // The script's own words: its path, and the port of the instrument's socket.
    words.push_back(*path);
    words.push_back(std::to_string(port));
    const auto id = platform::StartProgram(words);
    if (!id) {
        platform::Log("python: %s does not start", words.front().c_str());
        return;
    }
    {
        const std::scoped_lock lock(Lock);
        ChildId = *id;
    }
    platform::WaitForProgramEnd(*id);
    const std::scoped_lock lock(Lock);
    ChildId = 0;
}

}  // namespace

void App_PyRunner() {
    for (;;) {
        PyRequests.wait(PyRequest::Run);
        if (RunnerEnabled() && App_PyRunningPid() == 0) {
            RunQueued();
        } else {
            // A run that was asked for just before the socket server went off waits for it to come on again.
            platform::Sleep(DisabledPause);
        }
    }
}

void App_LeaveScriptScreen() {
    if (PyScriptHoldsScreen.exchange(0) != ScreenHeldByScript) return;
    MenuState.applicationKeyMenu = BottomMenu::Applications;
    Menu_RequestListClose();
    // The bus key, as the start pressed it: it closes the decoder's bus menu and switches bus B2 off with it.
    Key_Process(Key::Bus2, 0, KeyOrigin::Emulated);
    App_ReturnToLauncher();
}

void App_LeaveScriptMenus() {
    const bool running = App_PyRunningPid() != 0 || PyAppDrawSwitch != 0;
    App_LeaveScriptScreen();
    if (running) App_PyRequestStop();
}

bool App_HoldsScreen() { return PyScriptHoldsScreen == ScreenHeldByScript || AppStateCopy != 0; }

void App_PyQueueScript(std::string_view file, bool direct) {
    {
        const std::scoped_lock lock(Lock);
        QueuedScript = file;
        QueuedDirect = direct;
    }
    PyRequests.raise(PyRequest::Start | PyRequest::CloseAll);
}

void App_PyRequestStop() {
    PyRequests.raise(PyRequest::Stop | PyRequest::CloseAll);
    PyAppDrawSwitch = 0;
    {
        const std::scoped_lock lock(Lock);
        QueuedDirect = false;
    }
    Disp_RequestAllPanelsPaint();
}

void App_PyStopOnClientEnd() { PyRequests.raise(PyRequest::Stop); }

int App_PyRunningPid() {
    const std::scoped_lock lock(Lock);
    return ChildId;
}

int App_PyKillScript() {
    const int id = App_PyRunningPid();
    if (id != 0) platform::EndProgram(id);
    return id;
}

namespace {

// The touches of the screen since the last turn press the buttons under them.
void TakeTouches() {
    constexpr int MostTouchesPerTurn = 16;
    platform::Device* panel = platform::OpenDevice(platform::IoFpgaDevice);
    for (int touch = 0; panel && touch < MostTouchesPerTurn; ++touch) {
        platform::TouchWord word;
        if (panel->requestWith(platform::ReadTouchRequest, word) != 0 || !word.touched) return;
        Py_PressButtonAt(word.x, word.y);
    }
}

}  // namespace

void App_PyServiceRequests() {
    TakeTouches();
    if (PyRequests.take(PyRequest::CloseAll)) {
        App_PyDestroyWindows();
        PyRequests.clear(PyRequest::Draw);
    }
    if (PyRequests.take(PyRequest::CloseWindow)) App_PyDestroyWindows();
    if (PyRequests.take(PyRequest::ClearDrawing)) App_PyClearDrawing(true);
    if (PyRequests.test(PyRequest::Start)) {
        if (App_PyRunningPid() != 0) {
            PyRequests.raise(PyRequest::Stop);
        } else {
            // Once for a start, even while it waits for the socket server; the CAN FD decoder keeps its bus menu.
            const bool decoderMenu = MenuState.pendingBottom == BottomMenu::Bus2Script;
            if (!std::exchange(MenusClosedForStart, true) && !decoderMenu) Menu_CloseAll();
            if (RunnerEnabled()) {
                MenusClosedForStart = false;
                const std::scoped_lock lock(Lock);
                QueuedPort = SystemSettings.socketPort;
                PyRequests.clear(PyRequest::Start);
                PyRequests.raise(PyRequest::Run);
            }
        }
    }
    if (PyRequests.take(PyRequest::Draw) && Py_WindowExists(PyDrawRecord.window)) {
        App_PyClearDrawing(false);
        App_PyRender();
    }
    if (PyRequests.take(PyRequest::DeleteButton)) {
        PyButton& button = PyDrawRecord.buttons[PyDrawRecord.selectedButton];
        GrDestroyWindow(button.window);
        button = {};
    }
    if (PyRequests.take(PyRequest::Stop) && App_PyRunningPid() != 0) {
        App_LeaveScriptScreen();
        App_PyKillScript();
    }
}

void App_StopScriptOnPanelKey() {
    // The menus of a script that holds the screen are its own: their keys work it, and Go Back ends it.
    if (PyScriptHoldsScreen == ScreenHeldByScript) return;
    if (App_PyRunningPid() != 0 || PyAppDrawSwitch || Py_WindowExists(PyDrawRecord.window)) App_PyRequestStop();
}

bool App_PyStartRunner() { return platform::StartThread("PyRunner", App_PyRunner, {.stackBytes = RunnerStackBytes}); }
