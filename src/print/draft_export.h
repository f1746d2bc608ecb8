// Exporting a draft to other programs and people: as a WIF file, as a PNG picture (the
// printed picture, each layout pixel a 4 x 4 square) or as a PDF page (what printing
// prints, on A4), without changing the draft.
#pragma once

#include <memory>

#include "model/weaving_data.h"
#include "platform/gdi.h"

// The filters of the Export dialog, in this order; nFilterIndex counts from 1.
constexpr int16_t EXPORT_WIF = 1;
constexpr int16_t EXPORT_PNG = 2;
constexpr int16_t EXPORT_PDF = 3;
constexpr int16_t PICTURE_SCALE = 4;  // a PNG's pixels for one layout pixel, each way

// The Export command: asks for a file and its type, then writes it. A name ending in
// .wif, .png or .pdf (any case) is written as that type; any other gets the chosen type's
// extension. The pattern file of an open draft is refused, and the dialog comes back.
void ExportDraftWindow(HWND window);
// Writes the draft to path as the type says, named after fileName (null: "Untitled");
// false after telling the weaver why not.
bool ExportDraft(const WeavingData* data, const char* fileName, const char* path, int16_t type);
// The PNG picture of the draft, as Export writes it: its length, with the bytes in *png,
// or 0 when there was no memory for it.
int32_t DraftPicturePng(const WeavingData* data, std::unique_ptr<uint8_t[]>* png);
// The picture drawn with each layout pixel a scale x scale square, on a bitmap of its own
// (the caller deletes it); none when there was no memory for it.
HBITMAP DraftPictureBitmap(const WeavingData* data, int16_t scale);
// The bitmap as PNG bytes in *png: their length, or 0 when it could not be written.
int32_t BitmapPng(HBITMAP bitmap, std::unique_ptr<uint8_t[]>* png);
