// File > Export in the real program: each type through scripted answers and one through
// the real dialog, the picture in the PNG and on the PDF page against the draft window's
// own pixels, and an export that fails.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "base/layout.h"
#include "file/pattern_file.h"
#include "file/wif_file.h"
#include "model/drawdown.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "print/draft_export.h"
#include "print/printing.h"
#include "support/file_bytes.h"
#include "support/modal_dialogs.h"
#include "support/ordinary_user.h"

using shell_test::ShellTest;
using testing_hooks::DialogKind;

using test_support::WhenModalOpens;

namespace {

namespace fs = std::filesystem;

// Colours as Picture holds them, 0xRRGGBB with the top byte clear.
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t GRID = 0x808080;

using test_support::ReadBytes;

// Looks at the folder itself and not below it; subfolders count as names, and the order is
// unspecified.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A page rendered by pdftoppm, or a decoded PNG, as plain 0xRRGGBB pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    // Rows lie one after another from the top. Nothing checks the range, so x and y must lie
    // inside the picture.
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Picture FromImage(const QImage& image)
{
    Picture picture;
    // One known format whatever the file used. RGB32 pixels carry 0xFF in the top byte, which the
    // mask below removes so that they compare equal to constants such as WHITE.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    picture.width = rgb.width();
    picture.height = rgb.height();
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) picture.rgb.push_back(rgb.pixel(x, y) & 0xFFFFFF);
    return picture;
}

// Renders at 300 dpi without smoothing, so a page pixel has one pure colour and can be compared
// exactly. A failed command or an unreadable image gives a picture of width 0, which the caller
// must check.
Picture RenderPdf(const fs::path& pdf, const fs::path& scratch)
{
    // With -singlefile the tool adds just ".png" to this prefix and no page number, so the result
    // is page.png.
    const fs::path prefix = scratch / "page";
    const std::string command = "pdftoppm -r 300 -aa no -aaVector no -singlefile -png \"" + pdf.string() +
                                "\" \"" + prefix.string() + "\" 2>/dev/null";
    if (std::system(command.c_str()) != 0) return Picture{};
    QImage page(QString::fromStdString(prefix.string() + ".png"));
    fs::remove(prefix.string() + ".png");
    return page.isNull() ? Picture{} : FromImage(page);
}

using test_support::OrdinaryUser;

}  // namespace

class ExportTest : public ShellTest {
protected:
    fs::path folder;
    fs::path temporary;  // TMPDIR while the test runs, to see the PDF's page go again
    std::string savedTmpDir;
    // Tells an unset TMPDIR from one set to an empty string, so TearDown can restore either.
    bool hadTmpDir = false;
    HWND draft{};

    void SetUp() override
    {
        ShellTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/loomwright-export-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        temporary = folder / "tmp";
        fs::create_directory(temporary);
        fs::permissions(temporary, fs::perms::all);
        // mkdtemp makes the folder for its owner alone. The failing exports run as another user,
        // who must be able to pass through it and write to the temporary folder, so that the
        // refusal comes from the locked folder.
        fs::permissions(folder, fs::perms::all);
        if (const char* old = std::getenv("TMPDIR")) {
            hadTmpDir = true;
            // Copied, since the pointer from getenv may not outlast the setenv below.
            savedTmpDir = old;
        }
        setenv("TMPDIR", temporary.c_str(), 1);

        draft = ActiveDraft();
        ASSERT_TRUE(draft);
        // A little of everything: a threading, a tie-up, a pedalling, a changed colour,
        // the labels and the reverse side.
        WithDraft(draft, [](WeavingData* data) {
            for (int h = 0; h < HEDDLES; ++h) {
                // Heddles 0, 1, 2, 3, 4 go to shafts 0, 1, 2, 3, 0, and their colours run 0, 1, 2,
                // 0, 1. The PNG test relies on heddle 0 having shaft 0 and colour 0.
                data->shaft[h] = static_cast<int16_t>(h % 4);
                data->threadColour[h] = static_cast<int16_t>(h % 3);
            }
            for (int r = 0; r < ROWS; ++r) {
                data->pedal[r] = static_cast<int16_t>(r % 4);
                // Rows take colours 3 and 4 in turn, so the palette entry changed below shows in
                // every odd row.
                data->rowColour[r] = static_cast<int16_t>(3 + r % 2);
            }
            for (int p = 0; p < 4; ++p) {
                data->connected[p][p] = 1;
                // Each of the four is joined to its own number and the next, and the last wraps
                // round: 3 goes with 3 and 0.
                data->connected[p][(p + 1) % 4] = 1;
            }
            SetPaletteEntry(data, 4, 0x1200, 0x3400, 0x5600);
            data->currentColour = 8;
            data->labelParts = 1;
            data->inverse = 1;
        });
        // A separate step after the record is filled, because the pattern is worked out from the
        // threading, tie-up and pedalling just written.
        WithDraft(draft, [this](WeavingData* data) { CalculatePattern(draft, data); });
        InvalidateRect(draft, nullptr, TRUE);
        // Lets the window repaint, since tests compare exported pixels with what the window shows.
        Pump();
        testing_hooks::ClearDialogRecords();
    }

