// Copy and Paste of whole drafts, the Edit menu's texts and grey marks in each state,
// and the Edit keys, in the real program.
#include <QtCore/qnamespace.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <memory>
#include <string>

#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "model/drawdown.h"
#include "model/undo_history.h"
#include "platform/kernel.h"
#include "print/clipboard_commands.h"
#include "print/draft_export.h"
#include "shell_fixture.h"
#include "support/clipboard_text.h"

using shell_test::ShellTest;

namespace {

using test_support::SetClipboardText;

// ASSERT_TRUE leaves only this helper when the clipboard can't be opened; the calling test goes
// on. EmptyClipboard works only between Open and Close, so the order of the three calls matters.
void EmptyTheClipboard()
{
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    CloseClipboard();
}

// Fills the first nine ends with shafts 0 to 4 over and over (end 7 gets 7 % 5 = 2) and rows 12
// onward with pedals 0 to 2. It also sets one tie and one palette value, so each part of a draft
// has something a lost field would show. Other cells keep what they held.
void SomeDraft(WeavingData* data)
{
    for (int h = 0; h < 9; ++h) {
        data->shaft[h] = static_cast<int16_t>(h % 5);
        data->threadColour[h] = 4;
    }
    for (int r = 12; r < ROWS; ++r) data->pedal[r] = static_cast<int16_t>(r % 3);
    data->connected[1][2] = 1;
    data->palette[3][1] = 77;
    // Must come last: SameContent compares the woven pattern too, so the pattern has to match the
    // threading, tie-up and pedalling just set.
    CalculatePattern(HWND(), data);
}

// Compares every byte of the two records, bookkeeping such as changed, haveFileName and labelParts
// included. It is the check for "nothing at all happened", stricter than SameContent.
bool SameRecord(const WeavingData& a, const WeavingData& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Compares what TakeDraftContent extracts, and then the calculated pattern as a separate step. A
// record filled by hand or by an import therefore needs CalculatePattern before it is passed here.
bool SameContent(const WeavingData& a, const WeavingData& b)
{
    DraftContent x, y;
    TakeDraftContent(&a, &x);
    TakeDraftContent(&b, &y);
    return std::memcmp(&x, &y, sizeof x) == 0 && std::memcmp(a.pattern, b.pattern, sizeof a.pattern) == 0;
}

class ClipboardTest : public ShellTest {
protected:
    // The item as the open Edit menu shows it.
    static testing_hooks::MenuItemView Item(UINT id)
    {
        return testing_hooks::MenuItemWhenShown(frameWindow, static_cast<uint16_t>(id));
    }
    // Pumps after the key, so that whatever the key set going has run before the caller looks at
    // the draft. The default modifier is Ctrl; redo by Ctrl+Shift+Z passes both modifiers.
    static void Type(HWND window, int key, int modifiers = Qt::ControlModifier)
    {
        testing_hooks::KeyClick(window, key, modifiers);
        Pump();
    }
    // The one error box a failed paste shows.
    static void ExpectNoDraftBox()
    {
        // The whole list of recorded boxes is checked, so a caller that has already shown one must
        // call ClearDialogRecords first. The size is asserted before shown[0] is read, as an empty
        // list has no first element.
        const auto& shown = testing_hooks::DialogsShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, frameWindow);
        EXPECT_EQ(shown[0].caption, appTitle);
        EXPECT_EQ(shown[0].style, MB_ICONHAND | MB_OK);
        EXPECT_EQ(shown[0].text, "The clipboard holds no draft");
    }
};

}  // namespace

