// Recovery copies: every draft with unsaved changes is written, within RECOVERY_DELAY of
// its first change not yet in a copy, to a file of its own in the recovery folder
// (base/program_folders.h), so that a program that ends without saving (killed, a crash,
// the power gone) loses at most that much; the next start offers the copies back.
//
// A copy is text: a header of key lines, the draft's pattern file as Save writes it (the
// reverse side travels in it), and a check:
//   Loomwright recovery copy 1        the format and its version
//   number N                          the draft's number in its program's order of making
//   file-name PATH                    fileName, bytes below 32 and % written as %XX
//   have-file-name 0|1                haveFileName
//   imported 0|1                      the imported mark
//   title TEXT                        the window's title, written as file-name is
//   stamp HEX                         the file stamp (file/file_stamp.h), byte by byte
//   pattern-file LENGTH               then LENGTH bytes of the pattern file
//   check HEX8                        FNV-1a of every byte before this line
// Each program holds a lock (flock) on "program-ID.lock" in the folder while it runs and
// names its copies "draft-ID-N.copy", ID being its start time and process; a copy whose
// program's lock is free is orphaned, and only orphans are offered.
#pragma once

#include "platform/types.h"

constexpr UINT RECOVERY_TIMER = 1;     // the draft window's timer that writes its copy
constexpr UINT RECOVERY_DELAY = 2000;  // milliseconds from a change to its copy

// A new draft window's number, the next of this program (WM_CREATE).
void NumberDraftWindow(HWND window);
// After each action of the weaver on a draft: a changed draft's copy is due, its timer
// started unless it runs already (a burst of changes costs one write); a draft as saved
// or read loses its copy.
void NoteDraftAction(HWND window);
// The timer's write (WM_TIMER): the changed draft's copy, unless the copy on disk is the
// same already. The first failure of a run shows one box; the program carries on.
void WriteRecoveryCopy(HWND window);
// Every changed draft's copy at once, the program ending without questions (a signal).
void WriteEveryRecoveryCopy();
// The draft goes (WM_DESTROY): its copy and its timer with it.
void DiscardRecoveryCopy(HWND window);
// At start-up, after the frame shows: the orphaned copies, offered back in one question.
// Yes opens each in its own draft window in the order the drafts were made and takes the
// copies over; No removes them; Cancel leaves them for the next start. A copy that cannot
// be read is named in one box and left. Returns the number of drafts recovered. A run
// begins here: the first failure to write a copy from now on shows its box.
int16_t OfferRecoveredDrafts();
// The program ends normally: its lock goes, with its file when no copy of it is left.
void EndRecoveryCopies();
// Copies are kept unless switched off (the benchmarks' floor: the program without them).
void KeepRecoveryCopies(bool keep);
