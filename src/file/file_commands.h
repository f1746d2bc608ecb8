// Opening, saving, reverting and closing drafts, and the save questions.
#pragma once

#include "model/weaving_data.h"
#include "platform/commdlg.h"

void InitFileDialog(HWND owner, OPENFILENAME* settings);
void OpenDraftFile();
void SaveCommand(HWND window);
void SaveAsCommand(HWND window);
int16_t SaveDraft(HWND window, WeavingData* data, int16_t haveName);
int16_t AskToSave(HWND window, WeavingData* data, const char* verb);
void RevertDraft(HWND window);
void CloseDraftWindow(HWND window);
int16_t QueryCloseDraft(HWND window);
