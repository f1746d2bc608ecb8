// Writing and reading pattern files: the exact layout, round trips, the reader's line
// rules and counts, and the seed corpus and past crashers of the fuzzer.
#include <functional>
#include <random>

#include "file/pattern_file_fixture.h"
#include "model/drawdown.h"

namespace file_test {
namespace {

// The tests compare these with the first line of the error box. READ_FAILED goes with a file that
// ends before its counts are met, WRONG_VERSION with a version or a version-3 header that is
// turned away.
const char READ_FAILED[] = "Error reading pattern file";
const char WRONG_VERSION[] = "File created by different version of program";

// Every line gets the ending, the last one too, so results can be joined end to end without a
// separator. The ending is a parameter because one reader case mixes bare CR and bare LF.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// The header after the version: the five counts, the inverse flag and ten spare flags.
std::string Counts(long shafts, long heddles, long rows, long pedals, long swatches, long inverse = 0)
{
    // The order is fixed by the layout, with heddles and rows between shafts and pedals. A swap
    // here would still give a readable file, but its sections would be cut at the wrong places.
    std::string text = Lines({std::to_string(shafts), std::to_string(heddles), std::to_string(rows),
                              std::to_string(pedals), std::to_string(swatches), std::to_string(inverse)});
    for (int i = 0; i < 10; ++i) text += "0\r\n";
    return text;
}

// Builds the shortest header the reader takes: 17 lines, being the version, six numbers and ten
// spare flags, with none of the comment lines that a saved file has.
std::string Header(long shafts, long heddles, long rows, long pedals, long swatches, long inverse = 0)
{
    return "2\r\n" + Counts(shafts, heddles, rows, pedals, swatches, inverse);
}

std::string Repeat(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += line + "\r\n";
    return text;
}

TEST_F(PatternFileTest, NewDraftIsWrittenAsTheExact254LineLayout)
{
    const std::string path = PathOf("new.lmw");
    // The draft starts with haveFileName 0, so the 1 expected below can only come from the
    // successful write.
    UseFile(path, 0);
    ASSERT_TRUE(WritePatternFile(window, data));

    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, GoldenFileText("new_draft.lmw"));
    size_t lineEnds = 0;
    // Stepping by two passes over the whole CR LF just counted; the search ends when find returns
    // npos.
    for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2))
        ++lineEnds;
    EXPECT_EQ(lineEnds, 254u);
    EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1) << "every line ends in CR LF";
    EXPECT_EQ(data->haveFileName, 1);
    EXPECT_EQ(data->changed, 0);
    EXPECT_EQ(testing_hooks::WindowTitle(window), path);
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}

// A draft whose pattern is stale (automatic redraw off) is written, then read back over a
// different draft: every field of the file comes back and the pattern is calculated afresh.
TEST_F(PatternFileTest, AnyDraftReadsBackAsWrittenWithThePatternRecalculated)
{
    const std::string path = PathOf("full.lmw");
    FillDraft();
    UseFile(path, 0);
    ASSERT_TRUE(WritePatternFile(window, data));
    EXPECT_EQ(ReadBytes(path), GoldenFileText("filled_draft.lmw"));
    // The copy is taken by value after the write. It keeps both the content to compare with and
    // the stale pattern, which must differ from what the read calculates.
    const WeavingData saved = *data;

    // UseFile isn't called again before the read, so the test relies on this reset leaving the
    // file name in the record.
    ResetDraft(window, data, 1);
    // These settings make the effect of the read visible. FillDraft gives heddle 0 shaft 0, so a 7
    // left there would show; labelParts must survive, while changed and the title must be
    // replaced. Validating the window last means that any update region found afterwards comes
    // from the read.
    data->shaft[0] = 7;
    data->labelParts = 1;
    data->changed = 1;
    SetWindowText(window, "something else");
    ValidateRect(window, nullptr);
    ASSERT_TRUE(ReadPatternFile(window, data));

    ExpectSameFileContent(*data, saved, "read back");
    // FillDraft left autoRedraw at 0 and the copy carries that, so it is switched on before the
    // reference pattern is calculated. The reader is expected to leave it on as well.
    WeavingData expected = saved;
    expected.autoRedraw = 1;
    CalculatePattern(window, &expected);
    EXPECT_EQ(std::memcmp(data->pattern, expected.pattern, sizeof data->pattern), 0);
    // Without this check the comparison above would prove little: had the stale pattern happened
    // to equal the calculated one, a read that skipped the calculation would pass too.
    EXPECT_NE(std::memcmp(data->pattern, saved.pattern, sizeof data->pattern), 0)
        << "the stale pattern stayed";
    EXPECT_EQ(data->autoRedraw, 1);
    EXPECT_EQ(data->changed, 0);
    EXPECT_EQ(data->haveFileName, 1);
    EXPECT_EQ(data->labelParts, 1) << "the view setting is not in the file";
    EXPECT_EQ(testing_hooks::WindowTitle(window), path);
    RECT client;
    GetClientRect(window, &client);
    const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
    ASSERT_EQ(region.size(), 1u);
    EXPECT_TRUE(EqualRect(&region[0], &client));
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}

