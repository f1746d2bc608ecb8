// Local memory blocks, the system settings and procedure instances.
#pragma once

#include "platform/types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;

// A block or none. The block keeps its place while locked; locks nest.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
void* LocalLock(HLOCAL block);
// Returns nonzero while the block is still locked.
BOOL LocalUnlock(HLOCAL block);
// Returns none on success, the block itself when it could not be freed: an unknown
// block, or one still locked (a fault, which debug builds report and stop at).
HLOCAL LocalFree(HLOCAL block);
// The block's lock count (for tests and assertions).
UINT LocalLockCount(HLOCAL block);

// Global memory blocks: as local ones, but of any size up to 4 GB, and zero-filled only
// when GMEM_ZEROINIT asks for it (so a large block costs memory only where it is written).
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
// The size asked for when the block was made; 0 for no block.
DWORD GlobalSize(HGLOBAL block);

// Section "windows", key "device" is the default printer, "name,driver,port", from
// the system's default CUPS destination. Section "devices" lists the CUPS queues: with
// no key, their names each ending in a zero and the list in another zero; with a
// queue's name, "CUPS,name". Returns the number of characters copied (without the
// list's last zero). GetPrintError tells why a printer setting could not be had.
int16_t GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                         int16_t size);

// A program's own settings file, in the form of WIN.INI: "[section]" lines, then
// "key=value" lines. A relative file name is taken from the user's settings folder
// ($XDG_CONFIG_HOME, else ~/.config), so "loomwright/loomwright.ini" is the program's own.
// Sections and keys are matched without regard to case. Returns the characters copied.
int16_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                int16_t size, const char* fileName);
// The value's leading digits (after an optional "-"), else defaultValue.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// Sets a key, or removes it when value is null, or the whole section when key is null.
// The file and its folder are made when needed; the file is replaced whole, so that it
// is never left half-written. FALSE when it could not be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// Replaces the whole section (made when missing) with the "key=value" lines given, each
// ending in a zero and the list in another, in one write of the file.
BOOL WritePrivateProfileSection(const char* section, const char* keysAndValues, const char* fileName);

// On this platform an instance is the procedure's own address.
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE instance);
void FreeProcInstance(FARPROC procedure);

// The full path of a file name: a relative name is taken from the current folder, and
// "." and ".." parts are resolved by name alone (the file need not exist). Returns the
// length copied without the ending zero, or the buffer size needed when it is too small,
// or 0 when the current folder is unknown. filePart, when given, points at the last part.
DWORD GetFullPathName(const char* fileName, DWORD bufferLength, char* buffer, char** filePart);
// The running program's own file, as a full path; returns the length copied (0: unknown).
int16_t GetModuleFileName(HINSTANCE instance, char* buffer, int16_t size);