TEST_F(ClipboardTest, CopyThenPasteIntoAnotherDraftGivesAnEqualDraft)
{
    const HWND source = ActiveDraft();
    // A change made through WithDraft goes straight into the record and leaves no undo step. That
    // is why tests can fill a draft this way and still find Undo grey.
    WithDraft(source, [](WeavingData* data) { SomeDraft(data); });
    // Held by value, so it stays as the draft was at this moment, whatever later commands do to
    // the draft.
    const WeavingData copied = Draft(source);
    Command(IDM_COPY);
    EXPECT_TRUE(SameRecord(copied, Draft(source))) << "Copy changed the draft";
    EXPECT_TRUE(IsClipboardFormatAvailable(DraftClipboardFormat()));

    // The private format holds the pattern file's exact bytes.
    char bytes[PATTERN_BYTES_SIZE];
    // The length returned is the expected size of the clipboard block; the block must be neither
    // longer nor padded, which the GlobalSize check below relies on.
    const long length = WritePatternBytes(&copied, bytes, sizeof bytes);
    ASSERT_TRUE(OpenClipboard(HWND()));
    // The handle stays the clipboard's own: it is locked to be read and unlocked again before
    // CloseClipboard, and never freed here.
    const HGLOBAL held = GetClipboardData(DraftClipboardFormat());
    ASSERT_TRUE(held);
    ASSERT_EQ(GlobalSize(held), static_cast<DWORD>(length));
    EXPECT_EQ(std::memcmp(GlobalLock(held), bytes, static_cast<size_t>(length)), 0);
    GlobalUnlock(held);
    CloseClipboard();

    const HWND target = NewDraft();
    // A mark on the target that the source isn't given here. Finding labelParts still 1 after the
    // paste shows that Paste leaves this setting of the receiving draft alone.
    WithDraft(target, [](WeavingData* data) { data->labelParts = 1; });
    Command(IDM_PASTE);
    const WeavingData pasted = Draft(target);
    EXPECT_TRUE(SameContent(pasted, copied));
    EXPECT_EQ(pasted.changed, 1);
    EXPECT_EQ(pasted.haveFileName, 0);
    EXPECT_EQ(pasted.labelParts, 1);
    EXPECT_EQ(testing_hooks::WindowTitle(target), "Untitled");
    EXPECT_EQ(Item(IDM_UNDO).text, "&Undo Paste\tCtrl+Z");
    Command(IDM_UNDO);
    // A new draft has -1, no shaft, at its first end, while the pasted one had 0 there. Undo must
    // bring back that empty threading and also the unchanged mark the draft had before the paste.
    EXPECT_EQ(Draft(target).shaft[0], -1);
    EXPECT_EQ(Draft(target).changed, 0);
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}

// The bytes of one clipboard form, or nothing when it is not there.
std::string ClipboardBytes(UINT format)
{
    // An empty string stands for two cases alike: the clipboard could not be opened, or it holds
    // no such format. Otherwise the result is the whole block by GlobalSize, with any zero bytes
    // in it, so text needs cutting by the caller.
    std::string bytes;
    if (!OpenClipboard(HWND())) return bytes;
    if (const HGLOBAL held = GetClipboardData(format)) {
        bytes.assign(static_cast<const char*>(GlobalLock(held)), GlobalSize(held));
        GlobalUnlock(held);
    }
    CloseClipboard();
    return bytes;
}

// Other programs get the draft as WIF text and as the PNG export's picture.
TEST_F(ClipboardTest, CopyAlsoGivesTheWifTextAndThePicture)
{
    const HWND source = ActiveDraft();
    WithDraft(source, [](WeavingData* data) {
        // Set before SomeDraft, which ends by calculating the pattern, so the calculation runs
        // with the flag already in place. The flag is looked for again after the trip through WIF
        // text.
        data->inverse = 1;
        SomeDraft(data);
    });
    const WeavingData copied = Draft(source);
    Command(IDM_COPY);

    std::string text = ClipboardBytes(CF_TEXT);
    // CF_TEXT ends at its first zero byte, and the block may be longer than the text. Without a
    // zero, find gives npos and substr keeps everything.
    text = text.substr(0, text.find('\0'));
    char wif[WIF_TEXT_SIZE];
    const size_t wifLength = ExportWif(&copied, nullptr, wif, sizeof wif);
    EXPECT_EQ(text, std::string(wif, wifLength)) << "the WIF export's text";
    // Reads the copied text back as a second check: the text must not only equal the export but
    // also carry the whole draft. On failure the message shows the reason the import gave.
    WeavingData read{};
    WifImport import{};
    ASSERT_TRUE(ImportWif(text.data(), text.size(), &read, &import)) << import.reason;
    // The pattern is worked out from the imported threading, tie-up and treadling, as SameContent
    // compares it as well.
    CalculatePattern(HWND(), &read);
    EXPECT_TRUE(SameContent(read, copied));
    EXPECT_EQ(read.inverse, 1);

    std::unique_ptr<uint8_t[]> png;
    const int32_t pngLength = DraftPicturePng(&copied, &png);
    ASSERT_GT(pngLength, 0);
    EXPECT_EQ(ClipboardBytes(PictureClipboardFormat()),
              std::string(reinterpret_cast<const char*>(png.get()), static_cast<size_t>(pngLength)))
        << "the PNG export's picture";
}

