// The MDI client: children made and destroyed through messages, the active child, the
// visit of EnumChildWindows, the window list in the Window menu, Ctrl+F4 and Ctrl+F6,
// and a child's system menu.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <Qt>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Drives an MDI frame, its client and their children both by window messages and through the Qt
// widgets behind them, and checks that the two sides agree. A typical test makes children with
// NewChild, sends the client an MDI message or makes a key press or click, calls Pump so that
// waiting work is done, and then reads the active child, the message log or the Window menu. Log()
// gathers messages until it is cleared, so tests clear it before a step whose messages they count.
// The enumeration callbacks are plain functions without captures, so they record their visits in
// the variable here, which the test empties before each walk.
std::vector<HWND> visited;
// The windows that VisitAndDestroy destroys on its first visit; they must be set before the walk
// starts.
HWND destroyDuringVisit[2];

// "C1", "C2", ...: the children's titles.
std::string ChildTitle(int i)
{
    std::string title = "C";
    title += std::to_string(i);
    return title;
}

// The client arrives as the LPARAM, since WM_MDIDESTROY has to be sent to it and not to the child.
// The window is recorded before anything is destroyed, so a child that destroys itself in its own
// visit still counts as visited.
BOOL VisitAndDestroy(HWND window, LPARAM client)
{
    visited.push_back(window);
    // The first visit destroys two others: one already visited never, one not yet visited.
    if (visited.size() == 1)
        for (HWND victim : destroyDuringVisit)
            SendMessage(HWND(static_cast<uint16_t>(client)), WM_MDIDESTROY, victim.value, 0);
    // A nonzero result keeps the walk going; 0 would end it after this child.
    return 1;
}

// The last of the sub-windows that match (the tests' children have titles of their own).
template <class Matches>
QMdiSubWindow* FindSubWindow(Matches matches)
{
    // The order of allWidgets has no meaning here, so the test passed in should match a single
    // sub-window. The result is null when none matches, and callers assert on it before use.
    QMdiSubWindow* found = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* candidate = qobject_cast<QMdiSubWindow*>(widget); candidate && matches(candidate))
            found = candidate;
    return found;
}

