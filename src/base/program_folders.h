// The folders the program keeps its own files in, after the desktop's base directories:
// settings under $XDG_CONFIG_HOME/loomwright (default ~/.config/loomwright), state under
// $XDG_STATE_HOME/loomwright (default ~/.local/state/loomwright), the recovery copies of
// unsaved drafts in its folder "recovery". A variable that is unset, empty or not an
// absolute path counts as unset, as the base directories ask.
#pragma once

#include <cstddef>

constexpr size_t FOLDER_PATH_SIZE = 4096;

// Each writes the folder's path (not made) into path; false when neither the variable nor
// HOME gives one, or it does not fit.
bool SettingsFolder(char* path, size_t size);
bool RecoveryFolder(char* path, size_t size);
