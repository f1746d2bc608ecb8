// Printing a draft through the FILE driver: the PDF rendered back to pixels at 300 dpi,
// the failures that each give one message, and the dialog that cancels the job.
#include "print/printing.h"

#include <QtCore/qnamespace.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/layout.h"
#include "base/settings.h"
#include "drafts/draft_window_list.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "print/print_setup.h"
#include "shell/command_ids.h"
#include "shell/shell_fixture.h"
#include "support/pdf_page.h"

namespace {

using test_support::Page;
using test_support::RenderPdf;

namespace fs = std::filesystem;

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GRID = 0x808080;

uint32_t PaletteColour(const WeavingData& data, int index)
{
    return (static_cast<uint32_t>(data.palette[index][0] & 0xFF) << 16) |
           (static_cast<uint32_t>(data.palette[index][1] & 0xFF) << 8) | (data.palette[index][2] & 0xFF);
}

// What the test wants done while the job runs: a message posted to this window before
// the job starts is handled by the job's first call of its abort procedure.
std::function<void()> duringJob;
constexpr UINT WM_DURING_JOB = WM_USER + 77;

LRESULT HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DURING_JOB) {
        if (duringJob) duringJob();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The printing dialog's Cancel button, as Qt shows it.
QAbstractButton* CancelButton()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->text().remove('&') == "Cancel") return button;
    }
    return nullptr;
}

class PrintingTest : public shell_test::ShellTest {
protected:
    fs::path scratch;
    fs::path tempDir;
    fs::path output;
    std::string savedTmpDir;
    bool hadTmpDir = false;
    HWND draft{};
    HWND helper{};

