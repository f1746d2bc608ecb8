// A program's own settings file: read with defaults, written in place of the old line,
// keys and sections removed, matched without regard to case, kept under the settings
// folder, replaced whole, and a failure to write told.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel.h"
#include "support/file_bytes.h"

namespace {

// SetUp points XDG_CONFIG_HOME at a new temporary folder for each test, so app/app.ini resolves
// beneath it and the real settings stay untouched.
class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the made name over the X's, so this must be a writable array.
        char folderTemplate[] = "/tmp/private_profile_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(folderTemplate));
        folder = folderTemplate;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv.
        oldConfig = old ? old : "";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    std::string Get(const char* section, const char* key, const char* fallback = "none")
    {
        char buffer[64];
        GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, FILE_NAME);
        return buffer;
    }
    // Bypasses the profile functions, so tests check the exact lines on disk.
    std::string FileText() { return test_support::ReadBytes(folder + "/app/app.ini"); }
    static constexpr const char* FILE_NAME = "app/app.ini";
    std::string folder, oldConfig;
};

TEST_F(PrivateProfileTest, ReadsWhatWasWrittenAndDefaultsOtherwise)
{
    EXPECT_EQ(Get("View", "Zoom"), "none") << "no file yet";
    EXPECT_EQ(GetPrivateProfileInt("View", "Zoom", 1, FILE_NAME), 1);
    ASSERT_TRUE(WritePrivateProfileString("View", "Zoom", "3", FILE_NAME));
    ASSERT_TRUE(WritePrivateProfileString("Print", "Queue", "office laser", FILE_NAME));
    EXPECT_EQ(Get("view", "ZOOM"), "3") << "sections and keys match without regard to case";
    EXPECT_EQ(GetPrivateProfileInt("View", "Zoom", 1, FILE_NAME), 3);
    EXPECT_EQ(Get("Print", "Queue"), "office laser");
    EXPECT_EQ(Get("Print", "Zoom"), "none") << "a key of another section";
    EXPECT_EQ(FileText(), "[View]\nZoom=3\n[Print]\nQueue=office laser\n");
    struct stat status {};
    ASSERT_EQ(stat((folder + "/app/app.ini").c_str(), &status), 0);
    // The mask drops the file type bits; the owner may read and write, others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Four bytes take three characters and the closing zero; the 3 returned does not count the
    // zero.
    char small[4];
    EXPECT_EQ(GetPrivateProfileString("Print", "Queue", "", small, sizeof small, FILE_NAME), 3);
    EXPECT_STREQ(small, "off") << "cut to the buffer";
}

TEST_F(PrivateProfileTest, WritesInPlaceAndRemovesKeysAndSections)
{
    std::filesystem::create_directories(folder + "/app");
    // The unnamed stream closes at the end of the statement, before Get reads the file.
    std::ofstream(folder + "/app/app.ini") << "; the weaver's own note\n[Recent]\nFile1=a.lmw\nFile2=b.lmw\n"
                                           << "[View]\r\nZoom = 2\r\n";
    EXPECT_EQ(Get("View", "Zoom"), "2") << "CR LF lines and spaces around the equals sign";
    ASSERT_TRUE(WritePrivateProfileString("Recent", "file1", "c.lmw", FILE_NAME));
    ASSERT_TRUE(WritePrivateProfileString("Recent", "File3", "d.lmw", FILE_NAME));
    ASSERT_TRUE(WritePrivateProfileString("Recent", "File2", nullptr, FILE_NAME));
    // file1 replaces the File1 line with its own spelling, and File3 joins the end of its section,
    // not of the file. The untouched Zoom line keeps its spaces, but its CR LF has become LF.
    EXPECT_EQ(FileText(), "; the weaver's own note\n[Recent]\nfile1=c.lmw\nFile3=d.lmw\n[View]\nZoom = 2\n");
    // A null key removes the section, header and all; a null value alone, as above, removes one
    // key.
    ASSERT_TRUE(WritePrivateProfileString("recent", nullptr, nullptr, FILE_NAME));
    EXPECT_EQ(FileText(), "; the weaver's own note\n[View]\nZoom = 2\n");
    EXPECT_EQ(Get("Recent", "File3"), "none");
}

TEST_F(PrivateProfileTest, AWholeSectionIsWrittenAtOnce)
{
    std::filesystem::create_directories(folder + "/app");
    std::ofstream(folder + "/app/app.ini")
        << "[Recent]\nFile1=a.lmw\nFile2=b.lmw\n[View]\nZoom=2\n[recent]\nFile3=c.lmw\n";
    // The section's old lines go, a second header of it too; the rest stays in place.
    ASSERT_TRUE(WritePrivateProfileSection("Recent", "File1=d.lmw\0File2=a.lmw\0", FILE_NAME));
    EXPECT_EQ(FileText(), "[Recent]\nFile1=d.lmw\nFile2=a.lmw\n[View]\nZoom=2\n");
    // The literal holds two zeros, the written one and its own: a list without entries. The header
    // stays, unlike removal by a null key.
    ASSERT_TRUE(WritePrivateProfileSection("Recent", "\0", FILE_NAME));
    EXPECT_EQ(FileText(), "[Recent]\n[View]\nZoom=2\n");
    ASSERT_TRUE(WritePrivateProfileSection("Print", "Queue=office\0Orientation=Landscape\0", FILE_NAME));
    EXPECT_EQ(Get("Print", "Orientation"), "Landscape");
    EXPECT_EQ(FileText(), "[Recent]\n[View]\nZoom=2\n[Print]\nQueue=office\nOrientation=Landscape\n");
}

TEST_F(PrivateProfileTest, NumbersReadOnlyFromDigits)
{
    // The default asked for below is 7, which no value spells, so a 7 shows that the fallback was
    // taken: 12px stops at the p and gives 12, while x1 and a lone minus have no leading number.
    const struct {
        const char* value;
        int read;
    } cases[] = {{"6", 6}, {"-2", -2}, {"12px", 12}, {"", 7}, {"x1", 7}, {"-", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(WritePrivateProfileString("View", "Zoom", c.value, FILE_NAME));
        EXPECT_EQ(GetPrivateProfileInt("View", "Zoom", 7, FILE_NAME), c.read);
    }
}

// A settings folder that cannot be made (a file stands in its place): FALSE, and nothing
// left behind.
TEST_F(PrivateProfileTest, AFailedWriteIsToldAndLeavesNothing)
{
    std::ofstream(folder + "/app") << "not a folder";
    EXPECT_FALSE(WritePrivateProfileString("View", "Zoom", "2", FILE_NAME));
    EXPECT_EQ(Get("View", "Zoom"), "none");
    // The one entry is the file app itself; a temporary file left by the failed write would make
    // it two.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