TEST_F(UiTest, MdiCreateMakesAnActiveChildOfTheGivenOuterSizeAndDestroyRemovesIt)
{
    const HWND first = NewChild("First");
    ASSERT_TRUE(first);
    EXPECT_EQ(GetParent(first), client);
    // Checked before the second child is made, so the one WM_CREATE is the first child's.
    EXPECT_EQ(Messages(WM_CREATE).size(), 1u);
    int width = 0, height = 0;
    testing_hooks::WindowOuterSize(first, &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    const HWND second = NewChild("Second");
    EXPECT_EQ(ActiveChild(), second);
    EXPECT_EQ(GetWindow(client, GW_CHILD), second) << "the front child";
    // A child window has a parent but no owner, so asking for the owner gives a null handle.
    EXPECT_FALSE(GetWindow(second, GW_OWNER));

    Log().clear();
    SendMessage(client, WM_MDIDESTROY, second.value, 0);
    EXPECT_FALSE(IsWindow(second));
    // Nothing but these two may be logged, and in this order: WM_NCDESTROY is the last message a
    // window gets.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, WM_DESTROY);
    EXPECT_EQ(Log()[1].message, WM_NCDESTROY);
    EXPECT_EQ(ActiveChild(), first) << "the child behind becomes active";
    EXPECT_EQ(GetWindow(client, GW_CHILD), first);
    SendMessage(client, WM_MDIDESTROY, first.value, 0);
    EXPECT_FALSE(ActiveChild());
    EXPECT_FALSE(GetWindow(client, GW_CHILD));
}

TEST_F(UiTest, AChildsSystemMenuHoldsTheSystemsItemsWithCtrlF4BesideClose)
{
    const HWND child = NewChild("First");
    ASSERT_TRUE(child);
    QMdiSubWindow* sub = nullptr;
    // Sub-windows sit inside the frame and are not top-level widgets themselves, so each top-level
    // widget is searched downwards for them.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QMdiSubWindow* candidate : top->findChildren<QMdiSubWindow*>())
            if (candidate->windowTitle() == "First") sub = candidate;
    ASSERT_NE(sub, nullptr);
    std::vector<std::string> items;
    for (QAction* action : sub->systemMenu()->actions()) {
        // A separator is noted as "-", so that its place among the items is compared too.
        items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        // Ctrl+F4 beside Close is only text after the tab; no action may carry a Qt shortcut of
        // its own.
        EXPECT_TRUE(action->shortcuts().isEmpty()) << items.back();
    }
    const std::vector<std::string> expected = {"&Restore",  "&Move", "&Size",          "Mi&nimize",
                                               "Ma&ximize", "-",     "&Close\tCtrl+F4"};
    EXPECT_EQ(items, expected);
}

TEST_F(UiTest, ACreateRefusedByTheChildGivesNoWindow)
{
    // Answers WM_CREATE with -1, the reply by which a window procedure calls off its own creation.
    // The procedure is static because lpfnWndProc takes a plain function pointer.
    struct Refuse {
        static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        {
            return message == WM_CREATE ? -1 : DefMDIChildProc(window, message, wParam, lParam);
        }
    };
    // Kept across runs of the test in one process, so that the class is registered once and not
    // again under the same name.
    static bool registered = false;
    if (!registered) {
        WNDCLASS refusing{};
        refusing.lpfnWndProc = Refuse::Proc;
        refusing.lpszClassName = "UiTestRefusing";
        registered = RegisterClass(&refusing);
    }
    MDICREATESTRUCT create{
        "UiTestRefusing", "No", HINSTANCE(1), CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, 0, 0};
    // WM_MDICREATE returns the new child's handle, so 0 says that no window was made.
    EXPECT_EQ(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)), 0);
    EXPECT_FALSE(GetWindow(client, GW_CHILD));
    EXPECT_FALSE(ActiveChild());
}

TEST_F(UiTest, EnumChildWindowsVisitsEachChildPresentAtTheStartOnceFrontFirst)
{
    std::vector<HWND> children;
    for (const char* title : {"A", "B", "C", "D", "E"}) children.push_back(NewChild(title));
    // Front to back: E D C B A. Destroy B (not yet visited) and E (visited first).
    destroyDuringVisit[0] = children[1];
    // E is the front child, so it is destroyed during its own visit, the first one.
    destroyDuringVisit[1] = children[4];
    visited.clear();
    EnumChildWindows(client, VisitAndDestroy, static_cast<LPARAM>(client.value));
    // Five children but four visits: E was recorded before it went, and B went before its turn
    // came.
    EXPECT_EQ(visited, (std::vector<HWND>{children[4], children[3], children[2], children[0]}));

    // Every child present is visited once even when each visit destroys the child.
    visited.clear();
    // A lambda without captures converts to the callback pointer, which is why the client is again
    // passed as the data.
    EnumChildWindows(
        client,
        [](HWND window, LPARAM data) -> BOOL {
            visited.push_back(window);
            SendMessage(HWND(static_cast<uint16_t>(data)), WM_MDIDESTROY, window.value, 0);
            return 1;
        },
        static_cast<LPARAM>(client.value));
    // D, C and A are the three that the first walk left, still front first.
    EXPECT_EQ(visited, (std::vector<HWND>{children[3], children[2], children[0]}));
    EXPECT_FALSE(GetWindow(client, GW_CHILD));
}

