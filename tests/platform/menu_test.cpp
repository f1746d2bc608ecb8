// Menus from a template on the frame's menu bar; accelerators through real key events.
#include <Qt>

#include "ui_fixture.h"

using ui_test::Log;
using ui_test::UiTest;

namespace ui_test {
namespace {

// Drives the frame's menu through the Windows-style menu calls and checks the outcome from two
// sides: the state those calls report, and the texts and flags the testing hooks read from the
// bar. Tests that choose an item or click a key then look in the fixture's message log. A chosen
// item's WM_COMMAND is only queued, so Pump must run before Messages can find it. Command 99
// stands for an item that does not exist.
TEST_F(UiTest, MenuBarShowsTheTemplateWithSeparatorsAndNestedPopups)
{
    // The hook writes a separator as "-" and puts "> " before a popup, so positions in this list
    // match the by-position calls below: 1 is the separator, 3 the popup.
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 0),
              (std::vector<std::string>{"&New", "-", "&Save\tCtrl+S", "> &More", "&Redraw\tCtrl+="}));
    const HMENU menu = GetMenu(frame);
    ASSERT_TRUE(menu);
    const HMENU file = GetSubMenu(menu, 0);
    EXPECT_TRUE(GetSubMenu(file, 3));
    EXPECT_FALSE(GetSubMenu(file, 0));
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<int16_t>(MF_SEPARATOR));
    // For a popup the high byte carries the number of items inside it: two items give 2 << 8 =
    // 512, combined with the MF_POPUP bit in the low byte.
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), static_cast<int16_t>(MF_POPUP | (2 << 8)));
    // The result is signed so that -1 can mean "no such item", which no valid state equals.
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), -1);
}

TEST_F(UiTest, GreyAndCheckByCommandReachNestedItemsAndTheBar)
{
    const HMENU menu = GetMenu(frame);
    // Both calls return the state before the change, which is why greying reports MF_ENABLED here
    // and enabling again further down reports MF_GRAYED. MF_BYCOMMAND is zero, so leaving it out
    // still addresses the item by command.
    EXPECT_EQ(EnableMenuItem(menu, CMD_GREY, MF_GRAYED), static_cast<int16_t>(MF_ENABLED));
    EXPECT_EQ(CheckMenuItem(menu, CMD_CHECK, MF_CHECKED), static_cast<int16_t>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, CMD_GREY, MF_BYCOMMAND), static_cast<int16_t>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, CMD_CHECK, MF_BYCOMMAND), static_cast<int16_t>(MF_CHECKED));
    EXPECT_FALSE(testing_hooks::MenuItem(frame, CMD_GREY).enabled);
    EXPECT_TRUE(testing_hooks::MenuItem(frame, CMD_CHECK).checked);
    EXPECT_EQ(testing_hooks::MenuItem(frame, CMD_SAVE).text, "&Save\tCtrl+S");
    EXPECT_EQ(EnableMenuItem(menu, CMD_GREY, MF_ENABLED), static_cast<int16_t>(MF_GRAYED));
    EXPECT_TRUE(testing_hooks::MenuItem(frame, CMD_GREY).enabled);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
}

TEST_F(UiTest, ChoosingAnItemSendsInitMenuFirstThenPostsTheCommand)
{
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, CMD_SAVE));
    ASSERT_EQ(Messages(WM_INITMENU).size(), 1u);
    // WM_INITMENU is already logged before any Pump, so it was sent synchronously, with the bar's
    // handle in wParam.
    EXPECT_EQ(Messages(WM_INITMENU)[0].wParam, GetMenu(frame).value);
    EXPECT_TRUE(Messages(WM_COMMAND).empty()) << "the command is posted, not sent";
    Pump();
    ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Messages(WM_COMMAND)[0].wParam, CMD_SAVE);
    // A zero lParam marks a menu choice; the accelerator test below expects 1 in the high word
    // instead.
    EXPECT_EQ(Messages(WM_COMMAND)[0].lParam, 0);
}