    void SetUp() override
    {
        ShellTest::SetUp();
        scratch = fs::temp_directory_path() / ("loomwright-print-test-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        tempDir = scratch / "tmp";
        fs::create_directories(tempDir);
        output = scratch / "out.pdf";
        // The job's temporary PDF goes to a folder of the test's own, to see it go again.
        if (const char* old = std::getenv("TMPDIR")) {
            hadTmpDir = true;
            savedTmpDir = old;
        }
        setenv("TMPDIR", tempDir.c_str(), 1);
        testing_hooks::SetProfileString("windows", "device", "Test,FILE," + output.string());
        testing_hooks::SetPrinterWidth(0);

        static bool registered = false;
        if (!registered) {
            WNDCLASS helperClass{};
            helperClass.lpfnWndProc = HelperProc;
            helperClass.lpszClassName = "PrintTestHelper";
            registered = RegisterClass(&helperClass) != 0;
        }
        helper = CreateWindow("PrintTestHelper", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, appInstance,
                              nullptr);
        draft = ActiveDraft();
        ASSERT_TRUE(draft);
        // Heddle 0 on shaft 0 in swatch 3, the current colour swatch 8; nothing to save.
        WithDraft(draft, [](WeavingData* data) {
            data->shaft[0] = 0;
            data->threadColour[0] = 3;
            data->currentColour = 8;
            data->changed = 0;
        });
        Pump();
    }

    void TearDown() override
    {
        duringJob = nullptr;
        DestroyWindow(helper);
        testing_hooks::ClearProfileStrings();
        testing_hooks::SetPrinterWidth(0);
        if (hadTmpDir)
            setenv("TMPDIR", savedTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ShellTest::TearDown();
        fs::remove_all(scratch);
    }

    // Prints the draft with something done inside the job's abort procedure.
    void PrintWhile(std::function<void()> action)
    {
        duringJob = std::move(action);
        PostMessage(helper, WM_DURING_JOB, 0, 0);
        PrintDraftWindow(draft);
        duringJob = nullptr;
    }

    bool TempFolderEmpty() const { return fs::is_empty(tempDir); }

    // Records of the message boxes shown (the printing dialog is recorded too).
    static std::vector<testing_hooks::DialogRecord> Shown(testing_hooks::DialogKind kind)
    {
        std::vector<testing_hooks::DialogRecord> shown;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == kind) shown.push_back(record);
        return shown;
    }

    // The one message that every failed or cancelled job shows, with the reason on a
    // second line when there is one.
    void ExpectOneFailureMessage(const std::string& reason = std::string())
    {
        const auto shown = Shown(testing_hooks::DialogKind::MessageBox);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Could not print pattern" + (reason.empty() ? reason : "\n" + reason));
        EXPECT_EQ(shown[0].caption, "Loomwright");
        EXPECT_EQ(shown[0].owner, draft);
        EXPECT_EQ(shown[0].style, uint32_t{MB_ICONEXCLAMATION | MB_OK});
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }

    void ExpectJobOver()
    {
        EXPECT_TRUE(IsWindowEnabled(draft));
        EXPECT_FALSE(printingDialog);
        EXPECT_FALSE(IsDraftWindowHeld(draft));
    }
};

// The default margin: 6 mm at 300 dpi is 70.87 device pixels, taken up to 71 so that the
// printable area starts on a whole pixel.
constexpr int MARGIN = 71;

// The page shows the screen picture, each layout pixel a scale x scale square with the
// picture's top-left at the printable area's top-left, MARGIN pixels in from the corner.
void ExpectPictureAtScale(const Page& page, const WeavingData& data, int s)
{
    ASSERT_GE(page.width, MARGIN + 617 * s);
    ASSERT_GE(page.height, MARGIN + smallLoomLayout.coloursArea.bottom * s);
    auto at = [&](int x, int y) { return page.at(MARGIN + x, MARGIN + y); };

    // Threading, heddle 0 shaft 0: the cell shrunk twice is filled, x 17..25, y 22..30.
    RECT cell = smallLoomLayout.threadingCells[0];
    uint32_t thread = PaletteColour(data, 3);
    int fillLeft = (cell.left + 2) * s, fillRight = (cell.right - 2) * s;  // right outside
    int fillTop = (cell.top + 2) * s, fillBottom = (cell.bottom - 2) * s;
    EXPECT_EQ(fillLeft, 17 * s);
    EXPECT_EQ(fillRight, 26 * s);
    EXPECT_EQ(at(fillLeft, fillTop), thread);
    EXPECT_EQ(at(fillRight - 1, fillBottom - 1), thread);
    EXPECT_EQ(at(fillLeft - 1, fillTop), WHITE) << "the ring left of the fill";
    EXPECT_EQ(at(fillRight, fillTop), WHITE) << "the ring right of the fill";
    EXPECT_EQ(at(fillLeft, fillBottom), WHITE) << "the ring under the fill";
    // The cell's outline: one layout pixel, s device pixels wide.
    EXPECT_EQ(at(cell.left * s, cell.top * s), GRID);
    EXPECT_EQ(at(cell.left * s + s - 1, cell.top * s + s - 1), GRID);
    EXPECT_EQ(at(cell.left * s + s, cell.top * s + s), WHITE);

    // The current-colour box, shrunk twice: filled x 563..594, y 22..114 with swatch 8.
    RECT box = smallLoomLayout.currentColourBox;
    uint32_t current = PaletteColour(data, 8);
    EXPECT_EQ((box.left + 2) * s, 563 * s);
    EXPECT_EQ(at((box.left + 2) * s, (box.top + 2) * s), current);
    EXPECT_EQ(at((box.right - 2) * s - 1, (box.bottom - 2) * s - 1), current);
    EXPECT_EQ(at((box.right - 2) * s, (box.top + 2) * s), WHITE);
    EXPECT_EQ(at((box.right - 1) * s, (box.top + 1) * s), GRID) << "the box's right outline";
    EXPECT_EQ(at(box.right * s, (box.top + 1) * s), WHITE) << "nothing right of the box";

    // Nothing is drawn in the margins above and left of the picture.
    for (int x = 0; x < page.width; x += 7) {
        EXPECT_EQ(page.at(x, MARGIN - 1), WHITE) << "ink in the top margin at x " << x;
        if (x >= MARGIN + 617 * s) break;
    }
    for (int y = 0; y < MARGIN + smallLoomLayout.coloursArea.bottom * s; y += 7)
        EXPECT_EQ(page.at(MARGIN - 1, y), WHITE) << "ink in the left margin at y " << y;
}

TEST_F(PrintingTest, PrintsTheDraftEnlargedByAWholeNumber)
{
    struct Case {
        int width;
        int scale;
    };
    // At least once and less than twice the divisor 617 gives 1; three times plus a bit, 3.
    for (Case c : {Case{617 + 300, 1}, Case{617 * 3 + 100, 3}}) {
        SCOPED_TRACE("printer width " + std::to_string(c.width));
        testing_hooks::ClearDialogRecords();
        fs::remove(output);
        testing_hooks::SetPrinterWidth(c.width);
        HDC probe = CreateDefaultPrinterDC();
        ASSERT_TRUE(probe);
        EXPECT_EQ(GetDeviceCaps(probe, HORZRES), c.width);
        DeleteDC(probe);

        PrintDraftWindow(draft);
        EXPECT_TRUE(Shown(testing_hooks::DialogKind::MessageBox).empty());
        ExpectJobOver();
        ASSERT_TRUE(fs::exists(output));
        EXPECT_TRUE(TempFolderEmpty());
        Page page = RenderPdf(output, scratch);
        ASSERT_GT(page.width, 0) << "pdftoppm could not read the PDF";
        EXPECT_GE(page.width, c.width);
        ExpectPictureAtScale(page, Draft(draft), c.scale);
    }
}

TEST_F(PrintingTest, WithoutAWidthOfItsOwnThePageIsA4InsideTheDefaultMargins)
{
    // A file has no media: A4, 595 x 842 points, less 71 pixels (17.04 points) on each
    // side, at 0.24 points a pixel: 2479.17 - 142 pixels wide, 3508.33 - 142 high.
    HDC probe = CreateDefaultPrinterDC();
    ASSERT_TRUE(probe);
    EXPECT_EQ(GetDeviceCaps(probe, HORZRES), 2337);
    EXPECT_EQ(GetDeviceCaps(probe, VERTRES), 3366);
    DeleteDC(probe);

    PrintDraftWindow(draft);
    EXPECT_TRUE(Shown(testing_hooks::DialogKind::MessageBox).empty());
    ASSERT_TRUE(fs::exists(output));
    Page page = RenderPdf(output, scratch);
    EXPECT_EQ(page.width, 2480);
    ExpectPictureAtScale(page, Draft(draft), 3);  // 2337 / 617
}

TEST_F(PrintingTest, LandscapeTurnsThePageAndTheScaleFitsItsHeightToo)
{
    // Print Setup's choice, as another run left it in the settings.
    ASSERT_TRUE(WritePrivateProfileSection("Print", "Orientation=Landscape\0", SETTINGS_FILE));
    ForgetPrintChoice();
    DEVMODE landscape{};
    landscape.dmFields = DM_ORIENTATION;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    HDC probe = CreateDC("FILE", "Test", output.c_str(), &landscape);
    ASSERT_TRUE(probe);
    const int across = GetDeviceCaps(probe, HORZRES), down = GetDeviceCaps(probe, VERTRES);
    DeleteDC(probe);
    // A4 turned: the portrait page's height across, its width down.
    EXPECT_EQ(across, 3366);
    EXPECT_EQ(down, 2337);
    // The largest whole scale at which the picture fits both ways (here the width
    // decides; a short paper lets the height decide, as the print system's check shows).
    const int scale = std::min(across / PictureWidth(smallLoomLayout), down / PictureHeight(smallLoomLayout));
    EXPECT_EQ(scale, 5);

    PrintDraftWindow(draft);
    WritePrivateProfileString("Print", nullptr, nullptr, SETTINGS_FILE);
    ForgetPrintChoice();
    EXPECT_TRUE(Shown(testing_hooks::DialogKind::MessageBox).empty());
    ASSERT_TRUE(fs::exists(output));
    Page page = RenderPdf(output, scratch);
    // 841.89 x 595.28 points at 300 dpi, as pdftoppm rounds them.
    EXPECT_NEAR(page.width, 3508, 1);
    EXPECT_NEAR(page.height, 2480, 1);
    ExpectPictureAtScale(page, Draft(draft), scale);
    // Nothing below the printable area.
    for (int x = 0; x < page.width; x += 7)
        EXPECT_EQ(page.at(x, MARGIN + down), WHITE) << "ink below at x " << x;
}

TEST_F(PrintingTest, APdfThatCannotBeWrittenInFullIsNotSent)
{
    // The size of the whole PDF, from a job that went well.
    testing_hooks::SetPrinterWidth(617 * 2 + 10);
    PrintDraftWindow(draft);
    ASSERT_TRUE(fs::exists(output));
    const auto whole = static_cast<rlim_t>(fs::file_size(output));
    fs::remove(output);
    ASSERT_GT(whole, 100u);

    // The temporary folder fills up: the system refuses every byte past the limit.
    const rlim_t limits[] = {0, 512, whole / 2, whole - 1};
    for (rlim_t limit : limits) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " of " + std::to_string(whole) + " bytes");
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(IDOK);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = limit;
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        PrintDraftWindow(draft);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        ExpectOneFailureMessage();
        ExpectJobOver();
        EXPECT_FALSE(fs::exists(output)) << "a broken PDF was sent";
        EXPECT_TRUE(TempFolderEmpty());
        testing_hooks::ClearAnswers();
    }
}