TEST_F(UiTest, TheWindowMenuListsTheChildrenWithTheActiveOneChecked)
{
    const HWND first = NewChild("First");
    const HWND second = NewChild("Second");
    // Entries are numbered in the order the children were made, not front to back: First keeps 1
    // although Second is in front.
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 1),
              (std::vector<std::string>{"&Tile", "-", "&1 First", "&2 Second"}));
    // Command ids run in step with the entries from FIRST_CHILD, so Second has FIRST_CHILD + 1.
    EXPECT_TRUE(testing_hooks::MenuItem(frame, FIRST_CHILD + 1).checked);
    EXPECT_FALSE(testing_hooks::MenuItem(frame, FIRST_CHILD).checked);

    // Choosing an entry reaches the frame as a command; DefFrameProc activates the child.
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, FIRST_CHILD));
    Pump();
    ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
    // The command is handed to DefFrameProc directly, so the activation tested here is its own
    // work.
    DefFrameProc(frame, client, WM_COMMAND, FIRST_CHILD, 0);
    EXPECT_EQ(ActiveChild(), first);
    EXPECT_TRUE(testing_hooks::MenuItem(frame, FIRST_CHILD).checked);
    EXPECT_FALSE(testing_hooks::MenuItem(frame, FIRST_CHILD + 1).checked);

    SetWindowText(second, "Renamed");
    EXPECT_EQ(testing_hooks::MenuItem(frame, FIRST_CHILD + 1).text, "&2 Renamed");
    SendMessage(client, WM_MDIDESTROY, first.value, 0);
    // Second moves up into the free place: its number goes from 2 to 1 and its id from FIRST_CHILD
    // + 1 to FIRST_CHILD, still checked as the active child.
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 1),
              (std::vector<std::string>{"&Tile", "-", "&1 Renamed"}));
    EXPECT_TRUE(testing_hooks::MenuItem(frame, FIRST_CHILD).checked);
    SendMessage(client, WM_MDIDESTROY, second.value, 0);
    // The separator goes together with the last child.
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 1), (std::vector<std::string>{"&Tile"}));
}

// Past nine children the list ends with "More windows...", which lists them all in the
// "Select Window" dialog; the one chosen becomes active, restored when minimised.
TEST_F(UiTest, TheWindowMenuListsNineChildrenThenMoreWindowsListsThemAll)
{
    std::vector<HWND> children;
    std::vector<std::string> expected = {"&Tile", "-"};
    std::string lines;
    // Of the eleven titles the first nine become menu entries, while all eleven go into lines, the
    // text expected of the dialog, with a line break between one and the next.
    for (int i = 1; i <= 11; ++i) {
        const std::string title = ChildTitle(i);
        children.push_back(NewChild(title.c_str()));
        if (i <= 9) expected.push_back(std::string("&").append(std::to_string(i)).append(" ").append(title));
        lines.append(i > 1 ? "\n" : "").append(title);
    }
    expected.push_back("&More windows...");
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 1), expected);
    // The child made last, C11, is the active one. It has no entry among the nine, so none of them
    // is checked.
    for (UINT id = FIRST_CHILD; id < FIRST_CHILD + 9; ++id)
        EXPECT_FALSE(testing_hooks::MenuItem(frame, id).checked);

    // C10 is minimised so that choosing it in the first case also has to restore it.
    ShowWindow(children[9], SW_MINIMIZE);
    Pump();
    struct Case {
        int16_t line;  // 0 cancels
        HWND active;
    };
    const Case cases[] = {{10, children[9]}, {0, children[9]}, {2, children[1]}};
    for (const Case& c : cases) {
        testing_hooks::ClearDialogRecords();
        // The answer has to be in place before the command opens the dialog.
        testing_hooks::AnswerSelectWindow(c.line);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, FIRST_CHILD + 9));
        Pump();
        ASSERT_FALSE(Messages(WM_COMMAND).empty());
        // The log is not cleared between the cases, so the newest command is the last one in it.
        // Its id, FIRST_CHILD + 9, is the one after the nine children.
        DefFrameProc(frame, client, WM_COMMAND, Messages(WM_COMMAND).back().wParam, 0);
        Pump();
        EXPECT_EQ(ActiveChild(), c.active) << "line " << c.line;
        // The records were cleared at the top of the loop, so each case must show the dialog
        // exactly once, the cancelled one included.
        ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
        EXPECT_EQ(testing_hooks::DialogsShown()[0].kind, testing_hooks::DialogKind::SelectWindow);
        EXPECT_EQ(testing_hooks::DialogsShown()[0].caption, "Select Window");
        EXPECT_EQ(testing_hooks::DialogsShown()[0].text, lines);
    }
    // By now C2 is the active child, yet C10 must still be open at its full size.
    EXPECT_TRUE(IsWindowVisible(children[9]));
    int width = 0, height = 0;
    testing_hooks::WindowOuterSize(children[9], &width, &height);
    EXPECT_EQ(width, 300) << "restored from its icon";
    EXPECT_TRUE(testing_hooks::MenuItem(frame, FIRST_CHILD + 1).checked);

    // Down to nine, the list shows them all again.
    SendMessage(client, WM_MDIDESTROY, children[0].value, 0);
    SendMessage(client, WM_MDIDESTROY, children[1].value, 0);
    const std::vector<std::string> texts = testing_hooks::MenuPopupTexts(frame, 1);
    // "&Tile", the separator and nine children make eleven, with no "More windows..." entry. C1
    // and C2 are gone, so C3 is number 1 and C11 number 9.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts.back(), "&9 C11");
}