// A draft opened read-only reads its file but stays untitled.
TEST_F(PatternFileTest, ReadingWithoutAFileToKeepTitlesTheDraftUntitled)
{
    const std::string path = PathOf("read_only.lmw");
    // The header announces a single heddle and nothing else, so the two lines after it are that
    // heddle's shaft, 4, and its colour, 2.
    WriteBytes(path, Header(0, 1, 0, 0, 0) + "4\r\n2\r\n");
    UseFile(path, 0);
    ASSERT_TRUE(ReadPatternFile(window, data));
    EXPECT_EQ(data->shaft[0], 4);
    EXPECT_EQ(data->haveFileName, 0);
    EXPECT_EQ(testing_hooks::WindowTitle(window), "Untitled");
}

// Values that a file brings beyond what editing makes are kept and written back whole.
TEST_F(PatternFileTest, ValuesFromAFileAreWrittenBackWhole)
{
    const std::string path = PathOf("odd_values.lmw");
    // One shaft, one pedal and one swatch with inverse 5: the first line after the header is the
    // only tie, 7, and the other three are the swatch's red, green and blue.
    WriteBytes(path, Header(1, 0, 0, 1, 1, 5) + Lines({"7", "300", "-5", "65535"}));
    UseFile(path);
    ASSERT_TRUE(ReadPatternFile(window, data));
    EXPECT_EQ(data->inverse, 5);
    EXPECT_EQ(data->connected[0][0], 7);
    EXPECT_EQ(data->palette[0][0], 300);
    EXPECT_EQ(data->palette[0][1], -5);

    ASSERT_TRUE(WritePatternFile(window, data));
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, GoldenFileText("odd_values.lmw"));
    EXPECT_NE(written.find("*  Inverse flag:\r\n5\r\n"), std::string::npos);
    // Palette components are held in 16 signed bits but written unsigned. The -5 therefore comes
    // out as 65536 - 5 = 65531, and 65535, held as -1, comes out as 65535 again.
    EXPECT_NE(written.find("*  RGB component of each palette entry:\r\n\r\n300\r\n65531\r\n65535\r\n"),
              std::string::npos);
}

// ---- Loom sizes ----------------------------------------------------------------------------

// A draft of the loom size with content from the seed: threads, pedalling and ties within
// the size, every colour, random swatches.
void FillAtSize(WeavingData* d, int shafts, int pedals, unsigned seed)
{
    // The standard fixes the sequence mt19937 gives for a seed, so a failing size fails again with
    // the same draft.
    std::mt19937 random(seed);
    // Gives 0 to count - 1, so count must be above zero.
    const auto below = [&random](int count) { return static_cast<int16_t>(random() % count); };
    d->shafts = static_cast<int16_t>(shafts);
    d->pedals = static_cast<int16_t>(pedals);
    for (int h = 0; h < HEDDLES; ++h) {
        // Drawing from one more than the shafts and subtracting one makes -1, no shaft, as likely
        // as any other value: with 2 shafts the draws 0, 1, 2 become -1, 0, 1. The pedalling below
        // works the same way.
        d->shaft[h] = static_cast<int16_t>(below(shafts + 1) - 1);
        d->threadColour[h] = below(SWATCHES);
    }
    for (int r = 0; r < ROWS; ++r) {
        d->pedal[r] = static_cast<int16_t>(below(pedals + 1) - 1);
        d->rowColour[r] = below(SWATCHES);
    }
    // Ties outside the size are not cleared here, so the record must have been reset before the
    // call.
    for (int p = 0; p < pedals; ++p) {
        for (int s = 0; s < shafts; ++s) d->connected[p][s] = below(2);
    }
    // Multiplying by 257 spreads 0 to 255 over the full 16-bit range, since 255 * 257 = 65535.
    // Components above 32767 thus take part in the round trip too.
    for (int k = 0; k < SWATCHES; ++k)
        SetPaletteEntry(d, static_cast<int16_t>(k), below(256) * 257, below(256) * 257, below(256) * 257);
    d->inverse = below(2);
}

