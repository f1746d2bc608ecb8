// Device contexts, brushes, drawing, printer device contexts, mapping and escapes.
#pragma once

#include "platform/types.h"

// ---- Objects ---------------------------------------------------------------------
constexpr int16_t WHITE_BRUSH = 0;
constexpr int16_t LTGRAY_BRUSH = 1;
constexpr int16_t GRAY_BRUSH = 2;
constexpr int16_t DKGRAY_BRUSH = 3;
constexpr int16_t BLACK_BRUSH = 4;
constexpr int16_t NULL_BRUSH = 5;
constexpr int16_t SYSTEM_FONT = 13;

// A solid brush of a plain (top byte 0) or palette-relative (top byte 2) colour.
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int16_t object);
// Returns the object of the same kind that was selected before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Stock objects are never deleted; returns 0 for them and for unknown handles.
BOOL DeleteObject(HGDIOBJ object);

// ---- Drawing -------------------------------------------------------------------------
// Fills left..right-1, top..bottom-1 in logical coordinates.
int16_t FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel (one logical unit) outline along the inside edges.
int16_t FrameRect(HDC dc, const RECT* rect, HBRUSH brush);

// The focus rectangle: every other pixel of a one-pixel outline along the inside edges
// inverted, in a checkerboard of the device's pixels, so that drawing it twice takes it
// away again.
void DrawFocusRect(HDC dc, const RECT* rect);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
// count -1: the text up to its terminating zero. Returns the text's height. With
// DT_CALCRECT nothing is drawn: the rectangle's right and bottom are moved so that it
// just holds the text (one line with DT_SINGLELINE), in logical units.
int16_t DrawText(HDC dc, const char* text, int16_t count, RECT* rect, UINT format);

// Whether any part of the rectangle lies in the DC's clipping region.
BOOL RectVisible(HDC dc, const RECT* rect);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
constexpr int16_t TRANSPARENT = 1;
constexpr int16_t OPAQUE = 2;
int16_t SetBkMode(HDC dc, int16_t mode);

// ---- Memory device contexts and bitmaps --------------------------------------------------
using HBITMAP = HGDIOBJ;  // bitmaps are GDI objects, selected into a memory DC
// A DC that draws on the bitmap selected into it (nothing until one is: SelectObject of
// its first bitmap returns none); DeleteDC ends it. dc is ignored: every memory DC draws
// in the screen's colours.
HDC CreateCompatibleDC(HDC dc);
// A bitmap of width x height pixels in 24-bit colour, all black, for any DC (unlike
// Windows, never monochrome). DeleteObject refuses it while a DC has it selected.
HBITMAP CreateCompatibleBitmap(HDC dc, int16_t width, int16_t height);
// Loomwright's own extension: the bitmap as a PNG file of 8-bit RGB. Writes it into
// buffer when it fits in size bytes (buffer may be null to ask); returns its length, or
// 0 when the bitmap cannot be written.
int32_t WriteBitmapPng(HBITMAP bitmap, uint8_t* buffer, int32_t size);
// The same PNG file, encoded once, in a new moveable global block (GlobalSize its
// length) for the caller to free; none when the bitmap cannot be written.
HGLOBAL BitmapPngBlock(HBITMAP bitmap);

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies the source rectangle of one memory DC's bitmap into the destination rectangle of
// another's, stretched or shrunk pixel by pixel as COLORONCOLOR does: each destination
// pixel takes the source pixel under its centre. Coordinates are device pixels (neither
// mapping mode applies); only SRCCOPY. False when either DC has no bitmap.
BOOL StretchBlt(HDC destination, int16_t x, int16_t y, int16_t width, int16_t height, HDC source,
                int16_t sourceX, int16_t sourceY, int16_t sourceWidth, int16_t sourceHeight, DWORD rop);

