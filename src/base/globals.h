// Program-wide values set at start-up and read by every subsystem.
#pragma once

#include "platform/types.h"

constexpr int APP_TITLE_SIZE = 64;

extern HINSTANCE appInstance;
extern char appTitle[APP_TITLE_SIZE];  // "Loomwright"
extern HWND frameWindow;
extern HWND clientWindow;
