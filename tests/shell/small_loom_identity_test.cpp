// The small loom's output pinned: for a table of drafts of 8 shafts and 8 pedals, what
// the program makes of each is compared with the files in tests/data/small_loom/ that
// this program made, every pixel and every byte. The draft window's picture, the saved
// pattern file, the clipboard's three forms after Copy (the pattern bytes, the WIF text,
// the PNG), and Export as WIF, PNG and PDF. A failure names the draft, the artifact and
// where it first differs.
//
// The files are made by this test itself, only when a change of the output is meant:
//   LOOM_WRITE_GOLDENS=1 build/loomwright_tests --gtest_filter='SmallLoom*'
// writes them into the source tree instead of comparing; look at them and `git diff`.
//
// How each artifact is kept:
// - pictures (the window, the PNG's pixels, the PDF page) as PNG files of exact colours,
//   read back with Qt's PNG reading as the export tests read theirs;
// - the PNG export's picture at one pixel for each of its 4 x 4 squares (each square is
//   checked whole), its bytes by SHA-256 and length: the encoder writes the same bytes
//   every time, but 66 KB a draft is too much to keep;
// - the PDF page rendered by pdftoppm, cut to the part that is not white (the page's
//   size and the part's place are in the PNG's text); the PDF's bytes whole, with the
//   digits of its /CreationDate masked, the one field that varies.
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "model/drawdown.h"
#include "platform/kernel.h"
#include "print/clipboard_commands.h"
#include "print/draft_export.h"
#include "shell/shell_fixture.h"
#include "support/file_bytes.h"
#include "support/pdf_page.h"
#include "support/scratch_folder.h"