    void TearDown() override
    {
        if (hadTmpDir)
            setenv("TMPDIR", savedTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ShellTest::TearDown();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder, ignored);
    }

    // Names the draft as though it had been saved under this name.
    void Name(const std::string& path)
    {
        WithDraft(draft, [&](WeavingData* data) {
            // Cuts a path that is too long and still ends it with a zero.
            std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", path.c_str());
            data->haveFileName = 1;
            data->changed = 0;
        });
        // The title is set apart from the record; ExportAs compares both before and after.
        SetWindowText(draft, path.c_str());
    }

    static std::vector<testing_hooks::DialogRecord> Shown(DialogKind kind)
    {
        std::vector<testing_hooks::DialogRecord> shown;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == kind) shown.push_back(record);
        return shown;
    }

    // Exports through the menu command with a scripted answer, and the answers to the
    // boxes that follow; the record is compared before and after, byte for byte, and so
    // is the title.
    void ExportAs(const std::string& typed, uint32_t filterIndex, std::initializer_list<int16_t> boxes = {})
    {
        const WeavingData before = Draft(draft);
        const std::string title = testing_hooks::WindowTitle(draft);
        testing_hooks::AnswerSaveFile(typed, filterIndex);
        for (int16_t answer : boxes) testing_hooks::AnswerMessageBox(answer);
        Command(IDM_EXPORT);
        const WeavingData after = Draft(draft);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the export changed the draft";
        EXPECT_EQ(testing_hooks::WindowTitle(draft), title);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }

    // The draft window's own pixels, over the part of the picture that it shows.
    void ExpectBlocksEqualWindow(const Picture& png, const DraftLayout& layout = smallLoomLayout)
    {
        const testing_hooks::Pixels window = testing_hooks::WindowPixels(draft);
        const int width = std::min(window.width, static_cast<int>(PictureWidth(layout)));
        const int height = std::min(window.height, static_cast<int>(PictureHeight(layout)));
        ASSERT_GE(width, layout.coloursArea.right);
        ASSERT_GE(height, layout.patternArea.bottom + 16) << "the window shows the lower labels";
        int mismatches = 0;
        for (int y = 0; y < PictureHeight(layout); ++y) {
            for (int x = 0; x < PictureWidth(layout); ++x) {
                const uint32_t block = png.at(x * PICTURE_SCALE, y * PICTURE_SCALE);
                for (int dy = 0; dy < PICTURE_SCALE; ++dy)
                    for (int dx = 0; dx < PICTURE_SCALE; ++dx)
                        if (png.at(x * PICTURE_SCALE + dx, y * PICTURE_SCALE + dy) != block) ++mismatches;
                if (x < width && y < height && window.at(x, y) != block) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
};

namespace {

// The PNG's header: 8 bits a sample, colour type 2 (RGB), no interlace.
void ExpectEightBitRgbPng(const std::string& bytes, int width, int height)
{
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
    // With 33 bytes present, the reads below stay inside the string.
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // PNG numbers have their highest byte first. Each char becomes a uint8_t before it is widened;
    // a signed char of 0x80 or more would otherwise fill the upper bits with ones.
    auto number = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
               static_cast<uint8_t>(bytes[at + 3]);
    };
    // The chunk's data starts at 8 + 4 + 4 = 16 with the width, followed by the height at 20, the
    // bit depth at 24 and the colour type at 25.
    EXPECT_EQ(number(16), static_cast<uint32_t>(width));
    EXPECT_EQ(number(20), static_cast<uint32_t>(height));
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type";
}

// Which type a file holds: what ExportWif gives for the draft, a PNG of the picture's size
// or a PDF.
void ExpectType(const std::string& bytes, int16_t type, WeavingData data)
{
    ASSERT_FALSE(bytes.empty());
    switch (type) {
        case EXPORT_WIF: {
            char expected[WIF_TEXT_SIZE];
            const size_t length = ExportWif(&data, data.fileName, expected, sizeof expected);
            EXPECT_EQ(bytes, std::string(expected, length));
            break;
        }
        case EXPORT_PNG:
            ExpectEightBitRgbPng(bytes, PictureWidth(smallLoomLayout) * 4,
                                 PictureHeight(smallLoomLayout) * 4);
            break;
        default:
            EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    }
}

}  // namespace

// The name typed decides the type when it ends in one's extension, whatever the list
// shows; any other name gets the chosen type's extension, the draft's own file name too.
TEST_F(ExportTest, TheTypedExtensionOrElseTheChosenTypeDecidesAndTheDraftIsLeftAsItWas)
{
    Name((folder / "rose.lmw").string());
    const std::string own = "*  the draft's own file\r\n";
    std::ofstream(folder / "rose.lmw", std::ios::binary) << own;
    struct Case {
        const char* typed;
        uint32_t filter;
        const char* written;
        int16_t type;
    };
    const Case cases[] = {
        {"woven", EXPORT_WIF, "woven.wif", EXPORT_WIF},  // the type's extension added
        {"picture", EXPORT_PNG, "picture.png", EXPORT_PNG},
        {"page.pdf", EXPORT_PDF, "page.pdf", EXPORT_PDF},    // a name with its extension kept
        {"typed.png", EXPORT_WIF, "typed.png", EXPORT_PNG},  // the extension typed wins
        {"typed.PDF", EXPORT_PNG, "typed.PDF", EXPORT_PDF},
        {"typed.Wif", EXPORT_PDF, "typed.Wif", EXPORT_WIF},
        {"odd.txt", EXPORT_PNG, "odd.txt.png", EXPORT_PNG},    // another extension is part of the name
        {"rose.lmw", EXPORT_PNG, "rose.lmw.png", EXPORT_PNG},  // so the draft's own file is not hit
        {".hidden", EXPORT_PDF, ".hidden.pdf", EXPORT_PDF},    // a leading dot starts no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testing_hooks::ClearDialogRecords();
        ExportAs((folder / c.typed).string(), c.filter);
        const auto dialogs = Shown(DialogKind::SaveFile);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].caption, "Export Draft");
        EXPECT_EQ(dialogs[0].text, (folder / "rose.wif").string()) << "the draft's name and folder";
        EXPECT_EQ(dialogs[0].owner, frameWindow);
        EXPECT_FALSE(dialogs[0].style & OFN_OVERWRITEPROMPT) << "the question comes once the name is settled";
        EXPECT_TRUE(Shown(DialogKind::MessageBox).empty());
        ExpectType(ReadBytes(folder / c.written), c.type, Draft(draft));
        if (c.type == EXPORT_WIF) {
            EXPECT_NE(ReadBytes(folder / c.written).find("Title=rose.lmw\r\n"), std::string::npos);
        }
    }
    EXPECT_EQ(ReadBytes(folder / "rose.lmw"), own);
    // Nothing else was left in the folder or in the temporary folder.
    EXPECT_EQ(NamesIn(folder).size(), std::size(cases) + 2);
    EXPECT_TRUE(fs::is_empty(temporary));
}

