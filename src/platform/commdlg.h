// The common dialogs: open and save file names, colour choice.
#pragma once

#include "platform/types.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;  // pairs of terminated strings, ended by an empty one
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // in: the filter shown first (from 1); out: the one chosen
    char* lpstrFile;     // in: initial name; out: the chosen full path
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    // Added to a name typed without an extension; once a filter whose first pattern is
    // "*.ext" is chosen (or shown first by nFilterIndex), that ext instead.
    const char* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};

// Nonzero when the weaver chose OK; the path is then in lpstrFile. A path that does not
// fit in nMaxFile - 1 characters is refused with a message and never cut.
BOOL GetOpenFileName(OPENFILENAME* settings);
BOOL GetSaveFileName(OPENFILENAME* settings);

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;      // in with CC_RGBINIT: the initial colour; out: the choice
    COLORREF* lpCustColors;  // 16 colours, changed in place
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};

BOOL ChooseColor(CHOOSECOLOR* settings);
