// Print Setup through its real dialog, as a weaver would use it: against a server that
// never answers (everywhere), and as a table against a real CUPS server with two PDF
// queues, which tests/e2e/print_setup_cups.sh starts before it runs the PrintSetupOnCups
// tests (skipped, saying so, when they run without it).
#include "print/print_setup.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/layout.h"
#include "base/settings.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "print/printing.h"
#include "shell/command_ids.h"
#include "shell/shell_fixture.h"
#include "support/modal_dialogs.h"
#include "support/pdf_page.h"
#include "support/scoped_env.h"

namespace {

using test_support::ClickButton;

using test_support::Page;
using test_support::RenderPdf;
using test_support::ScopedEnv;

namespace fs = std::filesystem;

const char DEFAULT_QUEUE[] = "loomwright-pdf";
const char SECOND_QUEUE[] = "loomwright-folder";
const char NO_ANSWER[] = "The print server did not answer.";

// What the dialog shows, read from its Qt widgets.
struct Shown {
    std::vector<std::string> queues;
    int queue = -1;
    std::vector<std::string> papers;
    std::string paper;
    bool landscape = false;
    std::string note;
};

template <class Widget>
Widget* Control(QDialog* dialog, int16_t id)
{
    return dialog->findChild<Widget*>(QString::number(id));
}

Shown Read(QDialog* dialog)
{
    Shown shown;
    if (auto* list = Control<QListWidget>(dialog, IDC_PRINTER_LIST)) {
        for (int i = 0; i < list->count(); ++i) shown.queues.push_back(list->item(i)->text().toStdString());
        shown.queue = list->currentRow();
    }
    if (auto* box = Control<QComboBox>(dialog, IDC_PAPER_LIST)) {
        for (int i = 0; i < box->count(); ++i) shown.papers.push_back(box->itemText(i).toStdString());
        shown.paper = box->currentText().toStdString();
    }
    if (auto* radio = Control<QRadioButton>(dialog, IDC_LANDSCAPE)) shown.landscape = radio->isChecked();
    if (auto* note = Control<QLabel>(dialog, IDC_PRINTER_NOTE)) shown.note = note->text().toStdString();
    return shown;
}

void ClickQueue(QDialog* dialog, int row)
{
    auto* list = Control<QListWidget>(dialog, IDC_PRINTER_LIST);
    ASSERT_TRUE(list && row < list->count());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(row)).center());
}

void ChoosePaper(QDialog* dialog, const std::string& name)
{
    auto* box = Control<QComboBox>(dialog, IDC_PAPER_LIST);
    ASSERT_TRUE(box);
    const int index = box->findText(QString::fromStdString(name));
    ASSERT_GE(index, 0) << "no paper " << name;
    box->setCurrentIndex(index);
    emit box->activated(index);  // as a choice in the open list ends
}

// Runs Print Setup over the frame with the weaver's steps, each once the dialog is open
// and the program has handled what the last step queued (the print system's questions
// answered). What the dialog showed before each step is kept.
std::vector<Shown> RunPrintSetup(const std::vector<std::function<void(QDialog*)>>& steps)
{
    auto seen = std::make_shared<std::vector<Shown>>();
    auto next = std::make_shared<size_t>(0);
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || testing_hooks::PrintSystemCallsWaiting() > 0) return;
        if (*next >= steps.size()) return;
        seen->push_back(Read(dialog));
        steps[(*next)++](dialog);
    });
    timer->start();
    SendMessage(frameWindow, WM_COMMAND, IDM_PRINT_SETUP, 0);
    delete timer;
    EXPECT_EQ(*next, steps.size()) << "the dialog ended before every step was taken";
    return *seen;
}

std::string Setting(const char* key)
{
    char value[256];
    GetPrivateProfileString("Print", key, "(none)", value, sizeof value, SETTINGS_FILE);
    return value;
}

void ForgetSettings()
{
    WritePrivateProfileString("Print", nullptr, nullptr, SETTINGS_FILE);
    ForgetPrintChoice();
}

