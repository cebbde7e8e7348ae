// Brings the hardware into line with the settings records after they were replaced wholesale. UI thread only; most
// steps wait for a settings pass of the acquisition thread.
#pragma once

// Display mode, channels, timebase, layers, trigger, run state and options, in that order.
void Sys_ApplyAllSettings();

void Sys_ReapplyDisplayMode();

// Every channel's front end. Switches off the channels that this model lacks.
void Sys_ReapplyChannels();

// Forgets the saved positions and sets scale and position of every window.
void Sys_ReapplyHorizontal();

void Sys_ReapplyRefLayers();
void Sys_ReapplyMathLayer();

// The main trigger's sweep mode, sources, coupling and slope.
void Sys_ReapplyTriggerShadows();