// Tries both starting states, because choosing an item must flip neither: the mark changes only
// through CheckMenuItem.
TEST_F(UiTest, TriggeringACheckedItemKeepsTheModelsCheckMark)
{
    CheckMenuItem(GetMenu(frame), CMD_CHECK, MF_CHECKED);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, CMD_CHECK));
    EXPECT_TRUE(testing_hooks::MenuItem(frame, CMD_CHECK).checked);
    CheckMenuItem(GetMenu(frame), CMD_CHECK, MF_UNCHECKED);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, CMD_CHECK));
    EXPECT_FALSE(testing_hooks::MenuItem(frame, CMD_CHECK).checked);
    EXPECT_EQ(GetMenuState(GetMenu(frame), CMD_CHECK, MF_BYCOMMAND), static_cast<int16_t>(MF_UNCHECKED));
}

TEST_F(UiTest, ModifyMenuGivesAnItemNewTextCommandAndState)
{
    const HMENU menu = GetMenu(frame);
    EXPECT_TRUE(ModifyMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING | MF_GRAYED, CMD_SAVE, "&Keep\tCtrl+K"));
    EXPECT_EQ(testing_hooks::MenuItem(frame, CMD_SAVE).text, "&Keep\tCtrl+K");
    EXPECT_FALSE(testing_hooks::MenuItem(frame, CMD_SAVE).enabled);
    EXPECT_EQ(GetMenuState(menu, CMD_SAVE, MF_BYCOMMAND), static_cast<int16_t>(MF_GRAYED));

    // A new command: the item is found and chosen by it, and posts it.
    EXPECT_TRUE(ModifyMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING, 77, "&Other"));
    EXPECT_FALSE(testing_hooks::MenuItem(frame, CMD_SAVE).found);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, 77));
    Pump();
    ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Messages(WM_COMMAND)[0].wParam, 77);
    // After the change the item answers to 77 only, so undoing it has to address it by that
    // number.
    EXPECT_TRUE(ModifyMenu(menu, 77, MF_BYCOMMAND | MF_STRING, CMD_SAVE, "&Save\tCtrl+S"));

    EXPECT_FALSE(ModifyMenu(menu, 99, MF_BYCOMMAND | MF_STRING, 99, "none"));
    // A separator is refused even when its position is valid.
    EXPECT_FALSE(ModifyMenu(GetSubMenu(menu, 0), 1, MF_BYPOSITION | MF_STRING, 5, "a separator"));
}

TEST_F(UiTest, InsertMenuAndDeleteMenuChangeWhatTheBarShows)
{
    const HMENU menu = GetMenu(frame);
    const HMENU file = GetSubMenu(menu, 0);
    // Before a nested item found by command, before a position, and past the end.
    EXPECT_TRUE(InsertMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING, 71, "&First"));
    // This also goes directly before Save, so it lands after the "&First" inserted a moment ago,
    // not ahead of it.
    EXPECT_TRUE(InsertMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 72, "&Top"));
    // A position past the end appends, whereas an unknown command in the next call has no place to
    // insert at and fails.
    EXPECT_TRUE(InsertMenu(file, 99, MF_BYPOSITION | MF_STRING, 73, "&Last"));
    EXPECT_FALSE(InsertMenu(menu, 99, MF_BYCOMMAND | MF_STRING, 74, "&Nowhere"));
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 0),
              (std::vector<std::string>{"&Top", "&New", "-", "&First", "-", "&Save\tCtrl+S", "> &More",
                                        "&Redraw\tCtrl+=", "&Last"}));
    EXPECT_FALSE(testing_hooks::MenuItem(frame, 72).enabled);
    // Five template items plus First, a separator, Top and Last make nine. Top shifts the rest by
    // one, which puts First at 3, the new separator at 4 and the popup at 6.
    EXPECT_EQ(GetMenuItemCount(file), 9);
    EXPECT_EQ(GetMenuItemID(file, 3), 71u);
    EXPECT_EQ(GetMenuItemID(file, 4), 0u) << "a separator";
    EXPECT_EQ(GetMenuItemID(file, 6), 0xFFFFu) << "a popup";
    // An inserted item is chosen as any other.
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frame, 71));
    Pump();
    ASSERT_EQ(Messages(WM_COMMAND).size(), 1u);
    EXPECT_EQ(Messages(WM_COMMAND)[0].wParam, 71);

    EXPECT_TRUE(DeleteMenu(menu, 71, MF_BYCOMMAND));
    // The inserted separator has no command of its own, so it goes by position. It stood at 4 and
    // moved to 3 when item 71 was deleted; swapping these two calls would remove the wrong items.
    EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));
    EXPECT_TRUE(DeleteMenu(menu, 72, MF_BYCOMMAND));
    EXPECT_TRUE(DeleteMenu(menu, 73, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, 73, MF_BYCOMMAND));
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frame, 0),
              (std::vector<std::string>{"&New", "-", "&Save\tCtrl+S", "> &More", "&Redraw\tCtrl+="}));
    EXPECT_FALSE(testing_hooks::MenuItem(frame, 71).found);
}

