// The menu bar's items and the grey and check marks that follow the active draft.
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "view/painting.h"

using shell_test::ShellTest;

namespace {

using Texts = std::vector<std::string>;

// As the platform does before a popup opens.
void OpenMenu()
{
    // SendMessage returns only after the frame has handled the message, so marks read afterwards
    // are the updated ones. The tests call this after each change of state they want the menu to
    // reflect.
    SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
}

// As the open popup shows it (Paste is greyed only when its popup opens).
bool Enabled(UINT id)
{
    return testing_hooks::MenuItemWhenShown(frameWindow, static_cast<uint16_t>(id)).enabled;
}
bool Checked(UINT id)
{
    // Unlike Enabled, this reads the item without showing its popup, so it sees the check mark as
    // the last update left it. The last test relies on that to prove marks can go stale.
    return testing_hooks::MenuItem(frameWindow, static_cast<uint16_t>(id)).checked;
}

// Items whose grey mark depends only on whether a draft is active.
constexpr UINT DRAFT_ITEMS[] = {IDM_CLOSE,
                                IDM_SAVE_AS,
                                IDM_EXPORT,
                                IDM_PRINT,
                                IDM_DUPLICATE_THREADING,
                                IDM_DUPLICATE_PEDALLING,
                                IDM_CLEAR_THREADING,
                                IDM_CLEAR_TIEUP,
                                IDM_CLEAR_PEDALLING,
                                IDM_AUTO_REDRAW,
                                IDM_REDRAW_NOW,
                                IDM_LABEL_PARTS,
                                IDM_REVERSE_SIDE,
                                IDM_DITHER,
                                IDM_TILE,
                                IDM_CASCADE,
                                IDM_ARRANGE_ICONS,
                                IDM_CLOSE_ALL};
// Expected enabled both with a draft, whatever its file state, and with none; an item that depends
// on either does not belong here.
constexpr UINT ALWAYS_ENABLED[] = {IDM_NEW,        IDM_PRINT_SETUP,      IDM_OPEN,
                                   IDM_EXIT,       IDM_HELP_GENERAL,     IDM_HELP_THREADING,
                                   IDM_HELP_TIEUP, IDM_HELP_PEDALLING,   IDM_HELP_COLOURS,
                                   IDM_HELP_BLANK, IDM_HELP_SAME_COLOUR, IDM_HELP_PEDAL_ERROR,
                                   IDM_ABOUT};
// With nothing done and an empty clipboard; Copy needs a draft (undo_test.cpp and
// clipboard_test.cpp have the rest).
constexpr UINT EDIT_ITEMS[] = {IDM_UNDO, IDM_REDO, IDM_CUT, IDM_PASTE};

// The clipboard outlives a single draft, so a test that expects Paste grey empties it first. It
// has to be opened before it can be emptied, and closed again so that later code can open it.
void EmptyTheClipboard()
{
    OpenClipboard(HWND());
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace

TEST_F(ShellTest, MenuBarHoldsEveryItemInOrder)
{
    // Comparing whole vectors pins the order, the number of entries, the & mnemonics and the
    // shortcut text after the tab; "-" stands for a separator.
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frameWindow, 0),
              (Texts{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close\tCtrl+W", "-", "&Save\tCtrl+S",
                     "Save &as...", "&Export...\tCtrl+E", "Re&vert to Saved", "-", "&Print...\tCtrl+P",
                     "Print Se&tup...", "-", "E&xit\tCtrl+Q"}));
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frameWindow, 1),
              (Texts{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "&Cut\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V"}));
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frameWindow, 2),
              (Texts{"&Show reverse side\tCtrl+I", "-", "Duplicate threading &right\tCtrl+R",
                     "Duplicate pedalling &up\tCtrl+U", "-", "Clear &threading", "Clear t&ie-up",
                     "Clear &pedalling", "-", "Loom si&ze...", "-", "&Automatic redraw\tCtrl+D",
                     "Redraw &now\tCtrl+=", "&Label Parts\tCtrl+L", "-", "&Dither colours"}));
    EXPECT_EQ(testing_hooks::MenuPopupTexts(frameWindow, 3),
              (Texts{"Zoom &in\tCtrl++", "Zoom &out\tCtrl+-", "&Actual size\tCtrl+0"}));
    // The MDI client appends its list of drafts to the Window popup.
    Texts window = testing_hooks::MenuPopupTexts(frameWindow, 4);
    // An assertion that stops the test, because begin() + 5 below would run past the end of a
    // shorter list.
    ASSERT_GE(window.size(), 5u);
    EXPECT_EQ(Texts(window.begin(), window.begin() + 5),
              (Texts{"&Tile", "&Cascade", "Arrange &icons", "-", "Close a&ll"}));
    EXPECT_EQ(
        testing_hooks::MenuPopupTexts(frameWindow, 5),
        (Texts{"&General hints", "Entering th&reading", "Entering &tie-up", "Entering p&edalling",
               "Changing &colours", "> &Problem Solving", "-", "&About Loomwright", "&Keyboard and zoom"}));
    // These three topics are not among the texts of popup 5 above, so they are looked up by
    // command instead.
    EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_HELP_BLANK).text, "Calculated pattern is &blank");
    EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_HELP_SAME_COLOUR).text,
              "Calculated pattern is all same &colour");
    EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_HELP_PEDAL_ERROR).text,
              "Error message when entering &pedalling");
    // Command 4 has no item; no item starts greyed or checked.
    EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_RESERVED).found);
    for (UINT id : DRAFT_ITEMS) EXPECT_FALSE(Checked(id)) << id;
}

