// File Utilities: the file browser. It is shown while its side menu is. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scope/storage/files/file_names.h"

struct BrowserRequest {
    std::optional<FileKind> filter{};  // folders are always listed
    // Select on a file of that kind; without it setups and waveforms are recalled and pictures shown.
    std::function<void(const std::string& name)> pick{};
    // Whether its Go Back key leads back to the side menu that opened it, or closes the side menu; a pick goes back
    // there in either case.
    bool returns = true;
    // When the browser's side menu closes, by its Go Back, a pick or any other way, except into the keypad.
    std::function<void()> closed{};
};

// In place of the current side menu, to which a pick returns.
void Fm_OpenBrowser(BrowserRequest request = {});

// For a bottom key that opens the browser's side menu itself: every file, and nowhere to return to.
void Fm_PrepareFileUtilities();

bool Fm_IsBrowserOpen();

// The path of the picture under the cursor; nothing while the cursor is on no picture or the browser is closed.
std::optional<std::string> Fm_CursorPicturePath();

// How far a picture chosen in the browser has got: shown on the whole screen, or closed again.
enum class FmPreviewState : std::uint8_t { None = 0, FullImageShown = 1, FullImageClosed = 2 };

// The file manager's side of the picture popups. While the full picture is shown it takes the next key, and the list
// waits under it.
inline FmPreviewState FmPicturePreview = FmPreviewState::None;

// The content of the current folder has changed, or the browser was painted over.
void Fm_RequestListRefresh();

// Takes the list and its preview off the screen and leaves the browser open; the next list refresh brings them back.
void Fm_CloseWindows();

// Closes it without going anywhere: the menus are being closed.
void Fm_CloseBrowser();
// Every UI turn: lists the folder again when asked to.
void Fm_ServiceFileBrowser();
