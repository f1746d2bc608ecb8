// Whole drafts through the system clipboard: Copy and Paste. Copy puts the picture on
// the clipboard too, so it lives with the exports.
#pragma once

#include "platform/types.h"

// The private clipboard format: the pattern file's bytes.
constexpr char DRAFT_CLIPBOARD_FORMAT[] = "application/x-loomwright";
// A text (or any form) larger than this is no draft, and is not read.
constexpr long PASTE_LIMIT = 1L << 20;

// The picture's format: the PNG export's bytes, an image for any program.
constexpr char PICTURE_CLIPBOARD_FORMAT[] = "image/png";

UINT DraftClipboardFormat();
UINT PictureClipboardFormat();
// Puts the draft on the clipboard; the draft does not change. Its forms are offered and
// each made when a program asks for it (RenderClipboardFormat), of the draft as copied.
void CopyDraft(HWND window);
// The frame's WM_RENDERFORMAT: puts one form of the copied draft on the clipboard.
void RenderClipboardFormat(UINT format);
// The frame's WM_DESTROYCLIPBOARD: the clipboard no longer holds the copy.
void ForgetCopiedDraft();
// Replaces the draft's content with the clipboard's draft as one undoable step; with no
// window, a new untitled draft holds it. With neither form on the clipboard it does
// nothing.
void PasteDraft(HWND window);
// Whether Paste is offered: the clipboard holds text or the private format (asked of the
// clipboard: another program that does not answer within 1 s holds nothing).
bool ClipboardHoldsDraft();
