// Drafts converted from the command line, with no window and no display: --export and
// --thumbnail.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Carries out the conversion request (EXPORT_DRAFT or MAKE_THUMBNAIL) on its operands,
// split one after another: OUT FILE, or SIZE FILE OUT. Reads FILE as File > Open does and
// writes OUT exactly as File > Export (or Save As, for a pattern file) writes it. Prints
// nothing on success but an import's adjustments, which go to standard error; a failure's
// reason goes there too. Returns the exit code: 0, 1 when it failed, 2 for operands that
// are not right.
int16_t ConvertDraftFile(HINSTANCE instance, int16_t request, const char* operands);
