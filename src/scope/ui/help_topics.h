// The help texts and pictures in the instrument's storage. A topic is named by a code of four characters; its text is
// /home/dso/help_text/LANGUAGE/CODE.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/ui/help_page.h"

inline constexpr int HomeTopicNumber = 1;
inline constexpr int HelpTopicCount = 125;
inline constexpr std::size_t HelpTopicCodeLength = 4;
inline constexpr int NoTopic = -1;

// The number of the topic with that code, from 1 in the order of the topic table; NoTopic for a code it lacks.
int Help_TopicNumber(std::string_view code);
// The code of a topic number; empty for a number the table lacks.
std::string_view Help_TopicCode(int topic);

// In the current language, or else in English, and as it applies to this model. Empty when there is no such text.
std::optional<HelpText> Help_LoadTopic(std::string_view code);

// The lines under every page.
HelpText Help_LoadUsage();

// At each opening of the help: the texts are taken again for the model as it is now (its home and option pages).
void Help_ChooseModelTexts();

// The page counts from 0.
std::string Help_PicturePath(std::string_view code, int page);
