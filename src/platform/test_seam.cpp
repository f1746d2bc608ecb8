// The test seam: null in the program, so each call below does nothing there.
#include "platform/test_seam.h"

#include "platform/ui_internal.h"

namespace platform {

// Holds the hook table pointer and the wrappers through which dialog code calls it. Each wrapper
// checks both the table and its own entry, so a table may fill in only some hooks.
TestHooks* testHooks = nullptr;

}  // namespace platform

namespace platform_ui {

bool TakeScriptedAnswer(platform::DialogKind kind, platform::DialogAnswer* answer)
{
    const platform::TestHooks* hooks = platform::testHooks;
    // False tells the caller to go on with the real dialog; without a hook, *answer is left
    // untouched.
    return hooks && hooks->takeAnswer && hooks->takeAnswer(kind, answer);
}

bool NextAnswerIs(platform::DialogKind kind)
{
    const platform::TestHooks* hooks = platform::testHooks;
    // Only asks about the kind; taking the answer is left to TakeScriptedAnswer.
    return hooks && hooks->nextAnswerIs && hooks->nextAnswerIs(kind);
}

void RecordDialog(platform::DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                  uint32_t style, uint32_t colour)
{
    const platform::TestHooks* hooks = platform::testHooks;
    if (hooks && hooks->dialogShown) hooks->dialogShown(kind, owner, text, caption, style, colour);
}

void WatchDialog(QDialog* dialog, const std::string& name)
{
    const platform::TestHooks* hooks = platform::testHooks;
    if (hooks && hooks->dialogOpen) hooks->dialogOpen(dialog, name);
}

}  // namespace platform_ui
