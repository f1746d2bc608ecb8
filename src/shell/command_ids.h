// Menu and accelerator command numbers, carried in wParam of WM_COMMAND.
#pragma once

#include "platform/types.h"

constexpr UINT IDM_SAVE = 1;
constexpr UINT IDM_SAVE_AS = 2;
constexpr UINT IDM_REVERT = 3;
constexpr UINT IDM_RESERVED = 4;
constexpr UINT IDM_PRINT = 5;
constexpr UINT IDM_EXIT = 6;
constexpr UINT IDM_DUPLICATE_THREADING = 7;
constexpr UINT IDM_DUPLICATE_PEDALLING = 8;
constexpr UINT IDM_CLEAR_THREADING = 9;
constexpr UINT IDM_CLEAR_TIEUP = 10;
constexpr UINT IDM_CLEAR_PEDALLING = 11;
constexpr UINT IDM_AUTO_REDRAW = 12;
constexpr UINT IDM_REDRAW_NOW = 13;
constexpr UINT IDM_LABEL_PARTS = 14;
constexpr UINT IDM_HELP_GENERAL = 15;
constexpr UINT IDM_HELP_THREADING = 16;
constexpr UINT IDM_HELP_TIEUP = 17;
constexpr UINT IDM_HELP_PEDALLING = 18;
constexpr UINT IDM_HELP_COLOURS = 19;
constexpr UINT IDM_NEW = 101;
constexpr UINT IDM_OPEN = 102;
constexpr UINT IDM_CLOSE = 103;
constexpr UINT IDM_REVERSE_SIDE = 104;
constexpr UINT IDM_ABOUT = 105;
constexpr UINT IDM_HELP_BLANK = 106;
constexpr UINT IDM_HELP_SAME_COLOUR = 107;
constexpr UINT IDM_HELP_PEDAL_ERROR = 108;
constexpr UINT IDM_DITHER = 109;
constexpr UINT IDM_CLOSE_ALL = 110;
constexpr UINT IDM_TILE = 111;
constexpr UINT IDM_CASCADE = 112;
constexpr UINT IDM_ARRANGE_ICONS = 113;
constexpr UINT IDM_EXPORT = 114;
constexpr UINT IDM_ZOOM_IN = 115;
constexpr UINT IDM_ZOOM_OUT = 116;
constexpr UINT IDM_ACTUAL_SIZE = 117;
constexpr UINT IDM_PRINT_SETUP = 118;
constexpr UINT IDM_LOOM_SIZE = 119;
// The File menu's recent files, most recent first: IDM_RECENT_FIRST .. + RECENT_FILES - 1
// (RECENT_FILES in file/recent_files.h).
constexpr UINT IDM_RECENT_FIRST = 120;
constexpr UINT IDM_HELP_KEYBOARD = 124;
constexpr UINT IDM_UNDO = 24321;
constexpr UINT IDM_CUT = 24322;
constexpr UINT IDM_COPY = 24323;
constexpr UINT IDM_PASTE = 24324;
constexpr UINT IDM_REDO = 24325;

// DefFrameProc serves the window list from this number up, so new commands must keep clear of the
// numbers open drafts can reach.
constexpr UINT FIRST_CHILD_ID = 200;

// The resources the shell asks for; the printing dialog's number is printing's own
// (PRINTING_DIALOG in print/printing.h).
constexpr int16_t MENU_RESOURCE = 1000;
// May equal MENU_RESOURCE, as resources are looked up by type and number together.
constexpr int16_t ACCELERATOR_RESOURCE = 1000;
constexpr int16_t PROGRAM_ICON = 1;
