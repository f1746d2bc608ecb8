// WIF import and export: the detector, the reader's lexing, every fitting rule checked
// against the drawdown computed straight from the file, the loom sizes, the colour rules,
// the exact export layout, round trips of the pattern files and of drafts at every size,
// and the fuzzer's seed corpus.
#include "file/wif_file.h"

#include <array>
#include <map>
#include <random>
#include <sstream>

#include "file/pattern_file_fixture.h"
#include "model/drawdown.h"

namespace file_test {
namespace {

// Joins the lines, putting the line end after each one, the last included. A text that has to stop
// in the middle of a line therefore cannot come from here; those cases append a plain string to
// HEAD instead.
std::string Lines(std::initializer_list<std::string> lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// What one call of Import gives: the reader's return value, the record it wrote into, its raw
// result, and the notes split one per line so that a test can compare them as a list.
struct Imported {
    bool ok;
    WeavingData draft;
    WifImport result;
    std::vector<std::string> notes;
};

// Imports into a record that is not a new draft, so that a missing reset shows.
Imported Import(const std::string& text)
{
    // The braces zero the result first, so an empty reason or a note count of 0 is what the tests
    // find when the reader writes neither. The draft is then overwritten with 0x5A bytes: a 16-bit
    // field that the import forgets holds 23130, which is outside every range the tests accept for
    // shafts, pedals and colours.
    Imported imported{};
    std::memset(&imported.draft, 0x5A, sizeof imported.draft);
    // Set after the fill, because ExpectTheDrafts checks that a successful import leaves this name
    // alone, and the refusal check in FitsEveryRuleAndWeavesTheFilesDrawdown rebuilds exactly this
    // fill and this name. Change one and the other must follow.
    std::snprintf(imported.draft.fileName, FILE_NAME_SIZE, "%s", "/drafts/imported.lmw");
    // The length is passed along with the text, so a file with zero bytes inside it, such as the
    // garbage case, reaches the reader whole.
    imported.ok = ImportWif(text.data(), text.size(), &imported.draft, &imported.result);
    // ExpectDrawdownOfTheFile and ExpectWithinItsLoom read the pattern, so it is calculated here
    // from the imported cells. A refused record is left alone: it still holds the 0x5A fill, which
    // is no draft to calculate from, and writing a pattern into it would break the byte comparison
    // after a refusal.
    if (imported.ok) CalculatePattern(HWND(), &imported.draft);
    // The notes come as one text with a line feed between them. getline gives no extra entry for a
    // line feed at the end and none for an empty text, so a silent import compares equal to an
    // empty list.
    std::stringstream notes(imported.result.notes);
    for (std::string line; std::getline(notes, line);) imported.notes.push_back(line);
    return imported;
}

// A new draft on top of the same 0x5A fill that Import uses. The expected records start from here,
// and a case then changes just the fields its file speaks of.
WeavingData NewDraft()
{
    WeavingData draft;
    std::memset(&draft, 0x5A, sizeof draft);
    ResetDraft(HWND(), &draft, 0);
    return draft;
}

// The loom's size and its whole tie-up, room beyond the loom included, which
// ExpectSameFileContent leaves to the small loom's.
void ExpectSameLoom(const WeavingData& actual, const WeavingData& expected)
{
    // The tie loops below run to the largest loom, not to the draft's own size, so a tie left over
    // beyond the loom fails here too.
    EXPECT_EQ(actual.shafts, expected.shafts);
    EXPECT_EQ(actual.pedals, expected.pedals);
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = 0; s < MAX_SHAFTS; ++s)
            EXPECT_EQ(actual.connected[p][s], expected.connected[p][s]) << "tie " << p << "," << s;
    }
}

// A record within its own loom: every field in its range, ties 0 or 1 on the loom and
// none beyond it.
void ExpectWithinItsLoom(const WeavingData& d, const std::string& what)
{
    // Called after a successful import. The ASSERT on the size leaves this function alone, not the
    // calling test, and it comes first because the ranges that follow are measured against that
    // size.
    SCOPED_TRACE(what);
    ASSERT_TRUE(IsLoomSize(d.shafts, d.pedals)) << d.shafts << " by " << d.pedals;
    for (int h = 0; h < HEDDLES; ++h) {
        // -1 stands for an end without a thread, and for a row without a pedal below. The colours
        // have no such value: they name a swatch even where nothing is threaded or woven.
        EXPECT_TRUE(d.shaft[h] >= -1 && d.shaft[h] < d.shafts) << h;
        EXPECT_TRUE(d.threadColour[h] >= 0 && d.threadColour[h] < SWATCHES) << h;
    }
    for (int r = 0; r < ROWS; ++r) {
        EXPECT_TRUE(d.pedal[r] >= -1 && d.pedal[r] < d.pedals) << r;
        EXPECT_TRUE(d.rowColour[r] >= 0 && d.rowColour[r] < SWATCHES) << r;
    }
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = 0; s < MAX_SHAFTS; ++s) {
            // On the loom a tie must be exactly 0 or 1, though a draft's own record may hold other
            // non-zero values, which the export also takes as ties. Beyond the loom it must be 0.
            // On 12 shafts and 8 pedals, tie 7,11 may be 1 and tie 7,12 may not.
            const bool onTheLoom = p < d.pedals && s < d.shafts;
            EXPECT_TRUE(d.connected[p][s] == 0 || (onTheLoom && d.connected[p][s] == 1)) << p << "," << s;
        }
    }
    for (const auto& column : d.pattern) {
        for (int16_t cell : column)
            EXPECT_TRUE((cell >= 0 && cell < SWATCHES) || cell == COLOUR_EMPTY) << cell;
    }
}

// Reads a list as the test cases write them: "3,12" gives 3 and 12, "0" gives a single 0, and ""
// gives nothing. stoi throws on an item that is no number or is beyond an int, so lists given to a
// RuleCase must stay plain.
std::vector<int> Numbers(const std::string& list)
{
    std::vector<int> numbers;
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        if (!item.empty()) numbers.push_back(std::stoi(item));
    }
    return numbers;
}

TEST(WifDetector, TakesAFileWhoseFirstLineThatCountsIsTheWifSection)
{
    // The first line that opens with a bracket decides, whatever follows it. A header may have any
    // case, inner spaces and a comment behind it, but other words after the bracket spoil it. An
    // unclosed "[WIF" also ends the search, so the good header after it comes too late, while ";
    // [WEAVING]" is a comment and ends nothing.
    const struct {
        std::string text;
        bool wif;
    } cases[] = {
        {"[WIF]\r\nVersion=1.1\r\n", true},
        {"\xEF\xBB\xBF[wif]\n", true},
        {"\r\n  \t\r\n; a comment\r\n;\r\n  [ Wif ]  ; and another\r\n", true},
        {"\r[WIF]", true},
        {"[WIF] trailing words\r\n", false},
        {"[WEAVING]\r\n[WIF]\r\n", false},
        {"*  Weaving pattern file.\r\n\r\n*  File version:\r\n2\r\n", false},
        {"[WIFE]\r\n", false},
        // Whatever stands before the first section header is passed over.
        {"Version=1.1\r\n[WIF]\r\n", true},
        {"A twill from the guild's library.\r\nWoven 3 times\r\n\r\n[WIF]\r\n", true},
        {"*  Weaving pattern file.\r\n2\r\n[WIF]\r\n", true},
        {"notes\r\n[WIF\r\n[WIF]\r\n", false},
        {"notes\r\n; [WEAVING]\r\n[WIF]\r\n", true},
        // No [WIF] header: [CONTENTS] first, after a Version= line.
        {"Version=1.1\r\nSource Program=Another\r\n[CONTENTS]\r\n", true},
        {"a note\nversion = 2\n[ contents ]\n", true},
        {"[CONTENTS]\r\nVersion=1.1\r\n", false},
        {"Source Program=Another\r\n[CONTENTS]\r\n", false},
        {"; Version=1.1\r\n[CONTENTS]\r\n", false},
        {"Version=1.1\r\n[WEAVING]\r\n[CONTENTS]\r\n", false},
        {"Version=1.1\r\n", false},
        {"", false},
        {"\xEF\xBB\xBF", false},
    };
    // The text itself goes into the message, as these cases have no name.
    for (const auto& c : cases) EXPECT_EQ(IsWifText(c.text.data(), c.text.size()), c.wif) << c.text;
}

// ---- Lexing: each case a hand-made file and the draft it gives ----

struct LexCase {
    const char* name;
    // The whole file, byte for byte. Most cases put HEAD in front of their lines; those about the
    // start of a file write their own.
    std::string text;
    std::function<void(WeavingData*)> expect;  // a new draft changed as the file says
    // The exact notes in the order the reader gives them. An empty list means that the import must
    // say nothing, so a needless note fails as much as a missing one.
    std::vector<std::string> notes;
};

// The shortest start that makes a text count as WIF. It ends with a line end, so a section can
// follow directly, and the [WIF] section is still open until one does.
const std::string HEAD = "[WIF]\r\nVersion=1.1\r\n";