// Export never writes over the pattern file of an open draft, whatever name it goes by:
// one box, and the dialog comes back with the name typed.
TEST_F(ExportTest, AnOpenDraftsPatternFileIsRefusedAndTheDialogComesBack)
{
    const std::string own = "*  the draft's own file\r\n";
    const std::string other = "*  another draft's file\r\n";
    Name((folder / "own.wif").string());  // a pattern file by a WIF's name: Export proposes it
    std::ofstream(folder / "own.wif", std::ios::binary) << own;
    fs::create_symlink("own.wif", folder / "link.png");
    const HWND second = NewDraft();
    ASSERT_TRUE(second);
    WithDraft(second, [&](WeavingData* data) {
        std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", (folder / "other.pdf").c_str());
        data->haveFileName = 1;
    });
    std::ofstream(folder / "other.pdf", std::ios::binary) << other;
    SendMessage(clientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(draft), 0);
    Pump();
    ASSERT_EQ(ActiveDraft(), draft);
    const std::vector<std::string> namesBefore = NamesIn(folder);

    struct Case {
        const char* name;
        std::string typed;
        uint32_t filter;
        std::string refused;  // the file named in the box
    };
    const std::string ownPath = (folder / "own.wif").string();
    const std::string linkPath = (folder / "link.png").string();
    const std::string otherPath = (folder / "other.pdf").string();
    const Case cases[] = {
        {"the name proposed, the draft's own", ownPath, EXPORT_WIF, ownPath},
        {"the draft's own file through a link", linkPath, EXPORT_PNG, linkPath},
        {"another open draft's file", otherPath, EXPORT_WIF, otherPath},
        {"another draft's file named without its extension", (folder / "other").string(), EXPORT_PDF,
         otherPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerSaveFile(c.typed, c.filter);
        testing_hooks::AnswerMessageBox(IDOK);
        testing_hooks::CancelFileDialog(DialogKind::SaveFile);
        Command(IDM_EXPORT);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        const auto& shown = testing_hooks::DialogsShown();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].kind, DialogKind::SaveFile);
        EXPECT_EQ(shown[1].kind, DialogKind::MessageBox);
        EXPECT_EQ(shown[1].text, c.refused + " is the pattern file of an open draft. Choose another name.");
        EXPECT_EQ(shown[1].caption, "Loomwright");
        EXPECT_EQ(shown[1].owner, frameWindow);
        EXPECT_EQ(shown[1].style, uint32_t{MB_ICONHAND | MB_OK});
        EXPECT_EQ(shown[2].kind, DialogKind::SaveFile) << "the dialog comes back";
        EXPECT_EQ(shown[2].text, c.typed) << "with the name typed";
        EXPECT_EQ(ReadBytes(folder / "own.wif"), own);
        EXPECT_EQ(ReadBytes(folder / "other.pdf"), other);
        EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
        EXPECT_EQ(NamesIn(folder), namesBefore);
    }
    // The dialog that came back takes another name.
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerSaveFile(ownPath, EXPORT_WIF);
    testing_hooks::AnswerMessageBox(IDOK);
    testing_hooks::AnswerSaveFile((folder / "fresh").string(), EXPORT_WIF);
    Command(IDM_EXPORT);
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    ExpectType(ReadBytes(folder / "fresh.wif"), EXPORT_WIF, Draft(draft));
    EXPECT_EQ(ReadBytes(folder / "own.wif"), own);
}

