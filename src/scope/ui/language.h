// The interface language: translation of texts, the languages on offer, and switching between them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "scope/core/system_settings.h"

// A text marked with N_, in the current language; the text itself when the catalogue does not have it. UI thread only.
std::string Translate(std::string_view english);

// The languages that the language list offers.
inline std::array<bool, LanguageCount> LanguageAvailable{true, true, true, true, true, true,
                                                         true, true, true, true, true, true};

int Menu_CountEnabledLanguages();
// The position of UiLanguage among them, counted over the languages up to it: -1 when none of those is offered.
int Menu_GetLanguagePosition();
Language Menu_GetEnabledLanguage(int n);  // the n-th offered, from 0; English when there is none

// The name of a language in that language.
const char* LanguageName(Language language);

// "de", "zh_TW": names its catalogue in data/po and its folder of help texts.
const char* LanguageCode(Language language);

// Installs the language's label and help pictures, switches to it and repaints the screen.
void Menu_ChangeLanguage(Language language);

// At start-up: unpacks the pictures of UiLanguage where they are missing, and loads its label files.
void Menu_PrepareLanguage();