TEST_F(PrintingTest, LabelsAreEnlargedWithThePicture)
{
    // "Threading" sits on the bottom of its band x 15..447, y 0..17: on the page, at
    // scale 3, its ink lies in x 45..1343, y 0..53 of the printable area and is about
    // three times as tall as on the screen, where the font is 13 pixels high.
    testing_hooks::SetPrinterWidth(617 * 3 + 100);
    WithDraft(draft, [](WeavingData* data) { data->labelParts = 1; });
    PrintDraftWindow(draft);
    ASSERT_TRUE(fs::exists(output));
    Page page = RenderPdf(output, scratch);
    ASSERT_GE(page.width, MARGIN + 617 * 3);
    int top = page.height, bottom = -1, left = page.width;
    for (int y = 0; y < MARGIN + 20 * 3; y++)
        for (int x = 0; x < MARGIN + 449 * 3; x++)
            if (page.at(x, y) != WHITE) {
                top = std::min(top, y - MARGIN);
                bottom = std::max(bottom, y - MARGIN);
                left = std::min(left, x - MARGIN);
            }
    ASSERT_GE(bottom, 0) << "no label on the page";
    EXPECT_GE(top, 0);
    // The glyphs' outlines are placed to a fraction of a device pixel: one pixel of slack.
    EXPECT_GE(left, 15 * 3 - 1);
    EXPECT_LT(bottom, 18 * 3);
    EXPECT_GE(bottom - top + 1, 2 * 13) << "the label is not enlarged";
}

