// The waveform search on the instrument: running it on the records, its results on the screen, and the marks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

enum class MarkDirection { Previous, Next };

// At most this many marks of the user's.
inline constexpr int MaxMarks = 1000;

// Switches the search on or off; refused in segmented memory.
void Search_SetOn(bool on);

// Runs the search on the shown record now and shows what it found (UI thread).
void Search_Execute();
// The same, with the current mark forgotten.
void Search_Restart();
// Works the event positions out anew from the record's place on the screen.
void Search_UpdateBaseOffset();
// A new record arrived (any thread): the UI turn searches it.
void Search_BuildPeakTable();
// The acquisition thread shows a new trace of the spectrum view: one screen code a display point.
void Search_NoteSpectrum(std::span<const std::uint16_t> screen);
// Searches again when a record arrived or the record moved on the screen (UI thread, every turn).
void Search_ServiceEventTable();

// Follow a change of horizontal position (in display points) or of scale.
void Search_ShiftMarks(int points);
void Search_ScaleMarks(float factor);
void Search_EndNavigation();
// The zoom window moved, or its scale or the view changed: its events and marks follow.
void Search_FollowZoomWindow();

// Centres the next or previous event or mark.
void Search_GoToMark(MarkDirection direction);
// Sets a mark at the centre, or clears the one that is there.
void Search_ToggleMark();
// Marks of the FFT-peak search: the next or previous peak becomes the current one.
void Search_StepPeakMark(MarkDirection direction);

// The user's marks: at the centre, or one on every event; none.
void Search_CreateMark();
void Search_DeleteMark();
void Search_MarkAllEvents();
void Search_ClearMarks();

// The rows of the event table: the time of each event from the trigger, or the frequency and level of each peak.
struct EventTableRow {
    std::string place;
    std::string value;  // empty for a waveform event
};
std::vector<EventTableRow> Search_EventTableRows();

// A peak that the FFT-peak search found.
struct PeakEntry {
    double frequency;  // Hz
    float value;       // in the unit of the FFT
};

// The peaks as the remote list gives them: "No.,Frequency,Value;1,1.000000E+03,-2.500E+01;". A row that would take
// the list past LongestPeakList bytes is left out.
inline constexpr std::size_t LongestPeakList = 1'000'000;
std::string Search_FormatPeakList(std::span<const PeakEntry> peaks);
// The list of the peaks of the last search run.
std::string Search_BuildPeakList();

// Frequency and level of a peak found on the math FFT or on the spectrum view's trace, each level in its trace's unit;
// empty when there is no such peak.
std::pair<std::string, std::string> Search_FftMarkTexts(int mark);
std::pair<std::string, std::string> Search_SpecMarkTexts(int mark);

// Settings changed: the level texts and levels follow, and the results are void.
void Search_RefreshLevels();
void Search_RefreshSettingTexts();
void Search_NoteRollMode(bool rolling);

// The search menus, and those of segmented memory.
void Search_RegisterMenus();
// The number of events that the last search found, on key 7 of the searches with a time limit, in red.
struct MenuCanvas;
struct MenuValueSpot;
void Search_DrawEventCount(const MenuCanvas& key, const MenuValueSpot& at);
// The painter of the rows of the search type list: the type at list position `entry`, in its row of the open list.
void Menu_DrawSourceListImage(const MenuCanvas& row, int entry);
// The painter of the rows of the search source list: the source at list position `entry`, in its row of the open list.
void Trig_DrawSourceEntry2(const MenuCanvas& row, int entry);
