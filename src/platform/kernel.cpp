// Local and global memory blocks with 16-bit handles and nesting locks, procedure
// instances, and the program's paths.
#include "platform/kernel.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/state.h"
#include "platform/test_seam.h"

using platform::HandleTable;
using platform::MemoryBlock;

namespace {

HandleTable<MemoryBlock>& LocalBlocks()
{
    return platform::state().memory.local;
}

HandleTable<MemoryBlock>& GlobalBlocks()
{
    return platform::state().memory.global;
}

// Local and global blocks lock and unlock alike.
void* LockBlock(HandleTable<MemoryBlock>& blocks, uint16_t handle)
{
    MemoryBlock* block = blocks.find(handle);
    if (!block) return nullptr;
    ++block->lockCount;
    return block->bytes.get();
}

BOOL UnlockBlock(HandleTable<MemoryBlock>& blocks, uint16_t handle)
{
    MemoryBlock* block = blocks.find(handle);
    if (!block) return FALSE;
    if (block->lockCount > 0) --block->lockCount;
    return block->lockCount > 0 ? TRUE : FALSE;
}

}  // namespace

HLOCAL LocalAlloc(UINT, UINT bytes)
{
    if (platform::testHooks && platform::testHooks->failAllocation && platform::testHooks->failAllocation())
        return HLOCAL();
    // Every block starts zero-filled, whether or not LMEM_ZEROINIT asked for it.
    auto block = std::make_unique<MemoryBlock>();
    block->bytes.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
    if (!block->bytes) return HLOCAL();
    block->size = bytes;
    return HLOCAL(LocalBlocks().issue(std::move(block)));
}

void* LocalLock(HLOCAL handle)
{
    return LockBlock(LocalBlocks(), handle.value);
}

BOOL LocalUnlock(HLOCAL handle)
{
    return UnlockBlock(LocalBlocks(), handle.value);
}

HLOCAL LocalFree(HLOCAL handle)
{
    MemoryBlock* block = LocalBlocks().find(handle.value);
    if (!block) return handle;
    // A locked block is in use by a caller further up: freeing it would leave that caller
    // writing freed memory. Debug builds stop at the fault; others keep the block.
    if (block->lockCount > 0) {
#ifndef NDEBUG
        std::fprintf(stderr, "LocalFree: block %#x is still locked (%u locks)\n", handle.value,
                     block->lockCount);
        std::fflush(stderr);
        std::abort();
#endif
        return handle;
    }
    LocalBlocks().erase(handle.value);
    return HLOCAL();
}

UINT LocalLockCount(HLOCAL handle)
{
    const MemoryBlock* block = LocalBlocks().find(handle.value);
    return block ? block->lockCount : 0;
}

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    auto block = std::make_unique<MemoryBlock>();
    const size_t size = bytes ? bytes : 1;
    block->bytes.reset((flags & GMEM_ZEROINIT) ? new (std::nothrow) uint8_t[size]()
                                               : new (std::nothrow) uint8_t[size]);
    if (!block->bytes) return HGLOBAL();
    block->size = bytes;
    return HGLOBAL(GlobalBlocks().issue(std::move(block)));
}

void* GlobalLock(HGLOBAL handle)
{
    return LockBlock(GlobalBlocks(), handle.value);
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    return UnlockBlock(GlobalBlocks(), handle.value);
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (!GlobalBlocks().find(handle.value)) return handle;
    GlobalBlocks().erase(handle.value);
    return HGLOBAL();
}

DWORD GlobalSize(HGLOBAL handle)
{
    const MemoryBlock* block = GlobalBlocks().find(handle.value);
    return block ? block->size : 0;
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
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (part == "..") {
            const size_t slash = path.rfind('/');
            path.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            path += '/';
            path += part;
        }
        start = end + 1;
    }
    if (path.empty()) path.push_back('/');  // the root

    if (path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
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
