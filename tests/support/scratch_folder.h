// A folder of a test's own under /tmp, removed with everything in it when the test ends:
// its folders' permissions are opened first, so that those a test made read-only go too.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

struct ScratchFolder {
    std::string path;

    // Named /tmp/loomwright-NAME-XXXXXX.
    explicit ScratchFolder(const std::string& name)
    {
        std::string pattern = "/tmp/loomwright-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
        EXPECT_FALSE(path.empty()) << "no scratch folder could be made";
    }
    ~ScratchFolder()
    {
        if (path.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto entry = fs::recursive_directory_iterator(path, ignored); entry != fs::end(entry);
             entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string PathOf(const std::string& name) const { return path + "/" + name; }
};

}  // namespace test_support
