// A real draft window for the view tests: a lone window of the draft class, whose
// DraftWndProc routes painting and the mouse as in the program, with a fresh draft.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/layout.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/lone_draft_window.h"
#include "support/regions.h"
#include "view/mouse_editing.h"
#include "view/painting.h"

namespace view_test {

inline LRESULT StandInFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

constexpr int CLIENT_WIDTH = test_support::DRAFT_CLIENT_WIDTH;
constexpr int CLIENT_HEIGHT = test_support::DRAFT_CLIENT_HEIGHT;

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GRID = 0x808080;
constexpr uint32_t EMPTY = 0xC0C0C0;
constexpr uint32_t BLACK = 0x000000;

class ViewDraftWindowTest : public ::testing::Test {
protected:
    HWND window{};
    HWND standInFrame{};
    HWND savedFrame{};

    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASS frameClass{};
            frameClass.lpfnWndProc = StandInFrameProc;
            frameClass.hbrBackground = GetStockObject(WHITE_BRUSH);
            frameClass.lpszClassName = "ViewTestFrame";
            RegisterClass(&frameClass);
            registered = true;
        }
        // Program-wide paint state as start-up leaves it, whatever ran before.
        ditherColours = 0;
        // The warning's owner is the frame; a plain window stands in for it.
        savedFrame = frameWindow;
        standInFrame = CreateWindow("ViewTestFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                    nullptr, appInstance, nullptr);
        frameWindow = standInFrame;
        window = test_support::CreateLoneDraftWindow();
        ASSERT_TRUE(window);
        WeavingData* data = LockDraft(window);
        ResetDraft(window, data, 0);
        UnlockDraft(window);
        testing_hooks::ClearDialogRecords();
        testing_hooks::ClearAnswers();
        testing_hooks::PumpUntilIdle();
    }

    void TearDown() override
    {
        testing_hooks::ClearAnswers();
        DestroyWindow(window);
        DestroyWindow(standInFrame);
        frameWindow = savedFrame;
        testing_hooks::PumpUntilIdle();
    }

    // The record for direct set-up or inspection; nothing keeps it between calls.
    template <class F>
    void WithDraft(F action)
    {
        WeavingData* data = LockDraft(window);
        action(data);
        UnlockDraft(window);
    }
    WeavingData Draft()
    {
        WeavingData copy;
        WithDraft([&](WeavingData* data) { copy = *data; });
        return copy;
    }

    void RepaintAll()
    {
        InvalidateRect(window, nullptr, TRUE);
        testing_hooks::PumpUntilIdle();
    }

    // Hands the posted button messages to the window without running any paint, so that
    // the update region can be read as the click left it.
    void DispatchButtonMessages()
    {
        MSG msg;
        while (PeekMessage(&msg, window, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) DispatchMessage(&msg);
    }
    void PressWithoutPainting(int x, int y, uint16_t keys = 0)
    {
        testing_hooks::MouseDown(window, x, y, keys);
        DispatchButtonMessages();
        testing_hooks::MouseUp(window, x, y, keys);
        DispatchButtonMessages();
    }
};

inline uint32_t PaletteColour(const WeavingData& data, int index)
{
    return (static_cast<uint32_t>(data.palette[index][0] & 0xFF) << 16) |
           (static_cast<uint32_t>(data.palette[index][1] & 0xFF) << 8) | (data.palette[index][2] & 0xFF);
}

inline RECT Rect(int left, int top, int right, int bottom)
{
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

inline RECT Shrunk(const RECT& rect)
{
    return Rect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
}

inline std::string Hex(uint32_t colour)
{
    char text[16];
    snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// Pixels of the rectangle (right and bottom outside) that differ from the colour.
inline int CountOtherThan(const testing_hooks::Pixels& pixels, const RECT& rect, uint32_t colour)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; y++)
        for (int x = rect.left; x < rect.right; x++)
            if (pixels.at(x, y) != colour) count++;
    return count;
}

inline int CountOf(const testing_hooks::Pixels& pixels, const RECT& rect, uint32_t colour)
{
    return (rect.right - rect.left) * (rect.bottom - rect.top) - CountOtherThan(pixels, rect, colour);
}

// The update region covers exactly the union of the expected rectangles.
inline ::testing::AssertionResult RegionIs(HWND window, const std::vector<RECT>& expected)
{
    return test_support::SameCoverage(testing_hooks::UpdateRegion(window), expected);
}

}  // namespace view_test