// A print server that takes connections and never answers.
class SilentServer {
public:
    explicit SilentServer(const fs::path& path) : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        fs::remove(path);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
    }
    ~SilentServer()
    {
        if (fd_ >= 0) ::close(fd_);
        fs::remove(path_);
    }
    bool listening() const { return listening_; }

private:
    fs::path path_;
    int fd_ = -1;
    bool listening_ = false;
};

class PrintSetupTest : public shell_test::ShellTest {
protected:
    fs::path scratch;

    void SetUp() override
    {
        ShellTest::SetUp();
        scratch = fs::temp_directory_path() / ("loomwright-print-setup-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        ForgetSettings();
    }
    void TearDown() override
    {
        ForgetSettings();
        testing_hooks::ClearProfileStrings();
        ShellTest::TearDown();
        fs::remove_all(scratch);
    }
};

TEST_F(PrintSetupTest, AServerThatDoesNotAnswerLeavesTheListEmptyAndTheProgramGoesOn)
{
    SilentServer server(scratch / "silent.sock");
    ASSERT_TRUE(server.listening());
    ScopedEnv cupsServer("CUPS_SERVER", (scratch / "silent.sock").c_str());
    ScopedEnv home("HOME", scratch.c_str());

    // OK with no list keeps the orientation only.
    std::vector<Shown> seen = RunPrintSetup({[](QDialog* dialog) {
        QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE), Qt::LeftButton);
        ClickButton(dialog, "OK");
    }});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].queues.empty());
    EXPECT_TRUE(seen[0].papers.empty());
    EXPECT_EQ(seen[0].note, NO_ANSWER);
    EXPECT_FALSE(seen[0].landscape);
    EXPECT_EQ(Setting("Orientation"), "Landscape");
    EXPECT_EQ(Setting("Queue"), "");
    EXPECT_EQ(CurrentPrintChoice().orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(testing_hooks::PrintSystemCallsWaiting(), 0);
    // The program answers afterwards.
    EXPECT_TRUE(IsWindowEnabled(frameWindow));
    Command(IDM_NEW);
    EXPECT_EQ(Drafts().size(), 2u);
}

TEST_F(PrintSetupTest, CancelAndEscChangeNothing)
{
    // No server at all: the lists stay empty, the orientation is the dialog's to change.
    ScopedEnv cupsServer("CUPS_SERVER", (scratch / "no-server.sock").c_str());
    struct Case {
        const char* what;
        std::function<void(QDialog*)> end;
    };
    const Case cases[] = {
        {"Cancel", [](QDialog* dialog) { ClickButton(dialog, "Cancel"); }},
        {"Esc", [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunPrintSetup({[&](QDialog* dialog) {
            QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE), Qt::LeftButton);
            c.end(dialog);
        }});
        EXPECT_EQ(Setting("Orientation"), "(none)");
        EXPECT_EQ(CurrentPrintChoice().orientation, DMORIENT_PORTRAIT);
    }
    // Enter is OK.
    RunPrintSetup({[](QDialog* dialog) {
        QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Return);
    }});
    EXPECT_EQ(Setting("Orientation"), "Landscape");
}

// ---- Against a real CUPS server ------------------------------------------------------

// The PDFs a folder holds now.
std::vector<fs::path> Pdfs(const fs::path& folder)
{
    std::vector<fs::path> pdfs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    return pdfs;
}

// The bounds of the pixels of one colour on the page.
struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Bounds BoundsOf(const Page& page, uint32_t colour)
{
    Bounds bounds;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) == colour) {
                bounds.left = std::min(bounds.left, x);
                bounds.right = std::max(bounds.right, x);
                bounds.top = std::min(bounds.top, y);
                bounds.bottom = std::max(bounds.bottom, y);
            }
    return bounds;
}