namespace shell_test {
namespace {

namespace fs = std::filesystem;
using testing_hooks::Pixels;

constexpr uint32_t WHITE = 0xFFFFFF;

const fs::path GOLDEN_FOLDER = fs::path(LOOM_SOURCE_DIR) / "tests" / "data" / "small_loom";
const fs::path FILLED_DRAFT = fs::path(LOOM_SOURCE_DIR) / "tests" / "file" / "golden" / "filled_draft.lmw";

bool WritingGoldens()
{
    const char* value = std::getenv("LOOM_WRITE_GOLDENS");
    return value && std::strcmp(value, "1") == 0;
}

// Whether to write this golden file: when writing them, the first artifact that reaches
// it writes it, and the others that must be the same are compared with it.
bool WriteGolden(const fs::path& golden)
{
    static std::set<fs::path> written;
    return WritingGoldens() && written.insert(golden).second;
}

// ---- The drafts -------------------------------------------------------------------

enum class Source { NewDraft, FilledFile, SeededDraft };

struct SmallLoomCase {
    const char* name;
    Source source;
    bool labels;
    bool reverse;
    bool dither;
    bool staleDrawdown;  // Automatic redraw off, then the tie-up cleared: the old drawdown shows
};

const SmallLoomCase CASES[] = {
    {"new_draft", Source::NewDraft, false, false, false, false},
    {"new_draft_every_option", Source::NewDraft, true, true, true, false},
    {"filled_draft", Source::FilledFile, false, true, false, false},  // as the file opens
    {"filled_draft_labels_front", Source::FilledFile, true, false, false, false},
    {"seeded_draft_dither", Source::SeededDraft, false, false, true, false},
    {"seeded_draft_mix", Source::SeededDraft, true, true, true, true},
};

// A failing case is named by its draft.
void PrintTo(const SmallLoomCase& c, std::ostream* out)
{
    *out << c.name;
}

// A draft from a fixed sequence (a linear congruential generator), the same every run:
// empty and threaded heddles and rows, every swatch, a random tie-up, a palette of its
// own and a current colour. The loom's sizes are written out: this is the small loom.
void FillSeededDraft(WeavingData* data)
{
    uint32_t state = 0x5EEDu;
    auto next = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int16_t>((state >> 16) % static_cast<uint32_t>(below));
    };
    for (int h = 0; h < 36; ++h) {
        data->shaft[h] = static_cast<int16_t>(next(9) - 1);
        data->threadColour[h] = next(10);
    }
    for (int r = 0; r < 20; ++r) {
        data->pedal[r] = static_cast<int16_t>(next(9) - 1);
        data->rowColour[r] = next(10);
    }
    for (int p = 0; p < 8; ++p)
        for (int s = 0; s < 8; ++s) data->connected[p][s] = static_cast<int16_t>(next(3) == 0);
    for (int16_t swatch = 0; swatch < 10; ++swatch)
        SetPaletteEntry(data, swatch, next(256) << 8, next(256) << 8, next(256) << 8);
    data->currentColour = 6;
}

// ---- Comparing ----------------------------------------------------------------------

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string ByteText(unsigned char byte)
{
    std::string text = "0x" + Hex(byte, 2);
    if (byte >= 0x20 && byte < 0x7F) text += std::string(" '") + static_cast<char>(byte) + "'";
    return text;
}

// The golden file's bytes, or a failure that says how to make it.
bool ReadGolden(const std::string& where, const fs::path& path, std::string* bytes)
{
    if (!fs::exists(path)) {
        ADD_FAILURE() << where << ": no golden file " << path << " (LOOM_WRITE_GOLDENS=1 makes it)";
        return false;
    }
    *bytes = test_support::ReadBytes(path);
    return true;
}

// The first differing byte, with its line and column for a text, and both values.
void ExpectSameBytes(const std::string& where, const std::string& golden, const std::string& now)
{
    if (golden == now) return;
    const size_t at =
        std::mismatch(golden.begin(), golden.begin() + std::min(golden.size(), now.size()), now.begin())
            .first -
        golden.begin();
    const size_t line = 1 + std::count(golden.begin(), golden.begin() + at, '\n');
    const size_t lineStart = golden.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
    std::ostringstream message;
    message << where << ": first differs at byte " << at << " (line " << line << ", column " << column
            << "): golden ";
    message << (at < golden.size() ? ByteText(static_cast<unsigned char>(golden[at])) : "ends");
    message << ", now " << (at < now.size() ? ByteText(static_cast<unsigned char>(now[at])) : "ends");
    message << "; golden " << golden.size() << " bytes, now " << now.size();
    ADD_FAILURE() << message.str();
}

void CompareBytes(const std::string& where, const fs::path& golden, const std::string& now)
{
    if (WriteGolden(golden)) test_support::WriteBytes(golden, now);
    std::string expected;
    if (ReadGolden(where, golden, &expected)) ExpectSameBytes(where, expected, now);
}

Pixels FromImage(const QImage& image)
{
    Pixels pixels;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    pixels.width = rgb.width();
    pixels.height = rgb.height();
    pixels.rgb.reserve(static_cast<size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) pixels.rgb.push_back(line[x] & 0xFFFFFF);
    }
    return pixels;
}

Pixels DecodePng(const std::string& bytes)
{
    return FromImage(QImage::fromData(QByteArray::fromStdString(bytes), "PNG"));
}

// The pixels as an image of exact colours: indexed when they have few (a small file).
QImage ToImage(const Pixels& pixels)
{
    std::map<uint32_t, int> indices;
    for (uint32_t colour : pixels.rgb) {
        if (indices.size() > 256) break;
        indices.emplace(colour, 0);
    }
    if (indices.size() > 256) {
        QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) image.setPixel(x, y, 0xFF000000u | pixels.at(x, y));
        return image;
    }
    QList<QRgb> table;
    for (auto& [colour, index] : indices) {
        index = static_cast<int>(table.size());
        table.push_back(0xFF000000u | colour);
    }
    QImage image(pixels.width, pixels.height, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < pixels.height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < pixels.width; ++x) line[x] = static_cast<uchar>(indices[pixels.at(x, y)]);
    }
    return image;
}