// WIF text pastes as a file opens: at its loom size, with one box of what was fitted;
// a WIF draft no loom can hold says why and changes nothing.
TEST_F(ClipboardTest, WifTextPastesAsItOpens)
{
    const HWND draft = ActiveDraft();
    // Forty ends on a loom of two shafts. Only the first 36 fit, so end 40, which is threaded
    // here, is lost and the box must say so.
    SetClipboardText(
        "[WIF]\nVersion=1.1\n[WEAVING]\nShafts=2\nTreadles=2\n[WARP]\nThreads=40\n[WEFT]\nThreads=2\n"
        "[THREADING]\n1=1\n2=2\n40=1\n[TIEUP]\n1=1\n2=2\n[TREADLING]\n1=1\n2=2\n");
    // The answer is queued before the command, because the box opens and is answered while Command
    // is still running.
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_PASTE);
    const WeavingData pasted = Draft(draft);
    EXPECT_EQ(pasted.shafts, 2);
    EXPECT_EQ(pasted.pedals, 2);
    EXPECT_EQ(pasted.shaft[0], 1) << "end 1 on shaft 1, the bottom row";
    // WIF counts shafts from 1 at the bottom, the record from 0 at the top. With two shafts, shaft
    // 1 becomes index 2 - 1 = 1 and shaft 2 becomes index 2 - 2 = 0.
    EXPECT_EQ(pasted.shaft[1], 0);
    EXPECT_EQ(pasted.pedal[19], 0);
    EXPECT_EQ(pasted.changed, 1);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "Cropped to the first 36 of 40 ends.");

    std::string wide = "[WIF]\n[THREADING]\n";
    // Threads end n on shaft n, up to 33. The text gives no shaft count, so the need for 33 comes
    // from the threading alone, one more than the 32 the box names.
    for (int end = 1; end <= 33; ++end) wide += std::to_string(end) + "=" + std::to_string(end) + "\n";
    SetClipboardText(wide);
    const WeavingData before = Draft(draft);
    // The crop box of the first paste is still on record; without this the count of one box below
    // would fail.
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_PASTE);
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 1u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].style, MB_ICONHAND | MB_OK);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].text, "This draft needs 33 shafts; Loomwright has 32");
    EXPECT_TRUE(SameRecord(before, Draft(draft)));
}

// A pattern file as Save writes it pastes, also with its CR LF line ends made LF.
TEST_F(ClipboardTest, PlainTextThatIsAPatternFilePastes)
{
    WeavingData text{};
    ResetDraft(HWND(), &text, 0);
    SomeDraft(&text);
    char bytes[PATTERN_BYTES_SIZE];
    // Both arguments are evaluated before the string is built, so WritePatternBytes has filled the
    // buffer by the time the constructor copies from it.
    const std::string file(bytes, static_cast<size_t>(WritePatternBytes(&text, bytes, sizeof bytes)));
    std::string lines;
    for (char c : file)
        if (c != '\r') lines += c;
    for (const std::string& pasted : {file, lines}) {
        // Empties the draft before each paste, so the second text can't pass on what the first one
        // left there.
        WithDraft(ActiveDraft(), [](WeavingData* data) { ResetDraft(HWND(), data, 0); });
        SetClipboardText(pasted);
        Command(IDM_PASTE);
        EXPECT_TRUE(SameContent(Draft(ActiveDraft()), text));
        EXPECT_TRUE(testing_hooks::DialogsShown().empty());
    }
}