// The real dialog: the current child selected, a double-click on another chooses it.
TEST_F(UiTest, ADoubleClickInTheSelectWindowDialogActivatesThatChild)
{
    std::vector<HWND> children;
    for (int i = 1; i <= 10; ++i) children.push_back(NewChild(ChildTitle(i).c_str()));
    int selected = -1;
    // The DefFrameProc call below does not return while the modal dialog is open, so the clicks
    // come from a timer that fires inside the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &selected]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The dialog is not up yet: leave the timer running and look again at the next tick.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the clicks, so that it cannot fire again while they are handled.
        // deleteLater is used because this code runs from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(dialog->windowTitle(), "Select Window");
        auto* list = dialog->findChild<QListWidget*>();
        if (!list) {
            // The dialog must be closed on this path too, or DefFrameProc would go on waiting and
            // the test would hang.
            dialog->reject();
            return;
        }
        selected = list->currentRow();
        // Rows count from 0, so row 3 is C4, children[3]. The rectangle is in the viewport's
        // coordinates, which is why the clicks go to the viewport and not to the list.
        const QRect item = list->visualItemRect(list->item(3));
        // A single click comes before the double one, as it does when a person double-clicks.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    });
    timer->start();
    DefFrameProc(frame, client, WM_COMMAND, FIRST_CHILD + 9, 0);
    Pump();
    // The tenth child was made last and is active, which is row 9. The -1 set at the start would
    // mean that the timer never reached the list.
    EXPECT_EQ(selected, 9) << "the active child is selected as the dialog opens";
    EXPECT_EQ(ActiveChild(), children[3]);
}

// WM_PAINT comes for what can be seen of a child: what the children above it cover stays
// invalid, and is painted once it is uncovered, in one paint.
TEST_F(UiTest, ACoveredChildIsNotPaintedAndIsPaintedOnceWhenUncovered)
{
    const HWND below = NewChild("Below");
    const HWND above = NewChild("Above");
    // Maximised, the child above covers the whole of the one below. The Pump that follows gets the
    // earlier paints out of the way before counting starts.
    SendMessage(client, WM_MDIMAXIMIZE, above.value, 0);
    Pump();
    auto paintsOfBelow = [&] {
        int count = 0;
        // The comparison adds 1 for a paint of this window and 0 for any other, so the result is
        // the number of its paints since the log was last cleared.
        for (const Seen& seen : Messages(WM_PAINT)) count += seen.window == below;
        return count;
    };

    InvalidateRect(below, nullptr, TRUE);
    Log().clear();
    Pump();
    EXPECT_EQ(paintsOfBelow(), 0) << "covered by the maximised child";
    // Unpainted is not forgotten: the invalid region must still be there for later.
    EXPECT_FALSE(testing_hooks::UpdateRegion(below).empty());

    // Restored, the child above still covers part of it: that part stays invalid.
    SendMessage(client, WM_MDIRESTORE, above.value, 0);
    Pump();
    // The log was not cleared after the covered stage, which added no paint, so this one belongs
    // to the part that has just come into view.
    EXPECT_EQ(paintsOfBelow(), 1);
    EXPECT_FALSE(testing_hooks::UpdateRegion(below).empty());
    // The erase asked for by the TRUE given to InvalidateRect is still owed to the part that stays
    // covered.
    EXPECT_TRUE(testing_hooks::UpdateRegionErases(below));

    // Minimised, it uncovers the rest.
    Log().clear();
    ShowWindow(above, SW_MINIMIZE);
    Pump();
    EXPECT_EQ(paintsOfBelow(), 1);
    EXPECT_TRUE(testing_hooks::UpdateRegion(below).empty());
    Log().clear();
    // A further round must bring no paint, since nothing invalid is left.
    Pump();
    EXPECT_EQ(paintsOfBelow(), 0);
}

