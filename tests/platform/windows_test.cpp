// Windows and their life, window words and text, the quit message, local memory and
// rectangle arithmetic.
#include "platform/kernel.h"
#include "platform_fixture.h"

using namespace platform_test;

class PlatformWindows : public PlatformFixture {};

// The class's 4 extra bytes hold two 16-bit words, at offsets 0 and 2. SetWindowWord returns the
// value it replaces, so the first write to each word gives 0 and the second write at offset 0
// gives 0x1234.
TEST_F(PlatformWindows, WindowWordsKeepTheirValuesByOffset)
{
    HWND window = MakeShownWindow();
    EXPECT_EQ(GetWindowWord(window, 0), 0);
    EXPECT_EQ(SetWindowWord(window, 0, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(window, 2, 0xBEEF), 0);
    EXPECT_EQ(SetWindowWord(window, 0, 0x4321), 0x1234);
    EXPECT_EQ(GetWindowWord(window, 0), 0x4321);
    EXPECT_EQ(GetWindowWord(window, 2), 0xBEEF);
    // The class has four extra bytes: a word at offset 3 would run past them.
    EXPECT_EQ(SetWindowWord(window, 3, 7), 0);
    EXPECT_EQ(GetWindowWord(window, 3), 0);
    // The refused write at offset 3 must not have touched the upper byte of the word at offset 2.
    EXPECT_EQ(GetWindowWord(window, 2), 0xBEEF);
}

TEST_F(PlatformWindows, CreateRefusedByWmCreateGivesNoWindow)
{
    // Filled in by the answer while CreateWindow is still running, since the caller gets no handle
    // for a refused window.
    HWND seenInCreate;
    CurrentAnswer() = [&](HWND w, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        // Messages other than WM_CREATE get the default handling, among them those of the window's
        // end.
        if (message != WM_CREATE) return false;
        seenInCreate = w;
        auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        EXPECT_EQ(create->lpCreateParams, reinterpret_cast<void*>(0x55));
        EXPECT_STREQ(create->lpszName, "Refused");
        *result = -1;
        return true;
    };
    HWND window = CreateWindow(WHITE_CLASS, "Refused", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, HWND(), HMENU(), HINSTANCE(),
                               reinterpret_cast<void*>(0x55));
    EXPECT_FALSE(window);
    ASSERT_TRUE(seenInCreate);
    EXPECT_FALSE(IsWindow(seenInCreate));
    // The window procedure still hears of the end, so whatever WM_CREATE began is freed.
    EXPECT_EQ(Messages(seenInCreate).back(), WM_NCDESTROY);
    testing_hooks::PumpUntilIdle();
    // The window was asked for with WS_VISIBLE, yet nothing of it may be left over to paint.
    EXPECT_EQ(Count(WM_PAINT), 0);
}

TEST_F(PlatformWindows, CreateComesBeforeSizeAndTheNewWindowIsInvalid)
{
    HWND window = CreateWindow(WHITE_CLASS, "New", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    // Made without MakeShownWindow, which would clear the list and lose the creation messages, so
    // it is listed for TearDown by hand.
    made_.push_back(window);
    std::vector<UINT> messages = Messages(window);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], WM_CREATE);
    EXPECT_EQ(messages[1], WM_SIZE);
    // The update region is there from creation and waits until the window is shown.
    EXPECT_FALSE(testing_hooks::UpdateRegion(window).empty());
    // Hidden, it is not painted; shown, it is, once.
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(Count(WM_PAINT), 0);
    ShowWindow(window, SW_SHOWNORMAL);
    testing_hooks::PumpUntilIdle();
    EXPECT_EQ(Count(WM_PAINT), 1);
}