// A draft of another loom size, as Save writes it (version 3), pastes at its size, from
// plain text and through Copy's own form, its window fitted to it.
TEST_F(ClipboardTest, APatternTextOfAnotherLoomSizePastesAtItsSize)
{
    WeavingData text{};
    ResetDraft(HWND(), &text, 0);
    // Shafts 0 to 3 and pedals 0 to 5 are all used below, and the tie at [5][3] joins the last
    // pedal to the last shaft. A paste that kept a smaller range would lose one of them.
    text.shafts = 4;
    text.pedals = 6;
    for (int h = 0; h < 9; ++h) text.shaft[h] = static_cast<int16_t>(h % 4);
    for (int r = 12; r < ROWS; ++r) text.pedal[r] = static_cast<int16_t>(r % 6);
    text.connected[5][3] = 1;
    CalculatePattern(HWND(), &text);
    char bytes[PATTERN_BYTES_SIZE];
    const std::string file(bytes, static_cast<size_t>(WritePatternBytes(&text, bytes, sizeof bytes)));
    // Guards the test's own premise: this size must be written as version 3. If it were not, the
    // pastes below would no longer try that form.
    ASSERT_NE(file.find("*  File version:\r\n3\r\n"), std::string::npos);
    const HWND draft = ActiveDraft();
    // Taken while the draft still has the small loom's size; both passes measure the window's
    // growth from here.
    RECT smallClient;
    GetClientRect(draft, &smallClient);
    const DraftLayout& layout = LoomLayout(4, 6);
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied" : "plain text");
        // Puts both the record and the window back to the small loom, as the first pass leaves
        // them at 4 by 6. Without the refit the second pass would find the window already large
        // and prove nothing.
        WithDraft(draft, [draft](WeavingData* data) {
            ResetDraft(HWND(), data, 0);
            FitDraftWindow(draft, data);
        });
        if (copied) {
            const HWND source = NewDraft();
            WithDraft(source, [&text, source](WeavingData* data) {
                *data = text;
                FitDraftWindow(source, data);
            });
            Command(IDM_COPY);
            // The source is gone before the paste, so what arrives must come from the clipboard.
            // Paste goes to the active draft, hence the explicit activation afterwards and the
            // assertion that it took hold.
            DestroyWindow(source);
            Pump();
            SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(draft), 0);
            Pump();
        } else {
            SetClipboardText(file);
        }
        ASSERT_EQ(ActiveDraft(), draft);
        Command(IDM_PASTE);
        EXPECT_TRUE(testing_hooks::DialogsShown().empty());
        const WeavingData pasted = Draft(draft);
        EXPECT_EQ(pasted.shafts, 4);
        EXPECT_EQ(pasted.pedals, 6);
        EXPECT_TRUE(SameContent(pasted, text));
        RECT client;
        GetClientRect(draft, &client);
        // Compares growth, not absolute sizes: the client must have grown by exactly the
        // difference between the two layouts, so a fixed offset between client and layout size
        // would not matter.
        EXPECT_EQ(client.right - smallClient.right,
                  DraftWindowWidth(layout) - DraftWindowWidth(smallLoomLayout));
        EXPECT_EQ(client.bottom - smallClient.bottom,
                  DraftWindowHeight(layout) - DraftWindowHeight(smallLoomLayout));
    }
}

