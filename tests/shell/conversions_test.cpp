// --export and --thumbnail: the built program run with no display over the seed files of
// both kinds, its files compared byte for byte with those File > Open then File > Export
// (or Save As) write in the real program, its words with the boxes the program shows, and
// the conversions that must fail.
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file/file_commands.h"
#include "print/draft_export.h"
#include "print/draft_thumbnail.h"
#include "print/printing.h"
#include "shell_fixture.h"
#include "support/file_bytes.h"
#include "support/program_run.h"

using shell_test::ShellTest;
using test_support::ProgramRun;
using test_support::RunProgram;

namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A PDF's bytes with the one thing that differs between two writings, its creation time,
// blanked (same length: "D:" and 14 digits).
std::string WithoutCreationDate(std::string pdf)
{
    const std::string key = "/CreationDate (D:";
    const size_t at = pdf.find(key);
    if (at != std::string::npos) pdf.replace(at + key.size(), 14, 14, '0');
    return pdf;
}

// A box's text as the program without a display writes it: one line, ": " between lines.
std::string AsOneLine(const std::string& text)
{
    std::string line = "loomwright: ";
    for (char c : text) line += c == '\n' ? std::string(": ") : std::string(1, c);
    return line + "\n";
}

// Every seed file of the pattern file and WIF fuzzers: good drafts, damaged ones, WIF
// files that are cropped and fitted, and ones that are refused.
std::vector<fs::path> SeedFiles()
{
    std::vector<fs::path> files;
    for (const char* folder : {"pattern_file", "wif_file"})
        for (const auto& entry : fs::directory_iterator(fs::path(LOOM_SOURCE_DIR) / "fuzz/corpus" / folder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

class ConversionTest : public ShellTest {
protected:
    fs::path folder;

    void SetUp() override
    {
        ShellTest::SetUp();
        char pattern[] = "/tmp/loomwright-convert-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::permissions(folder, fs::perms::all);
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The message boxes' texts since the last clear.
    static std::vector<std::string> BoxesShown()
    {
        std::vector<std::string> texts;
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.kind == testing_hooks::DialogKind::MessageBox) texts.push_back(record.text);
        return texts;
    }

    // The file opened as File > Open opens it, every box answered; the boxes it showed.
    // The draft it opened is the active one.
    static std::vector<std::string> OpenAsTheWeaverWould(const fs::path& file)
    {
        testing_hooks::ClearDialogRecords();
        testing_hooks::AnswerMessageBox(IDOK);
        testing_hooks::AnswerMessageBox(IDOK);
        OpenDraftPath(file.c_str(), 1);
        Pump();
        testing_hooks::ClearAnswers();
        return BoxesShown();
    }

    // The active draft written through the menu's dialog to out: Export with the type's
    // filter, or Save As (filter 0).
    static void WriteThroughTheMenu(const fs::path& out, uint32_t exportFilter)
    {
        testing_hooks::AnswerSaveFile(out.string(), exportFilter);
        Command(exportFilter ? IDM_EXPORT : IDM_SAVE_AS);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
        testing_hooks::ClearAnswers();
    }
};

TEST_F(ConversionTest, ExportWritesWhatTheMenusWriteForEverySeedFileAndType)
{
    struct Type {
        const char* extension;
        uint32_t exportFilter;  // 0: Save As
    };
    const Type types[] = {{"png", EXPORT_PNG}, {"PDF", EXPORT_PDF}, {"wif", EXPORT_WIF}, {"lmw", 0}};
    int opened = 0;
    int refused = 0;
    for (const fs::path& file : SeedFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::string> boxes = OpenAsTheWeaverWould(file);
        bool readable = true;  // no error box, at most the import's notes
        for (const auto& record : testing_hooks::DialogsShown())
            if (record.style == (MB_ICONHAND | MB_OK)) readable = false;
        for (const Type& type : types) {
            SCOPED_TRACE(type.extension);
            const std::string stem = file.stem().string() + "." + type.extension;
            const fs::path expected = folder / ("menu-" + stem);
            const fs::path converted = folder / ("converted-" + stem);
            if (readable) WriteThroughTheMenu(expected, type.exportFilter);

            const ProgramRun run = RunProgram("--export " + Quote(converted) + " " + Quote(file));
            EXPECT_EQ(run.out, "");
            if (!readable) {
                // The words of the box File > Open showed, and no file.
                EXPECT_EQ(run.exitCode, 1);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(run.err, AsOneLine(boxes[0]));
                EXPECT_FALSE(fs::exists(converted));
                continue;
            }
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // An import's notes, a line each, after the file's whole name.
            std::string notes;
            if (!boxes.empty()) {
                std::string text = boxes[0] + "\n";
                for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                    notes += "loomwright: " + file.string() + ": " + text.substr(at, end - at) + "\n";
            }
            EXPECT_EQ(run.err, notes);
            const std::string menuBytes = ReadBytes(expected);
            ASSERT_FALSE(menuBytes.empty());
            if (type.exportFilter == EXPORT_PDF)
                EXPECT_EQ(WithoutCreationDate(ReadBytes(converted)), WithoutCreationDate(menuBytes));
            else
                EXPECT_EQ(ReadBytes(converted), menuBytes);
        }
        readable ? ++opened : ++refused;
    }
    EXPECT_GE(opened, 10) << "the seed files read";
    EXPECT_GE(refused, 2) << "the seed files refused";
}

namespace {

QImage Decoded(const std::string& png)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(ConversionTest, TheThumbnailIsExportsPictureScaledToFitTheSquare)
{
    const fs::path file = fs::path(LOOM_SOURCE_DIR) / "fuzz/corpus/wif_file/crop_and_colours.wif";
    OpenAsTheWeaverWould(file);
    WriteThroughTheMenu(folder / "picture.png", EXPORT_PNG);
    const QImage picture = Decoded(ReadBytes(folder / "picture.png"));
    const int width = PictureWidth(smallLoomLayout);
    const int height = PictureHeight(smallLoomLayout);
    ASSERT_EQ(picture.width(), width * PICTURE_SCALE);

    struct Case {
        int size;
        int width;  // the thumbnail's; its height keeps the picture's proportion
        int height;
    };
    // A cell of the grid is 12 layout pixels: the smallest thumbnail is 52 wide.
    const Case cases[] = {
        {1, 52, 32},
        {16, 52, 32},
        {52, 52, 32},
        {128, 128, 80},
        {256, 256, 160},
        {width - 1, width - 1, height * (width - 1) / width},
        {width, width, height},                  // whole layout pixels from here on
        {2 * width + 1, 2 * width, 2 * height},  //
        {3 * width, 3 * width, 3 * height},      //
        {100000, 4 * width, 4 * height},         // never larger than Export's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const fs::path out = folder / ("thumbnail-" + std::to_string(c.size) + ".png");
        const ProgramRun run =
            RunProgram("--thumbnail " + std::to_string(c.size) + " " + Quote(file) + " " + Quote(out));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "") << "a thumbnailer tells nothing of an import's notes";
        const QImage thumbnail = Decoded(ReadBytes(out));
        ASSERT_EQ(thumbnail.width(), c.width);
        ASSERT_EQ(thumbnail.height(), c.height);
        int16_t sizeWidth = 0, sizeHeight = 0;
        ThumbnailSize(smallLoomLayout, c.size, &sizeWidth, &sizeHeight);
        EXPECT_EQ(sizeWidth, c.width);
        EXPECT_EQ(sizeHeight, c.height);
        // Each pixel is the layout pixel under its centre, as Export's PNG shows it.
        int mismatches = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int layoutX = (2 * x + 1) * width / (2 * c.width);
                const int layoutY = (2 * y + 1) * height / (2 * c.height);
                if (thumbnail.pixel(x, y) != picture.pixel(layoutX * PICTURE_SCALE, layoutY * PICTURE_SCALE))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(ConversionTest, AConversionThatCannotBeDoneSaysWhyAndLeavesNoFile)
{
    const fs::path good = folder / "good.lmw";
    fs::copy_file(fs::path(LOOM_SOURCE_DIR) / "fuzz/corpus/pattern_file/full.lmw", good);
    const fs::path fifo = folder / "fifo.lmw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path large = folder / "large.lmw";
    {
        std::ofstream grown(large, std::ios::binary);
        grown.seekp(17 * 1024 * 1024);
        grown.put('\n');
    }
    const fs::path shut = folder / "shut";
    fs::create_directory(shut);
    fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes anywhere: the unwritable folder is tried as an ordinary user.
    const std::string ordinary = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    fs::permissions(folder, fs::perms::all);
    fs::permissions(good, fs::perms::all);

    struct Case {
        const char* what;
        std::string arguments;
        std::string err;
        fs::path out;  // must not be there afterwards
        std::string prefix = "";
    };
    const std::string missing = (folder / "missing.lmw").string();
    const Case cases[] = {
        {"a file that is not there", "--export " + Quote(folder / "a.png") + " " + Quote(missing),
         "loomwright: Unable to open pattern file for input: " + missing + ": No such file or directory\n",
         folder / "a.png"},
        {"a folder", "--export " + Quote(folder / "b.wif") + " " + Quote(shut),
         "loomwright: Unable to open pattern file for input: " + shut.string() + ": Is a directory\n",
         folder / "b.wif"},
        {"a FIFO, not waited for", "--thumbnail 128 " + Quote(fifo) + " " + Quote(folder / "c.png"),
         "loomwright: Unable to open pattern file for input: " + fifo.string() + ": not a regular file\n",
         folder / "c.png"},
        {"a file too large", "--thumbnail 128 " + Quote(large) + " " + Quote(folder / "d.png"),
         "loomwright: Error reading pattern file: " + large.string() + ": ", folder / "d.png"},
        {"OUT in a missing folder", "--export " + Quote(folder / "none/e.png") + " " + Quote(good),
         "loomwright: Unable to export draft: " + (folder / "none/e.png").string() +
             ": No such file or directory\n",
         folder / "none/e.png"},
        {"a thumbnail in a missing folder",
         "--thumbnail 64 " + Quote(good) + " " + Quote(folder / "none/f.png"),
         "loomwright: Unable to write thumbnail: " + (folder / "none/f.png").string() +
             ": No such file or directory\n",
         folder / "none/f.png"},
        {"OUT in a folder that may not be written", "--export " + Quote(shut / "g.pdf") + " " + Quote(good),
         "loomwright: Unable to export draft: " + (shut / "g.pdf").string() + ": Permission denied\n",
         shut / "g.pdf", ordinary},
        {"a pattern file there", "--export " + Quote(shut / "h.lmw") + " " + Quote(good),
         "loomwright: Unable to create pattern file for some reason: " + (shut / "h.lmw").string() +
             ": Permission denied\n",
         shut / "h.lmw", ordinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(c.arguments, c.prefix);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(fs::exists(c.out));
    }
    // Nothing else was left beside them, no temporary file either.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo.lmw", "good.lmw", "large.lmw", "shut"}));
    EXPECT_TRUE(fs::is_empty(shut));
}