// Counts CR LF pairs, so text after the last pair is not counted and a bare CR or LF adds nothing.
size_t LineCount(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

struct LoomSizeCase {
    int shafts;
    int pedals;
    int version;  // the version it is written as
};

// The corners of the allowed range, 2 to 32 each way, then sizes between them. Unequal pairs such
// as 2 by 32 and 32 by 2 show up a mix-up of shafts and pedals, which a square loom would hide.
// Only 8 by 8 is written as version 2.
const LoomSizeCase LOOM_SIZES[] = {
    {2, 2, 3}, {2, 32, 3}, {32, 2, 3}, {32, 32, 3}, {4, 6, 3}, {12, 10, 3}, {16, 16, 3}, {8, 8, 2},
};

// Each size is written with its own counts and tie-up, as a file and as the clipboard's
// bytes, and reads back whole, the window painted afresh.
TEST_F(PatternFileTest, EveryLoomSizeReadsBackAsWritten)
{
    const std::string path = PathOf("size.lmw");
    for (const LoomSizeCase& c : LOOM_SIZES) {
        SCOPED_TRACE(std::to_string(c.shafts) + " shafts, " + std::to_string(c.pedals) + " pedals");
        ResetDraft(window, data, 0);
        // The seed differs for each size, for example 232 for 2 by 32 and 3202 for 32 by 2.
        FillAtSize(data, c.shafts, c.pedals, static_cast<unsigned>(c.shafts * 100 + c.pedals));
        UseFile(path, 0);
        ASSERT_TRUE(WritePatternFile(window, data));
        const WeavingData saved = *data;

        const std::string written = ReadBytes(path);
        // Checks the start of the header as one run of text, so the comment lines and the order of
        // the counts are held along with the numbers.
        const std::string counts = "*  File version:\r\n" + std::to_string(c.version) +
                                   "\r\n*  Number of shafts:\r\n" + std::to_string(c.shafts) +
                                   "\r\n*  Number of heddles:\r\n36\r\n*  Number of rows:\r\n20\r\n"
                                   "*  Number of pedals:\r\n" +
                                   std::to_string(c.pedals) + "\r\n";
        EXPECT_NE(written.find(counts), std::string::npos);
        // Only the tie-up grows with the loom, one line for each pedal and shaft. A loom of 4 by 6
        // gives 254 - 64 + 24 = 214 lines.
        EXPECT_EQ(LineCount(written), 254u - SHAFTS * PEDALS + static_cast<size_t>(c.shafts * c.pedals));
        char bytes[PATTERN_BYTES_SIZE];
        const long length = WritePatternBytes(data, bytes, sizeof bytes);
        ASSERT_GT(length, 0);
        // The file and the byte buffer must match exactly, which lets text from either one be read
        // by the other's reader, as the end of this loop does.
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), written);
        EXPECT_TRUE(IsSavedPatternText(written.data(), static_cast<long>(written.size())));

        // Clears the draft just written, so the comparison can't pass on content still in memory.
        // The file name has to outlast the reset, because the read below uses it.
        ResetDraft(window, data, 1);
        ValidateRect(window, nullptr);
        ASSERT_TRUE(ReadPatternFile(window, data));
        ExpectSameFileContent(*data, saved, "read from the file");
        // The pattern isn't among the fields that ExpectSameFileContent compares, so it is
        // calculated separately from the saved threading, pedalling and ties.
        WeavingData expected = saved;
        CalculatePattern(HWND(), &expected);
        EXPECT_EQ(std::memcmp(data->pattern, expected.pattern, sizeof data->pattern), 0);
        RECT client;
        GetClientRect(window, &client);
        const std::vector<RECT> region = testing_hooks::UpdateRegion(window);
        ASSERT_EQ(region.size(), 1u);
        EXPECT_TRUE(EqualRect(&region[0], &client));

        // A second record, tied to no window, shows that the byte reader fills whatever record it
        // is given and needs no file name.
        WeavingData fromBytes{};
        ResetDraft(HWND(), &fromBytes, 0);
        ASSERT_TRUE(ReadPatternBytes(written.data(), static_cast<long>(written.size()), &fromBytes));
        ExpectSameFileContent(fromBytes, saved, "read from the bytes");
    }
    EXPECT_TRUE(testing_hooks::DialogsShown().empty());
}

