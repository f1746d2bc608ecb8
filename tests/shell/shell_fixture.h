// The real program started as WinMain starts it, up to its message loop, for the shell
// tests; torn down again after each test so that no window is left for the next.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <vector>

#include "base/globals.h"
#include "base/settings.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "print/print_setup.h"
#include "shell/command_ids.h"
#include "shell/shell.h"

namespace shell_test {

// The program's windows come from the whole test run's one set of classes: the first
// start registers them, later starts behave as a second running copy.
inline HINSTANCE PreviousInstance()
{
    static bool registered = false;
    HINSTANCE previous = registered ? HINSTANCE(1) : HINSTANCE();
    registered = true;
    return previous;
}

class ShellTest : public ::testing::Test {
public:
    // Runs the program's own loop over everything queued, accelerators included.
    static void Pump() { testing_hooks::PumpProgramLoopUntilIdle(clientWindow, frameWindow, accelTable); }

protected:
    HINSTANCE savedInstance{};

    void SetUp() override
    {
        savedInstance = appInstance;
        UseResourceTable(&programResources);  // as the layer's main() does
        testing_hooks::ClearAnswers();
        testing_hooks::ClearDialogRecords();
        testing_hooks::TakeQuitCode();
        ASSERT_TRUE(StartProgram(HINSTANCE(1), PreviousInstance(), SW_SHOWNORMAL));
        Pump();
        testing_hooks::ClearDialogRecords();
    }

    void TearDown() override
    {
        testing_hooks::ClearAnswers();
        ForgetProgramSettings();
        if (IsWindow(frameWindow)) DestroyWindow(frameWindow);
        testing_hooks::PumpUntilIdle();
        testing_hooks::TakeQuitCode();
        frameWindow = nullptr;
        clientWindow = nullptr;
        accelTable = nullptr;
        appInstance = savedInstance;
        testing_hooks::ClearDialogRecords();
    }

    // The recent files and the print choice a test's saves and Print Setup left in the
    // settings go, so that the next test starts without them.
    static void ForgetProgramSettings()
    {
        char value[8];
        if (GetPrivateProfileString("Recent", "File1", "", value, sizeof value, SETTINGS_FILE) > 0)
            WritePrivateProfileString("Recent", nullptr, nullptr, SETTINGS_FILE);
        const bool chosen =
            GetPrivateProfileString("Print", "Queue", "", value, sizeof value, SETTINGS_FILE) > 0 ||
            GetPrivateProfileString("Print", "Orientation", "", value, sizeof value, SETTINGS_FILE) > 0;
        if (chosen) WritePrivateProfileString("Print", nullptr, nullptr, SETTINGS_FILE);
        ForgetPrintChoice();
    }

    static void Command(UINT command)
    {
        SendMessage(frameWindow, WM_COMMAND, command, 0);
        Pump();
    }

    // The draft windows in the MDI client, front first.
    static std::vector<HWND> Drafts()
    {
        std::vector<HWND> drafts;
        for (HWND child = GetWindow(clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (!GetWindow(child, GW_OWNER)) drafts.push_back(child);
        return drafts;
    }

    static HWND ActiveDraft()
    {
        return HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    }

    template <class F>
    static void WithDraft(HWND window, F action)
    {
        WeavingData* data = LockDraft(window);
        action(data);
        UnlockDraft(window);
    }

    static WeavingData Draft(HWND window)
    {
        WeavingData copy{};
        WithDraft(window, [&](WeavingData* data) { copy = *data; });
        return copy;
    }

    // Gives a draft a file name and unsaved changes, so that closing it asks about it.
    static void MarkChanged(HWND window, const char* fileName)
    {
        WithDraft(window, [&](WeavingData* data) {
            std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", fileName);
            data->haveFileName = 1;
            data->changed = 1;
        });
    }

    static HWND NewDraft()
    {
        Command(IDM_NEW);
        return ActiveDraft();
    }

    // Widens the frame and tiles the drafts, so that two drafts show whole side by side:
    // a draft the active one covers is not painted until it is uncovered.
    static void TileSideBySide()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top) && top->isVisible()) top->resize(1300, 600);
        Pump();
        SendMessage(clientWindow, WM_MDITILE, 0, 0);
        Pump();
    }
};

}  // namespace shell_test