// The replace question comes once the name is settled, about the file that would be
// written; No brings the dialog back. A picture is not written in place over a file
// with other links.
TEST_F(ExportTest, TheReplaceQuestionNamesTheFileWrittenAndAPictureSparesALinkedFile)
{
    const std::string old = "old";
    std::ofstream(folder / "odd.txt.png", std::ios::binary) << old;
    auto question = [](const fs::path& path) {
        return path.string() + " already exists.\nDo you want to replace it?";
    };

    // No: the dialog comes back, and is cancelled.
    testing_hooks::AnswerSaveFile((folder / "odd.txt").string(), EXPORT_PNG);
    testing_hooks::AnswerMessageBox(IDNO);
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    Command(IDM_EXPORT);
    EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    auto shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, question(folder / "odd.txt.png"));
    EXPECT_EQ(shown[1].style, uint32_t{MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2});
    EXPECT_EQ(shown[2].kind, DialogKind::SaveFile);
    EXPECT_EQ(ReadBytes(folder / "odd.txt.png"), old);

    // Yes: replaced.
    testing_hooks::ClearDialogRecords();
    ExportAs((folder / "odd.txt").string(), EXPORT_PNG, {IDYES});
    ExpectType(ReadBytes(folder / "odd.txt.png"), EXPORT_PNG, Draft(draft));

    // A picture over a file with a second name: one box after the question, nothing written.
    for (int16_t type : {EXPORT_PNG, EXPORT_PDF}) {
        SCOPED_TRACE(type);
        const fs::path linked = folder / (type == EXPORT_PNG ? "linked.png" : "linked.pdf");
        std::ofstream(linked, std::ios::binary) << old;
        fs::create_hard_link(linked, folder / (linked.filename().string() + ".other"));
        testing_hooks::ClearDialogRecords();
        ExportAs(linked.string(), type, {IDYES, IDOK});
        shown = testing_hooks::DialogsShown();
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[1].text, question(linked));
        EXPECT_EQ(
            shown[2].text,
            linked.string() + " has other links; Loomwright will not write a picture over it in place.");
        EXPECT_EQ(shown[2].style, uint32_t{MB_ICONHAND | MB_OK});
        EXPECT_EQ(ReadBytes(linked), old);
        EXPECT_EQ(ReadBytes(linked.string() + ".other"), old);
    }
    // WIF text is written in place through both names.
    std::ofstream(folder / "linked.wif", std::ios::binary) << old;
    fs::create_hard_link(folder / "linked.wif", folder / "linked.wif.other");
    ExportAs((folder / "linked.wif").string(), EXPORT_WIF, {IDYES});
    ExpectType(ReadBytes(folder / "linked.wif"), EXPORT_WIF, Draft(draft));
    EXPECT_EQ(ReadBytes(folder / "linked.wif.other"), ReadBytes(folder / "linked.wif"));
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A name that the type's extension would make too long is refused as the dialog refuses one.
TEST_F(ExportTest, ANameTooLongForItsExtensionBringsTheDialogBack)
{
    const std::string typed =
        (folder / std::string(FILE_NAME_SIZE - 3 - folder.string().size(), 'a')).string();
    ASSERT_EQ(typed.size(), static_cast<size_t>(FILE_NAME_SIZE - 2));
    testing_hooks::AnswerSaveFile(typed, EXPORT_PNG);
    testing_hooks::AnswerMessageBox(IDOK);
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    Command(IDM_EXPORT);
    const auto& shown = testing_hooks::DialogsShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "The path is too long: at most 255 characters can be used.\n\n" + typed);
    EXPECT_EQ(shown[2].kind, DialogKind::SaveFile);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"tmp"});
}

