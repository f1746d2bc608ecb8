// The print system as the weaver meets its faults: a server that takes the connection
// and never answers, and a machine without libcups. Each gives the one failure message,
// and the program goes on answering while it waits.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/layout.h"
#include "drafts/draft_window_list.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "print/printing.h"
#include "shell/command_ids.h"
#include "shell/shell_fixture.h"
#include "support/scoped_env.h"

namespace {

using test_support::ScopedEnv;

namespace fs = std::filesystem;

const char NO_PRINTER[] = "No printer is set up. Choose one with File > Print Setup.";

// What the helper window saw when its message was dispatched.
struct Seen {
    bool dispatched = false;
    int callsWaiting = 0;
};
Seen seen;
constexpr UINT WM_WHILE_WAITING = WM_USER + 78;

LRESULT HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WHILE_WAITING) {
        seen.dispatched = true;
        seen.callsWaiting = testing_hooks::PrintSystemCallsWaiting();
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class PrintSystemTest : public shell_test::ShellTest {
protected:
    fs::path scratch;
    HWND draft{};
    HWND helper{};

    void SetUp() override
    {
        ShellTest::SetUp();
        scratch = fs::temp_directory_path() / ("loomwright-print-system-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch / "tmp");
        static bool registered = false;
        if (!registered) {
            WNDCLASS helperClass{};
            helperClass.lpfnWndProc = HelperProc;
            helperClass.lpszClassName = "PrintSystemTestHelper";
            registered = RegisterClass(&helperClass) != 0;
        }
        helper = CreateWindow("PrintSystemTestHelper", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              appInstance, nullptr);
        draft = ActiveDraft();
        ASSERT_TRUE(draft);
        WithDraft(draft, [](WeavingData* data) { data->changed = 0; });
        Pump();
    }

    void TearDown() override
    {
        DestroyWindow(helper);
        testing_hooks::ClearProfileStrings();
        testing_hooks::UseCupsLibrary("");
        testing_hooks::SetPrintSystemTimeLimit(0);
        ShellTest::TearDown();
        fs::remove_all(scratch);
    }

    // Prints the draft; each failure message is answered, and says why: the reasons in
    // the order the boxes show ("" for a box without one).
    void PrintExpectingFailureMessages(const std::vector<std::string>& reasons)
    {
        const size_t count = reasons.size();
        testing_hooks::ClearDialogRecords();
        for (size_t i = 0; i < count; i++) testing_hooks::AnswerMessageBox(IDOK);
        PrintDraftWindow(draft);
        std::vector<testing_hooks::DialogRecord> boxes;
        for (const auto& record : testing_hooks::DialogsShown()) {
            EXPECT_NE(record.kind, testing_hooks::DialogKind::Printing) << "a job started";
            if (record.kind == testing_hooks::DialogKind::MessageBox) boxes.push_back(record);
        }
        ASSERT_EQ(boxes.size(), count);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const auto& box = boxes[i];
            EXPECT_EQ(box.text, "Could not print pattern" + (reasons[i].empty() ? "" : "\n" + reasons[i]));
            EXPECT_EQ(box.owner, draft);
        }
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        EXPECT_TRUE(IsWindowEnabled(draft));
        EXPECT_FALSE(printingDialog);
        EXPECT_FALSE(IsDraftWindowHeld(draft));
        EXPECT_TRUE(fs::is_empty(scratch / "tmp")) << "a temporary PDF was left behind";
    }
};

TEST_F(PrintSystemTest, AServerThatNeverAnswersTimesOutWhileTheProgramGoesOn)
{
    // The server: a Unix socket that listens and never accepts. The system takes the
    // connections into its backlog, so the client connects, sends and waits for ever.
    const fs::path socketPath = scratch / "cups.sock";
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 16), 0);

    ScopedEnv cupsServer("CUPS_SERVER", socketPath.c_str());
    // No default queue from the user's own settings: the server is asked.
    ScopedEnv home("HOME", scratch.c_str());
    ScopedEnv printer("PRINTER", nullptr);
    ScopedEnv lpdest("LPDEST", nullptr);
    ScopedEnv tmpdir("TMPDIR", (scratch / "tmp").c_str());
    // The calls give up as they would at their own limits, only sooner.
    testing_hooks::SetPrintSystemTimeLimit(100);

    HWND other = NewDraft();
    ASSERT_TRUE(other);
    TileSideBySide();
    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(draft), 0);
    Pump();

    struct Case {
        const char* what;
        const char* device;  // null: the default queue is asked of the server
        bool printAgain;     // a second Print is chosen while the first waits
    };
    const Case cases[] = {
        {"the default printer query", nullptr, false},
        {"the queue's own details", "Office Laser,CUPS,office", false},
        // Refused at once with its own message: it neither asks the server too nor
        // takes over the job.
        {"a second Print while the first waits", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_hooks::ClearProfileStrings();
        if (c.device) testing_hooks::SetProfileString("windows", "device", c.device);
        // Queued before the job: a message for another window and a paint of the other
        // draft, both to be handled while the print system is waited for.
        seen = Seen{};
        if (c.printAgain) PostMessage(frameWindow, WM_COMMAND, IDM_PRINT, 0);
        PostMessage(helper, WM_WHILE_WAITING, 0, 0);
        InvalidateRect(other, &smallLoomLayout.currentColourBox, FALSE);

        // A Print refused because a job runs gives no reason: the job's own box does.
        const std::string noAnswer = "The print server did not answer.";
        PrintExpectingFailureMessages(c.printAgain ? std::vector<std::string>{"", noAnswer}
                                                   : std::vector<std::string>{noAnswer});

        EXPECT_TRUE(seen.dispatched);
        EXPECT_EQ(seen.callsWaiting, 1) << "not handled while the job's one call was waited for";
        EXPECT_TRUE(testing_hooks::UpdateRegion(other).empty()) << "the other draft was not painted";
        EXPECT_EQ(testing_hooks::PrintSystemCallsWaiting(), 0);
    }
    ::close(server);
}

TEST_F(PrintSystemTest, WithoutLibcupsPrintingFailsWithTheMessage)
{
    testing_hooks::UseCupsLibrary("libloomwright-no-such-library.so.2");
    // No default printer can be found, so the setting is the default itself.
    char setting[80];
    GetProfileString("windows", "device", ",,,", setting, sizeof setting);
    EXPECT_STREQ(setting, ",,,");
    PrintExpectingFailureMessages({NO_PRINTER});

    // A queue named in the settings cannot be reached either.
    testing_hooks::SetProfileString("windows", "device", "Office Laser,CUPS,office");
    EXPECT_FALSE(CreateDefaultPrinterDC());
    PrintExpectingFailureMessages({NO_PRINTER});
    EXPECT_FALSE(testing_hooks::CupsLibraryLoaded());
}

}  // namespace