// Another program's WIF text with a zero byte in it is read whole, as Open reads it.
TEST_F(ClipboardTest, WifTextWithAZeroBytePastesWhole)
{
    static const char WIF[] =
        "[WIF]\nVersion=1.1\n[TEXT]\nTitle=two\0 ends\n[WEAVING]\nShafts=2\nTreadles=2\n"
        "[THREADING]\n1=1\n2=2\n";
    // The length is given explicitly, since building from the pointer alone would stop at the zero
    // inside. The 1 taken off is the literal's own closing zero.
    const std::string text(WIF, sizeof WIF - 1);
    // The zero follows "Title=two": 6 bytes for [WIF], 12 for the version line, 7 for [TEXT] and 9
    // for the title so far make 34.
    ASSERT_EQ(text.find('\0'), 34u);
    // No delete is needed: setMimeData hands the object over to the Qt clipboard.
    auto* data = new QMimeData;
    data->setData("text/plain", QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    const HWND draft = ActiveDraft();
    Command(IDM_PASTE);
    EXPECT_EQ(Draft(draft).shaft[0], 1) << "the threading after the zero, on its 2 shafts";
    EXPECT_EQ(Draft(draft).shaft[1], 0);
}

// The picture a program asks for is the draft's as it was copied, however it changed.
TEST_F(ClipboardTest, ThePictureIsOfTheDraftAsCopied)
{
    const HWND source = ActiveDraft();
    WithDraft(source, [](WeavingData* data) { SomeDraft(data); });
    const WeavingData copied = Draft(source);
    Command(IDM_COPY);
    // Changes the draft after the copy and before the picture is asked for, so a picture drawn
    // from the live draft would differ from the one made from the saved record.
    Command(IDM_CLEAR_THREADING);
    std::unique_ptr<uint8_t[]> png;
    const int32_t pngLength = DraftPicturePng(&copied, &png);
    ASSERT_GT(pngLength, 0);
    const QByteArray asked = QGuiApplication::clipboard()->mimeData()->data(PICTURE_CLIPBOARD_FORMAT);
    EXPECT_EQ(asked, QByteArray(reinterpret_cast<const char*>(png.get()), pngLength));
}

TEST_F(ClipboardTest, WithNoDraftPasteOpensAnUntitledDraftHoldingIt)
{
    WithDraft(ActiveDraft(), [](WeavingData* data) { SomeDraft(data); });
    const WeavingData copied = Draft(ActiveDraft());
    Command(IDM_COPY);
    // Marks the draft as unchanged so that closing it asks no question about saving; no answer is
    // queued here.
    WithDraft(ActiveDraft(), [](WeavingData* data) { data->changed = 0; });
    Command(IDM_CLOSE);
    ASSERT_TRUE(Drafts().empty());
    EXPECT_TRUE(Item(IDM_PASTE).enabled);
    Command(IDM_PASTE);
    ASSERT_EQ(Drafts().size(), 1u);
    const WeavingData pasted = Draft(ActiveDraft());
    EXPECT_TRUE(SameContent(pasted, copied));
    EXPECT_EQ(pasted.changed, 1);
    EXPECT_EQ(testing_hooks::WindowTitle(ActiveDraft()), "Untitled");
    EXPECT_TRUE(Item(IDM_UNDO).enabled);
}

TEST_F(ClipboardTest, TextThatIsNoDraftShowsOneBoxAndChangesNothing)
{
    WithDraft(ActiveDraft(), [](WeavingData* data) { SomeDraft(data); });
    // Texts that are not a pattern file as Save writes one, though Open's lenient reading
    // takes some of them (a first number 2 and enough numbers after it).
    WeavingData saved{};
    ResetDraft(HWND(), &saved, 0);
    SomeDraft(&saved);
    char bytes[PATTERN_BYTES_SIZE];
    const std::string file(bytes, static_cast<size_t>(WritePatternBytes(&saved, bytes, sizeof bytes)));
    std::string note = "2 things to remember\r\n";
    for (int i = 0; i < 16; ++i) note += "buy more " + std::to_string(i + 3) + "/2 wool\r\n";
    std::string twos;
    for (int i = 0; i < 300; ++i) twos += "2\r\n";
    std::string numbers;
    // Every third number, starting with the first, is 8 and the others are 2, so the text begins
    // 8, 2, 2, 8. Unlike the lines of 2, it doesn't start with a version number.
    for (int i = 0; i < 260; ++i) numbers += std::to_string(i % 3 ? 2 : 8) + "\n";
    std::string otherCount = file;
    // Each replace swaps a marker of exactly the stated length, here 2 + 2 + 2 bytes. If the
    // marker were ever missing, find would give npos and replace would throw, so the case can't
    // quietly turn into the unaltered file.
    otherCount.replace(otherCount.find("\r\n36\r\n"), 6, "\r\n37\r\n");  // heddles
    std::string spaced = file;
    spaced.replace(spaced.find("\r\n-1\r\n"), 6, "\r\n -1\r\n");
    std::string smallLoomVersion3 = file;
    smallLoomVersion3.replace(smallLoomVersion3.find("version:\r\n2\r\n"), 13, "version:\r\n3\r\n");
    WeavingData fourShafts{};
    ResetDraft(HWND(), &fourShafts, 0);
    fourShafts.shafts = 4;
    fourShafts.pedals = 6;
    std::string fewerTies(bytes, static_cast<size_t>(WritePatternBytes(&fourShafts, bytes, sizeof bytes)));
    // The marker is 10 bytes long (6 for the word, 4 for two line ends), so the position after it
    // is the first tie. Erasing its 3 bytes leaves every later number one place too early.
    fewerTies.erase(fewerTies.find("shaft:\r\n\r\n") + 10, 3);  // its first tie, "0" and CR LF
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"prose", "hello, weaver"},
        {"a note of 17 lines", note},
        {"300 lines of 2", twos},
        {"numbers", numbers},
        {"cut short", "*  Weaving pattern file.\r\n\r\n*  File version:\r\n2\r\n"},
        {"without its end line", file.substr(0, file.find("*  -- End"))},
        {"without its last numbers", file.substr(0, file.find("*  RGB"))},
        {"without its last line end", file.substr(0, file.size() - 2)},
        {"another count", otherCount},
        {"a number with a space", spaced},
        {"a line more", file + "2\r\n"},
        {"version 3 of the small loom, which Save never writes", smallLoomVersion3},
        {"version 3 with a tie too few", fewerTies},
        {"10 MB: refused unread", std::string(10 * 1024 * 1024, '\n')},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        SetClipboardText(text);
        // Taken afresh for each case, so a text that did change the draft fails in its own case
        // and doesn't also fail the ones after it.
        const WeavingData before = Draft(ActiveDraft());
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(IDOK);
        Command(IDM_PASTE);
        ExpectNoDraftBox();
        EXPECT_EQ(SameRecord(before, Draft(ActiveDraft())), true);
        // A refused paste must not leave a step behind either; the draft was filled without one,
        // so Undo has to stay grey.
        EXPECT_FALSE(Item(IDM_UNDO).enabled);
    }
    // With no draft the box comes the same way, and no draft is made.
    WithDraft(ActiveDraft(), [](WeavingData* data) { data->changed = 0; });
    Command(IDM_CLOSE);
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerMessageBox(IDOK);
    Command(IDM_PASTE);
    ExpectNoDraftBox();
    EXPECT_TRUE(Drafts().empty());
}