// The expected drafts use the record's numbering, which runs against the file's. Shaft n of an
// 8-shaft loom is index 8 - n, so "1=2" in [THREADING] puts end 1, heddle 0, at index 6. Pick k is
// row ROWS - k, so pick 1 is the last row and pick 20 is row 0. Treadle n is pedal n - 1, and
// table colour n is entry n - 1 when it keeps its number.
std::vector<LexCase> LexCases()
{
    return {
        {"names in any case, spaces around names, values and =, and every line end",
         "\xEF\xBB\xBF[wif]\n" + Lines({"  [ threading ]  ", " 1 =  2 ", "2\t=\t3"}, "\r") +
             Lines({"[TieUp]", "1 = 2 , 3"}, "\n") + Lines({"[treadling]", "20=1"}),
         [](WeavingData* d) {
             // "1 = 2" is shaft 2, index 8 - 2 = 6, and "2\t=\t3" is shaft 3, index 5. The tie-up
             // line names the same two shafts for treadle 1.
             d->shaft[0] = 6;
             d->shaft[1] = 5;
             d->connected[0][6] = d->connected[0][5] = 1;
             // Pick 20 is row 0. As it is the highest pick, the file has 20 picks, and all the
             // rows below turn white although just this one is pedalled.
             d->pedal[0] = 0;
             for (int h = 0; h < 2; ++h) d->threadColour[h] = 0;  // black, the only warp colour
             for (int r = 0; r < ROWS; ++r) d->rowColour[r] = 1;  // white, after black
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
             d->palette[1][0] = d->palette[1][1] = d->palette[1][2] = 255;
         },
         {}},
        {"; comments: whole lines, and after numbers, lists and true/false",
         HEAD + Lines({"; [THREADING]", "[WEAVING]", "Rising Shed=true ; rising", "[THREADING]", "; 1=8",
                       "1=1 ; the first", "2=1,2;lowest", "[PRIVATE LOOMWRIGHT]", "Reverse Side = yes;"}),
         [](WeavingData* d) {
             // Both ends are on shaft 1: "; 1=8" is a comment and changes nothing, and end 2 keeps
             // the lower of 1 and 2. The shed reads as rising despite its comment, so no note
             // about a sinking shed is expected.
             d->shaft[0] = d->shaft[1] = 7;
             d->inverse = 1;
             // With no picks in the file, no white is needed, so entry 1 keeps the new draft's
             // colour. The same holds in the other cases that set entry 0 alone.
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
         },
         {"End 2 was threaded on several shafts; it keeps only its lowest."}},
        {"a repeated key takes its later value, a repeated section adds to the first",
         HEAD + Lines({"[THREADING]", "1=1", "2=2", "[WARP]", "Threads=3", "Threads=2", "[THREADING]", "1=4",
                       "2=", "[PRIVATE LOOMWRIGHT]", "Reverse Side=true", "Reverse Side=off"}),
         [](WeavingData* d) {
             // The second [THREADING] goes on with the first: "1=4" replaces "1=1" and gives index
             // 8 - 4 = 4, and "2=" takes end 2 off its shaft again, leaving the new draft's -1.
             // "Reverse Side=off" comes last, so inverse stays 0.
             d->shaft[0] = 4;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
         },
         {}},
        {"an empty value or 0 means none; unknown sections and keys are ignored; any version",
         "[WIF]\r\nVersion=0.3\r\n" +
             Lines({"[NOTES]", "1=free text ; kept", "no equals sign in an unknown section", "[WEAVING]",
                    "Loom=table", "Shafts=99", "[THREADING]", "1=0", "2=", "3=3", "4=0,0", "[TREADLING]",
                    "1=", "2=0", "3=2", "[TIEUP]", "2=3", "1=0"}),
         [](WeavingData* d) {
             // "3=3" gives index 5. Ends 1, 2 and 4 stay without a thread, and "4=0,0" brings no
             // note about several shafts, since zeros name none. Shafts=99 is no loom size, so the
             // loom stays at 8.
             d->shaft[2] = 5;
             d->pedal[ROWS - 3] = 1;
             d->connected[1][5] = 1;
             for (int r = ROWS - 3; r < ROWS; ++r) d->rowColour[r] = 1;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
             d->palette[1][0] = d->palette[1][1] = d->palette[1][2] = 255;
         },
         {}},
        {"an empty treadling counts as absent, so the lift plan holds; no [CONTENTS] needed",
         HEAD + Lines({"[TREADLING]", "[THREADING]", "1=1", "[LIFTPLAN]", "1=1", "[TREADLING]", "2=0"}),
         [](WeavingData* d) {
             // The [TREADLING] section is there twice but names no treadle: its one line is "2=0".
             // It therefore gives way to the lift plan, whose single lift, shaft 1, becomes pedal
             // 0 with a tie at index 7.
             d->shaft[0] = 7;
             d->pedal[ROWS - 1] = 0;
             d->connected[0][7] = 1;
             // That same "2=0" still counts towards the number of picks, so two rows are white
             // while only pick 1 is pedalled.
             d->rowColour[ROWS - 1] = d->rowColour[ROWS - 2] = 1;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
             d->palette[1][0] = d->palette[1][1] = d->palette[1][2] = 255;
         },
         {"The lift plan became 1 pedal, one for each different lift."}},
        {"the number of ends is the larger of Threads and the highest line",
         HEAD + Lines({"[WARP]", "Threads=2", "Color=3", "[WEFT]", "Threads=1", "Color=3", "[WARP COLORS]",
                       "4=2", "[COLOR TABLE]", "2=1,2,3", "3=4,5,6"}),
         [](WeavingData* d) {
             // Colours 2 and 3 keep their numbers and so fill entries 1 and 2.
             d->palette[1][0] = 1, d->palette[1][1] = 2, d->palette[1][2] = 3;
             d->palette[2][0] = 4, d->palette[2][1] = 5, d->palette[2][2] = 6;
             d->threadColour[0] = d->threadColour[1] = d->threadColour[2] = 2;
             d->threadColour[3] = 1;
             d->rowColour[ROWS - 1] = 2;
         },
         {}},
        {"lines that do not read are ignored and counted",
         HEAD + Lines({"[THREADING]", "1=2", "two=3", "3=4x", "0=1", "-2=1", "5=-1", "garbage line",
                       "[WEAVING]", "Rising Shed=maybe", "[WARP]", "Threads=many", "[COLOR PALETTE]",
                       "Range=9,9", "[TEXT", "6=1"}),
         [](WeavingData* d) {
             // Ten lines fail: six in [THREADING], from "two=3" to "garbage line", then the shed,
             // the thread count, the range with equal ends, and "[TEXT" without its bracket. The
             // "6=1" after that broken header is not counted and threads no end, so only "1=2"
             // leaves a mark.
             d->shaft[0] = 6;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
         },
         {"10 lines that could not be read were ignored."}},
        {"a file that ends in the middle of a line reads that line",
         HEAD + "[THREADING]\r\n1=1\r\n2=5",
         [](WeavingData* d) {
             // The last line has no line end and still gives end 2 shaft 5, index 3.
             d->shaft[0] = 7;
             d->shaft[1] = 3;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
         },
         {}},
        {"a file cut after a key's = has that key empty",
         HEAD + "[THREADING]\r\n1=1\r\n2=",
         [](WeavingData* d) {
             // End 2 keeps the new draft's -1. The cut line is a key with an empty value, not a
             // line that does not read, so no note is expected.
             d->shaft[0] = 7;
             d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
         },
         {}},
    };
}

// What other programs write: each case a small file as one of them writes it.
std::vector<LexCase> OtherWritersCases()
{
    // Ends with no colour are black, entry 0; picks with none white, entry 1.
    auto blackEndsWhitePicks = [](WeavingData* d, int ends, int picks) {
        // For cases with at least one end, as black is written to entry 0 in any case. White takes
        // entry 1 only where there are picks; without them the entry must keep the new draft's
        // colour.
        for (int h = 0; h < ends; ++h) d->threadColour[h] = 0;
        for (int r = ROWS - picks; r < ROWS; ++r) d->rowColour[r] = 1;
        d->palette[0][0] = d->palette[0][1] = d->palette[0][2] = 0;
        if (picks) d->palette[1][0] = d->palette[1][1] = d->palette[1][2] = 255;
    };
    // Picks 1 and 3 lift shaft 2 and pick 2 lifts shaft 1: three picks, two different lifts.
    const std::string twoLifts = Lines({"[LIFTPLAN]", "1=2", "2=1", "3=2"});
    // Pedals are numbered in the order in which their lifts first appear, so shaft 2 is pedal 0
    // and shaft 1 is pedal 1, the opposite of the treadling's own numbers. A reader that kept the
    // treadles would be caught here. The lambdas capture by value because the returned cases
    // outlive this function's locals.
    auto liftedByThePlan = [=](WeavingData* d) {
        d->shaft[0] = 7;
        d->shaft[1] = 6;
        d->pedal[ROWS - 1] = d->pedal[ROWS - 3] = 0;
        d->pedal[ROWS - 2] = 1;
        d->connected[0][6] = 1;
        d->connected[1][7] = 1;
        blackEndsWhitePicks(d, 2, 3);
    };
    return {
        {"lines of text and keys before [WIF] are passed over",
         Lines({"A twill from the guild's library, woven [2019].", "Version=1.1", "[WIF]", "Version=1.1",
                "[THREADING]", "1=1", "2=2", "[TIEUP]", "1=1", "2=2", "[TREADLING]", "1=2", "2=1"}),
         [=](WeavingData* d) {
             // The bracketed year stands in the middle of its line, so it opens no section. From
             // there on it is a plain draft: pick 1 is on treadle 2, which is pedal 1 in the last
             // row.
             d->shaft[0] = 7;
             d->shaft[1] = 6;
             d->connected[0][7] = d->connected[1][6] = 1;
             d->pedal[ROWS - 1] = 1;
             d->pedal[ROWS - 2] = 0;
             blackEndsWhitePicks(d, 2, 2);
         },
         {}},
        {"the [WIF] section's keys with no [WIF] line, then [CONTENTS]",
         Lines({"Version=1.1", "Date=April 20, 1997", "Developers=wif@mhsoft.com", "Source Program=Another",
                "[CONTENTS]", "THREADING=true", "TIEUP=true", "TREADLING=true", "[THREADING]", "1=1",
                "[TIEUP]", "1=1", "[TREADLING]", "1=1"}),
         [=](WeavingData* d) {
             // The file is accepted through its Version line and [CONTENTS], as in the detector's
             // cases, and the reader tells the weaver so in a note.
             d->shaft[0] = 7;
             d->connected[0][7] = 1;
             d->pedal[ROWS - 1] = 0;
             blackEndsWhitePicks(d, 1, 1);
         },
         {"The file has no [WIF] header; it was read as WIF."}},
        {"colours written as index,R,G,B read their first number",
         HEAD + Lines({"[COLOR TABLE]", "1=0,0,255", "2=255,0,0", "[WARP]", "Threads=2", "Color=2,255,0,0",
                       "[WEFT]", "Threads=2", "Color = 1 , 0 , 0 , 255", "[WARP COLORS]", "1=1,0,0,255",
                       "[WEFT COLORS]", "1=2,255,0,0"}),
         [](WeavingData* d) {
             // "2,255,0,0" is colour 2, not a colour value. End 1 and pick 1 have their own lines;
             // end 2 falls to the warp's colour 2, entry 1, and pick 2 to the weft's colour 1,
             // entry 0.
             d->palette[0][0] = 0, d->palette[0][1] = 0, d->palette[0][2] = 255;
             d->palette[1][0] = 255, d->palette[1][1] = 0, d->palette[1][2] = 0;
             d->threadColour[0] = 0;
             d->threadColour[1] = 1;
             d->rowColour[ROWS - 1] = 1;
             d->rowColour[ROWS - 2] = 0;
         },
         {}},
        {"a treadling with no tie-up takes its lifts from the lift plan",
         HEAD + Lines({"[THREADING]", "1=1", "2=2", "[TREADLING]", "1=1", "2=2", "3=1"}) + twoLifts,
         liftedByThePlan,
         {"The lift plan became 2 pedals, one for each different lift."}},
        {"a treadling with an empty tie-up takes its lifts from the lift plan",
         HEAD +
             Lines(
                 {"[THREADING]", "1=1", "2=2", "[TIEUP]", "1=", "2=0", "[TREADLING]", "1=1", "2=2", "3=1"}) +
             twoLifts,
         liftedByThePlan,
         {"The lift plan became 2 pedals, one for each different lift."}},
        {"colour table lines that do not read are counted",
         HEAD + Lines({"[COLOR TABLE]", "3=1,2,3", "3=1,2", "2=0,0,200.0", "4=0.053", "[WARP COLORS]", "1=3",
                       "2=2"}),
         [](WeavingData* d) {
             // Colour 2 has no table line that reads: black, after colour 3.
             d->palette[0][0] = 1, d->palette[0][1] = 2, d->palette[0][2] = 3;
             // The short "3=1,2" is one of the three lines counted, so the earlier "3=1,2,3"
             // holds. Because black has to be added, the colours no longer sit at their own
             // numbers: colour 3 moves to entry 0 and the black for colour 2 goes to entry 1.
             d->palette[1][0] = d->palette[1][1] = d->palette[1][2] = 0;
             d->threadColour[0] = 0;
             d->threadColour[1] = 1;
         },
         {"3 lines that could not be read were ignored."}},
        {"a count the reader caps is named as more than the cap; the cap itself by its digits",
         HEAD + Lines({"[WARP]", "Threads=99999999999999999999", "[WEFT]", "Threads=1000000000000000",
                       "[THREADING]", "1=1"}),
         [=](WeavingData* d) {
             // Both counts are far beyond the loom, so all 36 ends are black and all 20 rows
             // white. The twenty-digit count is reported as more than the cap, while the weft's
             // count equals the cap and is reported as it stands.
             d->shaft[0] = 7;
             blackEndsWhitePicks(d, HEDDLES, ROWS);
         },
         {"Cropped to the first 36 of more than 1000000000000000 ends and 20 of 1000000000000000 picks."}},
        {"a shaft the reader caps is named as more than the cap",
         HEAD + Lines({"[THREADING]", "1=99999999999999999999", "2=3"}),
         [=](WeavingData* d) {
             // The capped shaft number cannot fit on 32 shafts, so the two shafts used are
             // renumbered by size: 3 becomes 1 and the huge one becomes 2. On the resulting loom
             // of 2, end 1 is at index 2 - 2 = 0 and end 2 at index 1.
             d->shafts = 2;
             d->shaft[0] = 0;
             d->shaft[1] = 1;
             blackEndsWhitePicks(d, 2, 0);
         },
         {"Shafts 3, more than 1000000000000000 became shafts 1, 2."}},
    };
}