// Draws nothing of its own. BeginPaint has the background erased with the class brush and makes
// the region valid, so the brush is all there is to see. Without that pair of calls the region
// would stay invalid and WM_PAINT would keep coming.
LRESULT ErasedChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefMDIChildProc(window, message, wParam, lParam);
}

// A child whose class erases it, grown while partly covered: its new pixels are left
// unmade where they cannot be seen, and every one shows the class brush once uncovered.
TEST_F(UiTest, AChildGrownWhilePartlyCoveredShowsItsBrushEverywhereOnceUncovered)
{
    constexpr COLORREF GREEN = RGB(20, 160, 40);
    // Static because the window class keeps using the brush after this test has returned.
    static const HBRUSH brush = CreateSolidBrush(GREEN);
    // The initialiser of a static runs once, so the class is registered a single time even when
    // the test is repeated.
    static const bool registered = [] {
        WNDCLASS erasedClass{};
        erasedClass.style = CS_HREDRAW | CS_VREDRAW;
        erasedClass.lpfnWndProc = ErasedChildProc;
        erasedClass.hbrBackground = brush;
        erasedClass.lpszClassName = "UiTestErasedChild";
        return RegisterClass(&erasedClass) != 0;
    }();
    ASSERT_TRUE(registered);
    // Makes a child of the erased class at the client's origin. WM_MDICREATE returns the handle as
    // a number, which is narrowed to the 16 bits an HWND holds.
    auto newErased = [&](const char* title, int16_t width, int16_t height) {
        MDICREATESTRUCT create{"UiTestErasedChild", title, HINSTANCE(1), 0, 0, width, height, 0, 0};
        return HWND(
            static_cast<uint16_t>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create))));
    };
    const HWND below = newErased("Below", 500, 400);
    std::vector<HWND> others;
    for (const char* title : {"One", "Two", "Three", "Four", "Five"}) others.push_back(NewChild(title));
    // Tiled among six it is smaller than it was made; cascaded it grows back to its own
    // size, with the others over part of it.
    SendMessage(client, WM_MDITILE, 0, 0);
    Pump();
    RECT tiled;
    GetClientRect(below, &tiled);
    SendMessage(client, WM_MDICASCADE, 0, 0);
    Pump();
    RECT grown;
    GetClientRect(below, &grown);
    // A client rectangle starts at 0, so right is its width. Without growth there would be no new
    // pixels, and the check at the end would prove nothing.
    ASSERT_GT(grown.right, tiled.right) << "it grew";
    ASSERT_FALSE(testing_hooks::UpdateRegion(below).empty()) << "part of it is covered";

    // With the others gone nothing covers the child, so the next Pump can paint all that was left
    // over.
    for (HWND other : others) SendMessage(client, WM_MDIDESTROY, other.value, 0);
    Pump();
    ASSERT_TRUE(testing_hooks::UpdateRegion(below).empty());
    const testing_hooks::Pixels pixels = testing_hooks::WindowPixels(below);
    // The pixels hold red in the high byte, while a COLORREF holds it in the low one, so the
    // colour is put together anew: 20, 160, 40 gives 0x14A028.
    const uint32_t green =
        (uint32_t{GetRValue(GREEN)} << 16) | (uint32_t{GetGValue(GREEN)} << 8) | GetBValue(GREEN);
    size_t wrong = 0;
    // All differing pixels are counted, so that a failure tells how much of the window is wrong.
    for (uint32_t pixel : pixels.rgb) wrong += pixel != green;
    EXPECT_EQ(wrong, 0u) << "of " << pixels.rgb.size() << " pixels";
}

