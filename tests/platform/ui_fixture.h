// A small program of the tests' own for the menu, MDI and dialog tests: a frame with a
// menu and an MDI client, child windows, an accelerator table and a dialog template.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/user.h"

namespace ui_test {

constexpr UINT CMD_NEW = 1;
constexpr UINT CMD_SAVE = 2;
constexpr UINT CMD_CHECK = 3;
constexpr UINT CMD_GREY = 4;
constexpr UINT CMD_TILE = 5;
constexpr UINT CMD_REDRAW = 6;
constexpr UINT FIRST_CHILD = 200;
constexpr int TEST_MENU = 500;
constexpr int TEST_DIALOG = 600;
// Two labelled edits with OK (the default button) and Cancel.
constexpr int TEST_EDIT_DIALOG = 601;
constexpr int16_t IDC_FIRST_EDIT = 101;
constexpr int16_t IDC_SECOND_EDIT = 102;

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a child of the MDI client through WM_MDICREATE.
    HWND NewChild(const char* title);
    std::vector<Seen> Messages(UINT message) const;
    HWND ActiveChild() const;
    void Pump();

    HWND frame;
    HWND client;
    HACCEL accelerators;
};

// Every message the frame, the children and the dialog procedure saw, in order.
std::vector<Seen>& Log();
// What a child does with WM_CLOSE: destroy itself through the client (true) or nothing.
extern bool childrenCloseThemselves;

}  // namespace ui_test
