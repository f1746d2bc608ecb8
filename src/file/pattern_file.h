// The pattern file format: reader and writer.
#pragma once

#include <cstdio>

#include "model/weaving_data.h"

constexpr int32_t FILE_VERSION = 2;

// The stream open for reading or writing, or null.
extern FILE* patternFile;

// Writes the draft to its fileName through a temporary file renamed over the target;
// false (after telling the weaver) when nothing was written and the old file stands.
bool WritePatternFile(HWND window, WeavingData* data);
// Replaces the draft by its file; false (after telling the weaver) when the file could
// not be read, and then the draft is exactly as it was.
bool ReadPatternFile(HWND window, WeavingData* data);
void WriteNumber(int32_t value);
void WriteLine(const char* text);
int32_t ReadNumber();
// The message box for a failed file operation: reason, path and the system's error text.
void ReportPatternFileError(const char* reason, const char* path, int code);