// Each case's file gives the new draft its case describes, field by field, and its notes.
void ExpectTheDrafts(const std::vector<LexCase>& cases)
{
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = Import(c.text);
        EXPECT_TRUE(imported.ok) << imported.result.reason;
        // A refused draft still holds the 0x5A fill, so comparing it would only bury the reason
        // under a failure for each field. The next case still runs.
        if (!imported.ok) continue;
        // Starting from a new draft means that a field the case does not mention must come out of
        // the import as a new draft has it.
        WeavingData expected = NewDraft();
        c.expect(&expected);
        ExpectSameFileContent(imported.draft, expected, c.name);
        ExpectSameLoom(imported.draft, expected);
        EXPECT_EQ(imported.notes, c.notes);
        // The count is the reader's own and the list is split from its text; comparing both shows
        // when they drift apart.
        EXPECT_EQ(imported.result.noteCount, static_cast<int>(c.notes.size()));
        // The import keeps the record's name but must clear the flag, which the fill had left
        // non-zero.
        EXPECT_STREQ(imported.draft.fileName, "/drafts/imported.lmw");
        EXPECT_EQ(imported.draft.haveFileName, 0);
    }
}

TEST(WifImport, LexesEveryLineRule)
{
    // Import texts here are written by hand, so each one also shows what a line of the format
    // looks like.
    ExpectTheDrafts(LexCases());
}

TEST(WifImport, ReadsWhatOtherWritersWrite)
{
    ExpectTheDrafts(OtherWritersCases());
}

// ---- Fitting: each case a draft described by its lists, written as a file ----

using Lists = std::map<long long, std::string>;  // line number: list

// The cases fill these fields by position, so their order here must not change. A case may stop
// early: a missing check is null, and a missing loom is the small one.
struct RuleCase {
    const char* name;
    std::string extra;  // sections written before the draft's lists
    // The numbers are the file's own, counted from 1: end to shafts, treadle to shafts, pick to
    // treadles, pick to shafts. An empty map leaves the section out of the file, while an empty
    // string writes a line with no value.
    Lists threading, tieup, treadling, liftplan;
    bool rising = true;
    bool reverse = false;
    std::vector<std::string> notes;
    // When set, the import must fail with exactly this reason; the notes, check and loom of the
    // case are then not looked at.
    const char* refusal = nullptr;
    std::function<void(const WeavingData&)> check = nullptr;
    std::array<int, 2> loom = {SHAFTS, PEDALS};  // the draft's shafts and pedals
};

std::string Section(const char* name, const Lists& lists)
{
    // No header either for an empty map, so a case can tell an absent section from one whose lines
    // name nothing.
    if (lists.empty()) return "";
    std::string text = std::string("[") + name + "]\r\n";
    // The map hands out its numbers in increasing order, so a case may list its lines in any
    // order. An empty list writes "2=".
    for (const auto& [number, list] : lists) text += std::to_string(number) + "=" + list + "\r\n";
    return text;
}

std::string FileOf(const RuleCase& c)
{
    // The extra text may open [WEAVING] a second time, as the loom size cases do. That relies on a
    // repeated section adding to the first, which LexCases checks; otherwise the Rising Shed line
    // written here would be lost.
    return HEAD + "[WEAVING]\r\nRising Shed=" + (c.rising ? "true" : "false") + "\r\n" + c.extra +
           "[PRIVATE LOOMWRIGHT]\r\nReverse Side=" + (c.reverse ? "true" : "false") + "\r\n" +
           Section("THREADING", c.threading) + Section("TIEUP", c.tieup) + Section("TREADLING", c.treadling) +
           Section("LIFTPLAN", c.liftplan);
}

bool NamesAny(const Lists& lists)
{
    // A list of zeros or of nothing names none, the same rule by which an empty treadling counts
    // as absent.
    for (const auto& [number, list] : lists) {
        for (int n : Numbers(list)) {
            if (n) return true;
        }
    }
    return false;
}

// The drawdown straight from the file: an end's lowest shaft against its pick's lift (the
// union of its treadles' tie-up lines, or its lift plan line), sinking and the reverse
// side each turning it over; no thread or no lift leaves the cell empty.
void ExpectDrawdownOfTheFile(const RuleCase& c, const WeavingData& d)
{
    // This works in the file's numbers throughout and takes only the colours from the imported
    // draft. Renumbered shafts and lifts folded into pedals can therefore be checked without
    // repeating the reader's way of doing them. Ends and picks past the loom are not looked up,
    // which is the cropping the reader should do.
    for (int h = 0; h < HEDDLES; ++h) {
        int shaft = 0;
        if (c.threading.count(h + 1)) {
            for (int n : Numbers(c.threading.at(h + 1))) {
                // Of several shafts the lowest non-zero one counts: "40,120" gives 40 and "0"
                // leaves the end without a thread.
                if (n && (!shaft || n < shaft)) shaft = n;
            }
        }
        for (int r = 0; r < ROWS; ++r) {
            const long long pick = ROWS - r;
            // The lift and whether there is one are kept apart. A pick on a treadle that ties
            // nothing has an empty lift but is still woven, and shows weft on a rising shed; a
            // pick without a treadle leaves its cells empty.
            std::vector<int> lift;
            bool lifted = false;
            // The treadling as a whole decides, not the single pick: once it names a treadle
            // anywhere, a pick found only in the lift plan stays empty. No RuleCase has a
            // treadling without ties beside a lift plan. The reader takes the plan there, so such
            // a case would need its own branch here.
            if (NamesAny(c.treadling)) {
                if (c.treadling.count(pick)) {
                    for (int t : Numbers(c.treadling.at(pick))) {
                        if (!t) continue;
                        lifted = true;
                        if (c.tieup.count(t)) {
                            for (int s : Numbers(c.tieup.at(t))) lift.push_back(s);
                        }
                    }
                }
            } else if (c.liftplan.count(pick)) {
                // The lift may hold a 0 from the file, which an unthreaded end's shaft 0 would
                // match below. That does no harm, since a missing shaft empties the cell before
                // the lift matters.
                lift = Numbers(c.liftplan.at(pick));
                lifted = NamesAny({{pick, c.liftplan.at(pick)}});
            }
            const bool listed = std::find(lift.begin(), lift.end(), shaft) != lift.end();
            // Each "not equal" turns the answer over once. With a sinking shed a listed shaft goes
            // down, so true becomes false; on the reverse side it is turned over again and shows
            // as raised.
            const bool raised = (listed != !c.rising) != c.reverse;
            // Warp colour where the end is raised, weft colour where it is not. Whether those
            // colours are right is left to FitsTheColours.
            const int16_t expected = !shaft || !lifted ? COLOUR_EMPTY
                                     : raised          ? d.threadColour[h]
                                                       : d.rowColour[r];
            EXPECT_EQ(d.pattern[h][r], expected) << "end " << h + 1 << ", pick " << pick;
        }
    }
}

Lists Straight(int ends, int shafts)
{
    Lists lists;
    // Starts again after the last shaft: with 12 shafts, end 12 is on shaft 12 and end 13 on shaft
    // 1.
    for (int e = 1; e <= ends; ++e) lists[e] = std::to_string((e - 1) % shafts + 1);
    return lists;
}

// Treadle t lifts shafts t and t + 1, over the shafts in turn.
Lists Twill(int treadles, int shafts)
{
    Lists lists;
    // The second shaft wraps one treadle earlier than the first. On 5 shafts, treadle 5 lifts
    // "5,1" and treadle 6 begins again with "1,2".
    for (int t = 1; t <= treadles; ++t)
        lists[t] = std::to_string((t - 1) % shafts + 1) + "," + std::to_string(t % shafts + 1);
    return lists;
}

// Pick k on treadle `first` + k - 1, over the treadles in turn from it.
Lists Treadled(int first, int treadles)
{
    Lists lists;
    // Fills the 20 picks. Treadled(13, 20) uses treadle 13 for pick 1 and treadle 32 for pick 20,
    // so the highest treadle is reached although there are fewer picks than treadles.
    for (int k = 1; k <= ROWS; ++k) lists[k] = std::to_string(first + (k - 1) % treadles);
    return lists;
}