void RunCommand(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

class PrintSetupOnCups : public PrintSetupTest {
protected:
    fs::path pdfFolder, secondFolder, secondPpd;
    HWND draft{};
    static constexpr uint32_t CURRENT = 0x000099;  // swatch 8, the current colour's box

    void SetUp() override
    {
        const char* folder = std::getenv("LOOM_TEST_CUPS_PDF_FOLDER");
        const char* second = std::getenv("LOOM_TEST_CUPS_SECOND_FOLDER");
        const char* ppd = std::getenv("LOOM_TEST_CUPS_SECOND_PPD");
        if (!folder || !second || !ppd || !std::getenv("CUPS_SERVER"))
            GTEST_SKIP() << "needs the CUPS server of tests/e2e/print_setup_cups.sh (LOOM_TEST_CUPS_*)";
        pdfFolder = folder;
        secondFolder = second;
        secondPpd = ppd;
        PrintSetupTest::SetUp();
        draft = ActiveDraft();
        ASSERT_TRUE(draft);
        WithDraft(draft, [](WeavingData* data) {
            data->currentColour = 8;
            data->changed = 0;
        });
        // A draft with a file of its own: the job is named after its title.
        SetWindowText(draft, (scratch / "twill.lmw").c_str());
        ClearFolders();
    }
    void TearDown() override
    {
        if (!draft) return;  // skipped
        ClearFolders();
        PrintSetupTest::TearDown();
    }

    void ClearFolders()
    {
        for (const fs::path& pdf : Pdfs(pdfFolder)) fs::remove(pdf);
        for (const fs::path& pdf : Pdfs(secondFolder)) fs::remove(pdf);
    }

    // Prints the draft; the PDF the folder gets (none when it gets none in 30 s).
    fs::path PrintAndWaitIn(const fs::path& folder)
    {
        testing_hooks::ClearDialogRecords();
        PrintDraftWindow(draft);
        for (const auto& record : testing_hooks::DialogsShown())
            EXPECT_NE(record.kind, testing_hooks::DialogKind::MessageBox) << record.text;
        for (int i = 0; i < 300; ++i) {
            const std::vector<fs::path> pdfs = Pdfs(folder);
            // cups-pdf makes the file first and fills it afterwards: wait until it ends.
            if (!pdfs.empty() && std::system("lpstat -o 2>/dev/null | grep -q .") != 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return pdfs.front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return fs::path();
    }

    // Prints expecting the failure box with this second line.
    void PrintExpectingFailure(const std::string& reason)
    {
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(IDOK);
        PrintDraftWindow(draft);
        std::vector<std::string> boxes;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == testing_hooks::DialogKind::MessageBox) boxes.push_back(record.text);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Could not print pattern\n" + reason);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }

    // The current colour's box on the page and its swatch below it, one column of the
    // colour: the column's width gives the scale, and which way it runs whether the
    // picture was turned.
    void ExpectBox(const Page& page, int scale, bool turned)
    {
        const Bounds column = BoundsOf(page, CURRENT);
        ASSERT_GE(column.right, 0) << "no current-colour box on the page";
        const int across =
            (smallLoomLayout.currentColourBox.right - smallLoomLayout.currentColourBox.left - 4) * scale;
        EXPECT_NEAR(turned ? column.height() : column.width(), across, 2);
        EXPECT_GT(turned ? column.width() : column.height(), 2 * across)
            << "the column does not run that way";
    }
};

// The largest whole scale at which the picture fits a page of this printable size.
int ScaleFor(int across, int down)
{
    return std::min(across / PictureWidth(smallLoomLayout), down / PictureHeight(smallLoomLayout));
}

// A printable size in device pixels: the paper in points less the default 6 mm margins
// (71 pixels each side), as the queues give no margins of their own.
int Printable(double points)
{
    return static_cast<int>(points / 0.24 + 1e-6) - 2 * 71;
}

TEST_F(PrintSetupOnCups, TheDialogListsTheQueuesAndChoosesAsTheWeaverDoes)
{
    struct Case {
        const char* what;
        std::vector<std::function<void(QDialog*)>> steps;
        const char* queue;  // kept in the settings; null: nothing kept
        const char* paper;
        const char* orientation;
    };
    const Case cases[] = {
        {"Cancel after choosing the second queue and landscape",
         {[](QDialog* dialog) { ClickQueue(dialog, 0); },
          [](QDialog* dialog) {
              QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE), Qt::LeftButton);
              ClickButton(dialog, "Cancel");
          }},
         nullptr,
         nullptr,
         nullptr},
        {"OK on the default queue as shown",
         {[](QDialog* dialog) { ClickButton(dialog, "OK"); }},
         DEFAULT_QUEUE,
         "A4",
         "Portrait"},
        {"the second queue, its default paper",
         {[](QDialog* dialog) { ClickQueue(dialog, 0); }, [](QDialog* dialog) { ClickButton(dialog, "OK"); }},
         SECOND_QUEUE,
         "Letter",
         "Portrait"},
        {"the second queue, Legal, landscape",
         {[](QDialog* dialog) {
             ChoosePaper(dialog, "Legal");
             QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE), Qt::LeftButton);
             ClickButton(dialog, "OK");
         }},
         SECOND_QUEUE,
         "Legal",
         "Landscape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Shown> seen = RunPrintSetup(c.steps);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].queues,
                  (std::vector<std::string>{SECOND_QUEUE, std::string(DEFAULT_QUEUE) + " (default)"}));
        EXPECT_EQ(seen[0].note, "");
        EXPECT_GE(seen[0].papers.size(), 10u);
        if (seen.size() > 1) {
            // The second queue clicked: its papers, its own default chosen.
            EXPECT_EQ(seen[1].queue, 0);
            EXPECT_EQ(seen[1].paper, "Letter");
        }
        if (!c.queue) {
            EXPECT_EQ(Setting("Queue"), "(none)");
            EXPECT_EQ(CurrentPrintChoice().queue[0], '\0');
            continue;
        }
        EXPECT_EQ(Setting("Queue"), c.queue);
        EXPECT_EQ(Setting("Paper"), c.paper);
        EXPECT_EQ(Setting("Orientation"), c.orientation);
        EXPECT_STREQ(CurrentPrintChoice().queue, c.queue);
    }
    // The dialog opens on the choice kept: the second queue, Legal, landscape.
    const std::vector<Shown> again = RunPrintSetup({[](QDialog* dialog) { ClickButton(dialog, "Cancel"); }});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].queue, 0);
    EXPECT_EQ(again[0].paper, "Legal");
    EXPECT_TRUE(again[0].landscape);
    // The first open of the run shows the default queue, A4.
    ForgetSettings();
    const std::vector<Shown> fresh = RunPrintSetup({[](QDialog* dialog) { ClickButton(dialog, "Cancel"); }});
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].queue, 1);
    EXPECT_EQ(fresh[0].paper, "A4");
    EXPECT_FALSE(fresh[0].landscape);
}

