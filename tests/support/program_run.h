// The built program run as a process with no display at all (one that opened it would
// fail): its exit code and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_bytes.h"

namespace test_support {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// arguments as a shell reads them (quote names yourself); prefix goes before the program,
// say "setpriv ..." to run it as another user.
inline ProgramRun RunProgram(const std::string& arguments, const std::string& prefix = "")
{
    const std::string out = std::filesystem::temp_directory_path() / "loomwright-run.out";
    const std::string err = std::filesystem::temp_directory_path() / "loomwright-run.err";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + prefix + " '" +
                                LOOM_BINARY_DIR "/loomwright' " + arguments + " >'" + out + "' 2>'" + err +
                                "' </dev/null";
    ProgramRun run;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

}  // namespace test_support