// The loom's size: what the file says where it holds the draft, else what the draft uses.
std::vector<RuleCase> LoomSizeCases()
{
    const std::string sixteen = Lines({"[WEAVING]", "Shafts=16", "Treadles=8"});
    // Twelve lifts that all differ, so each becomes a pedal of its own. They use no more than the
    // 8 shafts of the small loom, which keeps the case to the pedals alone.
    Lists twelveLifts;
    const char* const lifts[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "1,2", "2,3", "3,4", "4,5"};
    for (int k = 1; k <= 12; ++k) twelveLifts[k] = lifts[k - 1];
    // Five different lifts on five shafts, used with a Treadles= that has room for them and with
    // one that has not.
    Lists fiveLifts = {{1, "1,2"}, {2, "3"}, {3, "4,5"}, {4, "2"}, {5, "5"}};
    Lists tenTreadles = Twill(10, 8);
    // No pick uses treadle 11, so it does not make the loom larger; its tie-up is dropped with a
    // note.
    tenTreadles[11] = "3";
    return {
        {"12 shafts, the file saying nothing of its size",
         "",
         Straight(36, 12),
         Twill(8, 12),
         Treadled(1, 8),
         {},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) {
             // End 1 on shaft 1 of 12 is index 12 - 1 = 11, and end 12 on shaft 12 is index 0.
             EXPECT_EQ(d.shaft[0], 11);
             EXPECT_EQ(d.shaft[11], 0);
         },
         {12, 8}},
        {"16 shafts, as the file says",
         sixteen,
         Straight(36, 16),
         Twill(8, 16),
         Treadled(1, 8),
         {},
         true,
         false,
         {},
         nullptr,
         nullptr,
         {16, 8}},
        {"24 shafts over a Shafts=8 that cannot hold them",
         Lines({"[WEAVING]", "Shafts=8"}),
         Straight(36, 24),
         Twill(8, 24),
         Treadled(1, 8),
         {},
         true,
         false,
         {},
         nullptr,
         nullptr,
         {24, 8}},
        {"32 shafts and 32 treadles",
         Lines({"[WEAVING]", "Shafts=32", "Treadles=32"}),
         Straight(36, 32),
         Twill(32, 32),
         Treadled(13, 20),
         {},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) {
             // End 32 is on shaft 32, index 0, and pick 20, row 0, is on treadle 32, pedal 31. The
             // twill gives that treadle "32,1", which are the two ends of the tie-up column.
             EXPECT_EQ(d.shaft[31], 0);
             EXPECT_EQ(d.pedal[0], 31);
             EXPECT_EQ(d.connected[31][31], 1) << "treadle 32 lifts shaft 1";
             EXPECT_EQ(d.connected[31][0], 1) << "and shaft 32";
         },
         {32, 32}},
        {"treadle 10 used: 10 pedals, the tie-up of treadle 11 dropped",
         "",
         Straight(8, 8),
         tenTreadles,
         Treadled(1, 10),
         {},
         true,
         false,
         {"The tie-up of treadles above 10 was dropped."},
         nullptr,
         nullptr,
         {8, 10}},
        {"a Shafts= above the highest shaft used",
         Lines({"[WEAVING]", "Shafts=12"}),
         Straight(10, 5),
         Twill(8, 5),
         Treadled(1, 8),
         {},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) { EXPECT_EQ(d.shaft[0], 11); },
         {12, 8}},
        {"Shafts=4 and Treadles=6",
         Lines({"[WEAVING]", "Shafts=4", "Treadles=6"}),
         Straight(8, 4),
         Twill(6, 4),
         Treadled(1, 6),
         {},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) {
             // On the loom of 4, shaft 1 is index 3 and shaft 4 index 0. Had the file's size been
             // ignored, they would be 7 and 4. Pick 6 is on treadle 6, pedal 5.
             EXPECT_EQ(d.shaft[0], 3);
             EXPECT_EQ(d.shaft[3], 0);
             EXPECT_EQ(d.pedal[ROWS - 6], 5);
         },
         {4, 6}},
        {"a Shafts= and Treadles= below what is used, or out of range, give the small loom",
         Lines({"[WEAVING]", "Shafts=4", "Treadles=1", "[WEAVING]", "Treadles=2"}),
         Straight(6, 6),
         Twill(5, 6),
         Treadled(1, 5),
         {},
         true,
         false,
         {}},
        {"Shafts=1 and Treadles=33 are no loom sizes",
         Lines({"[WEAVING]", "Shafts=1", "Treadles=33"}),
         Straight(1, 1),
         {{1, "1"}},
         {{1, "1"}},
         {},
         true,
         false,
         {}},
        {"treadles 1 to 32 with Treadles=3: the highest used",
         Lines({"[WEAVING]", "Treadles=3"}),
         Straight(4, 4),
         Twill(32, 4),
         Treadled(13, 20),
         {},
         true,
         false,
         {},
         nullptr,
         nullptr,
         {8, 32}},
        {"12 different lifts: 12 pedals",
         Lines({"[WEAVING]", "Treadles=10"}),
         Straight(8, 8),
         {},
         {},
         twelveLifts,
         true,
         false,
         {"The lift plan became 12 pedals, one for each different lift."},
         nullptr,
         [](const WeavingData& d) { EXPECT_EQ(d.pedal[ROWS - 12], 11); },
         {8, 12}},
        {"5 lifts and Treadles=6: 6 pedals",
         Lines({"[WEAVING]", "Treadles=6"}),
         Straight(5, 5),
         {},
         {},
         fiveLifts,
         true,
         false,
         {"The lift plan became 5 pedals, one for each different lift."},
         nullptr,
         nullptr,
         {8, 6}},
        {"5 lifts and Treadles=4: the small loom's 8",
         Lines({"[WEAVING]", "Treadles=4"}),
         Straight(5, 5),
         {},
         {},
         fiveLifts,
         true,
         false,
         {"The lift plan became 5 pedals, one for each different lift."}},
        {"a sinking shed on 12 shafts and 3 pedals, complemented over the 12",
         Lines({"[WEAVING]", "Treadles=3"}),
         Straight(12, 12),
         {{1, "1,3"}},
         {{1, "1"}, {2, "2"}},
         {},
         false,
         false,
         {"Sinking shed turned into a rising one."},
         nullptr,
         [](const WeavingData& d) {
             // The file ties treadle 1 to shafts 1 and 3, indices 11 and 9. On a sinking shed
             // those go down, so as a rising one the pedal lifts the other ten.
             for (int s = 0; s < 12; ++s) EXPECT_EQ(d.connected[0][s], s != 11 && s != 9) << s;
             // Treadle 2 is used but has no tie-up line, and treadle 3 is not used at all. Sinking
             // nothing means lifting all 12 shafts, so both pedals are tied throughout. The
             // complement must cover the loom's 12 shafts, not the small loom's 8.
             for (int p = 1; p < 3; ++p) {
                 for (int s = 0; s < 12; ++s) EXPECT_EQ(d.connected[p][s], 1) << p << "," << s;
             }
         },
         {12, 3}},
    };
}

