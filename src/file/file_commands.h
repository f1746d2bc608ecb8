// Opening, saving, reverting and closing drafts, and the save questions.
#pragma once

#include "file/wif_file.h"
#include "model/weaving_data.h"
#include "platform/commdlg.h"

void InitFileDialog(HWND owner, OPENFILENAME* settings);
// The file's name without its folder.
const char* NameOf(const char* path);
// path with its extension (none when the name has no dot after its first character)
// replaced by extension, into result (FILE_NAME_SIZE); false when it would not fit.
bool ReplaceExtension(const char* path, const char* extension, char* result);
void OpenDraftFile();
// Opens the pattern file at path in a new draft window, or imports it when it is a WIF
// file; none when it could not be read or was refused (the weaver has been told why) or
// no window could be made.
HWND OpenDraftPath(const char* path, int16_t haveFileName);
// Reads the file at path as OpenDraftPath does, into *data and without a window: a pattern
// file named by path, or a WIF file imported (named as an import proposes, its
// adjustments in import->notes). False, after telling the weaver why, when it could not
// be read or was refused.
bool ReadDraftPath(const char* path, WeavingData* data, WifImport* import);
void SaveCommand(HWND window);
void SaveAsCommand(HWND window);
int16_t SaveDraft(HWND window, WeavingData* data, int16_t haveName);
int16_t AskToSave(HWND window, WeavingData* data, const char* verb);
void RevertDraft(HWND window);
void CloseDraftWindow(HWND window);
int16_t QueryCloseDraft(HWND window);