TEST_F(PrintingTest, EveryFailureShowsOneMessageAndSendsNothing)
{
    struct Case {
        const char* what;
        std::string device;
        int width;
        bool noTempFolder;
        const char* reason;  // the box's second line; "" for none
    };
    const std::string missingFolder = (scratch / "missing-folder" / "out.pdf").string();
    const char* noPrinter = "No printer is set up. Choose one with File > Print Setup.";
    const Case cases[] = {
        {"no device setting", ",,,", 0, false, noPrinter},
        {"printer and driver, no port", "Test,FILE", 0, false, noPrinter},
        {"an unknown driver", "Test,LASERDRV,LPT1:", 0, false, ""},
        // No server listens where the print system is pointed.
        {"a CUPS queue on a server that is not there",
         "loomwright-no-such-queue,CUPS,loomwright-no-such-queue", 0, false,
         "The print server did not answer."},
        {"narrower than the picture (scale 0)", "Test,FILE," + output.string(), 600, false, ""},
        {"the job cannot start (no temporary folder)", "Test,FILE," + output.string(), 0, true, ""},
        // The file system's words stand for the print system's.
        {"the finished job cannot be handed over", "Test,FILE," + missingFolder, 0, false,
         "Cannot open destination file: No such file or directory"},
    };
    const std::string absentServer = (scratch / "no-server.sock").string();
    const char* server = std::getenv("CUPS_SERVER");
    const std::string oldServer = server ? server : "";
    const bool hadServer = server != nullptr;
    setenv("CUPS_SERVER", absentServer.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_hooks::ClearDialogRecords();
        testing_hooks::SetProfileString("windows", "device", c.device);
        testing_hooks::SetPrinterWidth(c.width);
        if (c.noTempFolder) setenv("TMPDIR", (scratch / "gone").c_str(), 1);
        testing_hooks::AnswerMessageBox(IDOK);

        PrintDraftWindow(draft);
        setenv("TMPDIR", tempDir.c_str(), 1);

        ExpectOneFailureMessage(c.reason);
        ExpectJobOver();
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(missingFolder));
        EXPECT_TRUE(TempFolderEmpty());
        testing_hooks::ClearAnswers();
    }
    if (hadServer)
        setenv("CUPS_SERVER", oldServer.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
}

