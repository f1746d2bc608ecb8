// Mouse and keys through Qt's real event path become the window's messages.
#include <Qt>

#include "platform_fixture.h"

using namespace platform_test;

namespace {

// Sends clicks, moves and key presses through testing_hooks and checks what the windows get. In
// most tests a hook makes the input, PumpUntilIdle delivers it, and the messages recorded in
// Seen() are filtered by kind and compared in order of arrival. The key state test takes its
// messages with PeekMessage instead, since it must read GetKeyState between one message and the
// next. Seen() keeps growing through a test, so it is cleared before a step whose messages are
// counted afresh.
std::vector<SeenMessage> Only(std::initializer_list<UINT> kinds)
{
    std::vector<SeenMessage> picked;
    for (const SeenMessage& seen : Seen())
        for (UINT kind : kinds)
            if (seen.message == kind) picked.push_back(seen);
    return picked;
}

}  // namespace

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PlatformInput : public PlatformFixture {};

TEST_F(PlatformInput, AClickGivesButtonMessagesWithClientCoordinatesAndKeys)
{
    HWND frame = MakeShownWindow();
    HWND child = MakeChild(frame, 40, 30, 100, 80);
    testing_hooks::Click(child, 15, 25, MK_CONTROL);
    testing_hooks::Click(frame, 5, 6, MK_SHIFT);
    testing_hooks::PumpUntilIdle();

    std::vector<SeenMessage> buttons = Only({WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Two clicks, each a press and a release. The checks below index into the list, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].window, child);
    EXPECT_EQ(buttons[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(buttons[0].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(buttons[0].lParam, MAKELPARAM(15, 25));
    EXPECT_EQ(buttons[1].message, WM_LBUTTONUP);
    // Only the control bit is compared on the release; whether the button's own bit is still set
    // is left open.
    EXPECT_EQ(buttons[1].wParam & MK_CONTROL, MK_CONTROL);
    EXPECT_EQ(buttons[2].window, frame);
    EXPECT_EQ(buttons[2].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(buttons[2].lParam, MAKELPARAM(5, 6));

    // A disabled window takes no input.
    Seen().clear();
    EnableWindow(child, FALSE);
    EXPECT_FALSE(IsWindowEnabled(child));
    testing_hooks::Click(child, 15, 25);
    testing_hooks::PumpUntilIdle();
    // Only the child is ruled out as receiver: the click may still turn up at another window, such
    // as the frame.
    for (const SeenMessage& seen : Only({WM_LBUTTONDOWN, WM_LBUTTONUP})) EXPECT_NE(seen.window, child);
}

TEST_F(PlatformInput, MovesWithTheButtonHeldGoToThePressedWindowAndTheCaptureTakesThemAll)
{
    HWND frame = MakeShownWindow();
    HWND left = MakeChild(frame, 10, 10, 60, 60);
    HWND right = MakeChild(frame, 100, 10, 60, 60);
    auto moves = [] { return Only({WM_MOUSEMOVE}); };

    // Held down in one window, the button's moves come there with the keys held, even
    // over the other window (as client coordinates of the first).
    testing_hooks::MouseDown(left, 5, 5);
    testing_hooks::MouseMove(left, 20, 30, MK_CONTROL);
    // Each move is delivered before the next is made, so the count of two below does not depend on
    // whether waiting moves are merged.
    testing_hooks::PumpUntilIdle();
    testing_hooks::MouseMove(right, 10, 10, MK_SHIFT);
    testing_hooks::PumpUntilIdle();
    testing_hooks::MouseUp(right, 10, 10);
    testing_hooks::PumpUntilIdle();
    std::vector<SeenMessage> seen = moves();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, left);
    EXPECT_EQ(seen[0].wParam, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(seen[0].lParam, MAKELPARAM(20, 30));
    EXPECT_EQ(seen[1].window, left);
    EXPECT_EQ(seen[1].wParam, MK_LBUTTON | MK_SHIFT);
    // left starts at x 10 and right at x 100, both at y 10, so the point (10, 10) of right is 100
    // + 10 - 10 = 100 across and 10 down in left.
    EXPECT_EQ(seen[1].lParam, MAKELPARAM(100, 10));

    // With the capture, a press in another window comes to the capture, in its coordinates.
    EXPECT_EQ(SetCapture(left), HWND());
    EXPECT_EQ(GetCapture(), left);
    Seen().clear();
    testing_hooks::MouseDown(right, 10, 20);
    testing_hooks::MouseMove(right, 15, 20);
    testing_hooks::MouseUp(right, 15, 20);
    testing_hooks::PumpUntilIdle();
    std::vector<SeenMessage> buttons = Only({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
    ASSERT_EQ(buttons.size(), 3u);
    for (const SeenMessage& message : buttons) EXPECT_EQ(message.window, left);
    // The same shift of 90 across and 0 down: (10, 20) in right is (100, 20) in left, and the
    // release at (15, 20) is (105, 20).
    EXPECT_EQ(buttons[0].lParam, MAKELPARAM(100, 20));
    EXPECT_EQ(buttons[2].lParam, MAKELPARAM(105, 20));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), HWND());

    // A destroyed window loses it.
    SetCapture(right);
    // right still holds the capture here; destroying it, without a ReleaseCapture, is what must
    // clear it.
    DestroyWindow(right);
    EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(PlatformInput, KeyStateIsThatOfTheMessageTakenLast)
{
    HWND window = MakeShownWindow();
    struct Case {
        int modifiers;
        bool shift;
        bool control;
    };
    const Case cases[] = {{0, false, false},
                          {Qt::ShiftModifier, true, false},
                          {Qt::ControlModifier, false, true},
                          {Qt::ShiftModifier | Qt::ControlModifier, true, true}};
    for (const Case& c : cases) {
        testing_hooks::KeyClick(window, Qt::Key_Left, c.modifiers);
        MSG msg;
        bool found = false;
        // With a modifier held, its own key-down can come first, so key-downs are taken until the
        // arrow's is found. The loop stops there at once, because taking another message could
        // change the key state that is checked next.
        while (PeekMessage(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
            if (msg.wParam == VK_LEFT) {
                found = true;
                break;
            }
        ASSERT_TRUE(found) << c.modifiers;
        // GetKeyState sets the top bit of its 16-bit result while a key is down, so a held key
        // reads as a negative number.
        EXPECT_EQ(GetKeyState(static_cast<int16_t>(VK_SHIFT)) < 0, c.shift) << c.modifiers;
        EXPECT_EQ(GetKeyState(static_cast<int16_t>(VK_CONTROL)) < 0, c.control) << c.modifiers;
        EXPECT_EQ(GetKeyState(static_cast<int16_t>(VK_MENU)), 0) << c.modifiers;
        // Delivers what is left of this key press, such as the key-ups, before the next case
        // begins.
        testing_hooks::PumpUntilIdle();
    }
    // A mouse message's keys count too.
    testing_hooks::Click(window, 5, 5, MK_CONTROL);
    MSG msg;
    // The press is taken by hand and the release left waiting, so the state read below is that of
    // the press.
    ASSERT_TRUE(PeekMessage(&msg, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_LT(GetKeyState(static_cast<int16_t>(VK_CONTROL)), 0);
    EXPECT_EQ(GetKeyState(static_cast<int16_t>(VK_SHIFT)), 0);
    testing_hooks::PumpUntilIdle();
}

TEST_F(PlatformInput, KeysGiveKeyDownAndTranslatedCharacters)
{
    HWND window = MakeShownWindow();
    struct Case {
        int key;
        int modifiers;
        WPARAM virtualKey;
        int character;  // 0: no WM_CHAR
    };
    // Control with a letter gives the letter's place in the alphabet as its character: S is the
    // 19th, hence 19. Plain and shifted A share one virtual key and differ only in the character.
    const Case cases[] = {
        {Qt::Key_S, Qt::ControlModifier, 'S', 19},
        {Qt::Key_Tab, 0, VK_TAB, 9},
        {Qt::Key_Return, 0, VK_RETURN, 13},
        {Qt::Key_Escape, 0, VK_ESCAPE, 27},
        {Qt::Key_A, 0, 'A', 'a'},
        {Qt::Key_A, Qt::ShiftModifier, 'A', 'A'},
        {Qt::Key_3, 0, '3', '3'},
        {Qt::Key_Equal, 0, VK_OEM_PLUS, '='},
        {Qt::Key_F6, Qt::ControlModifier, VK_F6, 0},
        {Qt::Key_Left, 0, VK_LEFT, 0},
        {Qt::Key_Up, 0, VK_UP, 0},
        {Qt::Key_Right, 0, VK_RIGHT, 0},
        {Qt::Key_Down, 0, VK_DOWN, 0},
        {Qt::Key_Home, 0, VK_HOME, 0},
        {Qt::Key_End, 0, VK_END, 0},
        {Qt::Key_Space, 0, VK_SPACE, ' '},
    };
    for (const Case& c : cases) {
        Seen().clear();
        testing_hooks::KeyClick(window, c.key, c.modifiers);
        testing_hooks::PumpUntilIdle();
        // The modifier keys themselves come as keys too; they make no character.
        std::vector<SeenMessage> keys;
        for (const SeenMessage& seen : Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}))
            if (seen.message == WM_CHAR || (seen.wParam != VK_CONTROL && seen.wParam != VK_SHIFT))
                keys.push_back(seen);
        SCOPED_TRACE(c.key);
        // Key-down, character and key-up where a character is due, otherwise just the two key
        // messages; the key-up is last either way.
        ASSERT_EQ(keys.size(), c.character ? 3u : 2u);
        EXPECT_EQ(keys[0].window, window);
        EXPECT_EQ(keys[0].message, WM_KEYDOWN);
        EXPECT_EQ(keys[0].wParam, c.virtualKey);
        if (c.character) {
            EXPECT_EQ(keys[1].message, WM_CHAR);
            EXPECT_EQ(keys[1].wParam, c.character);
        }
        EXPECT_EQ(keys.back().message, WM_KEYUP);
    }
}

TEST_F(PlatformInput, CursorsAreTheSystemArrowAndHourglass)
{
    HCURSOR arrow = LoadCursor(HINSTANCE(), IDC_ARROW);
    HCURSOR wait = LoadCursor(HINSTANCE(), IDC_WAIT);
    ASSERT_TRUE(arrow);
    ASSERT_TRUE(wait);
    EXPECT_NE(arrow, wait);
    // SetCursor returns the cursor it replaces, so the one in place before the test can be put
    // back and checked.
    HCURSOR before = SetCursor(wait);
    EXPECT_EQ(testing_hooks::CurrentCursor(), wait);
    EXPECT_EQ(SetCursor(before), wait);
    EXPECT_EQ(testing_hooks::CurrentCursor(), before);

    testing_hooks::SetTickCount(1234);
    EXPECT_EQ(GetTickCount(), 1234u);
    // Goes back to the real clock so that the fixed count of 1234 is not left behind.
    testing_hooks::UseRealTickCount();
}