// A version-3 file of the small loom is read as any other, and so saved as version 2.
TEST_F(PatternFileTest, AVersion3FileOfTheSmallLoomSavesAgainAsVersion2)
{
    const std::string golden = GoldenFileText("filled_draft.lmw");
    std::string text = golden;
    const std::string version = "*  File version:\r\n2\r\n";
    // Makes sure the golden file really says version 2 at its version comment before that text is
    // replaced.
    ASSERT_EQ(text.find(version), text.find("*  File version:"));
    text.replace(text.find(version), version.size(), "*  File version:\r\n3\r\n");
    const std::string path = PathOf("small_loom_v3.lmw");
    WriteBytes(path, text);
    UseFile(path);
    ASSERT_TRUE(ReadPatternFile(window, data));
    EXPECT_EQ(data->shafts, SHAFTS);
    EXPECT_EQ(data->pedals, PEDALS);
    data->autoRedraw = 0;  // as the golden draft was saved
    ASSERT_TRUE(WritePatternFile(window, data));
    EXPECT_EQ(ReadBytes(path), golden);
    // Paste takes only what a save writes, and a save never writes this.
    EXPECT_FALSE(IsSavedPatternText(text.data(), static_cast<long>(text.size())));
}

// A whole file from its header numbers: each section's values as given, then zeros (the
// pedalling and row colours bottom row first, as the file has them).
std::string LoomFile(long version, long shafts, long heddles, long rows, long pedals, long swatches,
                     const std::vector<long>& threading = {}, const std::vector<long>& pedalling = {},
                     const std::vector<long>& ties = {})
{
    // The count decides the length, not the values: seven threads for 36 heddles give those seven
    // and then 29 zeros, and values past the count are left out.
    const auto section = [](const std::vector<long>& values, long count) {
        std::string text;
        for (long k = 0; k < count; ++k)
            text +=
                std::to_string(k < static_cast<long>(values.size()) ? values[static_cast<size_t>(k)] : 0) +
                "\r\n";
        return text;
    };
    // The sections follow in file order: threading, thread colours, pedalling, row colours, ties,
    // palette. The ties go pedal by pedal, with all shafts of pedal 0 first.
    return std::to_string(version) + "\r\n" + Counts(shafts, heddles, rows, pedals, swatches) +
           section(threading, heddles) + section({}, heddles) + section(pedalling, rows) + section({}, rows) +
           section(ties, pedals * shafts) + section({}, swatches * 3);
}

// A version-3 header that is no loom's, or not the draft's 36 heddles, 20 rows and 10
// swatches, is refused as a wrong version is; one cut short is a failed read.
TEST_F(PatternFileTest, AVersion3HeaderOutsideTheLoomIsRefusedAsAnotherVersion)
{
    struct HeaderCase {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each refused case departs in one number from a valid header of 4 shafts, 36 heddles, 20
    // rows, 6 pedals and 10 swatches. LoomFile sizes the sections to match the counts, so these
    // files are complete and the refusal must come from the header.
    const HeaderCase cases[] = {
        {"1 shaft", LoomFile(3, 1, 36, 20, 6, 10), WRONG_VERSION},
        {"33 shafts", LoomFile(3, 33, 36, 20, 6, 10), WRONG_VERSION},
        {"1 pedal", LoomFile(3, 4, 36, 20, 1, 10), WRONG_VERSION},
        {"33 pedals", LoomFile(3, 4, 36, 20, 33, 10), WRONG_VERSION},
        {"35 heddles", LoomFile(3, 4, 35, 20, 6, 10), WRONG_VERSION},
        {"21 rows", LoomFile(3, 4, 36, 21, 6, 10), WRONG_VERSION},
        {"9 swatches", LoomFile(3, 4, 36, 20, 6, 9), WRONG_VERSION},
        {"version 4", LoomFile(4, 4, 36, 20, 6, 10), WRONG_VERSION},
        {"cut short after the shafts", "3\r\n4\r\n36\r\n", READ_FAILED},
    };
    const std::string path = PathOf("header.lmw");
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        ResetDraft(window, data, 1);
        UseFile(path);
        // Set before the snapshot, so that a refused read which cleared the mark, and with it the
        // sign of unsaved edits, would show as a difference.
        data->changed = 1;
        ValidateRect(window, nullptr);
        // ExpectOneErrorBox wants exactly one box on record, so those of earlier cases have to go
        // first.
        testing_hooks::ClearDialogRecords();
        // Taken after every change the test itself makes, since the comparison covers all bytes of
        // the record, file name and flags included.
        const std::vector<unsigned char> before = Snapshot();
        // The answer must be waiting before the read shows its box. TearDown in turn fails the
        // test if a scripted answer was never used.
        testing_hooks::AnswerMessageBox(IDOK);
        EXPECT_FALSE(ReadPatternFile(window, data));
        ExpectOneErrorBox(c.reason, path, 0);
        EXPECT_TRUE(Snapshot() == before) << "a refused file changed the draft";
        EXPECT_TRUE(testing_hooks::UpdateRegion(window).empty());
        WeavingData fromBytes{};
        ResetDraft(HWND(), &fromBytes, 0);
        EXPECT_FALSE(ReadPatternBytes(c.bytes.data(), static_cast<long>(c.bytes.size()), &fromBytes));
        EXPECT_FALSE(IsSavedPatternText(c.bytes.data(), static_cast<long>(c.bytes.size())));
    }
    // The edges themselves are loom sizes.
    for (const auto& [shafts, pedals] : {std::pair{2, 32}, std::pair{32, 2}}) {
        WriteBytes(path, LoomFile(3, shafts, 36, 20, pedals, 10));
        ResetDraft(window, data, 1);
        UseFile(path);
        EXPECT_TRUE(ReadPatternFile(window, data)) << shafts << " x " << pedals;
    }
}

