// The full-screen help: pages of hypertext, read with the VARIABLE knob and the Select key.
#pragma once

bool Help_IsOpen();
void Help_Open();  // at the topic of the current bottom menu
void Help_Close();
// Draws the page again in the next turn, over a window that was on top of it; nothing while the help is closed.
void Help_RequestPageRedraw();

void Help_KeyAction(int key);   // bottom soft keys: 1 home, 2 back, 7 exit
void Help_SelectLink();         // the Select key
void Help_StepLink(int value);  // the VARIABLE knob; a negative value moves forward

// Services of the UI turn: the first early, the second late.
void Help_ServiceClose();
void Help_Service();
