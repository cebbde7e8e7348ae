// File Utilities: the file browser. It is shown while its side menu is. UI thread only.
#pragma once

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

// The content of the current folder has changed, or the browser was painted over.
void Fm_RequestListRefresh();

// Closes it without going anywhere: the menus are being closed.
void Fm_CloseBrowser();
// Every UI turn: lists the folder again when asked to.
void Fm_ServiceFileBrowser();