// A version-3 file's values are held to its own size as version 2 holds them to the small
// loom's: threads and pedals beyond it are dropped, ties kept whatever their value.
TEST_F(PatternFileTest, AVersion3FileHoldsItsValuesToItsOwnSize)
{
    // Chosen around both limits. With 4 shafts only 3 and 0 are kept, and 4, 5, 7 and 8 become -1;
    // with 8 shafts 4, 5 and 7 are kept too and just 8 is dropped. The -1 stands for an empty
    // heddle in both.
    const std::vector<long> threading = {3, 4, -1, 5, 7, 8, 0};
    const std::vector<long> pedalling = {5, 6, -1, 7, 8, 0};  // rows 19 upwards
    struct ValuesCase {
        const char* name;
        std::string bytes;
        int shafts, pedals;
        std::vector<int> shaft;  // of heddles 0 to 6
        std::vector<int> pedal;  // of rows 19 down to 14
    };
    const ValuesCase cases[] = {
        {"4 shafts, 6 pedals",
         LoomFile(3, 4, 36, 20, 6, 10, threading, pedalling, {7, 1, -3, 0, 1}),
         4,
         6,
         {3, -1, -1, -1, -1, -1, 0},
         {5, -1, -1, -1, -1, 0}},
        {"version 2",
         LoomFile(2, 8, 36, 20, 8, 10, threading, pedalling, {7, 1, -3, 0, 1}),
         8,
         8,
         {3, 4, -1, 5, 7, -1, 0},
         {5, 6, -1, 7, -1, 0}},
    };
    const std::string path = PathOf("values.lmw");
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        ResetDraft(window, data, 1);
        UseFile(path);
        ASSERT_TRUE(ReadPatternFile(window, data));
        EXPECT_EQ(data->shafts, c.shafts);
        EXPECT_EQ(data->pedals, c.pedals);
        for (size_t h = 0; h < c.shaft.size(); ++h) EXPECT_EQ(data->shaft[h], c.shaft[h]) << "heddle " << h;
        // The file lists the bottom row first, so the k-th value belongs to row ROWS - 1 - k: the
        // first to row 19, the sixth to row 14.
        for (size_t k = 0; k < c.pedal.size(); ++k)
            EXPECT_EQ(data->pedal[ROWS - 1 - k], c.pedal[k]) << "row " << ROWS - 1 - k;
        EXPECT_EQ(data->connected[0][0], 7);
        EXPECT_EQ(data->connected[0][1], 1);
        EXPECT_EQ(data->connected[0][2], -3);
        // The fifth tie shows which size the reader used to split the list. With 4 shafts it is
        // the first tie of pedal 1, with 8 shafts the fifth of pedal 0.
        EXPECT_EQ(data->connected[c.shafts == 4 ? 1 : 0][c.shafts == 4 ? 0 : 4], 1) << "the next pedal's";
    }
}