TEST_F(ClipboardTest, EditItemsFollowTheHistoryAndTheClipboard)
{
    EmptyTheClipboard();
    const HWND draft = ActiveDraft();
    struct State {
        const char* undo;
        bool undoEnabled;
        const char* redo;
        bool redoEnabled;
    };
    // Checks both texts and both grey marks at once, and that Cut is grey in every state. Each
    // call to Item asks for the menu again, so the states are read as they are at that moment.
    auto expect = [](const State& s, const char* when) {
        EXPECT_EQ(Item(IDM_UNDO).text, s.undo) << when;
        EXPECT_EQ(Item(IDM_UNDO).enabled, s.undoEnabled) << when;
        EXPECT_EQ(Item(IDM_REDO).text, s.redo) << when;
        EXPECT_EQ(Item(IDM_REDO).enabled, s.redoEnabled) << when;
        EXPECT_FALSE(Item(IDM_CUT).enabled) << when;
    };
    expect({"&Undo\tCtrl+Z", false, "&Redo\tCtrl+Y", false}, "new draft");
    EXPECT_TRUE(Item(IDM_COPY).enabled);
    EXPECT_FALSE(Item(IDM_PASTE).enabled);

    // A press and release on one threading cell, which makes the first undo step.
    SendMessage(draft, WM_LBUTTONDOWN, 0, MAKELPARAM(21, 26));
    SendMessage(draft, WM_LBUTTONUP, 0, MAKELPARAM(21, 26));
    expect({"&Undo threading\tCtrl+Z", true, "&Redo\tCtrl+Y", false}, "after a click");
    Command(IDM_CLEAR_THREADING);
    expect({"&Undo Clear threading\tCtrl+Z", true, "&Redo\tCtrl+Y", false}, "after Clear threading");
    Command(IDM_CLEAR_TIEUP);  // nothing to clear: no step
    // Takes back Clear threading, not Clear tie-up: had the empty clear made a step, the texts
    // expected next would name the tie-up instead.
    Command(IDM_UNDO);
    expect({"&Undo threading\tCtrl+Z", true, "&Redo Clear threading\tCtrl+Y", true}, "after one undo");
    Command(IDM_UNDO);
    expect({"&Undo\tCtrl+Z", false, "&Redo threading\tCtrl+Y", true}, "at the start");

    Command(IDM_COPY);
    EXPECT_TRUE(Item(IDM_PASTE).enabled);
    // Paste stays available for text that is no draft: the item doesn't judge the content, and the
    // refusal comes only when the command runs.
    SetClipboardText("some text");
    EXPECT_TRUE(Item(IDM_PASTE).enabled);

    WithDraft(draft, [](WeavingData* data) { data->changed = 0; });
    Command(IDM_CLOSE);
    expect({"&Undo\tCtrl+Z", false, "&Redo\tCtrl+Y", false}, "no draft");
    EXPECT_FALSE(Item(IDM_COPY).enabled);
    EXPECT_TRUE(Item(IDM_PASTE).enabled);
    EmptyTheClipboard();
    EXPECT_FALSE(Item(IDM_PASTE).enabled);
}

