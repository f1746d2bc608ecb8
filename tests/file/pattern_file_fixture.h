// A top-level window holding a draft record, a scratch folder for pattern files, and the
// helpers the pattern file tests share: the golden files, file bytes, record checks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/layout.h"
#include "file/pattern_file.h"
#include "model/weaving_data.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/file_bytes.h"
#include "support/lone_draft_window.h"
#include "support/pattern_write_hooks.h"

namespace file_test {

using test_support::ReadBytes;
using test_support::WriteBytes;

// A checked-in pattern file, byte for byte: tests/file/golden/ holds what the program
// wrote for a new draft (new_draft.lmw), for FillDraft's draft (filled_draft.lmw) and
// for a draft read from a file of values beyond what editing makes (odd_values.lmw),
// each read through once against the pattern file's layout.
inline std::string GoldenFileText(const std::string& name)
{
    const std::string path = LOOM_SOURCE_DIR "/tests/file/golden/" + name;
    const std::string text = ReadBytes(path);
    EXPECT_FALSE(text.empty()) << path << " is missing";
    return text;
}

// What a file holds: loom size, threading, colours, pedalling, tie-up, swatches and inverse.
inline void ExpectSameFileContent(const WeavingData& actual, const WeavingData& expected,
                                  const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.shafts, expected.shafts);
    EXPECT_EQ(actual.pedals, expected.pedals);
    for (int h = 0; h < HEDDLES; ++h) {
        EXPECT_EQ(actual.shaft[h], expected.shaft[h]) << "shaft of heddle " << h;
        EXPECT_EQ(actual.threadColour[h], expected.threadColour[h]) << "colour of heddle " << h;
    }
    for (int r = 0; r < ROWS; ++r) {
        EXPECT_EQ(actual.pedal[r], expected.pedal[r]) << "pedal of row " << r;
        EXPECT_EQ(actual.rowColour[r], expected.rowColour[r]) << "colour of row " << r;
    }
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = 0; s < MAX_SHAFTS; ++s)
            EXPECT_EQ(actual.connected[p][s], expected.connected[p][s]) << p << "," << s;
    }
    for (int k = 0; k < PALETTE_SIZE; ++k) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(actual.palette[k][c], expected.palette[k][c]) << "palette " << k;
    }
    EXPECT_EQ(actual.inverse, expected.inverse);
}

// Every record keeps its fields in range of its own loom size, whatever file it was read
// from, and the tie-up's room beyond that size empty.
inline void ExpectRecordInvariants(const WeavingData& d, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(IsLoomSize(d.shafts, d.pedals)) << d.shafts << " x " << d.pedals;
    for (int h = 0; h < HEDDLES; ++h) {
        EXPECT_TRUE(d.shaft[h] >= -1 && d.shaft[h] < d.shafts) << h;
        EXPECT_TRUE(d.threadColour[h] >= 0 && d.threadColour[h] < SWATCHES) << h;
    }
    for (int p = 0; p < MAX_PEDALS; ++p) {
        for (int s = p < d.pedals ? d.shafts : 0; s < MAX_SHAFTS; ++s)
            EXPECT_EQ(d.connected[p][s], 0) << p << "," << s;
    }
    for (int r = 0; r < ROWS; ++r) {
        EXPECT_TRUE(d.pedal[r] >= -1 && d.pedal[r] < d.pedals) << r;
        EXPECT_TRUE(d.rowColour[r] >= 0 && d.rowColour[r] < SWATCHES) << r;
    }
    for (const auto& column : d.pattern) {
        for (int16_t cell : column)
            EXPECT_TRUE((cell >= 0 && cell < SWATCHES) || cell == COLOUR_EMPTY) << cell;
    }
}

// The text of the error box: reason, path and, when there is an error number, its text.
inline std::string ErrorBoxText(const char* reason, const std::string& path, int code)
{
    std::string text = std::string(reason) + "\n" + path;
    // Code 0 means there is no error number, and the text then ends after the path with no
    // trailing newline.
    if (code) text += std::string("\n") + std::strerror(code);
    return text;
}

// The same with the program's own reason in place of the system's.
inline std::string ErrorBoxText(const char* reason, const std::string& path, const char* detail)
{
    // The detail must not be null here; ExpectOneErrorBox picks this overload only after testing
    // for that.
    return std::string(reason) + "\n" + path + "\n" + detail;
}

class PatternFileTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ComputeLayout();
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char folderTemplate[] = "/tmp/pattern_file_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(folderTemplate));
        folder = folderTemplate;
        window = test_support::CreateLoneDraftWindow(false);
        ASSERT_TRUE(window);
        data = LockDraft(window);
        ASSERT_NE(data, nullptr);
        ResetDraft(window, data, 0);
        // A null rectangle validates the whole client area, so a region found invalid later was
        // marked after this point.
        ValidateRect(window, nullptr);
        testing_hooks::ClearAnswers();
        testing_hooks::ClearDialogRecords();
    }

    void TearDown() override
    {
        FailPatternWritesAfter(-1);
        WatchPatternWrites(nullptr);
        WatchInPlaceSteps(nullptr);
        EXPECT_EQ(patternFile, nullptr) << "a pattern file was left open";
        EXPECT_EQ(testing_hooks::PendingAnswers(), 0u) << "a scripted box was not shown";
        testing_hooks::ClearAnswers();
        testing_hooks::ClearDialogRecords();
        if (window) {
            if (data) UnlockDraft(window);
            DestroyWindow(window);
        }
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    void UseFile(const std::string& path, int16_t haveFileName = 1)
    {
        // A path of FILE_NAME_SIZE characters or more is cut to fit with its terminator.
        std::snprintf(data->fileName, FILE_NAME_SIZE, "%s", path.c_str());
        data->haveFileName = haveFileName;
    }

    // A draft with every kind of entry, its pattern left stale as with automatic redraw off.
    void FillDraft()
    {
        for (int h = 0; h < HEDDLES; ++h) {
            // Heddles 8, 17, 26 and 35 are left on no shaft; the others step by five, so heddle 3
            // is on shaft 15 % 8 = 7.
            data->shaft[h] = static_cast<int16_t>(h % 9 == 8 ? -1 : (h * 5) % SHAFTS);
            data->threadColour[h] = static_cast<int16_t>((h * 7) % SWATCHES);
        }
        for (int r = 0; r < ROWS; ++r) {
            // Rows 5, 11 and 17 have no pedal; row 4 has pedal 12 % 8 = 4.
            data->pedal[r] = static_cast<int16_t>(r % 6 == 5 ? -1 : (r * 3) % PEDALS);
            data->rowColour[r] = static_cast<int16_t>((r + 3) % SWATCHES);
        }
        for (int p = 0; p < PEDALS; ++p) {
            // The sum equals p * (s + 1), so pedals 0, 3 and 6 connect to every shaft and the
            // other pedals to shafts 2 and 5 only.
            for (int s = 0; s < SHAFTS; ++s)
                data->connected[p][s] = static_cast<int16_t>((p * s + p) % 3 == 0);
        }
        // Many components lie above 32767, which shows up a signed reading or writing of the
        // palette. Swatch 9 gets 54000, 20535 and 2313.
        for (int k = 0; k < SWATCHES; ++k)
            SetPaletteEntry(data, static_cast<int16_t>(k), k * 6000, 65535 - k * 5000, k * 257);
        // Differs from the zeros of the spare flags that follow it in the file, so a shifted line
        // is noticed.
        data->inverse = 1;
        data->autoRedraw = 0;
        data->changed = 1;
    }

    // Exactly one error box, shown as every file failure is shown.
    void ExpectOneErrorBox(const char* reason, const std::string& path, int code,
                           const char* detail = nullptr)
    {
        const auto& shown = testing_hooks::DialogsShown();
        // Stops here on a wrong count, because reading shown[0] from an empty list would be
        // undefined. Only this helper returns; the calling test goes on.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, testing_hooks::DialogKind::MessageBox);
        // When a detail is given it wins, and code is not used.
        EXPECT_EQ(shown[0].text,
                  detail ? ErrorBoxText(reason, path, detail) : ErrorBoxText(reason, path, code));
        EXPECT_EQ(shown[0].caption, std::string(appTitle));
        EXPECT_EQ(shown[0].style, MB_ICONHAND | MB_OK);
        EXPECT_EQ(shown[0].owner, frameWindow);
    }

    // Bytes of the whole record, to show that a failure changed nothing at all.
    std::vector<unsigned char> Snapshot() const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        // Copies the bytes, so the snapshot stays as it was while the record changes. It also
        // covers fields that ExpectSameFileContent leaves out, such as the file name and the
        // changed flag.
        return std::vector<unsigned char>(bytes, bytes + sizeof *data);
    }

    // Names in the scratch folder, so a left-over temporary file shows.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        // Directory iteration has no fixed order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Names in the scratch folder and the folders in it, relative to it.
    std::vector<std::string> AllNames() const
    {
        std::vector<std::string> names;
        // A file inside a folder appears as "sub/name", next to an entry for "sub" itself.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder));
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder;
    HWND window;
    // Points to the record locked in SetUp and is valid until TearDown unlocks it; the fixture
    // does not free it.
    WeavingData* data = nullptr;
};

}  // namespace file_test
