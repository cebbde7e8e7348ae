// The archives of a language's label pictures and help pictures. A language need not have either.
#pragma once

#include <string>

#include "scope/core/system_settings.h"

inline constexpr const char* LabelFolder = "/home/dso/menu/common";
std::string HelpPictureFolder(Language language);

// Each unpacks aside and swaps on success, so a missing or damaged archive costs nothing. True when it was installed.
bool Menu_UnpackMenuBitmaps(Language language);
bool Help_InstallLanguagePack(Language language);

// False when LabelFolder holds the archive of another language.
bool Menu_LabelFolderSuits(Language language);
