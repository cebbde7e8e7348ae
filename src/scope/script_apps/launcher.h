// The application launcher: the grid of the application list under side menu 74, its knob, and starting the
// selected application. UI thread only.
#pragma once

#include <cstdint>
#include <string_view>

// The services of a UI turn: the launcher is shown exactly while the application list is the current menu.
void App_LauncherShowIfMenu();
void App_LauncherHideIfLeft();
bool App_IsLauncherShown();

void App_LauncherDraw();
void App_LauncherKnob(int step);
// Select: the first press asks for confirmation, the second starts the selected application.
void App_LaunchSelected();
// 1 when the selected application is a script to run; 0 when a built-in one started or nothing applies.
int App_CheckStartable();
void App_StartBuiltIn(std::uint16_t appId);

// The help markup of the launcher, drawn from a line origin: "<L>" new line, "<C0>"/"<C1>" colours, "<X>" a small
// gap, "<E>" the end.
struct HelpTextStyle {
    int originY;
    int rise;  // rows between a line's position and its text
    std::uint32_t highlight;
};
void App_DrawHelpMarkup(std::string_view text, const HelpTextStyle& style);

void App_RegisterLauncherMenus();