TEST_F(PrintSetupOnCups, PrintGoesToTheChosenQueueNamedByTheDraft)
{
    struct Case {
        const char* what;
        const char* paper;
        bool landscape;
        double width, length;  // the paper, in points
    };
    // The picture is 617 x 387 layout pixels: on Letter the width decides the scale; on a
    // Monarch envelope turned, the height does.
    const Case cases[] = {
        {"Letter, portrait", "Letter", false, 612, 792},
        {"Letter, landscape", "Letter", true, 612, 792},
        {"a Monarch envelope, landscape", "EnvMonarch", true, 279, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFolders();
        RunPrintSetup({[](QDialog* dialog) { ClickQueue(dialog, 0); },
                       [&](QDialog* dialog) {
                           ChoosePaper(dialog, c.paper);
                           if (c.landscape)
                               QTest::mouseClick(Control<QRadioButton>(dialog, IDC_LANDSCAPE),
                                                 Qt::LeftButton);
                           ClickButton(dialog, "OK");
                       }});
        ASSERT_STREQ(CurrentPrintChoice().queue, SECOND_QUEUE);
        const fs::path pdf = PrintAndWaitIn(secondFolder);
        ASSERT_FALSE(pdf.empty()) << "no PDF in the second queue's folder";
        EXPECT_EQ(pdf.filename(), "twill.lmw.pdf");
        EXPECT_TRUE(Pdfs(pdfFolder).empty()) << "the default queue printed too";
        const Page page = RenderPdf(pdf, scratch);
        ASSERT_GT(page.width, 0);
        const int across = Printable(c.landscape ? c.length : c.width);
        const int down = Printable(c.landscape ? c.width : c.length);
        const int scale = ScaleFor(across, down);
        if (std::string(c.paper) == "EnvMonarch") {
            EXPECT_LT(scale, across / PictureWidth(smallLoomLayout)) << "not the height's case";
        }
        // The queue puts a turned page on its paper upright: the picture stands on its side.
        ExpectBox(page, scale, c.landscape);
    }
}

TEST_F(PrintSetupOnCups, AChosenQueueThatHasGoneLeavesTheDefault)
{
    RunPrintSetup(
        {[](QDialog* dialog) { ClickQueue(dialog, 0); }, [](QDialog* dialog) { ClickButton(dialog, "OK"); }});
    ASSERT_STREQ(CurrentPrintChoice().queue, SECOND_QUEUE);
    RunCommand(std::string("lpadmin -x ") + SECOND_QUEUE);

    const fs::path pdf = PrintAndWaitIn(pdfFolder);
    EXPECT_FALSE(pdf.empty()) << "the default queue printed nothing";
    if (!pdf.empty()) {
        EXPECT_NE(pdf.filename().string().find("twill"), std::string::npos) << pdf;
    }
    // The dialog shows the queues left, the default chosen.
    const std::vector<Shown> seen = RunPrintSetup({[](QDialog* dialog) { ClickButton(dialog, "Cancel"); }});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].queues, (std::vector<std::string>{std::string(DEFAULT_QUEUE) + " (default)"}));
    EXPECT_EQ(seen[0].queue, 0);

    RunCommand("lpadmin -p " + std::string(SECOND_QUEUE) + " -v loomwright-folder:" + secondFolder.string() +
               " -P " + secondPpd.string() + " -E");
}

