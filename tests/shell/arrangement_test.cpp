// What the weaver sees of each draft after the drafts are tiled, cascaded, maximised and
// restored, minimised and uncovered: the screen (the MDI area rendered as Qt shows it)
// holds, wherever a draft can be seen, that draft's whole picture as it paints it alone.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QRegion>
#include <map>

#include "shell/shell_fixture.h"

namespace shell_test {
namespace {

QMdiArea* Area()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (QMdiArea* area = top->findChild<QMdiArea*>()) return area;
    return nullptr;
}

class ArrangementTest : public ShellTest {
protected:
    // Four drafts, each with a tie-up cell of its own set, and each one's picture painted
    // whole while it is the active draft on top.
    void SetUp() override
    {
        ShellTest::SetUp();
        for (int i = 0; i < 3; ++i) NewDraft();
        drafts = Drafts();
        ASSERT_EQ(drafts.size(), 4u);
        for (size_t i = 0; i < drafts.size(); ++i) {
            const LPARAM cell = MAKELPARAM(462 + 12 * static_cast<int>(i), 26 + 12 * static_cast<int>(i));
            SendMessage(drafts[i], WM_LBUTTONDOWN, 0, cell);
            SendMessage(drafts[i], WM_LBUTTONUP, 0, cell);
        }
        Pump();
        for (HWND draft : drafts) {
            SendMessage(clientWindow, WM_MDIACTIVATE, draft.value, 0);
            InvalidateRect(draft, nullptr, TRUE);
            Pump();
            pictures[draft.value] = testing_hooks::WindowPixels(draft);
        }
    }

    // Every pixel of the area where a draft shows: the draft's picture where the picture
    // reaches, white beyond. Returns the number of pixels checked.
    int ExpectEveryDraftShownExactly(const char* step)
    {
        SCOPED_TRACE(step);
        QMdiArea* area = Area();
        if (!area) {
            ADD_FAILURE() << "no MDI area";
            return 0;
        }
        const QImage screen = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRegion covered;
        int checked = 0;
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            QMdiSubWindow* sub = *it;
            if (sub->isHidden()) continue;
            QWidget* canvas = sub->widget();
            const HWND draft(static_cast<uint16_t>(canvas->property("loomWindowHandle").toUInt()));
            if (!sub->isMinimized() && canvas->isVisible()) {
                const QPoint origin = canvas->mapTo(area->viewport(), QPoint(0, 0));
                const QRegion seen =
                    QRegion(QRect(origin, canvas->size()) & area->viewport()->rect()) - covered;
                const testing_hooks::Pixels& picture = pictures[draft.value];
                for (const QRect& rect : seen)
                    for (int y = rect.top(); y <= rect.bottom(); ++y)
                        for (int x = rect.left(); x <= rect.right(); ++x) {
                            const int px = x - origin.x(), py = y - origin.y();
                            const uint32_t expected =
                                px < picture.width && py < picture.height ? picture.at(px, py) : 0xFFFFFF;
                            const uint32_t shown = screen.pixel(x, y) & 0xFFFFFF;
                            if (shown != expected) {
                                ADD_FAILURE() << "draft " << draft.value << " at " << px << "," << py
                                              << " shows " << std::hex << shown << " for " << expected;
                                return checked;
                            }
                            ++checked;
                        }
            }
            covered += sub->geometry();
        }
        return checked;
    }

    std::vector<HWND> drafts;
    std::map<uint16_t, testing_hooks::Pixels> pictures;
};

TEST_F(ArrangementTest, EveryVisibleDraftShowsItsPictureAfterEachArrangement)
{
    EXPECT_GT(ExpectEveryDraftShownExactly("as opened"), 0);
    SendMessage(clientWindow, WM_MDITILE, 0, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("tiled"), 0);
    SendMessage(clientWindow, WM_MDICASCADE, 0, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("cascaded"), 0);

    const HWND front = ActiveDraft();
    SendMessage(clientWindow, WM_MDIMAXIMIZE, front.value, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("maximised"), 0);
    // The drafts below were invalidated while the maximised one covered them.
    for (HWND draft : drafts)
        if (draft != front) InvalidateRect(draft, nullptr, TRUE);
    Pump();
    SendMessage(clientWindow, WM_MDIRESTORE, front.value, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("restored"), 0);

    // Tiled again while the back ones are covered, then uncovered one by one.
    SendMessage(clientWindow, WM_MDITILE, 0, 0);
    SendMessage(clientWindow, WM_MDICASCADE, 0, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("tiled and cascaded at once"), 0);
    for (size_t i = 0; i + 1 < drafts.size(); ++i) {
        ShowWindow(ActiveDraft(), SW_MINIMIZE);
        Pump();
        EXPECT_GT(ExpectEveryDraftShownExactly("the front draft minimised"), 0);
    }
    for (HWND draft : drafts) SendMessage(clientWindow, WM_MDIRESTORE, draft.value, 0);
    Pump();
    EXPECT_GT(ExpectEveryDraftShownExactly("all restored"), 0);
    testing_hooks::AnswerMessageBox(IDNO);  // not saved
    Command(IDM_CLOSE);
    EXPECT_EQ(Drafts().size(), drafts.size() - 1);
    EXPECT_GT(ExpectEveryDraftShownExactly("the front draft closed"), 0);
}

}  // namespace
}  // namespace shell_test