TEST_F(PlatformWindows, DestroyWindowTellsTheWindowThenItsChildren)
{
    HWND parent = MakeShownWindow();
    HWND first = MakeChild(parent, 0, 0, 20, 20);
    HWND second = MakeChild(parent, 30, 0, 20, 20);
    EXPECT_EQ(GetParent(first), parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), second);  // the newest child is in front
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_FALSE(GetWindow(first, GW_HWNDNEXT));
    EXPECT_FALSE(GetWindow(parent, GW_OWNER));

    // WM_DESTROY goes from the parent down, while a window's WM_NCDESTROY comes after its children
    // are gone. The parent is therefore first and last in the list, with each child's pair in
    // between, front child first.
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const SeenMessage& seen : Seen())
        if (seen.message == WM_DESTROY || seen.message == WM_NCDESTROY)
            order.push_back({seen.window, seen.message});
    std::vector<std::pair<HWND, UINT>> expected = {{parent, WM_DESTROY},   {second, WM_DESTROY},
                                                   {second, WM_NCDESTROY}, {first, WM_DESTROY},
                                                   {first, WM_NCDESTROY},  {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(first));
    // The handle is stale now, so a second destroy reports failure.
    EXPECT_FALSE(DestroyWindow(parent));
    // Messages posted to a destroyed window are never delivered.
    Seen().clear();
    EXPECT_FALSE(PostMessage(parent, WM_USER, 0, 0));
    testing_hooks::PumpUntilIdle();
    EXPECT_TRUE(Seen().empty());
}

TEST_F(PlatformWindows, TitleTextAndCloseFromTheWindowSystem)
{
    HWND window = MakeShownWindow();
    SetWindowText(window, "Weave 1");
    EXPECT_EQ(testing_hooks::WindowTitle(window), "Weave 1");
    // Room for four characters and the terminator: "Weave 1" is cut to "Weav", and the returned
    // length 4 leaves the terminator out.
    char text[5];
    EXPECT_EQ(GetWindowText(window, text, sizeof text), 4);
    EXPECT_STREQ(text, "Weav");

    // The title bar's close asks the window procedure, which here refuses it.
    CurrentAnswer() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        // WM_SYSCOMMAND itself is not answered, so the default handling turns SC_CLOSE into the
        // WM_CLOSE that is stopped here.
        return message == WM_CLOSE;
    };
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Count(WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(window));
    // Without an answer the default handling of WM_CLOSE destroys the window.
    CurrentAnswer() = nullptr;
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

// WM_QUIT waits behind messages already posted: the first GetMessage returns WM_USER, the second
// returns false with the exit code in wParam.
TEST_F(PlatformWindows, QuitEndsGetMessageWithItsCode)
{
    HWND window = MakeShownWindow();
    PostMessage(window, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND(), 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, HWND(), 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
    // GetMessage has used the quit request up, so it cannot end a later loop.
    EXPECT_FALSE(PeekMessage(&msg, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE));

    PostQuitMessage(5);
    testing_hooks::PumpUntilIdle();
    // The pump met the quit message and kept its code. Taking the code also resets it, and -1
    // means there is none.
    EXPECT_EQ(testing_hooks::TakeQuitCode(), 5);
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
}

// One pass has the first window refuse, the other has both agree. A refusal ends the asking, so
// the second window hears nothing, and the first is then told that the session goes on.
TEST_F(PlatformWindows, TheSessionEndAsksTopLevelWindowsUntilOneRefusesAndTellsThoseAsked)
{
    HWND first = MakeShownWindow();
    HWND second = MakeShownWindow();
    MakeChild(first, 0, 0, 10, 10);
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        Seen().clear();
        CurrentAnswer() = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
            *result = refuse && window == first ? 0 : 1;
            // WM_ENDSESSION is not answered, so its result comes from the default handling.
            return message == WM_QUERYENDSESSION;
        };
        EXPECT_EQ(testing_hooks::EndSession(), !refuse);
        // The wParam of WM_ENDSESSION says whether the session really ends: 0 after a refusal, 1
        // otherwise.
        const WPARAM ends = refuse ? 0 : 1;
        EXPECT_EQ(Messages(first), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
        EXPECT_EQ(Messages(second), refuse ? std::vector<UINT>{} : Messages(first))
            << "asked after a refusal";
        // With both agreeing the count is 2, although three windows exist, because the third is a
        // child.
        EXPECT_EQ(Count(WM_QUERYENDSESSION), refuse ? 1 : 2) << "children are not asked";
        for (const SeenMessage& seen : Seen()) {
            if (seen.message == WM_ENDSESSION) {
                EXPECT_EQ(seen.wParam, ends);
            }
        }
    }
}

