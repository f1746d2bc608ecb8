// The test seam: null in the program, so each call below does nothing there.
#include "platform/test_seam.h"

#include "platform/ui_internal.h"

namespace platform {

// Callers test both this pointer and the single hook, so a test may set just the hooks it needs.
TestHooks* testHooks = nullptr;

// False tells the caller to go on and show its real dialog, as SelectWindowFromList does.
bool TakeScriptedAnswer(DialogKind kind, DialogAnswer* answer)
{
    const TestHooks* hooks = testHooks;
    return hooks && hooks->takeAnswer && hooks->takeAnswer(kind, answer);
}

bool NextAnswerIs(DialogKind kind)
{
    const TestHooks* hooks = testHooks;
    return hooks && hooks->nextAnswerIs && hooks->nextAnswerIs(kind);
}

void RecordDialog(DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                  uint32_t style, uint32_t colour)
{
    const TestHooks* hooks = testHooks;
    if (hooks && hooks->dialogShown) hooks->dialogShown(kind, owner, text, caption, style, colour);
}

// SelectWindowFromList calls this before RunModal, so the hook gets the dialog before its modal
// loop starts.
void WatchDialog(QDialog* dialog, const std::string& name)
{
    const TestHooks* hooks = testHooks;
    if (hooks && hooks->dialogOpen) hooks->dialogOpen(dialog, name);
}

}  // namespace platform