TEST_F(PrintSetupOnCups, EachFailureSaysWhy)
{
    const fs::path silent = scratch / "silent.sock";
    SilentServer server(silent);
    ASSERT_TRUE(server.listening());
    const std::string realServer = std::getenv("CUPS_SERVER");
    struct Case {
        const char* what;
        const char* chosen;  // the queue kept in the settings, or none
        std::function<void()> before, after;
        std::string reason;
    };
    const Case cases[] = {
        {"no default queue and none chosen", nullptr,
         [] {
             // The default goes with the queue that was the default.
             RunCommand("lpadmin -p loomwright-gone -v cups-pdf:/ -E");
             RunCommand("lpadmin -d loomwright-gone");
             RunCommand("lpadmin -x loomwright-gone");
         },
         [] { RunCommand(std::string("lpadmin -d ") + DEFAULT_QUEUE); },
         "No printer is set up. Choose one with File > Print Setup."},
        {"the chosen queue rejects jobs", SECOND_QUEUE,
         [] { RunCommand(std::string("cupsreject ") + SECOND_QUEUE); },
         [] { RunCommand(std::string("cupsaccept ") + SECOND_QUEUE); },
         std::string("The printer ") + SECOND_QUEUE + " is not accepting jobs."},
        {"the server does not answer", SECOND_QUEUE, [&] { setenv("CUPS_SERVER", silent.c_str(), 1); },
         [&] { setenv("CUPS_SERVER", realServer.c_str(), 1); }, NO_ANSWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.chosen) {
            const std::string section = std::string("Queue=") + c.chosen + '\0';
            WritePrivateProfileSection("Print", section.c_str(), SETTINGS_FILE);
        } else {
            ForgetSettings();
        }
        ForgetPrintChoice();
        c.before();
        PrintExpectingFailure(c.reason);
        c.after();
        EXPECT_TRUE(Pdfs(pdfFolder).empty());
        EXPECT_TRUE(Pdfs(secondFolder).empty());
    }
}

}  // namespace
