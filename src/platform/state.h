// The layer's state in one place: the records of every handle it issues, the class
// registries, the queue. Each file reads its part through platform::state().
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/handle_table.h"
#include "platform/internal.h"
#include "platform/menu_model.h"
#include "platform/resources.h"
#include "platform/types.h"

class QObject;

namespace platform {

// ---- Records of the smaller kinds -------------------------------------------------------
// A class the layer implements itself (RegisterSpecialClass).
struct SpecialClass {
    WindowClass windowClass;
    WidgetMaker maker;
};

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

// A local or global memory block; every local block starts zero-filled.
struct MemoryBlock {
    std::unique_ptr<uint8_t[]> bytes;
    DWORD size = 0;
    UINT lockCount = 0;
};

// ---- The state, by area ---------------------------------------------------------------------
struct WindowState {
    HandleTable<Window> records{0x0100};
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by folded name; never removed
    std::map<std::string, SpecialClass> specialClasses;           // by folded name
    MenuBarBuilder menuBarBuilder = nullptr;
    std::set<uint16_t> waitingForPaint;  // windows whose update region may not be empty
};

struct GdiState {
    HandleTable<DeviceContext> contexts{0x0100};
    // Stock objects sit below the first created handle (gdi_objects.cpp).
    HandleTable<GdiObject> objects{0x0100};
};

struct MenuState {
    HandleTable<MenuRecord> records{1};             // never freed
    std::map<uint16_t, HMENU> systemMenus;          // window -> its system menu
    HandleTable<AcceleratorTable> accelerators{1};  // never freed
};

struct CursorState {
    HandleTable<QIcon> icons{0x0100};         // one per icon resource, never freed
    std::map<int, uint16_t> iconsByResource;  // resource id -> icon handle
    HCURSOR cursor = HCURSOR(1);              // the one SetCursor set last: the arrow at first
    bool waitShown = false;                   // the hourglass overrides Qt's cursor
};

struct MemoryState {
    HandleTable<MemoryBlock> local{0x0100};
    HandleTable<MemoryBlock> global{0x0100};
};

struct QueueState {
    std::deque<MSG> posted;
    bool quitPending = false;
    int16_t quitCode = 0;
    int lastQuitCode = -1;     // the WM_QUIT code GetMessage or PeekMessage took last; -1 none
    QObject* pump = nullptr;   // made with the application, never deleted
    bool pumpPosted = false;   // a pump event is on its way
    bool trimPending = false;  // hand freed memory back after the next deferred deletes
    int trims = 0;             // how often it was handed back
    QElapsedTimer startTime;   // GetTickCount counts from its start
};

struct State {
    WindowState windows;
    GdiState gdi;
    MenuState menus;
    CursorState cursors;
    MemoryState memory;
    QueueState queue;
};

// The layer's state, made on first use (static initialisers may register classes before
// main runs). Like the application object it is never destroyed: its widgets, images and
// fonts are not taken down at exit, after Qt's own globals may have gone.
inline State& state()
{
    static State* const made = new State;
    return *made;
}

}  // namespace platform
