// The last files opened or saved, most recent first, kept in the program's settings
// ([Recent] File1= .. File4=) so that programs running at once share them, and shown in
// the File menu before Exit.
#pragma once

#include "model/weaving_data.h"

constexpr int RECENT_FILES = 4;
// A menu label's characters of the path at most; a longer path loses its middle.
constexpr int RECENT_LABEL_CHARACTERS = 40;

struct RecentFiles {
    int count;
    char paths[RECENT_FILES][FILE_NAME_SIZE];
};

// The list as the settings hold it now.
void ReadRecentFiles(RecentFiles* files);
// Puts the path first, moving it up when it is there already, in one write of the settings.
void AddRecentFile(const char* path);
void ForgetRecentFile(const char* path);
// "&1 NAME" for entry number (from 1): NAME the path, its middle left out with "..." past
// RECENT_LABEL_CHARACTERS characters, each "&" doubled so that it shows.
void RecentFileLabel(int number, const char* path, char* label, int size);
// Shows the list in the menu: the entries before the item beforeId (Exit), as commands
// firstId and on, and a separator between them and that item; nothing when it is empty.
void ShowRecentFiles(HMENU menu, UINT firstId, UINT beforeId);
// Opens entry index (from 0) as File > Open would; a file that has gone gets its error
// box and leaves the list.
void OpenRecentFile(int index);
