// The help boxes and the About box: their texts, captions and styles, and help boxes
// that leave the program usable while they are open.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_fixture.h"

using shell_test::ShellTest;

namespace {

// Each help command is paired with the exact caption and text its message box must show, and the
// table drives one test that chooses the commands in turn with a queued answer and then reads the
// dialog record. The About box goes through the same hooks, but its expected text is built from
// the build's version and folders. The last test queues no answers: a repeating timer finds the
// visible boxes through OpenBoxes and clicks their buttons while the program waits inside them.
// All three tests share the fixture's frame window and its dialog records, so an expected count of
// boxes holds only if the records were empty beforehand.
struct ExpectedHelp {
    UINT command;
    const char* caption;
    const char* text;
};

// The compiler joins adjacent literals, so a source line break adds nothing to the text; only the
// \n escapes are line breaks. The comparison is exact, down to the indenting and doubled spaces,
// so a change to a help text has to be made here too.
const ExpectedHelp expectedHelp[] = {
    {IDM_HELP_GENERAL, "General Hints",
     "To get started:\n\n1. Press Ctrl-L to label the parts on the screen\n2. Choose a warp colour by "
     "clicking on one of  the 10 colour boxes\n3. Enter your threading\n4. Enter your tie-up\n5. Choose a "
     "different colour for the weft\n6. Enter your pedalling"},
    {IDM_HELP_THREADING, "Entering threading",
     "Entering threading:\n\nStart at the left of the threading area and click\n  on the appropriate box "
     "corresponding to the heddle\n  that this warp thread is connected to.\n\nYou can change thread colours "
     "by clicking on a colour\n  box prior to clicking on a thread box\n\nTo undo a mistake, just click in a "
     "different box\n\nTo clear a thread, Control-Click on an existing box\n\nYou can repeat a pattern to "
     "the right by pressing Control-R"},
    {IDM_HELP_TIEUP, "Entering tie-up",
     "Entering tie-up:\n\nClick on any box in the tie-up area to connect that pedal\n  to the corresponding "
     "heddle\n\nIt does not matter what colour is selected when entering\n  your tie-up\n\nTo clear a "
     "connection, just click on an existing box\n\nNOTE: No pattern will be drawn in the pattern area "
     "until\n  at least one box is clicked in the tie-up area"},
    {IDM_HELP_PEDALLING, "Entering pedalling",
     "Entering pedalling:\n\nIMPORTANT: Choose a different colour for the weft (from\n  the warp) before "
     "starting to enter pedalling\n\nStart at the BOTTOM of the pedalling area and click\n  on the "
     "appropriate box corresponding to the pedal\n  that you will press whilst passing a shuttle through\n  "
     "the weft with that colour warp thread in it.\n\nYou can change weft colours by clicking on a colour\n  "
     "box prior to clicking on a pedal box\n\nTo undo a mistake, just click in a different box\n\nTo clear a "
     "pedal, Control-Click on an existing box\n\nYou can repeat a pattern upwards by pressing Control-U"},
    {IDM_HELP_COLOURS, "Changing colours",
     "Changing colours:\n\nPrior to clicking in the threading or pedalling areas\n  you can choose a "
     "different warp or weft colour by\n  clicking on one of the 10 colour boxes\n\nThe CURRENT colour is "
     "shown in the big colour box above\n  the smaller colour boxes\n\nTo change the colours offered in the "
     "10 boxes, Control-Click\n  on one of them, and you will be offered a colour-changing\n  dialog box. "
     "Choose your new colour and click OK\n\nTo find which colour corresponds to part of your pattern "
     "click\n  on a square in the 'resulting pattern' area. A small line will\n  appear next to the colour "
     "box that belongs to that pattern\n  square while the mouse button is held down"},
    {IDM_HELP_BLANK, "No pattern shown",
     "Problem: The calculated pattern blank (all grey):\n\nSolution: Before a pattern can be calculated you "
     "must:\n\n  1. Click on at least one square in the threading area\n\n  2. Click on at least one square "
     "in the pedalling area\n\n  3. Click on at least one square in the tie-up area, that\n      will "
     "connect to the heddle(s) in threading area and the\n      pedal in the pedalling area"},
    {IDM_HELP_SAME_COLOUR, "Pattern all the same colour",
     "Problem: The calculated pattern is all the same colour:\n\nSolution: You must choose different colours "
     "for the warp\n  threads to the weft threads.\nIn other words, click on a different colour box between "
     "entering\n  the warp and the weft"},
    {IDM_HELP_PEDAL_ERROR, "Error message appears when entering pedalling",
     "Problem: I get an error message when I attempt to click in the\n  pedalling area:\n\nSolution: You "
     "must enter your pedalling starting at the bottom\n  of the screen (in effect, the part of the loom "
     "that is closest\n  to you), and then work upwards, leaving no blank rows in the\n  pedalling sequence"},
    {IDM_HELP_KEYBOARD, "Keyboard and zoom",
     "Zoom: Ctrl++ makes the draft larger, Ctrl+- smaller and\n  Ctrl+0 shows it at its actual size; so do "
     "Ctrl with the\n  mouse wheel and the View menu\n\nDrag: hold the button down after clicking a "
     "threading,\n  tie-up or pedalling box and move over more boxes to enter\n  them in one stroke; one "
     "Undo takes the whole stroke back\n\nKeyboard: an arrow key shows the box cursor; the arrows,\n  Home "
     "and End move it. Space or Enter clicks its box,\n  Ctrl+Space Control-clicks it, and Shift with the "
     "arrows\n  after Space goes on as a drag"},
};

// Collects the message boxes on screen at this moment, in no promised order. The pointers are
// borrowed and a box may be gone once it closes, so callers should ask again rather than keep the
// result.
std::vector<QMessageBox*> OpenBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

}  // namespace