// The pixel of the golden picture that stands for (x, y) of the picture now: the golden
// may hold one pixel for each scale x scale square, and may be a part of a white page.
struct GoldenPicture {
    Pixels pixels;
    int scale = 1;
    int width = 0;  // of the whole picture now, in its own pixels
    int height = 0;
    int left = 0;  // where the golden's part is, in the whole picture's pixels
    int top = 0;
    uint32_t at(int x, int y) const
    {
        if (x < left || y < top) return WHITE;
        const int gx = scale == 1 ? x - left : (x - left) / scale,
                  gy = scale == 1 ? y - top : (y - top) / scale;
        if (gx >= pixels.width || gy >= pixels.height) return WHITE;
        return pixels.at(gx, gy);
    }
};

// Now is any picture of plain pixels: the hooks' Pixels or a rendered page.
template <class Picture>
void ExpectSamePixels(const std::string& where, const GoldenPicture& golden, const Picture& now)
{
    if (now.width != golden.width || now.height != golden.height) {
        ADD_FAILURE() << where << ": golden " << golden.width << " x " << golden.height << " pixels, now "
                      << now.width << " x " << now.height;
        return;
    }
    int differing = 0;
    int firstX = 0, firstY = 0;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x)
            if (now.at(x, y) != golden.at(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0) return;
    ADD_FAILURE() << where << ": first differs at pixel " << firstX << "," << firstY
                  << " (row by row): golden #" << Hex(golden.at(firstX, firstY), 6) << ", now #"
                  << Hex(now.at(firstX, firstY), 6) << "; " << differing << " pixels differ";
}

bool ReadGoldenImage(const std::string& where, const fs::path& path, QImage* image)
{
    if (!fs::exists(path)) {
        ADD_FAILURE() << where << ": no golden file " << path << " (LOOM_WRITE_GOLDENS=1 makes it)";
        return false;
    }
    *image = QImage(QString::fromStdString(path.string()), "PNG");
    if (image->isNull()) ADD_FAILURE() << where << ": the golden " << path << " is no PNG Qt reads";
    return !image->isNull();
}

// A picture kept whole, pixel for pixel.
void ComparePicture(const std::string& where, const fs::path& golden, const Pixels& now)
{
    if (WriteGolden(golden)) {
        ASSERT_TRUE(ToImage(now).save(QString::fromStdString(golden.string()), "PNG"));
    }
    QImage image;
    if (!ReadGoldenImage(where, golden, &image)) return;
    GoldenPicture expected;
    expected.pixels = FromImage(image);
    expected.width = expected.pixels.width;
    expected.height = expected.pixels.height;
    ExpectSamePixels(where, expected, now);
}

// A picture of scale x scale squares, kept at one pixel a square.
void CompareSquaresPicture(const std::string& where, const fs::path& golden, const Pixels& now, int scale)
{
    if (WriteGolden(golden)) {
        Pixels squares;
        squares.width = now.width / scale;
        squares.height = now.height / scale;
        for (int y = 0; y < squares.height; ++y)
            for (int x = 0; x < squares.width; ++x) squares.rgb.push_back(now.at(x * scale, y * scale));
        ASSERT_TRUE(ToImage(squares).save(QString::fromStdString(golden.string()), "PNG"));
    }
    QImage image;
    if (!ReadGoldenImage(where, golden, &image)) return;
    GoldenPicture expected;
    expected.pixels = FromImage(image);
    expected.scale = scale;
    expected.width = expected.pixels.width * scale;
    expected.height = expected.pixels.height * scale;
    ExpectSamePixels(where, expected, now);
}

// A page kept as its part that is not white, with the page's size and the part's place.
void ComparePage(const std::string& where, const fs::path& golden, const test_support::Page& now)
{
    if (WriteGolden(golden)) {
        int left = now.width, top = now.height, right = 0, bottom = 0;
        for (int y = 0; y < now.height; ++y)
            for (int x = 0; x < now.width; ++x)
                if (now.at(x, y) != WHITE) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        ASSERT_LT(left, right) << where << ": the page is white";
        Pixels part;
        part.width = right - left;
        part.height = bottom - top;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) part.rgb.push_back(now.at(x, y));
        QImage image = ToImage(part);
        image.setText("Page", QString("%1 %2").arg(now.width).arg(now.height));
        image.setText("Part", QString("%1 %2").arg(left).arg(top));
        ASSERT_TRUE(image.save(QString::fromStdString(golden.string()), "PNG"));
    }
    QImage image;
    if (!ReadGoldenImage(where, golden, &image)) return;
    GoldenPicture expected;
    expected.pixels = FromImage(image);
    std::istringstream page(image.text("Page").toStdString()), part(image.text("Part").toStdString());
    page >> expected.width >> expected.height;
    part >> expected.left >> expected.top;
    ExpectSamePixels(where, expected, now);
}