TEST_F(UiTest, CtrlF4ClosesTheActiveChildAndCtrlF6MovesToTheNext)
{
    const HWND first = NewChild("First");
    const HWND second = NewChild("Second");
    Pump();
    Log().clear();
    testing_hooks::KeyClick(second, Qt::Key_F4, Qt::ControlModifier);
    Pump();
    ASSERT_EQ(Messages(WM_CLOSE).size(), 1u);
    // The front child is asked, and only that one.
    EXPECT_EQ(Messages(WM_CLOSE)[0].window, second);
    EXPECT_TRUE(IsWindow(second)) << "the child's procedure decides";

    testing_hooks::KeyClick(second, Qt::Key_F6, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(ActiveChild(), first);

    // The sub-window's own close (title bar, system menu) is WM_CLOSE too.
    childrenCloseThemselves = true;
    Log().clear();
    // Looked up as a Qt widget because the title bar's close goes in through QWidget::close and
    // not through a window message.
    QMdiSubWindow* sub =
        FindSubWindow([](QMdiSubWindow* candidate) { return candidate->windowTitle() == "First"; });
    ASSERT_TRUE(sub);
    sub->close();
    EXPECT_TRUE(IsWindow(first)) << "posted, not done at once";
    Pump();
    EXPECT_FALSE(IsWindow(first));
    // Closing First hands the activation back to the one child that is left.
    EXPECT_EQ(ActiveChild(), second);
}

// Every way the weaver can close a draft or the frame asks its procedure with WM_CLOSE,
// and none does while the window's system menu has Close greyed.
TEST_F(UiTest, AGreyedCloseStopsEveryWayOfClosingAChildOrTheFrame)
{
    const HWND child = NewChild("First");
    Pump();
    QMdiSubWindow* sub =
        FindSubWindow([](QMdiSubWindow* candidate) { return candidate->windowTitle() == "First"; });
    // The frame's widget is known by its title, and isWindow passes over the widgets inside it.
    QWidget* frameWidget = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isWindow() && widget->windowTitle() == "Ui test") frameWidget = widget;
    ASSERT_TRUE(sub);
    ASSERT_TRUE(frameWidget);
    // Tries the three ways in turn and returns the windows that got WM_CLOSE. Pumping after each
    // one handles it before the next begins, so the order of the result is the order of the tries.
    auto closeEveryWay = [&]() {
        Log().clear();
        testing_hooks::KeyClick(child, Qt::Key_F4, Qt::ControlModifier);  // SC_CLOSE to the child
        Pump();
        sub->close();  // the child's title bar
        Pump();
        frameWidget->close();  // the frame's title bar
        Pump();
        std::vector<HWND> closed;
        for (const Seen& seen : Messages(WM_CLOSE)) closed.push_back(seen.window);
        return closed;
    };

    EnableMenuItem(GetSystemMenu(child, FALSE), SC_CLOSE, MF_GRAYED);
    EnableMenuItem(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_GRAYED);
    // All three ways are tried at once while both menus have Close greyed, and not one WM_CLOSE
    // may come through.
    EXPECT_TRUE(closeEveryWay().empty());
    EXPECT_TRUE(IsWindow(child));
    EXPECT_TRUE(IsWindow(frame));

    EnableMenuItem(GetSystemMenu(child, FALSE), SC_CLOSE, MF_ENABLED);
    EnableMenuItem(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_ENABLED);
    // The child is listed twice, for the key and for its title bar, which is possible only because
    // its procedure leaves it open after the first WM_CLOSE.
    EXPECT_EQ(closeEveryWay(), (std::vector<HWND>{child, child, frame}));
    EXPECT_FALSE(IsWindow(frame)) << "the frame's procedure leaves WM_CLOSE to DefFrameProc";
}