// The biggest draft with the longest value in every place still fits the text buffers
// of the clipboard and the recovery copies.
TEST_F(PatternFileTest, TheLargestDraftTextFitsItsBuffer)
{
    WeavingData largest{};
    ResetDraft(HWND(), &largest, 0);
    largest.shafts = MAX_SHAFTS;
    largest.pedals = MAX_PEDALS;
    // Two digits are as long as a shaft or pedal number gets, -1 being two characters as well.
    // Thread and row colours need no setting, because with ten swatches each is a single digit.
    for (int16_t& shaft : largest.shaft) shaft = MAX_SHAFTS - 1;
    for (int16_t& pedal : largest.pedal) pedal = MAX_PEDALS - 1;
    for (auto& ties : largest.connected) {
        // At six characters, -32768 is the longest 16-bit value. The ties make up most of the
        // text: 32 * 32 of them with their CR LF take 1024 * 8 = 8192 bytes.
        for (int16_t& tie : ties) tie = INT16_MIN;
    }
    for (int k = 0; k < SWATCHES; ++k)
        largest.palette[k][0] = largest.palette[k][1] = largest.palette[k][2] = -1;
    largest.inverse = INT32_MIN;
    char bytes[PATTERN_BYTES_SIZE];
    const long length = WritePatternBytes(&largest, bytes, sizeof bytes);
    ASSERT_GT(length, 0) << "does not fit " << PATTERN_BYTES_SIZE << " bytes";
    WeavingData read{};
    ResetDraft(HWND(), &read, 0);
    ASSERT_TRUE(ReadPatternBytes(bytes, length, &read));
    ExpectSameFileContent(read, largest, "read back");
}

// Exactly one of failure and expect is set. A case with a failure is run against a snapshot of the
// draft, and one without must supply expect, which is called unchecked.
struct ReaderCase {
    const char* name;
    std::string bytes;
    const char* failure;                       // null: the file reads
    std::function<void(WeavingData*)> expect;  // the reset draft changed as the file says
};