std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(
               QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Bytes kept by their SHA-256 and length, as one line of text.
void CompareDigest(const std::string& where, const fs::path& golden, const std::string& now)
{
    const std::string line = Sha256(now) + " " + std::to_string(now.size()) + "\n";
    if (WriteGolden(golden)) test_support::WriteBytes(golden, line);
    std::string expected;
    if (ReadGolden(where, golden, &expected) && expected != line)
        ADD_FAILURE() << where << ": the bytes differ (the pixels are compared on their own): golden SHA-256 "
                      << "and length " << expected.substr(0, expected.size() - 1) << ", now "
                      << line.substr(0, line.size() - 1);
}

// The PDF with the digits of its creation date made zeros.
std::string MaskCreationDate(std::string pdf)
{
    const std::string key = "/CreationDate (";
    const size_t start = pdf.find(key);
    if (start == std::string::npos) return pdf;
    for (size_t i = start + key.size(); i < pdf.size() && pdf[i] != ')'; ++i)
        if (pdf[i] >= '0' && pdf[i] <= '9') pdf[i] = '0';
    return pdf;
}

// The bytes of one clipboard form, or nothing when it is not there.
std::string ClipboardForm(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(HWND())) return bytes;
    if (const HGLOBAL held = GetClipboardData(format)) {
        bytes.assign(static_cast<const char*>(GlobalLock(held)), GlobalSize(held));
        GlobalUnlock(held);
    }
    CloseClipboard();
    return bytes;
}

// ---- The test ---------------------------------------------------------------------------

class SmallLoomIdentityTest : public ShellTest, public ::testing::WithParamInterface<SmallLoomCase> {
protected:
    // Dither is the program's own, not the draft's: it goes back off for the tests after.
    void TearDown() override
    {
        if (IsWindow(frameWindow)) SetOption(IDM_DITHER, false);
        ShellTest::TearDown();
    }

    // An Options menu mark set as the case wants it, through the menu's command.
    static void SetOption(UINT command, bool on)
    {
        if (testing_hooks::MenuItemWhenShown(frameWindow, static_cast<uint16_t>(command)).checked != on)
            Command(command);
        EXPECT_EQ(testing_hooks::MenuItemWhenShown(frameWindow, static_cast<uint16_t>(command)).checked, on);
    }

    static HWND MakeDraft(Source source)
    {
        switch (source) {
            case Source::NewDraft:
                break;
            case Source::FilledFile:
                testing_hooks::AnswerOpenFile(FILLED_DRAFT.string());
                Command(IDM_OPEN);
                break;
            case Source::SeededDraft: {
                const HWND draft = ActiveDraft();
                WithDraft(draft, [draft](WeavingData* data) {
                    FillSeededDraft(data);
                    CalculatePattern(draft, data);
                });
                InvalidateRect(draft, nullptr, TRUE);
                Pump();
                break;
            }
        }
        return ActiveDraft();
    }

    static void SaveOrExport(UINT command, const std::string& path, uint32_t filterIndex)
    {
        testing_hooks::AnswerSaveFile(path, filterIndex);
        Command(command);
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u);
    }
};