TEST(PlatformKernel, LocalBlocksAreZeroedLockNestAndCanFail)
{
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 64);
    ASSERT_TRUE(block);
    auto* bytes = static_cast<uint8_t*>(LocalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0);
    bytes[63] = 9;
    EXPECT_EQ(LocalLock(block), bytes);  // a locked block keeps its place
    // Each LocalLock adds one to the count and needs its own LocalUnlock.
    EXPECT_EQ(LocalLockCount(block), 2u);
    // LocalUnlock returns true while locks remain. The count goes from 2 to 1 here and to 0 on the
    // next line, which gives false.
    EXPECT_TRUE(LocalUnlock(block));
    EXPECT_FALSE(LocalUnlock(block));
    EXPECT_EQ(LocalLockCount(block), 0u);
    // The contents last while the block is unlocked, though its address may change, so the pointer
    // is fetched again.
    EXPECT_EQ(static_cast<uint8_t*>(LocalLock(block))[63], 9);
    LocalUnlock(block);
    // LocalFree returns an empty handle on success and the handle it was given on failure.
    EXPECT_FALSE(LocalFree(block));
    // The handle is stale after the free: it can be neither locked nor freed again.
    EXPECT_EQ(LocalLock(block), nullptr);
    EXPECT_EQ(LocalFree(block), block);

    // The failure holds for one allocation, and the next one succeeds.
    testing_hooks::FailNextLocalAlloc();
    EXPECT_FALSE(LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 16));
    HLOCAL after = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 16);
    EXPECT_TRUE(after);
    LocalFree(after);
}

TEST(PlatformKernel, ALockedBlockIsNeverFreed)
{
    // Its holder further up would go on writing freed memory: a debug build stops at the
    // fault, any other keeps the block.
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 16);
    ASSERT_TRUE(block);
    auto* bytes = static_cast<uint8_t*>(LocalLock(block));
    // In a debug build gtest runs the statement in a child process, which must die with this text;
    // otherwise it runs here and must hand the block back. Either way this process still owns the
    // block with one lock, as the lines below check.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(LocalFree(block), block), "still locked");
    EXPECT_EQ(LocalLockCount(block), 1u);
    bytes[15] = 7;
    EXPECT_FALSE(LocalUnlock(block));
    EXPECT_FALSE(LocalFree(block));
}

TEST(PlatformRects, EdgesAndArithmetic)
{
    RECT r;
    SetRect(&r, 10, 20, 30, 40);
    struct Probe {
        int16_t x, y;
        bool inside;
    };
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x runs
    // from 10 to 29 and y from 20 to 39.
    for (Probe p : {Probe{10, 20, true}, Probe{29, 39, true}, Probe{30, 25, false}, Probe{15, 40, false},
                    Probe{9, 25, false}})
        EXPECT_EQ(PtInRect(&r, POINT{p.x, p.y}) != 0, p.inside) << p.x << "," << p.y;

    RECT moved = r;
    // The offset gives 15, 15, 35, 35. Inflating by 1 and 2 then moves each side outwards, to 14,
    // 13, 36, 37.
    OffsetRect(&moved, 5, -5);
    InflateRect(&moved, 1, 2);
    RECT expected{14, 13, 36, 37};
    EXPECT_TRUE(EqualRect(&moved, &expected));

    RECT meet, join;
    RECT apart{100, 100, 110, 110};
    // The intersection takes the larger left and top and the smaller right and bottom: 14, 20, 30,
    // 37.
    EXPECT_TRUE(IntersectRect(&meet, &r, &moved));
    RECT expectedMeet{14, 20, 30, 37};
    EXPECT_TRUE(EqualRect(&meet, &expectedMeet));
    // Rectangles that do not meet give false, and the old contents of the target are replaced by
    // an empty rectangle.
    EXPECT_FALSE(IntersectRect(&meet, &r, &apart));
    EXPECT_TRUE(IsRectEmpty(&meet));
    EXPECT_TRUE(UnionRect(&join, &r, &apart));
    RECT expectedJoin{10, 20, 110, 110};
    EXPECT_TRUE(EqualRect(&join, &expectedJoin));
    SetRectEmpty(&join);
    // An empty rectangle adds nothing to a union; otherwise its zero corner would pull the result
    // to the origin.
    EXPECT_TRUE(UnionRect(&meet, &join, &r));
    EXPECT_TRUE(EqualRect(&meet, &r));
}