std::vector<RuleCase> RuleCases()
{
    Lists twill;  // treadle t lifts shafts t and t + 1
    // Treadle 8 wraps round and lifts "8,1".
    for (int t = 1; t <= 8; ++t) twill[t] = std::to_string(t) + "," + std::to_string(t % 8 + 1);
    Lists oneEach;  // pick k on treadle k
    // Pick 9 starts again on treadle 1, so 20 picks use the eight treadles two and a half times
    // over.
    for (int k = 1; k <= ROWS; ++k) oneEach[k] = std::to_string((k - 1) % 8 + 1);
    Lists nineLifts = {{9, "1,3"}};  // the twill's eight, then one of two treadles
    for (int k = 1; k <= 8; ++k) nineLifts[k] = std::to_string(k);

    return {
        {"a draft that fits exactly",
         Lines({"[WARP]", "Threads=36", "[WEFT]", "Threads=20"}),
         Straight(36, 8),
         twill,
         oneEach,
         {},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) {
             // The file's straight draw comes out running down the indices: end 1 at 7, end 8 at
             // 0, end 9 at 7 again.
             for (int h = 0; h < HEDDLES; ++h) EXPECT_EQ(d.shaft[h], SHAFTS - 1 - h % 8) << h;
             // Row r is pick 20 - r. Row 19 is pick 1 on pedal 0, and row 0 is pick 20 on pedal 19
             // % 8 = 3.
             for (int r = 0; r < ROWS; ++r) EXPECT_EQ(d.pedal[r], (ROWS - 1 - r) % 8) << r;
             // Treadle p + 1 lifts shafts p + 1 and p + 2, which are indices 7 - p and 6 - p. The
             // 8 is added so that the last pedal, where 6 - 7 is negative, wraps to index 7, shaft
             // 1.
             for (int p = 0; p < PEDALS; ++p) {
                 for (int s = 0; s < SHAFTS; ++s)
                     EXPECT_EQ(d.connected[p][s], s == SHAFTS - 1 - p || s == (SHAFTS - 2 - p + 8) % 8) << p;
             }
         }},
        {"cropped ends and picks",
         Lines({"[WARP]", "Threads=120", "[WEFT]", "Threads=2"}),
         Straight(40, 4),
         twill,
         {{1, "1"}, {480, "2"}},
         {},
         true,
         false,
         {"Cropped to the first 36 of 120 ends and 20 of 480 picks."}},
        {"cropped ends only",
         "",
         Straight(120, 4),
         twill,
         {{1, "1"}},
         {},
         true,
         false,
         {"Cropped to the first 36 of 120 ends."}},
        {"cropped picks only",
         Lines({"[WEFT]", "Threads=480"}),
         Straight(3, 3),
         twill,
         {{20, "3"}},
         {},
         true,
         false,
         {"Cropped to the first 20 of 480 picks."}},
        {"huge counts are cropped without storing them",
         Lines({"[WARP]", "Threads=2000000000"}),
         {{1, "2"}, {99999999, "1"}},
         {{1, "2"}, {2000000000, "1"}},
         {{1, "1"}, {99999999, "1"}},
         {},
         true,
         false,
         {"Cropped to the first 36 of 2000000000 ends and 20 of 99999999 picks.",
          "The tie-up of treadles above 8 was dropped."}},
        {"9 shafts used: a loom of 9",
         "",
         Straight(9, 9),
         twill,
         oneEach,
         {},
         true,
         false,
         {},
         nullptr,
         nullptr,
         {9, 8}},
        {"33 shafts used",
         "",
         Straight(33, 33),
         twill,
         oneEach,
         {},
         true,
         false,
         {},
         "This draft needs 33 shafts; Loomwright has 32"},
        {"only the taken ends' shafts count",
         "",
         Straight(37, 37),
         {},
         {},
         {},
         true,
         false,
         {},
         "This draft needs 36 shafts; Loomwright has 32"},
        {"shafts 3, 9 and 12 keep their numbers on 12 shafts",
         "",
         {{1, "3"}, {2, "9"}, {3, "12"}, {4, "9,20"}},
         {{1, "3,12"}, {2, "9,4,13"}},
         {{1, "1"}, {2, "2"}, {3, "1"}},
         {},
         true,
         false,
         {"End 4 was threaded on several shafts; it keeps only its lowest.",
          "Shafts in the tie-up or lift plan that no end is threaded on were dropped."},
         nullptr,
         [](const WeavingData& d) {
             // The highest shaft of the taken ends is 12, which fits a loom, so the numbers stay:
             // shaft 3 is index 9, shaft 9 is 3, and shaft 12 is 0. End 4 keeps 9 of "9,20", so
             // the 20 does not count towards the loom.
             EXPECT_EQ(d.shaft[0], 9);
             EXPECT_EQ(d.shaft[1], 3);
             EXPECT_EQ(d.shaft[2], 0);
             EXPECT_EQ(d.shaft[3], 3);
             // "3,12" gives indices 9 and 0. Of "9,4,13", shaft 9 is index 3 and shaft 4 is index
             // 8, kept because the loom has it although no end is on it. Shaft 13 lies beyond the
             // loom and is dropped.
             const int16_t pedal0[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
             const int16_t pedal1[12] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
             EXPECT_EQ(std::memcmp(d.connected[0], pedal0, sizeof pedal0), 0);
             EXPECT_EQ(std::memcmp(d.connected[1], pedal1, sizeof pedal1), 0);
         },
         {12, 8}},
        {"shafts 3, 40 and 99 renumbered",
         Lines({"[WEAVING]", "Shafts=32"}),
         {{1, "3"}, {2, "40"}, {3, "99"}, {4, "40,120"}},
         {{1, "3,99"}, {2, "40,4"}},
         {{1, "1"}, {2, "2"}, {3, "1"}},
         {},
         true,
         false,
         {"End 4 was threaded on several shafts; it keeps only its lowest.",
          "Shafts 3, 40, 99 became shafts 1, 2, 3.",
          "Shafts in the tie-up or lift plan that no end is threaded on were dropped."},
         nullptr,
         [](const WeavingData& d) {
             // Shaft 99 fits no loom, whatever Shafts=32 says, so the shafts used are packed: 3,
             // 40, 99 become 1, 2, 3 on a loom of 3. Indices run the other way, so end 1 is at 2
             // and end 3 at 0. End 4 keeps 40 of "40,120" and so shares index 1 with end 2.
             EXPECT_EQ(d.shaft[0], 2);
             EXPECT_EQ(d.shaft[1], 1);
             EXPECT_EQ(d.shaft[2], 0);
             EXPECT_EQ(d.shaft[3], 1);
             const int16_t pedal0[3] = {1, 0, 1};
             // Shaft 4 of "40,4" is gone. After renumbering, a shaft that no end uses has no new
             // number, unlike the case before, where shaft 4 stayed because the numbers did.
             const int16_t pedal1[3] = {0, 1, 0};
             EXPECT_EQ(std::memcmp(d.connected[0], pedal0, sizeof pedal0), 0);
             EXPECT_EQ(std::memcmp(d.connected[1], pedal1, sizeof pedal1), 0);
         },
         {3, 8}},
        {"one shaft above 32 alone: renumbered onto a loom of 2",
         "",
         {{1, "50"}, {2, "50"}},
         {{1, "50"}},
         {{1, "1"}},
         {},
         true,
         false,
         {"Shafts 50 became shafts 1."},
         nullptr,
         [](const WeavingData& d) { EXPECT_EQ(d.shaft[0], 1); },
         {2, 8}},
        {"shafts 1 to 8 keep their numbers, tie-up shafts above 8 are dropped",
         "",
         {{1, "2"}, {2, "7"}},
         {{1, "2,4,9"}},
         {{1, "1"}},
         {},
         true,
         false,
         {"Shafts in the tie-up or lift plan that no end is threaded on were dropped."},
         nullptr,
         [](const WeavingData& d) {
             // Shafts 2 and 7 are indices 6 and 1. In the tie-up "2,4,9", shaft 4 stays at index 4
             // with no end on it, and 9 is beyond the small loom.
             EXPECT_EQ(d.shaft[0], 6);
             EXPECT_EQ(d.shaft[1], 1);
             const int16_t ties[SHAFTS] = {0, 0, 0, 0, 1, 0, 1, 0};
             EXPECT_EQ(std::memcmp(d.connected[0], ties, sizeof ties), 0);
         }},
        {"a lift plan of 5 lifts",
         "",
         Straight(10, 5),
         {{1, "1"}},
         {},
         {{1, "1,2"}, {2, "3"}, {3, "1,2"}, {4, "4,5"}, {5, "2"}, {6, ""}, {7, "5"}, {8, "3"}, {9, "0"}},
         true,
         false,
         {"The lift plan became 5 pedals, one for each different lift."},
         nullptr,
         [](const WeavingData& d) {
             // Pedals follow the first appearance of each lift. "1,2" returns in pick 3 as pedal
             // 0, and "3" in pick 8 as pedal 1. The empty line and the "0" are no lifts, so those
             // picks have no pedal and the count stays at 5.
             const int16_t pedals[9] = {0, 1, 0, 2, 3, -1, 4, 1, -1};
             for (int k = 0; k < 9; ++k) EXPECT_EQ(d.pedal[ROWS - 1 - k], pedals[k]) << "pick " << k + 1;
             for (int r = 0; r < ROWS - 9; ++r) EXPECT_EQ(d.pedal[r], -1);
             // Pedal 2 carries "4,5", which are indices 4 and 3.
             const int16_t lift3[SHAFTS] = {0, 0, 0, 1, 1, 0, 0, 0};
             EXPECT_EQ(std::memcmp(d.connected[2], lift3, sizeof lift3), 0);
             // The remaining pedals must be free of ties; nothing of a tie-up or an older record
             // may show through once the lifts have taken the pedals.
             for (int p = 5; p < PEDALS; ++p) {
                 for (int s = 0; s < SHAFTS; ++s) EXPECT_EQ(d.connected[p][s], 0);
             }
         }},
        {"a pick on two treadles turns the treadling into lifts",
         "",
         Straight(8, 4),
         {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}},
         {{1, "1"}, {2, "1,2"}, {3, "2,1"}, {4, "4"}, {5, "5"}},
         {{1, "4"}, {2, "4"}},
         true,
         false,
         {"The treadling became 4 pedals, one for each different lift."},
         nullptr,
         [](const WeavingData& d) {
             // A lift is a set of shafts, so "1,2" and "2,1" fall on one pedal. Treadle 5 has no
             // tie-up line: its empty lift is a fourth one of its own, not a missing pedal. The
             // lift plan is passed over, because the treadling names treadles.
             const int16_t pedals[5] = {0, 1, 1, 2, 3};
             for (int k = 0; k < 5; ++k) EXPECT_EQ(d.pedal[ROWS - 1 - k], pedals[k]) << "pick " << k + 1;
             for (int s = 0; s < SHAFTS; ++s) EXPECT_EQ(d.connected[3][s], 0) << "treadle 5 ties nothing";
         }},
        {"treadle 33 turns the treadling into lifts",
         Lines({"[WEAVING]", "Treadles=40"}),
         Straight(6, 3),
         {{33, "1,3"}, {2, "2"}},
         {{1, "33"}, {2, "2"}, {3, "33"}},
         {},
         true,
         false,
         {"The treadling became 2 pedals, one for each different lift."}},
        {"9 lifts: 9 pedals",
         Lines({"[WEAVING]", "Treadles=12"}),
         Straight(8, 8),
         twill,
         nineLifts,
         {},
         true,
         false,
         {"The treadling became 9 pedals, one for each different lift."},
         nullptr,
         [](const WeavingData& d) { EXPECT_EQ(d.pedal[ROWS - 9], 8); },
         {8, 9}},
        {"treadling holds over a lift plan",
         "",
         Straight(4, 4),
         twill,
         {{1, "2"}},
         {{1, "4"}, {2, "3"}},
         true,
         false,
         {},
         nullptr,
         [](const WeavingData& d) {
             // Pick 2 stands in the lift plan alone, and the plan does not fill the gaps of a
             // treadling.
             EXPECT_EQ(d.pedal[ROWS - 1], 1);
             EXPECT_EQ(d.pedal[ROWS - 2], -1);
         }},
        {"a tie-up alone is kept as the file's own pedals, no row pedalled",
         "",
         Straight(4, 4),
         {{3, "1,4"}, {12, "2"}},
         {},
         {},
         true,
         false,
         {"The tie-up of treadles above 8 was dropped."},
         nullptr,
         [](const WeavingData& d) {
             // Treadle 3 stays pedal 2 although treadles 1 and 2 have no ties, and "1,4" gives
             // indices 7 and 4. No treadle is used by a pick, so nothing asks for more than the
             // small loom, and treadle 12 is dropped.
             EXPECT_EQ(d.connected[2][7], 1);
             EXPECT_EQ(d.connected[2][4], 1);
             for (int r = 0; r < ROWS; ++r) EXPECT_EQ(d.pedal[r], -1);
         }},
        {"a sinking shed is complemented, a pedal the file lacks tied to all",
         "",
         Straight(8, 8),
         {{1, "1,3"}, {2, ""}},
         {{1, "1"}, {2, "2"}, {3, "3"}},
         {},
         false,
         false,
         {"Sinking shed turned into a rising one."},
         nullptr,
         [](const WeavingData& d) {
             // "1,3" are indices 7 and 5, the two shafts that stay down; the pedal lifts the other
             // six.
             const int16_t pedal0[SHAFTS] = {1, 1, 1, 1, 1, 0, 1, 0};
             EXPECT_EQ(std::memcmp(d.connected[0], pedal0, sizeof pedal0), 0);
             // Three kinds of pedal meet here: treadle 2 with an empty line, treadle 3 used
             // without a line, and treadles 4 to 8 that the file does not mention. They sink
             // nothing, so they all lift everything.
             for (int p = 1; p < PEDALS; ++p) {
                 for (int s = 0; s < SHAFTS; ++s) EXPECT_EQ(d.connected[p][s], 1) << p;
             }
         }},
        {"a sinking lift plan with an empty lift",
         "",
         Straight(8, 8),
         {},
         {},
         {{1, "2"}, {2, "20"}, {3, "2"}},
         false,
         false,
         {"The lift plan became 2 pedals, one for each different lift.",
          "Shafts in the tie-up or lift plan that no end is threaded on were dropped.",
          "Sinking shed turned into a rising one."}},
        {"the reverse side",
         "",
         Straight(8, 4),
         twill,
         oneEach,
         {},
         true,
         true,
         {},
         nullptr,
         [](const WeavingData& d) { EXPECT_EQ(d.inverse, 1); }},
    };
}

