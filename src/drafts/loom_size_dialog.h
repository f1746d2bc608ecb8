// The Loom Size dialog: how many shafts and pedals a draft's loom has, each chosen by
// the weaver as a whole number from 2 to 32.
#pragma once

#include "base/loom_sizes.h"
#include "platform/types.h"

// The dialog's resource number and its edits.
constexpr int16_t LOOM_SIZE_DIALOG = 103;
constexpr int16_t IDC_SHAFTS = 1011;
constexpr int16_t IDC_PEDALS = 1012;

// Shows the dialog modally over the owner with the counts given. OK with the shafts from
// MIN_LOOM_SIZE to MAX_SHAFTS and the pedals from MIN_LOOM_SIZE to MAX_PEDALS writes them back and answers
// true, also when they are unchanged; any other count is refused with a box and the dialog stays open.
// Cancel, Esc or closing answers false and leaves the counts alone.
bool AskLoomSize(HWND owner, int16_t* shafts, int16_t* pedals);
BOOL LoomSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Options > Loom size: asks the size, then, when shafts or pedals in use would go, asks
// whether to clear them, and changes the draft's loom (one undo step, recorded by the
// command's routing).
void LoomSizeCommand(HWND window);