TEST_F(UiTest, AGreyedItemCannotBeChosen)
{
    EnableMenuItem(GetMenu(frame), CMD_GREY, MF_GRAYED);
    EXPECT_FALSE(testing_hooks::ChooseMenuItem(frame, CMD_GREY));
    Pump();
    EXPECT_TRUE(Messages(WM_COMMAND).empty());
}

// Ctrl+S arrives as a control character: 'S' is 0x53, and its low five bits give 0x13 = 19. The
// virtual-key entry needs its modifiers to match exactly, so adding Shift to Ctrl+= yields no
// command.
TEST_F(UiTest, AcceleratorsMatchCharactersAndVirtualKeysWithCtrl)
{
    const HWND child = NewChild("Keys");
    Pump();
    struct Case {
        int key;
        int modifiers;
        int command;  // 0: none
    } cases[] = {
        {Qt::Key_S, Qt::ControlModifier, CMD_SAVE},        // character 19
        {Qt::Key_Equal, Qt::ControlModifier, CMD_REDRAW},  // virtual key 187 with Ctrl
        {Qt::Key_Equal, 0, 0},                             // 187 without Ctrl
        {Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_S, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty log, so the counts below belong to this key alone.
        Log().clear();
        testing_hooks::KeyClick(child, c.key, c.modifiers);
        Pump();
        const std::vector<Seen> commands = Messages(WM_COMMAND);
        if (c.command == 0) {
            EXPECT_TRUE(commands.empty()) << c.key << " " << c.modifiers;
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.key << " " << c.modifiers;
        // The key goes to the child, yet the command must reach the frame, which owns the menu.
        EXPECT_EQ(commands[0].window, frame);
        EXPECT_EQ(commands[0].wParam, c.command);
        // The 1 in the high word tells an accelerator from a menu choice.
        EXPECT_EQ(commands[0].lParam, MAKELPARAM(0, 1));
        EXPECT_EQ(Messages(WM_INITMENU).size(), 1u) << "the menu is brought up to date first";
    }
}

TEST_F(UiTest, AGreyedItemsAcceleratorIsTakenButSendsNothing)
{
    const HWND child = NewChild("Keys");
    Pump();
    EnableMenuItem(GetMenu(frame), CMD_GREY, MF_GRAYED);
    // Drops whatever creating the child logged, so the checks see only the effects of Ctrl+D.
    Log().clear();
    testing_hooks::KeyClick(child, Qt::Key_D, Qt::ControlModifier);
    Pump();
    EXPECT_TRUE(Messages(WM_COMMAND).empty());
    EXPECT_TRUE(Messages(WM_CHAR).empty()) << "the key was taken, not dispatched";
    // WM_INITMENU still goes out for a greyed item, which gives the program its chance to update
    // item states.
    EXPECT_EQ(Messages(WM_INITMENU).size(), 1u);
}

}  // namespace
}  // namespace ui_test
