// Inside the test library: its table for the layer's test seam, and the parts of the
// table each file of the library provides.
#pragma once

#include <string>

#include "platform/test_seam.h"

namespace testing_internal {

// Points the layer's seam at the library's table (from the start of the test program,
// and again by each hook that sets something, for programs started otherwise).
void InstallHooks();

// dialog_hooks.cpp
void DialogShown(platform::DialogKind kind, HWND owner, const std::string& text, const std::string& caption,
                 uint32_t style, uint32_t colour);
bool TakeAnswer(platform::DialogKind kind, platform::DialogAnswer* answer);
bool NextAnswerIs(platform::DialogKind kind);
void DialogOpen(QDialog* dialog, const std::string& name);

// settings_hooks.cpp
bool ProfileString(const std::string& section, const std::string& key, std::string* value);
bool TickCount(DWORD* ticks);
bool FailAllocation();
int PrinterWidth();
const char* PrintSystemLibrary();
int PrintSystemTime(int milliseconds);

}  // namespace testing_internal
