// The program's settings file, read and written with GetPrivateProfileString and its
// kin; a relative name is taken from the user's settings folder.
#pragma once

constexpr const char SETTINGS_FILE[] = "loomwright/loomwright.ini";
