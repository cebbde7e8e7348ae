// A fresh root folder for the platform's files, gone again at the end of a test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/files.h"

class TemporaryRoot {
public:
    TemporaryRoot() : outside_(std::filesystem::temp_directory_path() / "dso-unit-XXXXXX") {
        if (!::mkdtemp(outside_.data()) || !platform::SetRoot(path())) throw std::runtime_error("no temporary root");
    }
    ~TemporaryRoot() { std::filesystem::remove_all(outside_); }

    // The PC's path of one of the instrument's paths.
    std::string path(const std::string& instrumentPath = "") const { return outside_ + "/root" + instrumentPath; }
    // The folder that holds the root.
    const std::string& outside() const { return outside_; }

private:
    std::string outside_;
};