TEST_F(ClipboardTest, EditKeysRunTheirCommandsAndGreyedOnesDoNothing)
{
    EmptyTheClipboard();
    const HWND draft = ActiveDraft();
    WithDraft(draft, [](WeavingData* data) { SomeDraft(data); });
    // The state all the keys below are measured against. Its first end is on shaft 0, which Clear
    // threading turns into -1, so shaft[0] alone tells whether a step was undone or redone.
    const WeavingData start = Draft(draft);
    // Nothing to undo or redo, nothing to paste, nothing to cut: the keys do nothing.
    for (int key : {Qt::Key_Z, Qt::Key_Y, Qt::Key_V, Qt::Key_X}) Type(draft, key);
    Type(draft, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(SameRecord(start, Draft(draft)), true);
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());

    Command(IDM_CLEAR_THREADING);
    Type(draft, Qt::Key_Z);
    EXPECT_EQ(Draft(draft).shaft[0], start.shaft[0]) << "Ctrl+Z";
    Type(draft, Qt::Key_Y);
    EXPECT_EQ(Draft(draft).shaft[0], -1) << "Ctrl+Y";
    Type(draft, Qt::Key_Z);
    Type(draft, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Draft(draft).shaft[0], -1) << "Ctrl+Shift+Z";
    // Undoes the clear once more, so Ctrl+C copies the draft as it was at the start and the paste
    // can be compared with start.
    Type(draft, Qt::Key_Z);

    Type(draft, Qt::Key_C);
    EXPECT_TRUE(IsClipboardFormatAvailable(DraftClipboardFormat())) << "Ctrl+C";
    // Makes the draft differ from the clipboard; without it, a Ctrl+V that did nothing would pass.
    Command(IDM_CLEAR_PEDALLING);
    Type(draft, Qt::Key_V);
    EXPECT_TRUE(SameContent(Draft(draft), start)) << "Ctrl+V";
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}
