/*
 * Gives the program-wide values their one definition; only the title is filled here.
 */
#include "base/globals.h"

HINSTANCE appInstance;
char appTitle[APP_TITLE_SIZE] = "Loomwright";
HWND frameWindow;
HWND clientWindow;