TEST_F(ShellTest, EachHelpCommandShowsItsTextUnownedWithNoIcon)
{
    for (const ExpectedHelp& help : expectedHelp) {
        // Emptying the records on each pass is what lets the count below be exactly one for every
        // command, not a growing total.
        testing_hooks::ClearDialogRecords();
        // The answer is queued before the command is chosen, because the box asks for it while the
        // command is being handled.
        testing_hooks::AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, static_cast<uint16_t>(help.command)));
        Pump();
        const auto& shown = testing_hooks::DialogsShown();
        ASSERT_EQ(shown.size(), 1u) << help.caption;
        EXPECT_EQ(shown[0].kind, testing_hooks::DialogKind::MessageBox);
        // A message box disables its owner while it is open, so a null owner leaves the frame able
        // to take commands.
        EXPECT_EQ(shown[0].owner, HWND());
        EXPECT_EQ(shown[0].caption, help.caption);
        EXPECT_EQ(shown[0].text, help.text);
        // The whole style value is compared, so an added icon or modality flag would fail here.
        EXPECT_EQ(shown[0].style, MB_OK);
    }
    // The draft present at the start is still the only one: no help command opened or closed any.
    EXPECT_EQ(Drafts().size(), 1u);
}

TEST_F(ShellTest, AboutBoxIsOwnedByTheFrame)
{
    testing_hooks::AnswerMessageBox(IDOK);
    ASSERT_TRUE(testing_hooks::ChooseMenuItem(frameWindow, IDM_ABOUT));
    Pump();
    // Nothing clears the records in this test, so the count of one relies on their being empty
    // when it starts.
    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, frameWindow);
    EXPECT_EQ(shown[0].caption, "Loomwright");
    EXPECT_EQ(shown[0].style, MB_OK | MB_ICONINFORMATION);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with these words. The version is written out here while the full comparison
    // below uses LOOM_VERSION; both hold only when that is 1.0.0, so a new version means changing
    // this line.
    EXPECT_EQ(shown[0].text.rfind("Loomwright, a weaving draft designer\n\nVersion 1.0.0\n", 0), 0u);
    // README.md's place from the program's own: its folder's parent is the prefix. The
    // tests run in a build folder, where none is installed: the source's is named.
    const std::string prefix = std::filesystem::path(LOOM_BINARY_DIR).parent_path();
    // With a binary folder of /work/build/tests, for example, the prefix is /work/build. A
    // README.md installed under it would break the premise of the text expected next, so the test
    // stops here.
    ASSERT_FALSE(std::filesystem::exists(prefix + "/share/doc/loomwright/README.md"));
    EXPECT_EQ(shown[0].text, "Loomwright, a weaving draft designer\n\nVersion " LOOM_VERSION
                             "\nRead more in README.md, which comes with the program.\nIn this build it is "
                             "the source's " LOOM_SOURCE_DIR "/README.md");
}

TEST_F(ShellTest, TwoHelpBoxesStayOpenTogetherWhileTheFrameTakesCommands)
{
    // Real boxes, driven from their own waiting loops: open a second box over the first,
    // run New while both are open, then close each with its OK button, top one first.
    int step = 0;
    // Stays 0 unless the last step is reached.
    size_t draftsWhileOpen = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&]() {
        std::vector<QMessageBox*> boxes = OpenBoxes();
        // Each step waits for both its number and its count of boxes, so a tick that comes while a
        // box is still opening or closing does nothing. The step is advanced before acting, so no
        // action is done twice.
        if (step == 0 && boxes.size() == 1) {
            step = 1;
            // Posting only queues the command, so this callback returns before the second box
            // opens.
            PostMessage(frameWindow, WM_COMMAND, IDM_HELP_THREADING, 0);
        } else if (step == 1 && boxes.size() == 2) {
            step = 2;
            testing_hooks::ChooseMenuItem(frameWindow, IDM_NEW);
            // The box is picked by title because the list's order says nothing about which is on
            // top. The second box waits inside the first one's loop, so it has to finish first.
            for (QMessageBox* box : boxes)
                if (box->windowTitle() == "Entering threading") box->button(QMessageBox::Ok)->click();
        } else if (step == 2 && boxes.size() == 1) {
            step = 3;
            draftsWhileOpen = Drafts().size();  // New has run; the first box is still open
            boxes[0]->button(QMessageBox::Ok)->click();
        }
    });
    // The timer must run before Pump handles the command: the box then holds control until a
    // button is clicked, and only this callback clicks one.
    driver.start();
    PostMessage(frameWindow, WM_COMMAND, IDM_HELP_GENERAL, 0);
    Pump();
    driver.stop();

    // Reaching 3 shows that both boxes were open together and that the first outlived the second.
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(OpenBoxes().empty());
    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 2u);
    // Records stand in the order the boxes opened, not the order they closed.
    EXPECT_EQ(shown[0].caption, "General Hints");
    EXPECT_EQ(shown[1].caption, "Entering threading");
    // Two is the starting draft plus the one New made while the boxes were up.
    EXPECT_EQ(draftsWhileOpen, 2u);
    EXPECT_EQ(Drafts().size(), 2u);
}