TEST(WifImport, FitsEveryRuleAndWeavesTheFilesDrawdown)
{
    std::vector<RuleCase> cases = RuleCases();
    // Both lists run through the same checks. The temporary list lives until the loop ends, so its
    // cases can be moved out of it.
    for (RuleCase& c : LoomSizeCases()) cases.push_back(std::move(c));
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = Import(FileOf(c));
        if (c.refusal) {
            EXPECT_FALSE(imported.ok);
            EXPECT_STREQ(imported.result.reason, c.refusal);
            EXPECT_EQ(imported.result.noteCount, 0);
            // The same fill and name that Import gave the record. The whole record is compared
            // byte by byte, so a refusal that resets or half fills the draft before giving up is
            // caught in any field.
            WeavingData untouched;
            std::memset(&untouched, 0x5A, sizeof untouched);
            std::snprintf(untouched.fileName, FILE_NAME_SIZE, "%s", "/drafts/imported.lmw");
            EXPECT_EQ(std::memcmp(&imported.draft, &untouched, sizeof untouched), 0)
                << "a refusal changed the record";
            continue;
        }
        // This ends the test at the first case that fails to import, so the cases after it are not
        // tried. A refusal goes on to the next case instead.
        ASSERT_TRUE(imported.ok) << imported.result.reason;
        EXPECT_EQ(imported.notes, c.notes);
        EXPECT_EQ(imported.result.reason[0], '\0');
        EXPECT_EQ(imported.draft.shafts, c.loom[0]);
        EXPECT_EQ(imported.draft.pedals, c.loom[1]);
        // The general checks hold for any draft and come first; the case's own check then looks at
        // the indices that the drawdown alone cannot tell apart, such as a different numbering
        // that weaves the same cloth.
        ExpectWithinItsLoom(imported.draft, c.name);
        ExpectDrawdownOfTheFile(c, imported.draft);
        if (c.check) c.check(imported.draft);
    }
}

// ---- Colours ----

struct ColourCase {
    const char* name;
    std::string text;
    std::vector<std::array<int, 3>> palette;  // entries 0 on; the rest as a new draft's
    // A case may list fewer than there are; the ends and picks after them are not checked.
    std::vector<int> ends, picks;             // the first entries of threadColour / of rows from pick 1
    std::vector<std::string> notes;
};

// A colour table in which colour c is (c * scale, c, 0). With scale 10, colour 14 is 140,14,0,
// still within 255, so nothing is scaled or clipped on the way in.
std::string Table(int count, int scale)
{
    std::string text = "[COLOR TABLE]\r\n";
    for (int c = 1; c <= count; ++c)
        text += std::to_string(c) + "=" + std::to_string(c * scale) + "," + std::to_string(c) + ",0\r\n";
    return text;
}

std::vector<ColourCase> ColourCases()
{
    // Colour c is (10c, c, 0). Ends use 1 to 10 two or three times each and 11 to 13 four or
    // three times, the picks 14: the least used, 1, 8, 9 and 10, go to the nearest of the
    // kept 2 to 7 and 11 to 14 (9 is as near to 7 as to 11 and takes the lower number).
    std::string fourteen = HEAD + Table(14, 10) + "[WEFT]\r\nThreads=20\r\nColor=14\r\n[WARP COLORS]\r\n";
    // Indexed by the file's colour number, with entry 0 unused. The kept colours 2 to 7 take
    // entries 0 to 5 and 11 to 14 take 6 to 9. Colour 1 joins 2 at entry 0, 8 and 9 join 7 at
    // entry 5, and 10 joins 11 at entry 6.
    const int entryOf[15] = {-1, 0, 0, 1, 2, 3, 4, 5, 5, 5, 6, 6, 7, 8, 9};
    std::vector<int> fourteenEnds;
    for (int e = 1; e <= HEDDLES; ++e) {
        // Ends 1 to 26 run through colours 2 to 10 and 1: that gives 2 to 7 three ends each, and
        // 8, 9, 10 and 1 two each. Ends 27 to 30 take colour 11, 31 to 33 colour 12, and 34 to 36
        // colour 13. Changing a bound changes which four colours are used least, and with it
        // entryOf.
        const int colour = e <= 26 ? e % 10 + 1 : e <= 30 ? 11 : e <= 33 ? 12 : 13;
        // Added straight after the [WARP COLORS] header that ends the text above, so no other
        // section may come between them.
        fourteen += std::to_string(e) + "=" + std::to_string(colour) + "\r\n";
        fourteenEnds.push_back(entryOf[colour]);
    }
    std::vector<std::array<int, 3>> fourteenPalette;
    for (int colour : {2, 3, 4, 5, 6, 7, 11, 12, 13, 14}) fourteenPalette.push_back({colour * 10, colour, 0});

    // Range values are scaled to 0 to 255, clipped and rounded. With 0,999, a 500 is 127.6 and
    // gives 128, -4 gives 0 and 1998 gives 255. With 20,1200 the span is 1180, so 610 is 590 /
    // 1180 * 255 = 127.5, rounded up to 128, and 1000 is 211.8, giving 212.
    return {
        {"no colours at all: black warp, white weft",
         HEAD + Lines({"[WARP]", "Threads=3", "[WEFT]", "Threads=2"}),
         {{0, 0, 0}, {255, 255, 255}},
         {0, 0, 0},
         {1, 1},
         {}},
        {"table colours 1 to 10 keep their numbers, entries the table lacks keep the new palette",
         HEAD + Lines({"[COLOR TABLE]", "2=10,20,30", "7=255,0,1", "[WARP COLORS]", "1=7", "2=2",
                       "[WEFT COLORS]", "1=2"}),
         {{0, 238, 0}, {10, 20, 30}, {170, 0, 0}, {238, 0, 0}, {255, 255, 0}, {255, 255, 153}, {255, 0, 1}},
         {6, 1},
         {1},
         {}},
        {"a colour the table lacks falls back to the section's, then to black or white",
         HEAD + Lines({"[COLOR TABLE]", "3=1,1,1", "[WARP]", "Color=3", "[WEFT]", "Color=4", "[WARP COLORS]",
                       "1=9", "2=3", "3=0", "[WEFT COLORS]", "1=3", "2=5"}),
         {{1, 1, 1}, {255, 255, 255}},
         {0, 0, 0},
         {0, 1},
         {}},
        {"colours above 10 take the first entries in increasing number",
         HEAD + Lines({"[COLOR TABLE]", "12=1,2,3", "30=4,5,6", "[WARP COLORS]", "1=30", "2=12",
                       "[WEFT COLORS]", "1=30"}),
         {{1, 2, 3}, {4, 5, 6}},
         {1, 0},
         {1},
         {}},
        {"Range 0,999",
         HEAD + Lines({"[COLOR PALETTE]", "Range=0,999", "[COLOR TABLE]", "1=0,999,500", "2=1,2,-4",
                       "3=998,1998,0", "[WARP COLORS]", "1=1", "2=2", "3=3"}),
         {{0, 255, 128}, {0, 1, 0}, {255, 255, 0}},
         {0, 1, 2},
         {},
         {}},
        {"Range 20,1200, halves rounded up",
         HEAD + Lines({"[COLOR PALETTE]", "Range = 20 , 1200 ; 1180 steps", "[COLOR TABLE]", "1=20,1200,610",
                       "2=0,30,1000", "[WARP COLORS]", "1=1", "2=2"}),
         {{0, 255, 128}, {0, 2, 212}},
         {0, 1},
         {},
         {}},
        {"14 colours reduced to the 10 used most",
         fourteen,
         fourteenPalette,
         fourteenEnds,
         std::vector<int>(ROWS, 9),
         {"The draft uses 14 colours and Loomwright has 10: the 4 used least became the nearest of the "
          "others."}},
    };
}

TEST(WifImport, FitsTheColours)
{
    for (const ColourCase& c : ColourCases()) {
        SCOPED_TRACE(c.name);
        const Imported imported = Import(c.text);
        ASSERT_TRUE(imported.ok) << imported.result.reason;
        EXPECT_EQ(imported.notes, c.notes);
        const WeavingData fresh = NewDraft();
        for (int k = 0; k < PALETTE_SIZE; ++k) {
            for (int i = 0; i < 3; ++i) {
                // Entries past the case's list must equal a new draft's, so a reader that clears
                // or shifts the rest of the palette fails.
                const int expected =
                    k < static_cast<int>(c.palette.size()) ? c.palette[k][i] : fresh.palette[k][i];
                EXPECT_EQ(imported.draft.palette[k][i], expected) << "entry " << k;
            }
        }
        for (size_t h = 0; h < c.ends.size(); ++h) EXPECT_EQ(imported.draft.threadColour[h], c.ends[h]) << h;
        // Counted from pick 1, which is the last row, so the loop runs up the cloth.
        for (size_t k = 0; k < c.picks.size(); ++k)
            EXPECT_EQ(imported.draft.rowColour[ROWS - 1 - k], c.picks[k]) << k;
    }
}

TEST(WifImport, RefusesWhatIsNotAWifDraft)
{
    // Has a zero byte inside. The string below is built with the array's size, less the literal's
    // closing zero, as building it from the pointer would stop after "[WIF]\r\n".
    static const char GARBAGE[] = "[WIF]\r\n\0\xff\x13garbage=\x80\r\n[[[]\r\nno equals\r\n=\r\n\x1a\x1a";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"*  Weaving pattern file.\r\n2\r\n", "This is not a WIF file"},
        {"", "This is not a WIF file"},
        {"[WIF]\r\n", "This WIF file holds no draft that Loomwright can read"},
        {std::string(GARBAGE, sizeof GARBAGE - 1), "This WIF file holds no draft that Loomwright can read"},
        {"[WIF]\r\nVersion=1.1\r\n[TEXT]\r\nTitle=Nothing\r\n[NOTES]\r\n1=2\r\n",
         "This WIF file holds no draft that Loomwright can read"},
    };
    // The two reasons part a text that is no WIF at all from one that has the header but nothing
    // to weave or colour, such as a title and notes alone.
    for (const auto& c : cases) {
        const Imported imported = Import(c.text);
        EXPECT_FALSE(imported.ok) << c.text;
        EXPECT_STREQ(imported.result.reason, c.reason);
    }
}

// ---- Export ----