// The PDF is made in memory: a temporary folder that is missing plays no part.
TEST_F(ExportTest, ThePdfNeedsNoTemporaryFolder)
{
    setenv("TMPDIR", (folder / "missing").c_str(), 1);
    ExportAs((folder / "page.pdf").string(), EXPORT_PDF);
    EXPECT_TRUE(testing_hooks::DialogsShown().size() == 1u) << "no error box";
    const Picture page = RenderPdf(folder / "page.pdf", folder);
    EXPECT_NEAR(page.width, 2480, 2);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ExportTest, AnUntitledDraftIsExportedAsUntitled)
{
    // Cancelling lets the test read the suggested name from the dialog's record without writing a
    // file.
    testing_hooks::CancelFileDialog(DialogKind::SaveFile);
    Command(IDM_EXPORT);
    const auto dialogs = Shown(DialogKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Untitled.wif");

    ExportAs((folder / "plain.wif").string(), 1);
    const std::string bytes = ReadBytes(folder / "plain.wif");
    // The title in the file comes without the extension that the dialog's suggestion has.
    EXPECT_NE(bytes.find("Title=Untitled\r\n"), std::string::npos);
    EXPECT_EQ(testing_hooks::WindowTitle(draft), "Untitled");
}

TEST_F(ExportTest, ThePngIsThePictureWithEachPixelAFourByFourSquare)
{
    ExportAs((folder / "draft.png").string(), 2);
    const std::string bytes = ReadBytes(folder / "draft.png");
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                   static_cast<int>(bytes.size()), "PNG"));
    EXPECT_EQ(image.width(), 617 * 4);
    EXPECT_EQ(image.height(), 387 * 4);
    const Picture png = FromImage(image);
    ExpectBlocksEqualWindow(png);
    // The picture's own colours, from the layout: a threading cell's outline and fill,
    // and a label's ink somewhere above the threading.
    const RECT cell = smallLoomLayout.threadingCells[0 * SHAFTS + 0];
    EXPECT_EQ(png.at(cell.left * 4, cell.top * 4), GRID);
    EXPECT_EQ(png.at((cell.left + 2) * 4, (cell.top + 2) * 4), 0x00EE00u) << "heddle 0 in swatch 0";
    EXPECT_EQ(png.at(0, 0), WHITE);
    bool ink = false;
    for (int y = 0; y < smallLoomLayout.threadingArea.top * 4 && !ink; ++y)
        for (int x = smallLoomLayout.threadingArea.left * 4;
             x < smallLoomLayout.threadingArea.right * 4 && !ink; ++x)
            ink = png.at(x, y) != WHITE;
    EXPECT_TRUE(ink) << "the labels are in the picture";
}

