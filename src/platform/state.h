// All of the layer's state in one place: the records of every handle it issues, the
// class registries, the queue, the clipboard, the caches. Each file reads its part
// through platform::state(); no file keeps mutable state of its own.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle_table.h"
#include "platform/internal.h"
#include "platform/menu_model.h"
#include "platform/resources.h"
#include "platform/types.h"

class QMimeData;
class QObject;
struct xcb_connection_t;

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

// The pixels a clipped DrawText sets, kept per text, font, format and rectangle size: the
// fonts draw without antialiasing, so a text is a fixed set of pixels in the text colour,
// and the same text in a rectangle of the same size sets the same pixels (moved with it).
// Labels are drawn on every paint; this spares laying them out and shaping them twice.
struct TextStamp {
    QString text;
    QFont font;
    int flags = 0;
    QSize area;
    QRect bounds;                 // what boundingRect gives, from the area's top-left
    bool exact = false;           // false: the text has other colours; paint it through Qt
    std::vector<PixelRect> runs;  // the text's pixels, from the area's top-left
};

// The libcups functions the print system looked up (print_system.cpp).
struct CupsFunctions;

// ---- The state, by area ---------------------------------------------------------------------
struct WindowState {
    HandleTable<Window> records{0x0100};
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by folded name; never removed
    std::map<std::string, SpecialClass> specialClasses;           // by folded name
    std::set<uint16_t> waitingForPaint;  // windows whose update region may not be empty
    // MDI clients whose children's cover is to be worked out before Qt next paints.
    std::vector<HWND> coverPendingClients;
};

struct GdiState {
    HandleTable<DeviceContext> contexts{0x0100};
    // Stock objects sit below the first created handle (gdi_objects.cpp).
    HandleTable<GdiObject> objects{0x0100};
    std::vector<TextStamp> textStamps;  // at most 64, then started afresh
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

struct InputState {
    HWND capture;  // SetCapture's window, or none
    // The modifiers of the key or mouse message taken last (GetKeyState).
    bool shiftDown = false;
    bool controlDown = false;
    bool altDown = false;
};

class ClipboardData;

// What another program's clipboard offers, learnt once after each change.
struct ForeignClipboard {
    bool known = false;                // targets asked since the last change
    bool silent = false;               // the owner let a request pass the limit: ask no more
    std::vector<std::string> targets;  // what it offers, by X atom name
};

// A window's timer: its Qt timer, and whether its WM_TIMER waits in the queue.
struct TimerRecord {
    std::unique_ptr<QTimer> timer;
    bool posted = false;
};

struct TimerState {
    std::map<std::pair<uint16_t, UINT>, TimerRecord> timers;  // by window and id
};

struct ClipboardState {
    bool open = false;
    HWND opener;                         // the window OpenClipboard was given
    HWND owner;                          // the window that emptied it last: it makes the
                                         // offered forms and is told when they go
    ClipboardData* pending = nullptr;    // what the close hands over; null when nothing was set
    ClipboardData* held = nullptr;       // ours on the system's clipboard; null once replaced
    ClipboardData* rendering = nullptr;  // the data a WM_RENDERFORMAT is filling
    bool watching = false;               // the system clipboard's change signal is connected
    int readsOverX = -1;                 // another program's data comes over X; -1 not known yet
    ForeignClipboard foreign;
    std::vector<HGLOBAL> givenBlocks;      // blocks set, the clipboard's until it is emptied
    std::vector<HGLOBAL> lentBlocks;       // blocks read, freed at the close
    std::vector<std::string> formatNames;  // registered formats, from 0xC000
};

// The layer's own X connection for reading other programs' clipboards (x11_selection.cpp).
struct SelectionState {
    xcb_connection_t* connection = nullptr;
    bool tried = false;  // connecting failed once: no more tries
    uint32_t window = 0;
    uint32_t clipboard = 0;
    uint32_t targets = 0;
    uint32_t incremental = 0;
    uint32_t properties[4] = {};
    size_t nextProperty = 0;
    std::vector<std::pair<std::string, uint32_t>> atoms;  // targets asked for, interned
};

struct PrintSystemState {
    int callsWaiting = 0;
    std::string libraryName;  // the file last loaded
    bool libraryTried = false;
    bool libraryLoaded = false;
    CupsFunctions* cups = nullptr;  // those of the library last loaded; never freed
    // How the last printer operation ended (a PrintAnswer), for GetPrintError.
    int lastAnswer = 0;
    std::string lastWords;
};

struct LoaderState {
    // Qt keeps a reference to the argument count: both stay for the program's life.
    int argumentCount = 0;
    char* arguments[2] = {};
    const ResourceTable* resources = nullptr;  // UseResourceTable
    bool withoutDisplay = false;               // RunWithoutDisplay
};

struct State {
    WindowState windows;
    GdiState gdi;
    MenuState menus;
    CursorState cursors;
    MemoryState memory;
    QueueState queue;
    InputState input;
    TimerState timers;
    ClipboardState clipboard;
    SelectionState selection;
    PrintSystemState printSystem;
    LoaderState loader;
};

// The layer's state, made by the first call, whichever operation makes it (some need no
// application). Like the application object it is never destroyed: its widgets,
// images and fonts are not taken down at exit, after Qt's own globals may have gone.
// Read on every lookup by handle, so the test for "made" is all the call costs.
[[gnu::visibility("hidden")]] extern constinit State* madeState;
[[gnu::cold, gnu::noinline]] State& MakeState();
inline State& state()
{
    State* made = madeState;
    return made ? *made : MakeState();
}

}  // namespace platform