TEST(WifExport, WritesTheExactLayout)
{
    // The values are chosen to show each conversion of the export at least once, against a layout
    // that is otherwise a new draft's.
    WeavingData d = NewDraft();
    // Index 7 of 8 shafts is written as shaft 1, index 0 as 8 and index 3 as 5: the lines "1=1",
    // "36=8" and "5=5". Ends without a thread get no line.
    d.shaft[0] = 7;
    d.shaft[35] = 0;
    d.shaft[4] = 3;
    // Written "1=1,8": the shafts go in increasing number, which is from the highest index down.
    d.connected[0][7] = d.connected[0][0] = 1;
    d.connected[2][3] = -5;  // any non-zero tie
    // The last row is pick 1 and is written "1=1"; row 0 is pick 20 and is written "20=3".
    d.pedal[ROWS - 1] = 0;
    d.pedal[0] = 2;
    d.threadColour[1] = 9;
    d.rowColour[ROWS - 1] = 4;
    // 300 & 255 is 44, hence "4=44,0,0" in the table.
    d.palette[3][0] = 300;  // painted by its low byte
    d.inverse = 5;
    char text[WIF_TEXT_SIZE];
    // The title is the last part of the path, without its folders. The returned length is what the
    // comparison below goes by, not a closing zero.
    const size_t length = ExportWif(&d, "/home/weaver/drafts/Twill.lmw", text, sizeof text);

    std::string expected = Lines({"[WIF]",
                                  "Version=1.1",
                                  "Date=April 20, 1997",
                                  "Developers=wif@mhsoft.com",
                                  "Source Program=Loomwright",
                                  "Source Version=" LOOM_VERSION,
                                  "",
                                  "[CONTENTS]",
                                  "TEXT=true",
                                  "WEAVING=true",
                                  "WARP=true",
                                  "WEFT=true",
                                  "COLOR PALETTE=true",
                                  "COLOR TABLE=true",
                                  "THREADING=true",
                                  "TIEUP=true",
                                  "TREADLING=true",
                                  "WARP COLORS=true",
                                  "WEFT COLORS=true",
                                  "PRIVATE LOOMWRIGHT=true",
                                  "",
                                  "[TEXT]",
                                  "Title=Twill.lmw",
                                  "",
                                  "[WEAVING]",
                                  "Shafts=8",
                                  "Treadles=8",
                                  "Rising Shed=true",
                                  "",
                                  "[WARP]",
                                  "Threads=36",
                                  "",
                                  "[WEFT]",
                                  "Threads=20",
                                  "",
                                  "[COLOR PALETTE]",
                                  "Entries=10",
                                  "Form=RGB",
                                  "Range=0,255",
                                  "",
                                  "[COLOR TABLE]",
                                  "1=0,238,0",
                                  "2=0,85,0",
                                  "3=170,0,0",
                                  "4=44,0,0",
                                  "5=255,255,0",
                                  "6=255,255,153",
                                  "7=102,51,0",
                                  "8=255,153,0",
                                  "9=0,0,153",
                                  "10=255,0,255",
                                  "",
                                  "[THREADING]",
                                  "1=1",
                                  "5=5",
                                  "36=8",
                                  "",
                                  "[TIEUP]",
                                  "1=1,8",
                                  "3=5",
                                  "",
                                  "[TREADLING]",
                                  "1=1",
                                  "20=3",
                                  "",
                                  "[WARP COLORS]"});
    // Unlike the threading, the colours have a line for each end and pick, used or not, as a
    // colour is present even where no thread is.
    for (int e = 1; e <= HEDDLES; ++e) expected += std::to_string(e) + (e == 2 ? "=10" : "=1") + "\r\n";
    expected += "\r\n[WEFT COLORS]\r\n";
    for (int k = 1; k <= ROWS; ++k) expected += std::to_string(k) + (k == 1 ? "=5" : "=1") + "\r\n";
    expected += "\r\n[PRIVATE LOOMWRIGHT]\r\nReverse Side=true\r\n";
    EXPECT_EQ(std::string(text, length), expected);
}

TEST(WifExport, LeavesOutEmptyListsAndTitlesAnUnnamedDraft)
{
    const WeavingData d = NewDraft();
    // No name, an empty one and a path with nothing after its last slash are all untitled.
    for (const char* name : {static_cast<const char*>(nullptr), "", "/drafts/"}) {
        char text[WIF_TEXT_SIZE];
        const std::string written(text, ExportWif(&d, name, text, sizeof text));
        EXPECT_NE(written.find("\r\n[TEXT]\r\nTitle=Untitled\r\n"), std::string::npos);
        // The names must be missing from [CONTENTS] as well as from the headers, and no line may
        // stand for an empty cell by 0 or by nothing.
        for (const char* absent : {"THREADING", "TIEUP", "TREADLING", "=0\r\n", "=\r\n"})
            EXPECT_EQ(written.find(absent), std::string::npos) << absent;
        EXPECT_NE(
            written.find("\r\n[CONTENTS]\r\nTEXT=true\r\nWEAVING=true\r\nWARP=true\r\nWEFT=true\r\n"
                         "COLOR PALETTE=true\r\nCOLOR TABLE=true\r\nWARP COLORS=true\r\nWEFT COLORS=true\r\n"
                         "PRIVATE LOOMWRIGHT=true\r\n\r\n"),
            std::string::npos);
        EXPECT_NE(written.find("Reverse Side=false\r\n"), std::string::npos);
        // The line ends have to be the same throughout, so a line feed without its carriage return
        // is counted wherever it stands.
        size_t bareLineFeeds = 0;
        for (size_t i = 0; i < written.size(); ++i)
            bareLineFeeds += written[i] == '\n' && (i == 0 || written[i - 1] != '\r');
        EXPECT_EQ(bareLineFeeds, 0u);
    }
    // A buffer that cannot take the text gives 0, not a cut file that would still read as a
    // smaller draft.
    char tooSmall[512];
    EXPECT_EQ(ExportWif(&d, "x", tooSmall, sizeof tooSmall), 0u);
}

// Some readers refuse a treadling without a tie-up: a draft pedalled but not tied has an
// empty [TIEUP], listed in [CONTENTS].
TEST(WifExport, WritesAnEmptyTieUpBesideATreadling)
{
    WeavingData d = NewDraft();
    // One pedalled pick and no tie: enough to bring in [TREADLING], and with it the [TIEUP] that
    // holds no line.
    d.pedal[ROWS - 1] = 0;
    char text[WIF_TEXT_SIZE];
    const std::string written(text, ExportWif(&d, "x", text, sizeof text));
    EXPECT_NE(written.find("\r\nTIEUP=true\r\nTREADLING=true\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n\r\n[TIEUP]\r\n\r\n[TREADLING]\r\n1=1\r\n\r\n"), std::string::npos);
}

// Export then import gives back what the rules say, with no note, and exporting the
// imported draft gives the same bytes.
void ExpectRoundTrip(const WeavingData& original, const std::string& what)
{
    // Exports the draft, reads the text back, compares the result with what the format can carry,
    // then exports again. Its ASSERTs leave only this function, so a caller's loop goes on with
    // its next draft.
    SCOPED_TRACE(what);
    char text[WIF_TEXT_SIZE];
    const size_t length = ExportWif(&original, original.fileName, text, sizeof text);
    ASSERT_GT(length, 0u);
    char again[WIF_TEXT_SIZE];
    // The same draft is exported twice into different buffers, so stale or uninitialized bytes
    // that reached the text would differ.
    ASSERT_EQ(ExportWif(&original, original.fileName, again, sizeof again), length);
    EXPECT_EQ(std::memcmp(text, again, length), 0) << "export is not byte-stable";

    // A treadling always comes with its tie-up, listed in [CONTENTS] as every section.
    const std::string written(text, length);
    // Only ties on the loom count, since the export covers the loom and no more.
    bool tied = false;
    for (int p = 0; p < original.pedals; ++p) {
        for (int s = 0; s < original.shafts; ++s) tied = tied || original.connected[p][s] != 0;
    }
    const bool treadling = written.find("\r\n[TREADLING]\r\n") != std::string::npos;
    const bool tieup = written.find("\r\n[TIEUP]\r\n") != std::string::npos;
    // [TIEUP] is there for a tie or for a treadling, even when it is empty, and [CONTENTS] must
    // agree with the sections that are really written.
    EXPECT_EQ(tieup, tied || treadling);
    EXPECT_EQ(written.find("\r\nTIEUP=true\r\n") != std::string::npos, tieup);
    EXPECT_EQ(written.find("\r\nTREADLING=true\r\n") != std::string::npos, treadling);

    const Imported imported = Import(written);
    ASSERT_TRUE(imported.ok) << imported.result.reason;
    EXPECT_TRUE(imported.notes.empty()) << imported.result.notes;
    // The expected draft is a new one with the original's cells copied in, as the import starts
    // from a new draft too. The name is not copied, because the file holds just a title.
    WeavingData expected = NewDraft();
    expected.shafts = original.shafts;
    expected.pedals = original.pedals;
    std::memcpy(expected.shaft, original.shaft, sizeof expected.shaft);
    std::memcpy(expected.threadColour, original.threadColour, sizeof expected.threadColour);
    std::memcpy(expected.pedal, original.pedal, sizeof expected.pedal);
    std::memcpy(expected.rowColour, original.rowColour, sizeof expected.rowColour);
    for (int p = 0; p < original.pedals; ++p) {
        // A tie of -5 leaves as a number in a list and returns as 1, so the original's value
        // itself cannot be compared.
        for (int s = 0; s < original.shafts; ++s) expected.connected[p][s] = original.connected[p][s] != 0;
    }
    for (int k = 0; k < SWATCHES; ++k) {
        // The low byte is what the table holds: 300 returns as 44 and -5 as 251.
        for (int c = 0; c < 3; ++c) expected.palette[k][c] = original.palette[k][c] & 0xFF;
    }
    expected.inverse = original.inverse != 0;
    ExpectSameFileContent(imported.draft, expected, what);
    ExpectSameLoom(imported.draft, expected);
    // Exported under the original's name, since the title is part of the bytes and Import gives
    // its record another name.
    EXPECT_EQ(ExportWif(&imported.draft, original.fileName, again, sizeof again), length);
    EXPECT_EQ(std::memcmp(text, again, length), 0) << "the imported draft exports differently";
}

// The draft with its pedalling but no tie: exported with an empty [TIEUP].
WeavingData Untied(WeavingData draft)
{
    // The draft is taken by value, so the caller's own keeps its ties. The pedalling stays, which
    // is what makes the export write a treadling.
    for (auto& ties : draft.connected) {
        for (int16_t& tie : ties) tie = 0;
    }
    return draft;
}

// Adds nothing to the pattern file fixture, whose window, data and file helpers the test uses; it
// only gives the tests their own suite name.
class WifRoundTripTest : public PatternFileTest {};