// ---- Printer device contexts -----------------------------------------------------------
// The job's paper and orientation, as CreateDC, DeviceCapabilities and DocumentProperties
// take them; the paper is named as DC_PAPERNAMES names it (the print system's own name,
// as it shows it), so that a choice kept in a file outlives the order of the list.
constexpr int CCHDEVICENAME = 32;
constexpr int CCHPAPERNAME = 64;
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_FORMNAME = 0x00010000;
constexpr int16_t DMORIENT_PORTRAIT = 1;
constexpr int16_t DMORIENT_LANDSCAPE = 2;
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    DWORD dmFields;
    int16_t dmOrientation;
    char dmFormName[CCHPAPERNAME];
};

// driver "CUPS": device names a CUPS queue. driver "FILE": port is the output path.
// driver "MEMORY" (Loomwright's own): the page of a file, kept in memory as a PDF.
// initData, when given, chooses the paper (DM_FORMNAME: the queue's default when it does
// not offer one of that name) and the orientation (DM_ORIENTATION); HORZRES and VERTRES
// follow the orientation. None when the queue is not there or not accepting jobs, or
// the print system does not answer: GetPrintError says which.
HDC CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* initData);
BOOL DeleteDC(HDC dc);
// Loomwright's own extension: the PDF of the last document a "MEMORY" printer DC ended
// well. Copies it into buffer when it fits in size bytes (buffer may be null to ask);
// returns its length, or 0 when there is none.
uint32_t GetDocumentBits(HDC dc, uint32_t size, uint8_t* buffer);

// What a CUPS queue (device) offers. DC_PAPERNAMES: the names of its papers, each in
// CCHPAPERNAME characters ending in a zero, into output (null to count them); returns
// their number, -1 when the queue cannot be asked (GetPrintError says why).
constexpr WORD DC_PAPERNAMES = 16;
int32_t DeviceCapabilities(const char* device, const char* port, WORD capability, char* output,
                           const DEVMODE* devMode);
// DM_OUT_BUFFER: the queue's own defaults into output (its default paper, portrait).
// There are no printer handles here: the queue is named by device. IDOK, or -1 when the
// queue cannot be asked.
constexpr DWORD DM_OUT_BUFFER = 2;
int32_t DocumentProperties(HWND window, const char* device, DEVMODE* output, const DEVMODE* input,
                           DWORD mode);

// Loomwright's own extension: why the last printer operation failed (making a printer
// DC, handing its job over, listing the queues or asking one). PRERR_REFUSED copies the
// print system's own words into words, which may be null.
constexpr int16_t PRERR_NONE = 0;
constexpr int16_t PRERR_NO_ANSWER = 1;      // the print server did not answer in time
constexpr int16_t PRERR_NOT_FOUND = 2;      // no such queue, or no default one
constexpr int16_t PRERR_NOT_ACCEPTING = 3;  // the queue is not accepting jobs
constexpr int16_t PRERR_REFUSED = 4;        // refused, in the print system's words
constexpr int16_t PRERR_NO_SYSTEM = 5;      // there is no print system (libcups is missing)
int16_t GetPrintError(char* words, int16_t size);

constexpr int16_t HORZRES = 8;
constexpr int16_t VERTRES = 10;
constexpr int16_t LOGPIXELSX = 88;
constexpr int16_t LOGPIXELSY = 90;
int16_t GetDeviceCaps(HDC dc, int16_t index);

constexpr int16_t MM_TEXT = 1;
constexpr int16_t MM_ANISOTROPIC = 8;
int16_t SetMapMode(HDC dc, int16_t mode);
DWORD SetWindowExt(HDC dc, int16_t x, int16_t y);
DWORD SetViewportExt(HDC dc, int16_t x, int16_t y);

constexpr int16_t ABORTDOC = 2;
constexpr int16_t SETABORTPROC = 9;
constexpr int16_t STARTDOC = 10;
constexpr int16_t ENDDOC = 11;
// SETABORTPROC takes the ABORTPROC as input; STARTDOC the job name. Returns > 0 on
// success, 0 or below on failure.
int16_t Escape(HDC dc, int16_t escape, int16_t count, const void* input, void* output);
