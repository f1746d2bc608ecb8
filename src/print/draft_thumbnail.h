// The draft's picture made small, as file managers show a file: Export's PNG scaled down
// to fit a square.
#pragma once

#include <memory>

#include "model/weaving_data.h"

// The thumbnail's size for a square of size x size pixels. At size and above the picture's
// width, each layout pixel is a square of the largest whole number of pixels that fits, up
// to Export's PICTURE_SCALE; below it the picture shrinks to fit, but never below one
// pixel for each cell of the grid, so a tiny thumbnail is larger than the square asked for.
void ThumbnailSize(const DraftLayout& layout, int32_t size, int16_t* width, int16_t* height);
// The thumbnail as PNG bytes in *png: whole squares as Export's PNG draws them, or each
// pixel the picture's pixel under its centre when shrunk. Its length, or 0 when there was
// no memory for it.
int32_t DraftThumbnailPng(const WeavingData* data, int32_t size, std::unique_ptr<uint8_t[]>* png);
