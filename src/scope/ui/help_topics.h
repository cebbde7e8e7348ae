// The help texts and pictures in the instrument's storage. A topic is named by a code of four characters; its text is
// /home/dso/help_text/LANGUAGE/CODE.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/ui/help_page.h"

inline constexpr std::string_view HomeTopic = "HOME";

// In the current language, or else in English, and as it applies to this model. Empty when there is no such text.
std::optional<HelpText> Help_LoadTopic(std::string_view code);

// The lines under every page.
HelpText Help_LoadUsage();

// The page counts from 0.
std::string Help_PicturePath(std::string_view code, int page);
