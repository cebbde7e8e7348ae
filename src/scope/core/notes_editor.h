// The project notes: six short texts, typed on a USB keyboard and saved beside every hardcopy. UI thread only.
#pragma once

#include <string_view>

inline bool NotesEditorOpenFlag = false;

void Key_NotesOpen();

// The editing keys. Each does nothing while the editor is closed.
void Key_NotesType(char character);
void Key_NotesBackspace();
void Key_NotesDelete();
void Key_NotesCursorLeft();
void Key_NotesCursorRight();
void Key_NotesNextField();
void Key_NotesPrevField();
void Key_NotesSave();

// Closes without saving, in the next close pass.
void Key_NotesCloseRequest();

// The editor's turns in the redraw dispatch: Escape among the closing steps, Service among the pop-up painters.
void Key_NotesEscape();
void Key_NotesService();

// Puts each shown channel's note beside its trace for a hardcopy, and takes them away again.
void Key_NotesShowOnTraces();
void Key_NotesHideFromTraces();

// Writes the notes as a text file beside a saved image; nothing for an empty path.
void Key_NotesWriteFile(std::string_view imagePath);