TEST_F(UiTest, RestoreTileAndCascadeKeepEveryChild)
{
    const HWND first = NewChild("First");
    const HWND second = NewChild("Second");
    ShowWindow(first, SW_SHOWMINIMIZED);
    // One child is minimised at this point, so there is an icon to arrange before it is restored.
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
    SendMessage(client, WM_MDIRESTORE, first.value, 0);
    SendMessage(client, WM_MDITILE, 0, 0);
    SendMessage(client, WM_MDICASCADE, 0, 0);
    SendMessage(client, WM_MDIACTIVATE, first.value, 0);
    EXPECT_EQ(ActiveChild(), first);
    // With two children the next one after First is Second, whichever way round the order runs.
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(ActiveChild(), second);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_TRUE(IsWindowVisible(second));
}

// Returns TRUE for WM_INITDIALOG, which leaves the initial focus to the dialog manager, and FALSE
// for the rest, so that the default handling applies.
BOOL QuietDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

TEST_F(UiTest, DisablingAndEnablingAChildKeepsTheActiveChild)
{
    const HWND first = NewChild("First");
    const HWND middle = NewChild("Middle");
    const HWND last = NewChild("Last");
    // The middle child is used so that a fall back to the first or the last one made would show up
    // as a change.
    SendMessage(client, WM_MDIACTIVATE, middle.value, 0);
    Pump();
    ASSERT_EQ(ActiveChild(), middle);

    // As printing does: the draft is disabled while a dialog it owns is open, then enabled
    // again and the dialog goes, handing the activation back to the frame.
    EnableWindow(middle, FALSE);
    EXPECT_EQ(ActiveChild(), middle);
    // middle is passed as the parent although it is disabled at this moment; opening the dialog
    // must not move the activation to another child.
    const HWND dialog = CreateDialog(HINSTANCE(1), MAKEINTRESOURCE(TEST_DIALOG), middle, QuietDialogProc);
    ASSERT_TRUE(dialog);
    Pump();
    EXPECT_EQ(ActiveChild(), middle);
    // The child is enabled while the dialog still exists, and the dialog is destroyed only after
    // that. The active child is checked after each step, so a failure points to the step that
    // moved it.
    EnableWindow(middle, TRUE);
    EXPECT_EQ(ActiveChild(), middle);
    DestroyWindow(dialog);
    Pump();
    EXPECT_EQ(ActiveChild(), middle);
    // Middle was made second, so its entry has the id FIRST_CHILD + 1.
    EXPECT_TRUE(testing_hooks::MenuItem(frame, FIRST_CHILD + 1).checked) << "the Window menu agrees";
    Log().clear();
    testing_hooks::KeyClick(middle, Qt::Key_A);
    Pump();
    ASSERT_EQ(Messages(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Messages(WM_KEYDOWN)[0].window, middle) << "the keys reach the draft again";

    // A click on a disabled child neither reaches it nor activates it.
    SendMessage(client, WM_MDIACTIVATE, last.value, 0);
    EnableWindow(first, FALSE);
    Pump();
    Log().clear();
    testing_hooks::Click(first, 10, 10);
    Pump();
    EXPECT_EQ(ActiveChild(), last);
    // The whole log is checked, so the press may not be passed on to the frame or to the active
    // child either.
    EXPECT_TRUE(Messages(WM_LBUTTONDOWN).empty());
}

TEST_F(UiTest, TitlesAreShownAsUtf8AndReadBackAsTheSameBytes)
{
    // The two bytes c3 bc are one letter in UTF-8. The escape ends before the n, which is not a
    // hexadecimal digit.
    const char* name = "/tmp/gr\xc3\xbcn.lmw";  // as the system gives the file name
    const QString shown = QStringLiteral("/tmp/gr\u00fcn.lmw");
    const HWND child = NewChild(name);
    SetWindowText(frame, (std::string("Ui test - ") + name).c_str());
    Pump();

    // There is only one child, so being visible is enough to find it.
    QMdiSubWindow* sub = FindSubWindow([](QMdiSubWindow* candidate) { return candidate->isVisible(); });
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->windowTitle(), shown);
    EXPECT_EQ(sub->window()->windowTitle(), QStringLiteral("Ui test - ") + shown);
    EXPECT_EQ(testing_hooks::WindowTitle(child), name);
    EXPECT_EQ(testing_hooks::MenuItem(frame, FIRST_CHILD).text, std::string("&1 ") + name);
    char text[64];
    // The length is in bytes, not letters: 7 before the two-byte letter, 2 for it and 5 after make
    // 14, where the shown title has 13 characters.
    EXPECT_EQ(GetWindowText(child, text, sizeof text), static_cast<int16_t>(std::strlen(name)));
    EXPECT_STREQ(text, name);
}

