// WriteFileBytes, the pattern file's safe writer for bytes made elsewhere (the exports):
// a new file, a replaced one that keeps its permissions, a hard-linked one written in
// place (text) or left alone (a picture), and a target that cannot be a file.
#include "support/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "file/pattern_file.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadBytes;

class FileBytesTest : public ::testing::Test {
protected:
    fs::path folder;
    std::string bytes;  // larger than a pattern file, with every byte value

    void SetUp() override
    {
        char pattern[] = "/tmp/loomwright-bytes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Null when written, else the reason given.
    const char* Write(const fs::path& path, BytesKind kind = BytesKind::Text)
    {
        const char* reason = nullptr;
        const bool written = WriteFileBytes(path.c_str(), bytes.data(), bytes.size(), kind, &reason);
        EXPECT_EQ(written, reason == nullptr) << "a failure gives its reason, a success none";
        return written ? nullptr : reason;
    }
};

TEST_F(FileBytesTest, ANewFileHoldsTheBytesAndNothingElseIsLeft)
{
    EXPECT_EQ(Write(folder / "new.png"), nullptr);
    EXPECT_EQ(ReadBytes(folder / "new.png"), bytes);
    // A single entry shows that no temporary file was left beside the new one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileBytesTest, AReplacedFileKeepsItsPermissionsAndAHardLinkedOneItsNames)
{
    std::ofstream(folder / "kept.pdf") << "old";
    ASSERT_EQ(chmod((folder / "kept.pdf").c_str(), 0640), 0);
    EXPECT_EQ(Write(folder / "kept.pdf"), nullptr);
    EXPECT_EQ(ReadBytes(folder / "kept.pdf"), bytes);
    struct stat status;
    ASSERT_EQ(stat((folder / "kept.pdf").c_str(), &status), 0);
    // The mask drops the file-type bits and keeps the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    std::ofstream(folder / "linked.wif") << "old";
    // Renaming a new file over linked.wif would leave other-name.wif with the old bytes, so equal
    // contents under both names show that the link survived.
    fs::create_hard_link(folder / "linked.wif", folder / "other-name.wif");
    EXPECT_EQ(Write(folder / "linked.wif"), nullptr);
    EXPECT_EQ(ReadBytes(folder / "linked.wif"), bytes);
    EXPECT_EQ(ReadBytes(folder / "other-name.wif"), bytes) << "written in place, through both names";
    // The three are kept.pdf, linked.wif and other-name.wif.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

// Nothing may follow a picture's bytes, so it is never padded and written in place: over
// a file with other links it is refused, and both names keep the old file.
TEST_F(FileBytesTest, APictureIsNotWrittenInPlaceOverAFileWithOtherLinks)
{
    std::ofstream(folder / "linked.png") << "old";
    fs::create_hard_link(folder / "linked.png", folder / "other-name.png");
    EXPECT_EQ(Write(folder / "linked.png", BytesKind::Picture), HAS_OTHER_LINKS);
    EXPECT_EQ(ReadBytes(folder / "linked.png"), "old");
    EXPECT_EQ(ReadBytes(folder / "other-name.png"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    // With one link it is replaced as any file is.
    fs::remove(folder / "other-name.png");
    EXPECT_EQ(Write(folder / "linked.png", BytesKind::Picture), nullptr);
    EXPECT_EQ(ReadBytes(folder / "linked.png"), bytes);
}

TEST_F(FileBytesTest, AFolderInTheWayIsTheReason)
{
    fs::create_directory(folder / "taken.png");
    const char* reason = Write(folder / "taken.png");
    ASSERT_NE(reason, nullptr);
    EXPECT_STREQ(reason, std::strerror(EISDIR));
    // The failed write must not have removed or replaced the folder.
    EXPECT_TRUE(fs::is_directory(folder / "taken.png"));
    // A missing parent folder is reported too and not created.
    EXPECT_STREQ(Write(folder / "missing" / "x.png"), std::strerror(ENOENT));
}

}  // namespace