TEST_P(SmallLoomIdentityTest, EveryPixelAndByteIsAsThisProgramMadeThem)
{
    const SmallLoomCase& c = GetParam();
    if (WritingGoldens()) fs::create_directories(GOLDEN_FOLDER);
    const auto golden = [&c](const char* artifact) {
        return GOLDEN_FOLDER / (std::string(c.name) + artifact);
    };
    const auto where = [&c](const char* artifact) {
        return std::string("draft ") + c.name + ", " + artifact;
    };
    test_support::ScratchFolder scratch("small-loom");

    const HWND draft = MakeDraft(c.source);
    ASSERT_TRUE(draft);
    SetOption(IDM_LABEL_PARTS, c.labels);
    SetOption(IDM_REVERSE_SIDE, c.reverse);
    SetOption(IDM_DITHER, c.dither);
    if (c.staleDrawdown) {
        SetOption(IDM_AUTO_REDRAW, false);
        Command(IDM_CLEAR_TIEUP);
    }
    Pump();

    // The window as the commands left it, then as a whole repaint paints it.
    ComparePicture(where("the draft window"), golden(".window.png"), testing_hooks::WindowPixels(draft));
    InvalidateRect(draft, nullptr, TRUE);
    Pump();
    ComparePicture(where("the draft window repainted whole"), golden(".window.png"),
                   testing_hooks::WindowPixels(draft));

    const std::string saved = scratch.PathOf(std::string(c.name) + ".lmw");
    SaveOrExport(IDM_SAVE_AS, saved, 0);
    CompareBytes(where("the saved pattern file"), golden(".lmw"), test_support::ReadBytes(saved));

    const std::string wif = scratch.PathOf(std::string(c.name) + ".wif");
    SaveOrExport(IDM_EXPORT, wif, EXPORT_WIF);
    CompareBytes(where("Export as WIF"), golden(".wif"), test_support::ReadBytes(wif));

    const std::string png = scratch.PathOf(std::string(c.name) + ".png");
    SaveOrExport(IDM_EXPORT, png, EXPORT_PNG);
    const std::string pngBytes = test_support::ReadBytes(png);
    CompareDigest(where("Export as PNG, the bytes"), golden(".picture.sha256"), pngBytes);
    CompareSquaresPicture(where("Export as PNG, the pixels"), golden(".picture.png"), DecodePng(pngBytes),
                          PICTURE_SCALE);

    // The clipboard's forms are those of the saved file and the exports, of a draft with
    // the saved file's name.
    Command(IDM_COPY);
    CompareBytes(where("the clipboard's pattern bytes"), golden(".lmw"),
                 ClipboardForm(DraftClipboardFormat()));
    std::string text = ClipboardForm(CF_TEXT);
    text = text.substr(0, text.find('\0'));
    CompareBytes(where("the clipboard's WIF text"), golden(".wif"), text);
    const std::string clipboardPng = ClipboardForm(PictureClipboardFormat());
    CompareDigest(where("the clipboard's PNG bytes"), golden(".picture.sha256"), clipboardPng);
    // Bytes the same as the export's have its pixels, which were compared above.
    if (clipboardPng != pngBytes)
        CompareSquaresPicture(where("the clipboard's PNG pixels"), golden(".picture.png"),
                              DecodePng(clipboardPng), PICTURE_SCALE);

    const std::string pdf = scratch.PathOf(std::string(c.name) + ".pdf");
    SaveOrExport(IDM_EXPORT, pdf, EXPORT_PDF);
    CompareBytes(where("Export as PDF, the bytes with the creation date masked"), golden(".pdf"),
                 MaskCreationDate(test_support::ReadBytes(pdf)));
    const test_support::Page page = test_support::RenderPdf(pdf, scratch.path);
    ASSERT_GT(page.width, 0) << where("Export as PDF") << ": pdftoppm could not render the page";
    ComparePage(where("Export as PDF, the page rendered"), golden(".page.png"), page);

    // No box came on the way: every command did what it was asked.
    for (const auto& shown : testing_hooks::DialogsShown())
        EXPECT_NE(shown.kind, testing_hooks::DialogKind::MessageBox) << where("a box") << ": " << shown.text;
}

INSTANTIATE_TEST_SUITE_P(SmallLoom, SmallLoomIdentityTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell_test
