// The testing hooks for message boxes and dialogs: scripted answers taken first in,
// first out, the record of what each box showed, and the watchdog for boxes left open.
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/testing.h"
#include "platform/testing/hooks.h"

namespace {

// Keeps two lists that tests and the platform layer work on from opposite sides. Tests queue
// answers and read the records, while the layer, through the hook table, reports each box it shows
// and asks for the answer to it. An answer carries the kind of box it is meant for, and only the
// front of the queue is looked at, so a script must list its answers in the order the boxes open.
// Both lists and the watchdog's limit outlast a single box and stay until a test changes them.
std::deque<testing_hooks::DialogAnswer> scriptedAnswers;
std::vector<testing_hooks::DialogRecord> dialogRecords;
int watchdogMilliseconds = 0;

const char* KindName(testing_hooks::DialogKind kind)
{
    switch (kind) {
        case testing_hooks::DialogKind::MessageBox:
            return "message box";
        case testing_hooks::DialogKind::OpenFile:
            return "open file dialog";
        case testing_hooks::DialogKind::SaveFile:
            return "save file dialog";
        case testing_hooks::DialogKind::ChooseColour:
            return "colour dialog";
        case testing_hooks::DialogKind::Printing:
            return "printing dialog";
        case testing_hooks::DialogKind::SelectWindow:
            return "select window dialog";
        case testing_hooks::DialogKind::Dialog:
            return "dialog of the program's own";
    }
    return "dialog";
}

}  // namespace

namespace testing_internal {

bool TakeAnswer(platform::DialogKind kind, platform::DialogAnswer* answer)
{
    // With nothing scripted, *answer stays untouched and false tells the caller that no scripted
    // answer takes the place of the box.
    if (scriptedAnswers.empty()) return false;
    // A matching answer further back is not searched for: with an OpenFile answer queued before a
    // MessageBox one, a message box opening first ends the run here.
    if (scriptedAnswers.front().kind != kind) {
        std::fprintf(stderr, "A %s opened, but the next scripted answer is for a %s.\n", KindName(kind),
                     KindName(scriptedAnswers.front().kind));
        // abort() need not flush open streams, so the message is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
    *answer = scriptedAnswers.front();
    // Removed only after the copy, because front() refers to the element that goes away here.
    scriptedAnswers.pop_front();
    return true;
}

bool NextAnswerIs(platform::DialogKind kind)
{
    // The empty test must come first, since front() on an empty deque is undefined.
    return !scriptedAnswers.empty() && scriptedAnswers.front().kind == kind;
}

void DialogShown(platform::DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                 uint32_t style, uint32_t colour)
{
    // The values are given by position, so they must follow the field order of DialogRecord. The
    // texts are copied and outlive the caller's strings.
    testing_hooks::DialogRecord record{kind, owner, text, caption, style, colour};
    dialogRecords.push_back(record);
}

void DialogOpen(QDialog* dialog, const std::string& name)
{
    // The limit is looked at when the dialog opens, so one opened while it was 0 is never watched,
    // even if a limit is set later.
    if (watchdogMilliseconds <= 0 || !dialog) return;
    QPointer<QDialog> watched(dialog);
    // The dialog is also the timer's context, so destroying it cancels the call. The name is
    // captured by value because the caller's string may be gone when the timer fires.
    QTimer::singleShot(watchdogMilliseconds, dialog, [watched, name]() {
        if (!watched || !watched->isVisible()) return;
        std::fprintf(stderr, "Dialog \"%s\" was left open for %d ms; closing it.\n", name.c_str(),
                     watchdogMilliseconds);
        std::fflush(stderr);
        // Closes the dialog as a cancel would, which also ends a modal loop started with exec().
        watched->reject();
    });
}

}  // namespace testing_internal

namespace testing_hooks {

void ScriptAnswer(const DialogAnswer& answer)
{
    testing_internal::InstallHooks();
    scriptedAnswers.push_back(answer);
}

void AnswerMessageBox(int16_t result)
{
    DialogAnswer answer;
    answer.kind = DialogKind::MessageBox;
    answer.result = result;
    ScriptAnswer(answer);
}

void AnswerOpenFile(const std::string& path, bool readOnly)
{
    DialogAnswer answer;
    answer.kind = DialogKind::OpenFile;
    answer.result = 1;
    answer.path = path;
    answer.readOnly = readOnly;
    ScriptAnswer(answer);
}

void AnswerSaveFile(const std::string& path, uint32_t filterIndex)
{
    DialogAnswer answer;
    answer.kind = DialogKind::SaveFile;
    answer.result = 1;
    answer.path = path;
    answer.filterIndex = filterIndex;
    ScriptAnswer(answer);
}

void CancelFileDialog(DialogKind kind)
{
    // The caller names the kind, as open and save dialogs are cancelled alike: a zero result and
    // an empty path.
    DialogAnswer answer;
    answer.kind = kind;
    answer.result = 0;
    ScriptAnswer(answer);
}

void AnswerColour(uint32_t colour)
{
    DialogAnswer answer;
    answer.kind = DialogKind::ChooseColour;
    answer.result = 1;
    answer.colour = colour;
    ScriptAnswer(answer);
}

void CancelColour()
{
    DialogAnswer answer;
    answer.kind = DialogKind::ChooseColour;
    answer.result = 0;
    ScriptAnswer(answer);
}

void AnswerSelectWindow(int16_t line)
{
    DialogAnswer answer;
    answer.kind = DialogKind::SelectWindow;
    answer.result = line;
    ScriptAnswer(answer);
}

size_t PendingAnswers()
{
    return scriptedAnswers.size();
}
void ClearAnswers()
{
    scriptedAnswers.clear();
}

const std::vector<DialogRecord>& DialogsShown()
{
    // This is the live list, not a copy: another box shown may move its elements and
    // ClearDialogRecords empties it, so copy a record that must last longer.
    return dialogRecords;
}
void ClearDialogRecords()
{
    dialogRecords.clear();
}

void SetDialogWatchdog(int milliseconds)
{
    testing_internal::InstallHooks();
    watchdogMilliseconds = milliseconds;
}

}  // namespace testing_hooks
