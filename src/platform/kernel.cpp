// Local memory blocks with 16-bit handles and nesting locks, and procedure instances.
#include "platform/kernel.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "platform/test_seam.h"

namespace {

// size keeps the count the caller asked for, so it can be 0 while bytes still holds one byte.
struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    UINT size = 0;
    UINT lockCount = 0;
};

// Being local to the function, the map is built on first use, so a call made during static
// initialisation in another file still finds it ready.
std::map<uint16_t, Block>& Blocks()
{
    static std::map<uint16_t, Block> blocks;
    return blocks;
}

}  // namespace

HLOCAL LocalAlloc(UINT, UINT bytes)
{
    if (platform::testHooks && platform::testHooks->failAllocation && platform::testHooks->failAllocation())
        return HLOCAL();
    auto& blocks = Blocks();
    // Handles run from 0x0100 to 0xFFFF, which is 0xFF00 values. With all of them taken, the
    // search below would never end.
    if (blocks.size() >= 0xFF00) return HLOCAL();
    // Counts on from the last handle, so a freed number is not given out again until the counter
    // has passed 0xFFFF, wrapped to 0 and been moved up to 0x0100.
    static uint16_t next = 0x0100;
    while (next < 0x0100 || blocks.count(next)) ++next;
    // Every block starts zero-filled, whether or not LMEM_ZEROINIT asked for it.
    Block block;
    // A request for 0 bytes gets one, so that locking the block yields a real pointer and not the
    // null that means an unknown handle.
    block.bytes.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    if (!block.bytes) return HLOCAL();
    block.size = bytes;
    uint16_t handle = next++;
    blocks[handle] = std::move(block);
    return HLOCAL(handle);
}

void* LocalLock(HLOCAL handle)
{
    auto found = Blocks().find(handle.value);
    if (found == Blocks().end()) return nullptr;
    ++found->second.lockCount;
    return found->second.bytes.get();
}

BOOL LocalUnlock(HLOCAL handle)
{
    auto found = Blocks().find(handle.value);
    if (found == Blocks().end()) return FALSE;
    // Stopping at 0 keeps an extra unlock from wrapping the unsigned count. After two locks, the
    // first unlock returns TRUE (2 to 1) and the second FALSE (1 to 0).
    if (found->second.lockCount > 0) --found->second.lockCount;
    return found->second.lockCount > 0 ? TRUE : FALSE;
}

HLOCAL LocalFree(HLOCAL handle)
{
    auto found = Blocks().find(handle.value);
    if (found == Blocks().end()) return handle;
    // A locked block is in use by a caller further up: freeing it would leave that caller
    // writing freed memory. Debug builds stop at the fault; others keep the block.
    if (found->second.lockCount > 0) {
#ifndef NDEBUG
        std::fprintf(stderr, "LocalFree: block %#x is still locked (%u locks)\n", handle.value,
                     found->second.lockCount);
        std::fflush(stderr);
        std::abort();
#endif
        return handle;
    }
    Blocks().erase(found);
    return HLOCAL();
}

UINT LocalLockCount(HLOCAL handle)
{
    auto found = Blocks().find(handle.value);
    return found == Blocks().end() ? 0 : found->second.lockCount;
}

namespace {

struct GlobalBlock {
    std::unique_ptr<uint8_t[]> bytes;
    DWORD size = 0;
    UINT lockCount = 0;
};

// A map apart from the local one: both number from 0x0100, so the same value can name a local and
// a global block at once.
std::map<uint16_t, GlobalBlock>& GlobalBlocks()
{
    static std::map<uint16_t, GlobalBlock> blocks;
    return blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    auto& blocks = GlobalBlocks();
    if (blocks.size() >= 0xFF00) return HGLOBAL();
    static uint16_t next = 0x0100;
    while (next < 0x0100 || blocks.count(next)) ++next;
    GlobalBlock block;
    const size_t size = bytes ? bytes : 1;
    // The trailing () is what zero-fills. Without the flag the contents are indeterminate until
    // written.
    block.bytes.reset((flags & GMEM_ZEROINIT) ? new (std::nothrow) uint8_t[size]()
                                              : new (std::nothrow) uint8_t[size]);
    if (!block.bytes) return HGLOBAL();
    block.size = bytes;
    const uint16_t handle = next++;
    blocks[handle] = std::move(block);
    return HGLOBAL(handle);
}

void* GlobalLock(HGLOBAL handle)
{
    auto found = GlobalBlocks().find(handle.value);
    if (found == GlobalBlocks().end()) return nullptr;
    ++found->second.lockCount;
    return found->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    auto found = GlobalBlocks().find(handle.value);
    if (found == GlobalBlocks().end()) return FALSE;
    if (found->second.lockCount > 0) --found->second.lockCount;
    return found->second.lockCount > 0 ? TRUE : FALSE;
}

// Unlike LocalFree, this does not consult the lock count: pointers from GlobalLock end with the
// block.
HGLOBAL GlobalFree(HGLOBAL handle)
{
    auto found = GlobalBlocks().find(handle.value);
    if (found == GlobalBlocks().end()) return handle;
    GlobalBlocks().erase(found);
    return HGLOBAL();
}

// A result of 0 can also mean a block that was allocated with 0 bytes.
DWORD GlobalSize(HGLOBAL handle)
{
    auto found = GlobalBlocks().find(handle.value);
    return found == GlobalBlocks().end() ? 0 : found->second.size;
}

FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE)
{
    return procedure;
}
void FreeProcInstance(FARPROC) {}

DWORD GetFullPathName(const char* fileName, DWORD bufferLength, char* buffer, char** filePart)
{
    std::string whole;
    if (fileName[0] != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder)) return 0;
        whole = folder;
        whole += '/';
    }
    whole += fileName;

    // Rebuilt part by part: empty and "." parts go, ".." takes the part before it away.
    std::string path;
    size_t start = 0;
    // start may equal the length, as after a trailing slash; that last part is empty and is
    // dropped.
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (part == "..") {
            // For "/a/b/../c", path is "/a/b" at the "..", is cut to "/a", then grows to "/a/c".
            // At the root there is no slash to find and path stays empty, so "/../x" gives "/x".
            const size_t slash = path.rfind('/');
            path.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            path += '/';
            path += part;
        }
        start = end + 1;
    }
    if (path.empty()) path = "/";

    // "/a/c" needs 5 bytes: a bufferLength of 4 returns 5 and writes nothing, while 5 copies it
    // and returns 4.
    if (path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    // path always holds a slash here. For "/" alone, filePart points at the ending zero.
    if (filePart) *filePart = buffer + path.rfind('/') + 1;
    return static_cast<DWORD>(path.size());
}

int16_t GetModuleFileName(HINSTANCE, char* buffer, int16_t size)
{
    if (size <= 0) return 0;
    // readlink adds no ending zero and cuts a long path silently, so one byte is held back for the
    // terminator.
    const ssize_t length = readlink("/proc/self/exe", buffer, static_cast<size_t>(size - 1));
    if (length <= 0) return 0;
    buffer[length] = '\0';
    return static_cast<int16_t>(length);
}