// A sub-window draws its title itself; Qt still puts a maximised child's title in the
// frame's, and follows its changes there, in the window list and in the sub-window.
TEST_F(UiTest, AMaximisedChildsTitleShowsInTheFramesAndFollowsItsChanges)
{
    const HWND child = NewChild("First");
    NewChild("Second");
    // Making Second took the activation, so First is made active again before it is maximised.
    SendMessage(client, WM_MDIACTIVATE, child.value, 0);
    SendMessage(client, WM_MDIMAXIMIZE, child.value, 0);
    Pump();
    // Found by its state and not by its title, because the title is about to change.
    QMdiSubWindow* sub = FindSubWindow([](QMdiSubWindow* candidate) { return candidate->isMaximized(); });
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->window()->windowTitle(), QStringLiteral("Ui test - [First]"));

    SetWindowText(child, "Renamed");
    Pump();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Renamed"));
    EXPECT_EQ(sub->window()->windowTitle(), QStringLiteral("Ui test - [Renamed]"));
    EXPECT_EQ(testing_hooks::MenuItem(frame, FIRST_CHILD).text, "&1 Renamed");

    SendMessage(client, WM_MDIRESTORE, child.value, 0);
    Pump();
    // Restoring takes the bracketed part out of the frame's title, while the child keeps its new
    // name.
    EXPECT_EQ(sub->window()->windowTitle(), QStringLiteral("Ui test"));
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Renamed"));
}

TEST_F(UiTest, MemoryIsHandedBackOnceTheLastChildsWidgetsAreDeleted)
{
    // Counts the sub-window widgets that still exist, including those waiting to be deleted.
    auto subWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<QMdiSubWindow*>(widget) ? 1 : 0;
        return count;
    };
    const HWND first = NewChild("First");
    const HWND second = NewChild("Second");
    Pump();
    // The count may already be above 0 from earlier work, so the checks below compare with this
    // starting value.
    const int trims = testing_hooks::MemoryTrims();
    SendMessage(client, WM_MDIDESTROY, first.value, 0);
    Pump();
    EXPECT_EQ(testing_hooks::MemoryTrims(), trims) << "a child is left";
    SendMessage(client, WM_MDIDESTROY, second.value, 0);
    EXPECT_EQ(testing_hooks::MemoryTrims(), trims) << "not before the widgets are deleted";
    // The first child's widget went in the Pump after its destruction. The second one's still
    // waits for the next Pump, although its window has been destroyed.
    EXPECT_EQ(subWindows(), 1);
    Pump();
    EXPECT_EQ(subWindows(), 0);
    EXPECT_EQ(testing_hooks::MemoryTrims(), trims + 1);
    // Another round with nothing left to delete must not hand memory back again.
    Pump();
    EXPECT_EQ(testing_hooks::MemoryTrims(), trims + 1) << "once";
}

}  // namespace
}  // namespace ui_test