// Save is enabled when the draft has no file name or has changed; Revert needs both a file name
// and a change. So the "saved" row (1, 0) greys both, while "new, edited" (0, 1) enables Save
// alone.
TEST_F(ShellTest, SaveAndRevertFollowTheFileState)
{
    struct Case {
        const char* state;
        int16_t haveFileName;
        int16_t changed;
        bool save;
        bool revert;
    };
    const Case cases[] = {
        {"new, untouched", 0, 0, true, false},
        {"new, edited", 0, 1, true, false},
        {"saved", 1, 0, false, false},
        {"saved and edited", 1, 1, true, true},
    };
    HWND draft = ActiveDraft();
    EmptyTheClipboard();
    for (const Case& c : cases) {
        // The flags are set directly rather than by an edit, so nothing enters the undo history
        // and Undo and Redo stay grey even in the edited rows.
        WithDraft(draft, [&](WeavingData* data) {
            data->haveFileName = c.haveFileName;
            data->changed = c.changed;
        });
        // Must follow the change of flags: the marks are brought up to date here, not when the
        // draft's data changes.
        OpenMenu();
        EXPECT_EQ(Enabled(IDM_SAVE), c.save) << c.state;
        EXPECT_EQ(Enabled(IDM_REVERT), c.revert) << c.state;
        for (UINT id : DRAFT_ITEMS) EXPECT_TRUE(Enabled(id)) << c.state << " " << id;
        for (UINT id : ALWAYS_ENABLED) EXPECT_TRUE(Enabled(id)) << c.state << " " << id;
        for (UINT id : EDIT_ITEMS) EXPECT_FALSE(Enabled(id)) << c.state << " " << id;
        EXPECT_TRUE(Enabled(IDM_COPY)) << c.state;
    }
}

TEST_F(ShellTest, CheckMarksFollowTheActiveDraftAndStayWhenNoneIsActive)
{
    HWND plain = ActiveDraft();
    HWND marked = NewDraft();
    // Each flag is the opposite of what the plain draft is expected to show below, so a switch of
    // drafts must flip all three marks.
    WithDraft(marked, [](WeavingData* data) {
        data->inverse = 1;
        data->labelParts = 1;
        data->autoRedraw = 0;
    });
    // Dithering is one program-wide setting, not part of a draft, so its mark stays on when the
    // plain draft becomes active.
    ditherColours = 1;

    OpenMenu();
    EXPECT_TRUE(Checked(IDM_REVERSE_SIDE));
    EXPECT_TRUE(Checked(IDM_LABEL_PARTS));
    EXPECT_FALSE(Checked(IDM_AUTO_REDRAW));
    EXPECT_TRUE(Checked(IDM_DITHER));

    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(plain), 0);
    Pump();
    // Without this the checks below could read the marked draft's state and blame the menu for a
    // failed activation.
    ASSERT_EQ(ActiveDraft(), plain);
    OpenMenu();
    EXPECT_FALSE(Checked(IDM_REVERSE_SIDE));
    EXPECT_FALSE(Checked(IDM_LABEL_PARTS));
    EXPECT_TRUE(Checked(IDM_AUTO_REDRAW));
    EXPECT_TRUE(Checked(IDM_DITHER));

    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(marked), 0);
    Pump();
    // Leaves the marked draft's marks as the last ones set. The plain draft is then closed while
    // inactive, and no menu is opened between the closes, so its marks cannot replace them.
    OpenMenu();
    SendMessage(plain, WM_CLOSE, 0, 0);
    SendMessage(marked, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(Drafts().empty());
    // Cleared before the menu opens again, yet the Dither mark is still expected at the end: with
    // no draft active, opening the menu leaves check marks alone, even for a program-wide setting.
    // It also puts the setting back for later tests.
    ditherColours = 0;

    // With no draft: every draft item greyed, the marks as the last draft left them.
    EmptyTheClipboard();
    OpenMenu();
    for (UINT id : DRAFT_ITEMS) EXPECT_FALSE(Enabled(id)) << id;
    // A new draft without a file enables Save, so grey here comes from having no draft at all, not
    // from the file state.
    EXPECT_FALSE(Enabled(IDM_SAVE));
    EXPECT_FALSE(Enabled(IDM_REVERT));
    for (UINT id : EDIT_ITEMS) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDM_COPY));
    for (UINT id : ALWAYS_ENABLED) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Checked(IDM_REVERSE_SIDE));
    EXPECT_TRUE(Checked(IDM_LABEL_PARTS));
    EXPECT_FALSE(Checked(IDM_AUTO_REDRAW));
    EXPECT_TRUE(Checked(IDM_DITHER));
}