TEST_F(PrintingTest, CancelEnterAndEscAllCancelTheJob)
{
    struct Case {
        const char* what;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"a click on Cancel",
         [] {
             QAbstractButton* button = CancelButton();
             ASSERT_TRUE(button) << "no Cancel button on screen";
             QTest::mouseClick(button, Qt::LeftButton);
         }},
        {"Enter", [] { testing_hooks::KeyClick(printingDialog, Qt::Key_Return); }},
        {"Esc", [] { testing_hooks::KeyClick(printingDialog, Qt::Key_Escape); }},
        {"WM_COMMAND IDCANCEL", [] { PostMessage(printingDialog, WM_COMMAND, IDCANCEL, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(IDOK);
        // The hourglass shows that the drawing was still made after the cancel: a paint
        // always ends by setting the arrow.
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        bool dialogSeen = false;
        bool closeGreyed = false;
        std::string caption;
        PrintWhile([&] {
            dialogSeen = printingDialog;
            if (!printingDialog) return;
            caption = testing_hooks::WindowTitle(printingDialog);
            closeGreyed =
                (GetMenuState(GetSystemMenu(printingDialog, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
            c.cancel();
        });

        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(caption, "Loomwright");
        EXPECT_TRUE(closeGreyed) << "the dialog's system menu offers Close";
        EXPECT_EQ(printCancelled, 1);
        EXPECT_EQ(testing_hooks::CurrentCursor(), LoadCursor(nullptr, IDC_ARROW))
            << "the picture was not drawn";
        ExpectOneFailureMessage();
        ExpectJobOver();
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(TempFolderEmpty());
        testing_hooks::ClearAnswers();
    }
}

TEST_F(PrintingTest, OtherDraftsStayLiveWhileTheJobRuns)
{
    HWND other = NewDraft();
    ASSERT_TRUE(other);
    ASSERT_NE(other, draft);
    TileSideBySide();
    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(draft), 0);
    Pump();
    // The other draft's current colour changes and its box waits for a paint.
    WithDraft(other, [](WeavingData* data) { data->currentColour = 4; });
    InvalidateRect(other, &smallLoomLayout.currentColourBox, FALSE);

    bool printedEnabled = true, otherEnabled = false, frameEnabled = false;
    PrintWhile([&] {
        printedEnabled = IsWindowEnabled(draft);
        otherEnabled = IsWindowEnabled(other);
        frameEnabled = IsWindowEnabled(frameWindow);
    });

    EXPECT_FALSE(printedEnabled);
    EXPECT_TRUE(otherEnabled);
    EXPECT_TRUE(frameEnabled);
    ExpectJobOver();
    EXPECT_TRUE(fs::exists(output));
    // Nothing has pumped since the job: the other draft was painted inside it.
    EXPECT_TRUE(testing_hooks::UpdateRegion(other).empty());
    testing_hooks::Pixels pixels = testing_hooks::WindowPixels(other);
    ASSERT_GT(pixels.width, smallLoomLayout.currentColourBox.right);
    EXPECT_EQ(pixels.at(smallLoomLayout.currentColourBox.left + 2, smallLoomLayout.currentColourBox.top + 2),
              PaletteColour(Draft(other), 4));
}

TEST_F(PrintingTest, ADraftClosedDuringTheJobGoesWhenTheJobEnds)
{
    testing_hooks::SetPrinterWidth(617 * 2 + 10);
    const WeavingData record = Draft(draft);
    bool stillThere = false, printing = false;
    PrintWhile([&] {
        SendMessage(frameWindow, WM_COMMAND, IDM_CLOSE, 0);
        stillThere = IsWindow(draft);
        printing = IsDraftWindowHeld(draft);
    });

    EXPECT_TRUE(stillThere) << "the draft was destroyed while it was being printed";
    EXPECT_TRUE(printing);
    EXPECT_FALSE(IsWindow(draft));
    EXPECT_FALSE(IsDraftWindowHeld(draft));
    EXPECT_TRUE(Shown(testing_hooks::DialogKind::MessageBox).empty());
    // The record was intact to the end: the page is the whole draft.
    ASSERT_TRUE(fs::exists(output));
    Page page = RenderPdf(output, scratch);
    ASSERT_GT(page.width, 0);
    ExpectPictureAtScale(page, record, 2);
}

TEST(DefaultPrinterSetting, SplitsLikeStrtok)
{
    struct Case {
        const char* setting;
        const char* printer;  // null: no printer
        const char* driver;
        const char* port;
    };
    const Case cases[] = {
        {"Office Laser,LASERDRV,LPT1:", "Office Laser", "LASERDRV", "LPT1:"},
        {"Office Laser,LASERDRV,LPT1:,fourth", "Office Laser", "LASERDRV", "LPT1:"},
        {"Office Laser, LASERDRV, LPT1:", "Office Laser", "LASERDRV", "LPT1:"},
        {" Office Laser ,LASERDRV LPT1:", " Office Laser ", "LASERDRV", "LPT1:"},
        {",,Office Laser,LASERDRV,,LPT1:", "Office Laser", "LASERDRV", "LPT1:"},
        {"cups-pdf,CUPS,cups-pdf", "cups-pdf", "CUPS", "cups-pdf"},
        {"Office Laser,LASER DRV,LPT1:", "Office Laser", "LASER", "DRV"},
        {",,,", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
        {"Office Laser", nullptr, nullptr, nullptr},
        {"Office Laser,LASERDRV", nullptr, nullptr, nullptr},
        {"Office Laser,,LPT1:", nullptr, nullptr, nullptr},
        {"Office Laser,LASERDRV, ,", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("setting \"") + c.setting + "\"");
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "%s", c.setting);
        char *printer = nullptr, *driver = nullptr, *port = nullptr;
        bool complete = SplitDeviceSetting(buffer, &printer, &driver, &port);
        EXPECT_EQ(complete, c.printer != nullptr);
        if (!complete || !c.printer) continue;
        EXPECT_STREQ(printer, c.printer);
        EXPECT_STREQ(driver, c.driver);
        EXPECT_STREQ(port, c.port);
    }
}

TEST(SystemSettings, TestValuesDefaultsAndTheBuffer)
{
    testing_hooks::ClearProfileStrings();
    char buffer[80];
    EXPECT_EQ(GetProfileString("windows", "loomwright-no-such-key", "fallback", buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "fallback");

    testing_hooks::SetProfileString("windows", "device", "Office Laser,LASERDRV,LPT1:");
    EXPECT_EQ(GetProfileString("Windows", "Device", ",,,", buffer, sizeof buffer), 27);
    EXPECT_STREQ(buffer, "Office Laser,LASERDRV,LPT1:");
    char small[7];
    EXPECT_EQ(GetProfileString("windows", "device", ",,,", small, sizeof small), 6);
    EXPECT_STREQ(small, "Office");
    testing_hooks::ClearProfileStrings();
}

}  // namespace