// Another loom's PNG is its own picture, of its own size: the window's pixels, each a
// 4 x 4 square, with the tie-up's last cell where that loom's layout puts it.
TEST_F(ExportTest, ThePngOfAnotherLoomIsItsOwnPictureAtItsOwnSize)
{
    for (const auto& [shafts, pedals] : {std::pair{4, 6}, std::pair{16, 16}}) {
        SCOPED_TRACE(testing::Message() << shafts << " x " << pedals);
        WithDraft(draft, [&](WeavingData* data) {
            data->shafts = static_cast<int16_t>(shafts);
            data->pedals = static_cast<int16_t>(pedals);
            data->connected[pedals - 1][shafts - 1] = 1;
            FitDraftWindow(draft, data);
            CalculatePattern(draft, data);
        });
        InvalidateRect(draft, nullptr, TRUE);
        Pump();
        const std::string name = "loom" + std::to_string(shafts) + ".png";
        ExportAs((folder / name).string(), 2);
        const std::string bytes = ReadBytes(folder / name);
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                       static_cast<int>(bytes.size()), "PNG"));
        const DraftLayout& layout = LoomLayout(shafts, pedals);
        EXPECT_EQ(image.width(), PictureWidth(layout) * 4);
        EXPECT_EQ(image.height(), PictureHeight(layout) * 4);
        const Picture png = FromImage(image);
        ExpectBlocksEqualWindow(png, layout);
        const RECT& tie = TieUpCellOf(layout, pedals - 1, shafts - 1);
        EXPECT_EQ(png.at((tie.left + 4) * 4, (tie.top + 4) * 4), 0u)
            << "the last pedal's tie to the bottom shaft";
    }
}

