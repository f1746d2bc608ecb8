// The program's own settings file, relative to the user's settings folder
// ($XDG_CONFIG_HOME, else ~/.config), read and written with the private profile calls.
#pragma once

constexpr const char SETTINGS_FILE[] = "loomwright/loomwright.ini";
