// Options > Loom size through the real dialog and question: the sizes a weaver types, the
// question for what is in use answered OK or Cancel, one undo step, and the window fitted.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <cstring>
#include <string>

#include "drafts/loom_size_dialog.h"
#include "model/drawdown.h"
#include "model/undo_history.h"
#include "shell_fixture.h"
#include "support/modal_dialogs.h"

namespace {

using test_support::ClickButton;

using shell_test::ShellTest;

// Types the sizes into the Loom Size dialog and presses OK; answers the question that may
// follow with `answer` ("OK" or "Cancel"), keeping its text in *asked.
class LoomSizeWeaver {
public:
    LoomSizeWeaver(const char* shafts, const char* pedals, const char* answer, std::string* asked)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [=]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                *asked = box->text().toStdString();
                ClickButton(box, answer);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal);
                       dialog && dialog->isVisible() && dialog->windowTitle() == "Loom Size") {
                dialog->findChild<QLineEdit*>(QString::number(IDC_SHAFTS))->setText(shafts);
                dialog->findChild<QLineEdit*>(QString::number(IDC_PEDALS))->setText(pedals);
                ClickButton(dialog, "OK");
            }
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

class LoomSizeTest : public ShellTest {
protected:
    static void Send(UINT command) { SendMessage(frameWindow, WM_COMMAND, command, 0); }
    static void OpenMenu()
    {
        SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
    }

    // The window's client area and the one its layout asks for.
    static void ExpectFitted(HWND draft, int shafts, int pedals)
    {
        const DraftLayout& layout = LoomLayout(shafts, pedals);
        RECT client;
        GetClientRect(draft, &client);
        // The client area holds the picture and the room printing gives it, and no more
        // than the frame's margins of room besides.
        EXPECT_GE(client.right, layout.currentColourBox.right);
        EXPECT_GE(client.bottom, layout.patternArea.bottom);
        EXPECT_LT(client.right, DraftWindowWidth(layout));
        EXPECT_LT(client.bottom, DraftWindowHeight(layout));
    }
};

// A draft with a thread on every shaft of 12, pedals 1 to 8 in use and a twill tie-up.
void TwelveShaftDraft(WeavingData* data)
{
    data->shafts = 12;
    data->pedals = 8;
    for (int h = 0; h < HEDDLES; ++h) {
        data->shaft[h] = static_cast<int16_t>(h % 12);
        data->threadColour[h] = static_cast<int16_t>(h % 3);
    }
    for (int r = ROWS - 1, p = 0; r >= 12; --r, ++p) {
        data->pedal[r] = static_cast<int16_t>(p);
        data->rowColour[r] = 4;
    }
    for (int p = 0; p < 8; ++p)
        for (int s = 0; s < 12; ++s) data->connected[p][s] = (s + p) % 3 == 0 ? 1 : 0;
    CalculatePattern(HWND(), data);
    data->changed = 0;
}

TEST_F(LoomSizeTest, ChangesAreOneUndoStepAskedFirstWhenWhatGoesIsInUse)
{
    struct Case {
        const char* name;
        const char* shafts;
        const char* pedals;
        const char* answer;
        const char* question;  // "" when none is asked
        int shaftsAfter, pedalsAfter;
    };
    const Case cases[] = {
        {"grow both", "16", "10", "OK", "", 16, 10},
        {"shrink, answered OK", "8", "6", "OK",
         "Shafts 9 to 12 and pedals 7 to 8 are in use. Their threads, rows and ties will be cleared.", 8, 6},
        {"shrink, answered Cancel", "8", "8", "Cancel",
         "Shafts 9 to 12 are in use. Their threads and ties will be cleared.", 12, 8},
        {"the same size", "12", "8", "OK", "", 12, 8},
        {"to the small loom's pedals only", "12", "7", "OK",
         "Pedal 8 is in use. Its rows and ties will be cleared.", 12, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND draft = NewDraft();
        WithDraft(draft, TwelveShaftDraft);
        WithDraft(draft, [&](WeavingData* data) { FitDraftWindow(draft, data); });
        Pump();
        const WeavingData before = Draft(draft);

        std::string asked;
        {
            LoomSizeWeaver weaver(c.shafts, c.pedals, c.answer, &asked);
            Send(IDM_LOOM_SIZE);
            Pump();
        }
        EXPECT_EQ(asked, c.question);
        const WeavingData after = Draft(draft);
        EXPECT_EQ(after.shafts, c.shaftsAfter);
        EXPECT_EQ(after.pedals, c.pedalsAfter);
        const bool changed = c.shaftsAfter != 12 || c.pedalsAfter != 8;
        EXPECT_EQ(after.changed, changed ? 1 : 0);
        ExpectFitted(draft, c.shaftsAfter, c.pedalsAfter);
        OpenMenu();
        EXPECT_EQ(testing_hooks::MenuItem(frameWindow, IDM_UNDO).text,
                  changed ? "&Undo Loom size\tCtrl+Z" : "&Undo\tCtrl+Z");
        if (changed) {
            // Every shaft kept its number from the bottom: shaft 1 is the bottom row.
            for (int h = 0; h < HEDDLES; ++h) {
                const int number = 12 - before.shaft[h];
                EXPECT_EQ(after.shaft[h], number <= c.shaftsAfter ? c.shaftsAfter - number : -1) << h;
            }
            Send(IDM_UNDO);
            Pump();
            const WeavingData undone = Draft(draft);
            EXPECT_EQ(undone.shafts, 12);
            EXPECT_EQ(undone.pedals, 8);
            EXPECT_EQ(std::memcmp(undone.shaft, before.shaft, sizeof before.shaft), 0);
            EXPECT_EQ(std::memcmp(undone.connected, before.connected, sizeof before.connected), 0);
            EXPECT_EQ(std::memcmp(undone.pedal, before.pedal, sizeof before.pedal), 0);
            EXPECT_EQ(std::memcmp(undone.pattern, before.pattern, sizeof before.pattern), 0);
            EXPECT_EQ(undone.changed, 0) << "undone to the draft as it was";
            ExpectFitted(draft, 12, 8);
            Send(IDM_REDO);
            Pump();
            const WeavingData redone = Draft(draft);
            EXPECT_EQ(std::memcmp(&redone, &after, sizeof after), 0) << "redone exactly";
            ExpectFitted(draft, c.shaftsAfter, c.pedalsAfter);
        }
        WithDraft(draft, [](WeavingData* data) { data->changed = 0; });
        SendMessage(draft, WM_CLOSE, 0, 0);
        Pump();
    }
}

TEST_F(LoomSizeTest, TheItemNeedsADraft)
{
    OpenMenu();
    EXPECT_TRUE(testing_hooks::MenuItem(frameWindow, IDM_LOOM_SIZE).enabled);
    const HWND draft = ActiveDraft();
    ASSERT_TRUE(IsWindow(draft));
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    OpenMenu();
    EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_LOOM_SIZE).enabled);
}

}  // namespace