// Several cases rest on exact numbers. An asterisk and 254 letters make 255 characters, so the 2
// after them starts a new line and is read as the version; the second comment's rest starts with
// an asterisk and is skipped again. In the wrapping case 4294967298 is 2^32 + 2, which leaves
// version 2.
std::vector<ReaderCase> ReaderCases()
{
    // Each count is just above what the small loom holds: 9 against 8 shafts and pedals, 38
    // against 36 heddles, 22 against 20 rows and 11 against 10 swatches.
    std::string beyondTheLoom = Header(9, 38, 22, 9, 11);
    // The surplus entries carry values that are in range, 7 here and 9 for colours, so they can
    // only be dropped for their position.
    for (int h = 0; h < 38; ++h) beyondTheLoom += std::to_string(h < HEDDLES ? h % 8 : 7) + "\r\n";
    for (int h = 0; h < 38; ++h) beyondTheLoom += std::to_string(h < HEDDLES ? h % 10 : 9) + "\r\n";
    // Rows run from 21 down to 0 as in a file, so the surplus ones come first and must be passed
    // over before row 19 is stored.
    for (int row = 21; row >= 0; --row) beyondTheLoom += std::to_string(row < ROWS ? row % 8 : 7) + "\r\n";
    for (int row = 21; row >= 0; --row) beyondTheLoom += std::to_string(row < ROWS ? row % 10 : 9) + "\r\n";
    // There are 9 * 9 = 81 ties and 10 * 3 = 30 components of value 2. The 9s are the eleventh
    // swatch, and a 9 in the palette would mean it had been stored.
    beyondTheLoom += Repeat("1", 81) + Repeat("2", 30) + Lines({"9", "9", "9"});

    return {
        {"hand-made file with 10 rows fills rows 9 to 0",
         Header(8, 0, 10, 0, 0) + Lines({"0", "1", "2", "3", "4", "5", "6", "7", "0", "1"}) +
             Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}),
         nullptr,
         [](WeavingData* d) {
             // The header's row count sets where filling begins: with 10 rows the first line is
             // row 9 and the last row 0, while rows 10 to 19 stay as reset.
             const int pedals[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
             const int colours[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
             for (int k = 0; k < 10; ++k) {
                 d->pedal[9 - k] = static_cast<int16_t>(pedals[k]);
                 d->rowColour[9 - k] = static_cast<int16_t>(colours[k]);
             }
         }},
        {"a comment is cut after 255 characters and its rest read as a line",
         "*" + std::string(254, 'x') + "2\r\n*" + std::string(254, 'y') + "*still a comment\r\n" +
             Counts(0, 0, 0, 0, 0),
         nullptr, [](WeavingData*) {}},
        {"bare CR and bare LF end lines",
         Lines({"2", "0", "2", "0"}, "\r") + Lines({"0", "0", "0"}, "\n") + Repeat("0", 10) +
             Lines({"3", "4"}, "\n") + Lines({"5", "6"}, "\r"),
         nullptr,
         [](WeavingData* d) {
             // The numbers ended by CR are the version, 0 shafts, 2 heddles and 0 rows. If a lone
             // CR or LF didn't end a line, the counts would run together.
             d->shaft[0] = 3;
             d->shaft[1] = 4;
             d->threadColour[0] = 5;
             d->threadColour[1] = 6;
         }},
        {"a TAB between two numbers ends the first",
         "2\r\n0\t2\r\n" + Lines({"0", "0", "0", "0"}) + Repeat("0", 10) + "1\t2\r\n3\r\n4\r\n", nullptr,
         [](WeavingData* d) {
             // The header has a TAB as well: "0", TAB, "2" gives 0 shafts and 2 heddles. The
             // number after a TAB is thus the next value and not a remark to skip.
             d->shaft[0] = 1;
             d->shaft[1] = 2;
             d->threadColour[0] = 3;
             d->threadColour[1] = 4;
         }},
        {"Ctrl-Z ends the last line and the file",
         Header(0, 1, 0, 0, 0) + "6\r\n7\x1a"
                                 "99\r\n*\r\n",
         nullptr,
         [](WeavingData* d) {
             // Ctrl-Z completes the 7 although no line end follows, and the 99 behind it is not
             // joined on. The literal is split after \x1a because C++ would otherwise take the 99
             // as more hex digits.
             d->shaft[0] = 6;
             d->threadColour[0] = 7;
         }},
        {"nothing after Ctrl-Z is read",
         Header(0, 1, 0, 0, 0) + "6\x1a"
                                 "7\r\n",
         READ_FAILED, nullptr},
        {"a sign, spaces and letters around the digits",
         Header(2, 0, 0, 1, 1) + Lines({"12abc", " *", "+7", "  42", "-"}), nullptr,
         [](WeavingData* d) {
             // Two ties, then one swatch. Reading stops at the first character that can't belong
             // to the number, so "12abc" gives 12 and a lone "-" gives 0. An asterisk after a
             // space doesn't start a comment; that line counts as a 0.
             d->connected[0][0] = 12;
             d->connected[0][1] = 0;
             d->palette[0][0] = 7;
             d->palette[0][1] = 42;
             d->palette[0][2] = 0;
         }},
        {"tie-up, palette and inverse are stored with no range test",
         Header(1, 0, 0, 1, 2, 5) + Lines({"7", "300", "-5", "65535", "70000", "0", "1"}), nullptr,
         [](WeavingData* d) {
             // Only the width of the field changes these values: 65535 becomes -1 in 16 signed
             // bits and 70000 becomes 70000 - 65536 = 4464.
             d->inverse = 5;
             d->connected[0][0] = 7;
             d->palette[0][0] = 300;
             d->palette[0][1] = -5;
             d->palette[0][2] = -1;
             d->palette[1][0] = 70000 - 65536;
             d->palette[1][1] = 0;
             d->palette[1][2] = 1;
         }},
        {"shafts, pedals and colours out of range are dropped",
         Header(0, 3, 2, 0, 0) + Lines({"8", "-1", "5", "10", "9", "-1", "8", "7", "10", "4"}), nullptr,
         [](WeavingData* d) {
             // Just the accepted values are listed. The shafts are 8, -1 and 5, the colours 10, 9
             // and -1; then row 1 gets pedal 8 and colour 10, both dropped, and row 0 gets 7 and
             // 4. A dropped value leaves the reset one in place.
             d->shaft[2] = 5;
             d->threadColour[1] = 9;
             d->pedal[0] = 7;
             d->rowColour[0] = 4;
         }},
        {"entries beyond the loom are read and dropped", beyondTheLoom, nullptr,
         [](WeavingData* d) {
             for (int h = 0; h < HEDDLES; ++h) {
                 d->shaft[h] = static_cast<int16_t>(h % 8);
                 d->threadColour[h] = static_cast<int16_t>(h % 10);
             }
             for (int row = 0; row < ROWS; ++row) {
                 d->pedal[row] = static_cast<int16_t>(row % 8);
                 d->rowColour[row] = static_cast<int16_t>(row % 10);
             }
             for (int p = 0; p < PEDALS; ++p) {
                 for (int s = 0; s < SHAFTS; ++s) d->connected[p][s] = 1;
             }
             for (int k = 0; k < SWATCHES; ++k) d->palette[k][0] = d->palette[k][1] = d->palette[k][2] = 2;
         }},
        {"bytes from 128 to 255 are ordinary characters",
         "*\xe9\xff\x80"
         "3\r\n" +
             Header(0, 1, 0, 0, 0) +
             "5\xe9"
             "9\r\n2\r\n",
         nullptr,
         [](WeavingData* d) {
             // Byte E9 ends the number, so the shaft is 5 and the 9 behind it is neither joined on
             // nor read as the next value. The FF in the comment must not be taken for the end of
             // the file.
             d->shaft[0] = 5;
             d->threadColour[0] = 2;
         }},
        {"digits beyond 32 bits wrap", "4294967298\r\n" + Counts(0, 0, 0, 0, 0, -2147483648L), nullptr,
         [](WeavingData* d) { d->inverse = INT32_MIN; }},
        {"counts of zero or less read nothing", Header(-5, 0, -2147483648L, 3, -1), nullptr,
         [](WeavingData*) {}},
        {"no shafts per pedal, however many pedals", Header(0, 0, 0, 2147483647, 0), nullptr,
         [](WeavingData*) {}},
        {"huge counts in a short file fail at its end",
         Header(2147483647, 2147483647, 2147483647, 2147483647, 2147483647) + Lines({"1", "2", "3"}),
         READ_FAILED, nullptr},
        {"an empty file", "", READ_FAILED, nullptr},
        {"a file of comments only", Lines({"*  Weaving pattern file.", "", "*"}), READ_FAILED, nullptr},
    };
}

