// A window class whose procedure records every message and lets a test answer some of
// them; windows made by the fixture are destroyed after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace platform_test {

struct SeenMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The list lives inside the function, so every source file that includes this header shares one
// list, built on first use. The window procedure and the tests reach the same object through it.
inline std::vector<SeenMessage>& Seen()
{
    static std::vector<SeenMessage> seen;
    return seen;
}

// Returns true when it answered the message (its result in *result).
using Answer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;
inline Answer& CurrentAnswer()
{
    // Empty between tests, which means that every message gets the default handling.
    static Answer answer;
    return answer;
}

// The message is recorded before anyone answers it, so an answered message is counted too, and
// messages sent while this one is handled come after it in the list.
inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Seen().push_back({window, message, wParam, lParam});
    LRESULT result = 0;
    // The first test is needed because calling an empty std::function throws. An answer that
    // returns false lets the message go on to DefWindowProc, even if it has written to result.
    if (CurrentAnswer() && CurrentAnswer()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProc(window, message, wParam, lParam);
}

constexpr const char* WHITE_CLASS = "PlatformTestWhite";  // white background, 4 extra bytes
constexpr const char* BLACK_CLASS = "PlatformTestBlack";  // black background

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs for each test, but a class name can be registered once per process, so the
        // flag outlives the fixture object.
        static bool registered = false;
        if (!registered) {
            WNDCLASS windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = RecordingProc;
            windowClass.cbWndExtra = 4;
            windowClass.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
            windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
            windowClass.lpszClassName = WHITE_CLASS;
            ASSERT_TRUE(RegisterClass(&windowClass));
            windowClass.hbrBackground = GetStockObject(BLACK_BRUSH);
            windowClass.lpszClassName = BLACK_CLASS;
            ASSERT_TRUE(RegisterClass(&windowClass));
            registered = true;
        }
        Seen().clear();
        CurrentAnswer() = nullptr;
    }

    void TearDown() override
    {
        // The answer goes before the windows do: it may hold references to locals of the test
        // body, which has ended, and DestroyWindow sends more messages.
        CurrentAnswer() = nullptr;
        // A test may have destroyed its windows already, hence the IsWindow check.
        for (HWND window : made_)
            if (IsWindow(window)) DestroyWindow(window);
        testing_hooks::PumpUntilIdle();
        Seen().clear();
    }

    // A shown top-level window, pumped until its first paint is done.
    HWND MakeShownWindow(const char* className = WHITE_CLASS, int width = 240, int height = 180)
    {
        HWND window = CreateWindow(className, "Test", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int16_t>(width),
                                   static_cast<int16_t>(height), HWND(), HMENU(), HINSTANCE(), nullptr);
        EXPECT_TRUE(window);
        // Listed before the window is shown, so TearDown finds it whatever the rest of the test
        // does.
        made_.push_back(window);
        ShowWindow(window, SW_SHOWNORMAL);
        testing_hooks::PumpUntilIdle();
        // Forgets the messages of creation and first paint, so a test counts from zero.
        Seen().clear();
        return window;
    }

    // The child is not put in made_: it is destroyed along with its parent.
    HWND MakeChild(HWND parent, int x, int y, int width, int height)
    {
        HWND child =
            CreateWindow(WHITE_CLASS, "", WS_CHILD | WS_VISIBLE, static_cast<int16_t>(x),
                         static_cast<int16_t>(y), static_cast<int16_t>(width), static_cast<int16_t>(height),
                         parent, HMENU(uint16_t(7)), HINSTANCE(), nullptr);
        EXPECT_TRUE(child);
        testing_hooks::PumpUntilIdle();
        Seen().clear();
        return child;
    }

    // Counts over all windows together; Messages narrows the list to one window and keeps the
    // order of arrival.
    static int Count(UINT message)
    {
        int count = 0;
        for (const SeenMessage& seen : Seen()) count += seen.message == message ? 1 : 0;
        return count;
    }

    static std::vector<UINT> Messages(HWND window)
    {
        std::vector<UINT> messages;
        for (const SeenMessage& seen : Seen())
            if (seen.window == window) messages.push_back(seen.message);
        return messages;
    }

    std::vector<HWND> made_;
};

}  // namespace platform_test