TEST_F(WifRoundTripTest, EveryPatternFileOfTheFixturesComesBack)
{
    namespace fs = std::filesystem;
    int files = 0;
    const fs::path corpus = fs::path(LOOM_SOURCE_DIR) / "fuzz/corpus/pattern_file";
    for (const auto& entry : fs::directory_iterator(corpus)) {
        // The record is reset before each file, so nothing of the file before can reach the next.
        ResetDraft(window, data, 1);
        UseFile(entry.path().string());
        // Queued in case the read fails and shows its message. A read that succeeds leaves the
        // answer over, so it is cleared two lines on, before it could answer a later box.
        testing_hooks::AnswerMessageBox(IDOK);
        if (!ReadPatternFile(window, data)) continue;
        testing_hooks::ClearAnswers();
        if (data->shafts != SHAFTS || data->pedals != PEDALS) continue;  // WIF here is the small loom's
        ++files;
        ExpectRoundTrip(*data, entry.path().string());
        ExpectRoundTrip(Untied(*data), entry.path().string() + ", untied");
    }
    // Without a count, an empty corpus, or one in which nothing reads, would pass unnoticed.
    EXPECT_GE(files, 4) << "pattern files of the seed corpus that read";

    ResetDraft(window, data, 0);
    ExpectRoundTrip(*data, "a new draft");
    FillDraft();
    ExpectRoundTrip(*data, "a full draft");
    ExpectRoundTrip(Untied(*data), "a full draft, untied");
    // A file made by hand, since a draft from the program's own commands would hardly hold such
    // values. It covers the normalizing in ExpectRoundTrip: ties to 0 or 1, palette values to
    // their low byte, inverse to 0 or 1.
    const std::string path = PathOf("odd.lmw");
    WriteBytes(path, Lines({"2", "1", "0", "0", "1", "2", "5",   "0",  "0",     "0",     "0", "0",
                            "0", "0", "0", "0", "0", "7", "300", "-5", "65535", "70000", "0", "1"}));
    UseFile(path);
    ASSERT_TRUE(ReadPatternFile(window, data));
    ExpectRoundTrip(*data, "ties, palette and inverse beyond their ranges");
}

// A draft of the loom size with every cell, tie and colour drawn from the seed.
WeavingData RandomDraft(std::mt19937* random, int shafts, int pedals)
{
    // The ties beyond the given size keep the new draft's 0, which ExpectSameLoom needs for its
    // comparison over the largest loom.
    WeavingData d = NewDraft();
    d.shafts = static_cast<int16_t>(shafts);
    d.pedals = static_cast<int16_t>(pedals);
    // A number from 0 to n - 1. The standard fixes the engine's numbers but not how a distribution
    // uses them, so another standard library may draw other drafts from the same seed.
    auto below = [&](int n) {
        return static_cast<int16_t>(std::uniform_int_distribution<int>(0, n - 1)(*random));
    };
    for (int h = 0; h < HEDDLES; ++h) {
        // One more value than there are shafts, moved down by one: on 4 shafts it gives -1 to 3,
        // so some ends stay without a thread. The pedals below are drawn the same way.
        d.shaft[h] = static_cast<int16_t>(below(shafts + 1) - 1);
        d.threadColour[h] = below(SWATCHES);
    }
    for (int r = 0; r < ROWS; ++r) {
        d.pedal[r] = static_cast<int16_t>(below(pedals + 1) - 1);
        d.rowColour[r] = below(SWATCHES);
    }
    for (int p = 0; p < pedals; ++p) {
        // About one tie in three, so lifts differ from pedal to pedal and unthreaded or untied
        // places occur as well.
        for (int s = 0; s < shafts; ++s) d.connected[p][s] = below(3) == 0;
    }
    for (int k = 0; k < SWATCHES; ++k) {
        for (int c = 0; c < 3; ++c) d.palette[k][c] = below(256);
    }
    d.inverse = below(2);
    std::snprintf(d.fileName, FILE_NAME_SIZE, "/drafts/%d by %d.lmw", shafts, pedals);
    CalculatePattern(HWND(), &d);
    return d;
}

// A draft of any loom size exports with its size and comes back as it was, size included:
// the largest loom with every tie, the corners of the sizes, and sizes drawn from a seed.
TEST(WifRoundTrip, EveryLoomSizeComesBack)
{
    // One engine serves the sizes and the drafts, so adding or moving a size changes the drafts
    // that are drawn after it.
    std::mt19937 random(24);
    std::vector<std::array<int, 2>> sizes = {{16, 8}, {16, 16}, {32, 32}, {2, 2}, {2, 32}, {32, 2}, {4, 6}};
    for (int i = 0; i < 12; ++i) {
        sizes.push_back({std::uniform_int_distribution<int>(MIN_LOOM_SIZE, MAX_SHAFTS)(random),
                         std::uniform_int_distribution<int>(MIN_LOOM_SIZE, MAX_PEDALS)(random)});
    }
    // Each size is tried tied and untied, so that the empty [TIEUP] is read back on every loom
    // size too. An import that lost the size would fall back to what the cells use.
    for (const auto& [shafts, pedals] : sizes) {
        const WeavingData d = RandomDraft(&random, shafts, pedals);
        const std::string what = std::to_string(shafts) + " shafts, " + std::to_string(pedals) + " pedals";
        ExpectRoundTrip(d, what);
        ExpectRoundTrip(Untied(d), what + ", untied");
    }

    // Every end on the top shaft, every pick on the last pedal, every tie made.
    WeavingData full = NewDraft();
    full.shafts = full.pedals = 32;
    // The ends take the 32 shafts in turn, and ends 33 to 36 start again at index 0.
    for (int h = 0; h < HEDDLES; ++h) full.shaft[h] = static_cast<int16_t>(h % 32);
    for (int r = 0; r < ROWS; ++r) full.pedal[r] = 31;
    for (int p = 0; p < 32; ++p) {
        for (int s = 0; s < 32; ++s) full.connected[p][s] = 1;
    }
    ExpectRoundTrip(full, "32 by 32, every tie");
}

// The export names the loom's size and numbers shaft s of an S-shaft draft S - s.
TEST(WifExport, WritesTheLoomSizeAndNumbersTheShaftsFromTheBottom)
{
    WeavingData d = NewDraft();
    d.shafts = 16;
    d.pedals = 10;
    // Index 15 of 16 is written as shaft 1 and index 0 as shaft 16. With the small loom's 8 in the
    // sum, both numbers would come out wrong, which a draft of 8 shafts could not show.
    d.shaft[0] = 15;
    d.shaft[1] = 0;
    // Set at both ends of pedal 10's column and written "10=1,16", again in increasing number.
    d.connected[9][0] = d.connected[9][15] = 1;
    d.pedal[ROWS - 1] = 9;
    char text[WIF_TEXT_SIZE];
    const std::string written(text, ExportWif(&d, "x", text, sizeof text));
    EXPECT_NE(written.find("\r\n[WEAVING]\r\nShafts=16\r\nTreadles=10\r\nRising Shed=true\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("\r\n[THREADING]\r\n1=1\r\n2=16\r\n\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n[TIEUP]\r\n10=1,16\r\n\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n[TREADLING]\r\n1=10\r\n\r\n"), std::string::npos);
}

// The longest export, a 32 by 32 draft with every tie, every cell and a name of
// FILE_NAME_SIZE - 1 characters, fits the buffers that Copy and Export give it.
TEST(WifExport, TheLongestDraftFitsTheTextBuffers)
{
    WeavingData d = NewDraft();
    d.shafts = d.pedals = 32;
    // Index 0 of 32 is shaft 32, so the number takes two digits wherever it can; pedal 31, written
    // 32, does the same for the picks.
    for (int h = 0; h < HEDDLES; ++h) d.shaft[h] = 0;  // "36=32"
    for (int r = 0; r < ROWS; ++r) d.pedal[r] = 31;
    for (int p = 0; p < 32; ++p) {
        for (int s = 0; s < 32; ++s) d.connected[p][s] = 1;
    }
    for (int h = 0; h < HEDDLES; ++h) d.threadColour[h] = SWATCHES - 1;  // "=10"
    for (int r = 0; r < ROWS; ++r) d.rowColour[r] = SWATCHES - 1;
    // Three digits for every component, the widest a low byte can be.
    for (auto& entry : d.palette) {
        for (int16_t& component : entry) component = 255;
    }
    d.inverse = 1;
    // No slash in it, so the whole name becomes the title and adds its full length to the text.
    const std::string name(FILE_NAME_SIZE - 1, 'n');
    // Four times the usual room, so that an export grown too long is still written and its real
    // length shows in the message, where the usual buffer would only give 0.
    std::vector<char> room(4 * WIF_TEXT_SIZE);
    const size_t length = ExportWif(&d, name.c_str(), room.data(), room.size());
    ASSERT_GT(length, 0u);
    // Copy keeps one byte for the text's closing zero.
    EXPECT_LT(length, static_cast<size_t>(WIF_TEXT_SIZE) - 1)
        << "the longest export is " << length << " bytes";
    // The two sizes must stay equal, because the same text goes through both kinds of buffer. The
    // export is then repeated with one byte less than the buffer has, and must give the same
    // length.
    EXPECT_EQ(WIF_TEXT_SIZE, DRAFT_TEXT_SIZE);
    char text[WIF_TEXT_SIZE];
    EXPECT_EQ(ExportWif(&d, name.c_str(), text, sizeof text - 1), length);
}

// Every file the WIF fuzzer started from or once crashed on: an import gives a record
// within its ranges, a refusal a reason and an untouched record.
TEST(WifImport, FuzzCorpusAndCrashersImportSafely)
{
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* folder : {"fuzz/corpus/wif_file", "fuzz/crashers/wif_file"}) {
        const fs::path path = fs::path(LOOM_SOURCE_DIR) / folder;
        // Either folder may be absent, so the count at the end asks only that one of them held a
        // file.
        if (!fs::is_directory(path)) continue;
        for (const auto& entry : fs::directory_iterator(path)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            const Imported imported = Import(ReadBytes(entry.path().string()));
            if (imported.ok) {
                ExpectWithinItsLoom(imported.draft, entry.path().string());
                // An imported draft is already in the form the export can carry, so even one read
                // from a damaged file must come back without a note. Untied is tried as well, for
                // pedalling that has lost its ties.
                ExpectRoundTrip(imported.draft, entry.path().string());
                ExpectRoundTrip(Untied(imported.draft), entry.path().string() + ", untied");
            } else {
                // A refusal must tell the weaver why; which of the reasons it gives is not fixed
                // here, as the corpus may hold any kind of text.
                EXPECT_NE(imported.result.reason[0], '\0') << entry.path();
            }
        }
    }
    EXPECT_GT(files, 0) << "no seed corpus found under " << LOOM_SOURCE_DIR;
}

}  // namespace
}  // namespace file_test