TEST_F(PatternFileTest, ReaderFollowsEveryLineRuleAndCount)
{
    const std::string path = PathOf("case.lmw");
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        ResetDraft(window, data, 1);
        UseFile(path);
        data->shaft[35] = 6;  // an edit, so that a reset shows
        data->changed = 1;
        ValidateRect(window, nullptr);
        testing_hooks::ClearDialogRecords();

        if (c.failure) {
            const std::vector<unsigned char> before = Snapshot();
            testing_hooks::AnswerMessageBox(IDOK);
            EXPECT_FALSE(ReadPatternFile(window, data));
            ExpectOneErrorBox(c.failure, path, 0);
            EXPECT_TRUE(Snapshot() == before) << "a failed read changed the draft";
            EXPECT_TRUE(testing_hooks::UpdateRegion(window).empty());
            continue;
        }
        // The expected record is a reset draft plus what the file says, not the edited draft plus
        // the file. Anything the file doesn't mention must therefore return to its reset value,
        // including the thread put on heddle 35.
        WeavingData expected = *data;
        ResetDraft(HWND(), &expected, 1);
        c.expect(&expected);
        EXPECT_TRUE(ReadPatternFile(window, data));
        EXPECT_TRUE(testing_hooks::DialogsShown().empty());
        ExpectSameFileContent(*data, expected, c.name);
        EXPECT_EQ(data->changed, 0);
    }
}

// Every file the fuzzer started from or once crashed on: a file that reads gives a record
// within its ranges; one that does not leaves the draft as it was, with one box.
TEST_F(PatternFileTest, FuzzCorpusAndCrashersReadSafely)
{
    namespace fs = std::filesystem;
    // Missing folders are passed over, so without this count the test would succeed after reading
    // nothing at all.
    int files = 0;
    for (const char* corpus : {"/fuzz/corpus/pattern_file", "/fuzz/crashers/pattern_file"}) {
        // Appending a path that starts with a slash would replace the source folder instead of
        // extending it, so relative_path takes the slash off first.
        const fs::path folderPath = fs::path(LOOM_SOURCE_DIR) / fs::path(corpus).relative_path();
        if (!fs::is_directory(folderPath)) continue;
        for (const auto& entry : fs::directory_iterator(folderPath)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            ++files;
            ResetDraft(window, data, 1);
            UseFile(entry.path().string());
            data->changed = 1;
            ValidateRect(window, nullptr);
            const std::vector<unsigned char> before = Snapshot();
            testing_hooks::ClearDialogRecords();
            // Whether a file reads is not known in advance, so an answer is queued for each one.
            // After a good read it is left over and must be cleared, or TearDown would report a
            // box that was not shown.
            testing_hooks::AnswerMessageBox(IDOK);
            if (ReadPatternFile(window, data)) {
                testing_hooks::ClearAnswers();
                EXPECT_TRUE(testing_hooks::DialogsShown().empty());
                ExpectRecordInvariants(*data, entry.path().string());
                EXPECT_EQ(data->changed, 0);
            } else {
                EXPECT_EQ(testing_hooks::DialogsShown().size(), 1u);
                EXPECT_TRUE(Snapshot() == before) << "a failed read changed the draft";
            }
        }
    }
    EXPECT_GT(files, 0) << "no seed corpus found under " << LOOM_SOURCE_DIR;
}

}  // namespace
}  // namespace file_test
