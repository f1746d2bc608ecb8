// Every accelerator, typed as a real key into the active draft, reaches its command
// through the program's loop; with no draft open the draft accelerators do nothing.
#include <QtCore/qnamespace.h>

#include <cstring>
#include <functional>
#include <string>

#include "shell_fixture.h"

using shell_test::ShellTest;

namespace {

void Type(HWND window, int key, int modifiers = Qt::ControlModifier)
{
    testing_hooks::KeyClick(window, key, modifiers);
    ShellTest::Pump();
}

}  // namespace

class AcceleratorTest : public ShellTest {
protected:
    HWND draft{};

    void SetUp() override
    {
        ShellTest::SetUp();
        draft = ActiveDraft();
        ASSERT_TRUE(IsWindow(draft));
        // Two threads, one pedal and a tie-up between them: enough for every command
        // to show what it did.
        WithDraft(draft, [](WeavingData* data) {
            data->shaft[0] = 0;
            data->shaft[1] = 1;
            data->pedal[19] = 0;
            data->rowColour[19] = 1;
            data->connected[0][0] = 1;
        });
    }
};

TEST_F(AcceleratorTest, DraftAcceleratorsChangeTheActiveDraft)
{
    struct Case {
        const char* keys;
        int key;
        int modifiers;
        std::function<bool(const WeavingData& before, const WeavingData& after)> happened;
    };
    const Case cases[] = {
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) { return a.autoRedraw == !b.autoRedraw; }},
        {"Ctrl+I", Qt::Key_I, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) { return a.inverse == !b.inverse; }},
        {"Tab", Qt::Key_Tab, Qt::NoModifier,
         [](const WeavingData& b, const WeavingData& a) { return a.inverse == !b.inverse; }},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) { return a.labelParts == !b.labelParts; }},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) { return b.shaft[2] == -1 && a.shaft[2] == 0; }},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) { return b.pedal[18] == -1 && a.pedal[18] == 0; }},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier,
         [](const WeavingData& b, const WeavingData& a) {
             return b.pattern[0][19] == COLOUR_EMPTY && a.pattern[0][19] != COLOUR_EMPTY;
         }},
    };
    for (const Case& c : cases) {
        // Automatic redraw off and a stale pattern, so only Redraw now computes it.
        WithDraft(draft, [](WeavingData* data) {
            data->autoRedraw = 0;
            for (auto& column : data->pattern)
                for (int16_t& cell : column) cell = COLOUR_EMPTY;
        });
        WeavingData before = Draft(draft);
        Type(draft, c.key, c.modifiers);
        EXPECT_TRUE(c.happened(before, Draft(draft))) << c.keys;
    }
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}

TEST_F(AcceleratorTest, FileAndProgramAcceleratorsRunTheirCommands)
{
    // Ctrl+S on an untitled draft asks for a name; Ctrl+O asks for a file.
    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::SaveFile);
    Type(draft, Qt::Key_S);
    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::OpenFile);
    Type(draft, Qt::Key_O);
    // Ctrl+P with no usable printer reports the failure.
    testing_hooks::SetProfileString("windows", "device", "nothing");
    testing_hooks::AnswerMessageBox(IDOK);
    Type(draft, Qt::Key_P);
    testing_hooks::ClearProfileStrings();

    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, testing_hooks::DialogKind::SaveFile);
    EXPECT_EQ(shown[0].caption, "Save Weaving file as");
    EXPECT_EQ(shown[1].kind, testing_hooks::DialogKind::OpenFile);
    EXPECT_EQ(shown[1].caption, "File to Open");
    EXPECT_EQ(shown[2].text,
              "Could not print pattern\nNo printer is set up. Choose one with File > Print Setup.");
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);

    // Ctrl+N makes a draft, Ctrl+W closes the active one, Ctrl+Q ends the program.
    Type(draft, Qt::Key_N);
    ASSERT_EQ(Drafts().size(), 2u);
    HWND second = ActiveDraft();
    EXPECT_NE(second, draft);
    Type(second, Qt::Key_W);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(Drafts(), std::vector<HWND>{draft});
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
    WithDraft(draft, [](WeavingData* data) { data->changed = 0; });
    Type(ActiveDraft(), Qt::Key_Q);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_EQ(testing_hooks::TakeQuitCode(), 0);
}

TEST_F(AcceleratorTest, WithNoDraftTheDraftAcceleratorsDoNothing)
{
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(Drafts().empty());
    for (int key : {Qt::Key_S, Qt::Key_P, Qt::Key_R, Qt::Key_U, Qt::Key_D, Qt::Key_I, Qt::Key_L, Qt::Key_W,
                    Qt::Key_Equal, Qt::Key_Z, Qt::Key_Y, Qt::Key_C})
        Type(frameWindow, key);
    Type(frameWindow, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(Drafts().empty());
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    EXPECT_EQ(testing_hooks::TakeQuitCode(), -1);
    // The program-wide ones still work.
    Type(frameWindow, Qt::Key_N);
    EXPECT_EQ(Drafts().size(), 1u);
}
