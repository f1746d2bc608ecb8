// Starting and stopping the whole program in-process, for the benchmarks that run it.
#pragma once

#include "base/globals.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "shell/shell.h"

// The first start registers the program's classes; later starts run as a second copy.
inline HINSTANCE PreviousInstance()
{
    static bool registered = false;
    HINSTANCE previous = registered ? HINSTANCE(1) : HINSTANCE();
    registered = true;
    return previous;
}

inline void PumpProgram()
{
    testing_hooks::PumpProgramLoopUntilIdle(clientWindow, frameWindow, accelTable);
}

// The program started as WinMain starts it, pumped until its first draft is painted.
inline bool StartAndPaint()
{
    UseResourceTable(&programResources);
    if (!StartProgram(HINSTANCE(1), PreviousInstance(), SW_SHOWNORMAL)) return false;
    PumpProgram();
    return true;
}

inline void StopProgram()
{
    if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
    testing_hooks::PumpUntilIdle();
    testing_hooks::TakeQuitCode();
    frameWindow = nullptr;
    clientWindow = nullptr;
    accelTable = nullptr;
}
