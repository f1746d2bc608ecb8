// The one seam through which the test library (src/platform/testing/) takes over where
// a test must stand in for the weaver or the system: a table of hooks, null in the
// program. The layer consults it in a few places only: a box or dialog about to be
// shown, a setting read, the tick count, an allocation, a printer's width, the print
// system's library and its time limits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

class QDialog;

namespace platform {

// Printing: the modeless dialog CreateDialog makes; Dialog: one that DialogBox runs.
enum class DialogKind { MessageBox, OpenFile, SaveFile, ChooseColour, Printing, SelectWindow, Dialog };
// What a test answers in place of the weaver.
struct DialogAnswer {
    DialogKind kind = DialogKind::MessageBox;
    int16_t result = 0;        // message box: IDOK, IDYES, ...; Select Window: the line chosen,
                               // from 1 (0 cancels); Printing, Dialog: the button pressed;
                               // others: nonzero = OK
    std::string path;          // file dialogs
    bool readOnly = false;     // the Open dialog's "Read only" box
    uint32_t filterIndex = 0;  // file dialogs: the filter chosen (from 1); 0 keeps the first shown
    uint32_t colour = 0;       // ChooseColor: the chosen COLORREF
};

struct TestHooks {
    // A box or dialog is about to be shown with these texts.
    void (*dialogShown)(DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                        uint32_t style, uint32_t colour);
    // True, with *answer, when a scripted answer takes the place of the box.
    bool (*takeAnswer)(DialogKind kind, DialogAnswer* answer);
    // True when the next scripted answer is of this kind (nothing is taken).
    bool (*nextAnswerIs)(DialogKind kind);
    // The box or dialog is open now (its modal loop runs).
    void (*dialogOpen)(QDialog* dialog, const std::string& name);
    // True, with *value, when a test set this setting; section and key come case-folded.
    bool (*profileString)(const std::string& section, const std::string& key, std::string* value);
    // True, with *ticks, while a test holds the tick count still.
    bool (*tickCount)(DWORD* ticks);
    // True when this allocation is to fail.
    bool (*failAllocation)();
    // Printable width in device pixels of a new printer DC; 0 for the real one.
    int (*printerWidth)();
    // The print system's library file; null for the real one.
    const char* (*printSystemLibrary)();
    // The time limit of a print system call whose own limit is this, in milliseconds.
    int (*printSystemTime)(int milliseconds);
};

// Null in the program; the test library points it at its table.
extern TestHooks* testHooks;

}  // namespace platform