TEST_F(ExportTest, ThePdfIsThePrintedPageOnA4)
{
    // Without labels every layout pixel is a fill, and the page shows each one as a
    // square of the printer's scale.
    WithDraft(draft, [](WeavingData* data) { data->labelParts = 0; });
    InvalidateRect(draft, nullptr, TRUE);
    Pump();
    ExportAs((folder / "draft.pdf").string(), 3);
    const Picture page = RenderPdf(folder / "draft.pdf", folder);
    ASSERT_GT(page.width, 0) << "pdftoppm could not read the PDF";
    // A4 at 300 dpi: 8.27 x 11.69 inches.
    EXPECT_NEAR(page.width, 2480, 2);
    EXPECT_NEAR(page.height, 3508, 2);

    HDC probe = CreateDC("FILE", "PDF", (folder / "probe.pdf").c_str(), nullptr);
    ASSERT_TRUE(probe);
    const int scale = GetDeviceCaps(probe, HORZRES) / PictureWidth(smallLoomLayout);
    DeleteDC(probe);
    ASSERT_GE(scale, 1);
    // A file has no media of its own: A4 less 6 mm a side, taken up to 71 pixels, leaves
    // 2338 printable pixels, so the picture is enlarged 3 times.
    constexpr int MARGIN = 71;
    EXPECT_EQ(scale, (2480 - 2 * MARGIN) / 617);

    // The picture's top-left: the threading's first outline pixel is layout (15, 20).
    int left = -1, top = -1;
    for (int y = 0; y < page.height && top < 0; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) == GRID) {
                left = x;
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    const int originX = left - smallLoomLayout.threadingArea.left * scale;
    const int originY = top - smallLoomLayout.threadingArea.top * scale;
    EXPECT_EQ(originX, MARGIN) << "the picture starts at the printable area";
    EXPECT_EQ(originY, MARGIN);

    const testing_hooks::Pixels window = testing_hooks::WindowPixels(draft);
    const int width = std::min(window.width, static_cast<int>(PictureWidth(smallLoomLayout)));
    const int height = std::min(window.height, static_cast<int>(PictureHeight(smallLoomLayout)));
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int corner = 0; corner < 2; ++corner) {
                const int d = corner * (scale - 1);
                if (page.at(originX + x * scale + d, originY + y * scale + d) != window.at(x, y))
                    ++mismatches;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ExportTest, AFailedExportShowsOneBoxAndLeavesNothing)
{
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    for (uint32_t filter : {1u, 2u, 3u}) {
        SCOPED_TRACE(filter);
        testing_hooks::ClearDialogRecords();
        const std::string path = (locked / ("draft." + std::string(filter == 1   ? "wif"
                                                                   : filter == 2 ? "png"
                                                                                 : "pdf")))
                                     .string();
        {
            OrdinaryUser user;
            ExportAs(path, filter, {IDOK});
        }
        const auto boxes = Shown(DialogKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Unable to export draft\n" + path + "\n" + std::strerror(EACCES));
        EXPECT_EQ(boxes[0].caption, "Loomwright");
        EXPECT_EQ(boxes[0].owner, frameWindow);
        EXPECT_EQ(boxes[0].style, uint32_t{MB_ICONHAND | MB_OK});
        EXPECT_TRUE(fs::is_empty(locked));
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

TEST_F(ExportTest, ExportIsGreyedWithoutADraftAndCtrlEOpensTheRealDialog)
{
    Name((folder / "rose.lmw").string());
    // Ctrl+E; in the dialog the weaver picks the PNG filter, which changes the name's
    // extension, and accepts.
    std::string initialName, afterSwitch, title;
    QStringList filters;
    WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        if (!name || !types) {
            dialog->reject();
            return;
        }
        initialName = name->text().toStdString();
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        afterSwitch = name->text().toStdString();
        test_support::PressAccept(dialog);
    });
    testing_hooks::KeyClick(draft, Qt::Key_E, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(title, "Export Draft");
    EXPECT_EQ(filters, (QStringList{"Weaving Information File (*.wif)", "PNG Picture (*.png)",
                                    "PDF Document (*.pdf)"}));
    EXPECT_EQ(initialName, "rose.wif");
    EXPECT_EQ(afterSwitch, "rose.png");
    const std::string bytes = ReadBytes(folder / "rose.png");
    ExpectEightBitRgbPng(bytes, PictureWidth(smallLoomLayout) * 4, PictureHeight(smallLoomLayout) * 4);
    EXPECT_FALSE(fs::exists(folder / "rose.wif"));

    // With no draft the command is greyed.
    SendMessage(draft, WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(Drafts().empty());
    SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
    EXPECT_FALSE(testing_hooks::MenuItem(frameWindow, IDM_EXPORT).enabled);
}
