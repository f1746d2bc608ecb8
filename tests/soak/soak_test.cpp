// A seeded soak of the real program through its real event path: clicks, menu commands
// and accelerator keys on about ten open drafts, with scripted answers to every question
// and dialog they raise, saves, reverts, opens, closes and prints in a temporary folder.
// After every action the program's loop runs until idle, and every open draft must hold
// values inside its ranges, a pattern that a fresh drawdown agrees with while automatic
// redraw is on, and the program must still dispatch a posted message.
//
// LOOM_SOAK_SEED picks the sequence, LOOM_SOAK_ACTIONS its length; a failure names both
// and the action, so the run can be repeated up to that action.
#include <QtCore/qnamespace.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "print/clipboard_commands.h"
#include "model/undo_history.h"
#include "platform/kernel.h"
#include "print/printing.h"
#include "shell/shell_fixture.h"

using shell_test::ShellTest;
using testing_hooks::DialogAnswer;
using testing_hooks::DialogKind;

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr uint64_t DEFAULT_SEED = 20250611;
// Under the sanitizers (a Debug build) an action costs about five times as much.
#if defined(__SANITIZE_ADDRESS__)
#define LOOM_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOM_SOAK_SANITIZED 1
#endif
#endif
#ifdef LOOM_SOAK_SANITIZED
constexpr long DEFAULT_ACTIONS = 30000;
#else
constexpr long DEFAULT_ACTIONS = 100000;
#endif
constexpr int FEWEST_DRAFTS = 6;   // fewer than this open: open new ones
constexpr int MOST_DRAFTS = 10;    // up to this many
constexpr int SAVE_NAMES = 16;     // files the soak saves to, in its temporary folder
constexpr int WATCHDOG_MS = 3000;  // a dialog nobody answers is closed after this

// ---- The screen layout, from its formulas -------------------------------------------

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Box ThreadingCell(int heddle, int shaft)
{
    return {15 + 12 * heddle, 20 + 12 * shaft, 28 + 12 * heddle, 33 + 12 * shaft};
}
Box TieUpCell(int pedal, int shaft)
{
    return {456 + 12 * pedal, 20 + 12 * shaft, 469 + 12 * pedal, 33 + 12 * shaft};
}
Box PedallingCell(int pedal, int row)
{
    return {456 + 12 * pedal, 125 + 12 * row, 469 + 12 * pedal, 138 + 12 * row};
}
Box PatternCell(int heddle, int row)
{
    return {14 + 12 * heddle, 124 + 12 * row, 28 + 12 * heddle, 138 + 12 * row};
}
Box ColourBoxAt(int swatch)
{
    return {567, 125 + 24 * swatch, 592, 150 + 24 * swatch};
}
constexpr Box CURRENT_COLOUR_BOX{561, 20, 597, 117};
// The colour marker beside a colour box.
Box MarkerFor(int swatch)
{
    const Box box = ColourBoxAt(swatch);
    return {box.right + 5, box.top + 12, box.right + 15, box.top + 17};
}
// The whole picture ends here; a client area smaller than this hides part of it.
constexpr int PICTURE_RIGHT = 608;
constexpr int PICTURE_BOTTOM = 368;

enum class Area { Threading, Pedalling, TieUp, ColourBox, Pattern, CurrentColour, Nothing };

struct Hit {
    Area area = Area::Nothing;
    int column = 0;  // heddle, pedal or swatch
    int row = 0;     // shaft or row
};

// What a button press at (x, y) hits: the tables in the order the program tests them,
// so a point shared by two cells belongs to the lower index.
Hit HitTest(int x, int y)
{
    for (int h = 0; h < HEDDLES; ++h)
        for (int s = 0; s < SHAFTS; ++s)
            if (ThreadingCell(h, s).Holds(x, y)) return {Area::Threading, h, s};
    for (int p = 0; p < PEDALS; ++p)
        for (int r = 0; r < ROWS; ++r)
            if (PedallingCell(p, r).Holds(x, y)) return {Area::Pedalling, p, r};
    for (int p = 0; p < PEDALS; ++p)
        for (int s = 0; s < SHAFTS; ++s)
            if (TieUpCell(p, s).Holds(x, y)) return {Area::TieUp, p, s};
    for (int i = 0; i < SWATCHES; ++i)
        if (ColourBoxAt(i).Holds(x, y)) return {Area::ColourBox, i, 0};
    for (int h = 0; h < HEDDLES; ++h)
        for (int r = 0; r < ROWS; ++r)
            if (PatternCell(h, r).Holds(x, y)) return {Area::Pattern, h, r};
    if (CURRENT_COLOUR_BOX.Holds(x, y)) return {Area::CurrentColour, 0, 0};
    return {};
}

// ---- The drawdown, from its rule ------------------------------------------------------

int16_t ReferenceCell(const WeavingData& d, int h, int r)
{
    if (d.pedal[r] == -1 || d.shaft[h] == -1) return COLOUR_EMPTY;
    bool raised = d.connected[d.pedal[r]][d.shaft[h]] != 0;
    if (d.inverse) raised = !raised;
    return raised ? d.threadColour[h] : d.rowColour[r];
}

// ---- What a pattern file keeps of a draft ---------------------------------------------

struct Content {
    int16_t shaft[HEDDLES];
    int16_t threadColour[HEDDLES];
    int16_t pedal[ROWS];
    int16_t rowColour[ROWS];
    int16_t connected[PEDALS][SHAFTS];
    int16_t palette[SWATCHES][3];
    int32_t inverse;
};

Content ContentOf(const WeavingData& d)
{
    Content c{};
    std::memcpy(c.shaft, d.shaft, sizeof c.shaft);
    std::memcpy(c.threadColour, d.threadColour, sizeof c.threadColour);
    std::memcpy(c.pedal, d.pedal, sizeof c.pedal);
    std::memcpy(c.rowColour, d.rowColour, sizeof c.rowColour);
    std::memcpy(c.connected, d.connected, sizeof c.connected);
    std::memcpy(c.palette, d.palette, sizeof c.palette);
    c.inverse = d.inverse;
    return c;
}

bool SameContent(const Content& a, const Content& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// What Undo restores: the content without the reverse side, which is a view setting.
Content BodyOf(const WeavingData& d)
{
    Content c = ContentOf(d);
    c.inverse = 0;
    return c;
}

// The first field in which two drafts' contents differ, as "field: a, not b".
std::string Difference(const Content& a, const Content& b)
{
    char text[160] = "";
    auto compare = [&](const char* field, const int16_t* x, const int16_t* y, int count) {
        for (int i = 0; i < count && !*text; ++i)
            if (x[i] != y[i]) std::snprintf(text, sizeof text, "%s[%d] is %d, not %d", field, i, x[i], y[i]);
    };
    compare("shaft", a.shaft, b.shaft, HEDDLES);
    compare("threadColour", a.threadColour, b.threadColour, HEDDLES);
    compare("pedal", a.pedal, b.pedal, ROWS);
    compare("rowColour", a.rowColour, b.rowColour, ROWS);
    compare("connected", &a.connected[0][0], &b.connected[0][0], PEDALS * SHAFTS);
    compare("palette", &a.palette[0][0], &b.palette[0][0], SWATCHES * 3);
    if (!*text && a.inverse != b.inverse)
        std::snprintf(text, sizeof text, "inverse is %d, not %d", a.inverse, b.inverse);
    return text;
}

// ---- The checks on every open draft ----------------------------------------------------

bool Flag(int32_t value)
{
    return value == 0 || value == 1;
}

std::string Problem(const char* format, int a = 0, int b = 0, int c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The first value of the record outside what the record allows, or "".
std::string CheckRecord(const WeavingData& d)
{
    for (int h = 0; h < HEDDLES; ++h) {
        if (d.shaft[h] < -1 || d.shaft[h] >= SHAFTS) return Problem("shaft[%d] is %d", h, d.shaft[h]);
        if (d.threadColour[h] < 0 || d.threadColour[h] >= SWATCHES)
            return Problem("threadColour[%d] is %d", h, d.threadColour[h]);
    }
    for (int r = 0; r < ROWS; ++r) {
        if (d.pedal[r] < -1 || d.pedal[r] >= PEDALS) return Problem("pedal[%d] is %d", r, d.pedal[r]);
        if (d.rowColour[r] < 0 || d.rowColour[r] >= SWATCHES)
            return Problem("rowColour[%d] is %d", r, d.rowColour[r]);
    }
    for (int p = 0; p < PEDALS; ++p)
        for (int s = 0; s < SHAFTS; ++s)
            if (!Flag(d.connected[p][s])) return Problem("connected[%d][%d] is %d", p, s, d.connected[p][s]);
    for (int h = 0; h < HEDDLES; ++h)
        for (int r = 0; r < ROWS; ++r) {
            const int16_t cell = d.pattern[h][r];
            if ((cell < 0 || cell >= SWATCHES) && cell != COLOUR_EMPTY)
                return Problem("pattern[%d][%d] is %d", h, r, cell);
        }
    if (d.currentColour < 0 || d.currentColour >= SWATCHES)
        return Problem("currentColour is %d", d.currentColour);
    for (int i = 0; i < SWATCHES; ++i)
        for (int c = 0; c < 3; ++c)
            if (d.palette[i][c] < 0 || d.palette[i][c] > 255)
                return Problem("palette[%d][%d] is %d", i, c, d.palette[i][c]);
    static const int16_t FIXED[4][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            if (d.palette[COLOUR_WHITE + i][c] != FIXED[i][c])
                return Problem("palette[%d][%d] is %d", COLOUR_WHITE + i, c, d.palette[COLOUR_WHITE + i][c]);
    if (!Flag(d.haveFileName)) return Problem("haveFileName is %d", d.haveFileName);
    if (!Flag(d.changed)) return Problem("changed is %d", d.changed);
    if (!Flag(d.markerShown)) return Problem("markerShown is %d", d.markerShown);
    if (!Flag(d.inverse)) return Problem("inverse is %d", d.inverse);
    if (!Flag(d.autoRedraw)) return Problem("autoRedraw is %d", d.autoRedraw);
    if (!Flag(d.labelParts)) return Problem("labelParts is %d", d.labelParts);
    if (!std::memchr(d.fileName, 0, FILE_NAME_SIZE)) return "fileName is not terminated";
    if (d.markerShown) {
        bool atABox = false;
        for (int i = 0; i < SWATCHES; ++i) {
            const Box m = MarkerFor(i);
            atABox |= d.markerRect.left == m.left && d.markerRect.top == m.top &&
                      d.markerRect.right == m.right && d.markerRect.bottom == m.bottom;
        }
        if (!atABox)
            return Problem("the marker is shown at (%d, %d), beside no colour box", d.markerRect.left,
                           d.markerRect.top);
    }
    if (d.autoRedraw)
        for (int h = 0; h < HEDDLES; ++h)
            for (int r = 0; r < ROWS; ++r)
                if (d.pattern[h][r] != ReferenceCell(d, h, r))
                    return Problem("automatic redraw is on, but pattern[%d][%d] is %d", h, r,
                                   d.pattern[h][r]) +
                           Problem(" where the drawdown gives %d", ReferenceCell(d, h, r));
    if (d.haveFileName && access(d.fileName, R_OK) != 0)
        return std::string("the draft's file ") + d.fileName + " does not exist";
    return "";
}

// ---- Windows --------------------------------------------------------------------------

BOOL CollectDraft(HWND window, LPARAM list)
{
    if (GetParent(window) == clientWindow && !GetWindow(window, GW_OWNER))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The open drafts in the order in which Close all visits them (front first).
std::vector<HWND> OpenDrafts()
{
    std::vector<HWND> drafts;
    if (IsWindow(clientWindow))
        EnumChildWindows(clientWindow, CollectDraft, reinterpret_cast<LPARAM>(&drafts));
    return drafts;
}

HWND Active()
{
    if (!IsWindow(clientWindow)) return HWND();
    HWND active = HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    return IsWindow(active) ? active : HWND();
}

WeavingData Record(HWND window)
{
    WeavingData copy{};
    WeavingData* data = LockDraft(window);
    if (data) copy = *data;
    UnlockDraft(window);
    return copy;
}

// The part of the active draft's client area that a click reaches: inside the MDI
// client's viewport (a cascade may push a draft partly out of it) and under no other
// window. Empty when no draft is active.
QRegion ReachableClientArea()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            if (QMdiSubWindow* sub = area->currentSubWindow(); sub && sub->widget())
                return sub->widget()->visibleRegion();
    }
    return QRegion();
}

// The captions of top-level windows shown besides the frame: dialogs left open.
std::string WindowsLeftOpen()
{
    std::string left;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->findChildren<QMdiArea*>().isEmpty()) continue;
        left += " \"" + top->windowTitle().toStdString() + "\"";
    }
    return left;
}

// A hidden window of the soak's own: a message posted to it is counted when dispatched,
// which shows that the program's loop still runs.
constexpr UINT PROBE_MESSAGE = WM_USER + 77;
long probesDispatched = 0;
long probesPosted = 0;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PROBE_MESSAGE) {
        ++probesDispatched;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeProbe()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS probeClass{};
        probeClass.lpfnWndProc = ProbeProc;
        probeClass.hInstance = HINSTANCE(1);
        probeClass.lpszClassName = "LmwSoakProbe";
        registered = RegisterClass(&probeClass);
    }
    return CreateWindow("LmwSoakProbe", "probe", WS_OVERLAPPED, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(1),
                        nullptr);
}

// ---- Crash reports --------------------------------------------------------------------

// What the soak is doing, for a crash that ends the test program before gtest reports.
char currentAction[768] = "";

void WriteCurrentAction()
{
    const char prefix[] = "\nSoak was at: ";
    ssize_t ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, currentAction, std::strlen(currentAction));
    ignored = write(2, "\n", 1);
    (void)ignored;
}

void OnFatalSignal(int signal)
{
    WriteCurrentAction();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

const char* CommandName(UINT id)
{
    if (id >= FIRST_CHILD_ID && id < IDM_UNDO) return "window list";
    switch (id) {
        case IDM_SAVE:
            return "Save";
        case IDM_SAVE_AS:
            return "Save as";
        case IDM_REVERT:
            return "Revert";
        case IDM_PRINT:
            return "Print";
        case IDM_EXIT:
            return "Exit";
        case IDM_DUPLICATE_THREADING:
            return "Duplicate threading";
        case IDM_DUPLICATE_PEDALLING:
            return "Duplicate pedalling";
        case IDM_CLEAR_THREADING:
            return "Clear threading";
        case IDM_CLEAR_TIEUP:
            return "Clear tie-up";
        case IDM_CLEAR_PEDALLING:
            return "Clear pedalling";
        case IDM_AUTO_REDRAW:
            return "Automatic redraw";
        case IDM_REDRAW_NOW:
            return "Redraw now";
        case IDM_LABEL_PARTS:
            return "Label parts";
        case IDM_NEW:
            return "New";
        case IDM_OPEN:
            return "Open";
        case IDM_CLOSE:
            return "Close";
        case IDM_REVERSE_SIDE:
            return "Show reverse side";
        case IDM_ABOUT:
            return "About";
        case IDM_DITHER:
            return "Dither colours";
        case IDM_CLOSE_ALL:
            return "Close all";
        case IDM_TILE:
            return "Tile";
        case IDM_CASCADE:
            return "Cascade";
        case IDM_ARRANGE_ICONS:
            return "Arrange icons";
        case IDM_UNDO:
            return "Undo";
        case IDM_REDO:
            return "Redo";
        case IDM_CUT:
            return "Cut";
        case IDM_COPY:
            return "Copy";
        case IDM_PASTE:
            return "Paste";
        default:
            return (id >= IDM_HELP_GENERAL && id <= IDM_HELP_COLOURS) ||
                           (id >= IDM_HELP_BLANK && id <= IDM_HELP_PEDAL_ERROR)
                       ? "help"
                       : "other";
    }
}

// ---- Random choices -------------------------------------------------------------------

class Chooser {
public:
    explicit Chooser(uint64_t seed) : engine_(seed) {}
    // 0 .. count - 1
    int Below(int count)
    {
        return count <= 1 ? 0 : static_cast<int>(engine_() % static_cast<uint64_t>(count));
    }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    const T& Weighted(const std::vector<T>& entries)
    {
        int total = 0;
        for (const T& e : entries) total += e.weight;
        int pick = Below(total);
        for (const T& e : entries) {
            if (pick < e.weight) return e;
            pick -= e.weight;
        }
        return entries.back();
    }

private:
    std::mt19937_64 engine_;
};

long EnvironmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 0);
    return end && *end == '\0' ? static_cast<long>(value) : fallback;
}

}  // namespace

// ---- The soak -------------------------------------------------------------------------

class Soak : public ShellTest {
protected:
    // One action: the answers it needs, the hands, and what must hold afterwards.
    struct Step {
        std::string name;
        std::string kind;  // for the summary of the mix
        std::vector<DialogAnswer> answers;
        std::function<void()> act;
        std::function<std::string()> expect;  // after the loop is idle: "" or the fault
        int expectedDrafts = -1;              // -1: any number
        bool expectQuit = false;
        int printingDialogs = 0;
        bool lastAnswerOptional = false;  // the last answer is for a question that may not come
    };

    enum class Via { Menu, Key };

    struct CommandChoice {
        UINT id;
        int weight;
    };
    struct KeyChoice {
        const char* name;
        int key;
        int modifiers;
        UINT command;  // what the key stands for; 0 for Ctrl+F6
        int weight;
    };
    struct AreaChoice {
        Area area;
        int weight;
    };

    std::filesystem::path folder;
    std::string printPath;
    HWND probe{};
    uint64_t seed = DEFAULT_SEED;
    Chooser* chooser = nullptr;
    std::map<std::string, Content> savedFiles;  // what each file last had written to it
    // How often each file was written, and which of those writes each draft last read or
    // wrote: a draft whose file was written since by another is asked before Save.
    std::map<std::string, long> fileVersions;
    std::map<uint16_t, std::pair<std::string, long>> draftStamps;
    std::vector<HWND> creationOrder;  // the window list's order
    HWND heldDraft{};                 // a button pressed there is not yet released
    bool buttonHeld = false;
    // A release away from its press drags over the cells between: what that changes
    // joins the undo step the press made (pressStepAt, or none).
    HWND releasedDraft{};
    HWND pressedDraft{};  // the press of the action just run
    size_t pressStepAt = 0;
    bool pressMadeStep = false;
    struct Tally {
        long count = 0;
        double seconds = 0;
    };
    std::map<std::string, Tally> mix;  // how often each kind of action ran, and how long it took
    long restarts = 0;

    // Each draft's undo history as the soak sees it: the contents its steps reached, and
    // the content it was last saved or read with. Not known once several steps may have
    // been made in one action the soak cannot follow (work queued behind a print job).
    struct History {
        std::vector<Content> states;
        size_t at = 0;
        bool known = true;
        bool haveClean = false;
        Content clean{};
    };
    std::map<uint16_t, History> histories;
    std::map<uint16_t, History> madeByPaste;  // the history a paste gives the draft it opens
    enum class Clip { Empty, Draft, Junk } clip = Clip::Empty;
    Content clipContent{};

    static void EmptyTheClipboard()
    {
        if (OpenClipboard(HWND())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // After each action: a draft's content that differs from its present state is a new
    // step; a draft not marked changed is as saved.
    void TrackHistories()
    {
        const std::vector<HWND> drafts = OpenDrafts();
        std::erase_if(histories, [&](const auto& entry) {
            return std::find(drafts.begin(), drafts.end(), HWND(entry.first)) == drafts.end();
        });
        for (HWND draft : drafts) {
            const WeavingData d = Record(draft);
            auto found = histories.find(draft.value);
            if (found == histories.end()) {
                History fresh;
                auto pasted = madeByPaste.find(draft.value);
                if (pasted != madeByPaste.end()) {
                    fresh = pasted->second;
                } else {
                    fresh.states = {BodyOf(d)};
                }
                found = histories.emplace(draft.value, fresh).first;
            }
            History& h = found->second;
            const size_t before = h.at;
            if (!h.known) {
                h.states = {BodyOf(d)};
                h.at = 0;
            } else if (draft == releasedDraft && pressMadeStep && h.at == pressStepAt &&
                       !SameContent(BodyOf(d), h.states[h.at])) {
                h.states[h.at] = BodyOf(d);
            } else if (!SameContent(BodyOf(d), h.states[h.at])) {
                h.states.resize(h.at + 1);
                h.states.push_back(BodyOf(d));
                if (h.states.size() > UNDO_STEPS + 1) h.states.erase(h.states.begin());
                h.at = h.states.size() - 1;
            }
            if (!d.changed) {
                h.haveClean = true;
                h.clean = ContentOf(d);
            }
            if (draft == pressedDraft && h.known) {
                pressMadeStep = h.at != before;
                pressStepAt = h.at;
            }
        }
        madeByPaste.clear();
        releasedDraft = HWND();
        pressedDraft = HWND();
    }

    // Undo or Redo of the active draft: the content one step away, and `changed` clear
    // exactly when the draft is then as saved.
    void ExpectStep(Step& step, HWND active, int offset)
    {
        auto found = histories.find(active.value);
        if (found == histories.end() || !found->second.known) return;
        step.expect = [this, active, offset]() {
            History& h = histories[active.value];
            h.at = static_cast<size_t>(static_cast<long>(h.at) + offset);
            const WeavingData a = Record(active);
            if (!SameContent(BodyOf(a), h.states[h.at]))
                return std::string(offset < 0 ? "after Undo" : "after Redo") +
                       " the draft is not as it was: " + Difference(BodyOf(a), h.states[h.at]);
            const bool clean = h.haveClean && SameContent(ContentOf(a), h.clean);
            if (a.changed != (clean ? 0 : 1)) return Problem("after a step changed is %d", a.changed);
            return std::string();
        };
    }

    void ExpectCopy(Step& step, HWND active, const WeavingData& d)
    {
        const Content content = ContentOf(d);
        step.expect = [this, active, d, content]() {
            const WeavingData a = Record(active);
            if (std::memcmp(&d, &a, sizeof d) != 0) return std::string("Copy changed the draft");
            if (!IsClipboardFormatAvailable(DraftClipboardFormat()))
                return std::string("Copy left no draft on the clipboard");
            clip = Clip::Draft;
            clipContent = content;
            return std::string();
        };
    }

    void ExpectPaste(Step& step, HWND active, const WeavingData& d, int drafts)
    {
        if (clip == Clip::Junk) {
            step.answers.push_back(BoxAnswer(IDOK));
            step.expectedDrafts = drafts;
            const Content before = ContentOf(d);
            step.expect = [active, before]() {
                if (active && !SameContent(ContentOf(Record(active)), before))
                    return std::string("a paste of no draft changed the draft");
                return std::string();
            };
            return;
        }
        const Content pasted = clipContent;
        if (!active) {
            step.expectedDrafts = drafts + 1;
            step.expect = [this, pasted]() {
                const HWND made = Active();
                if (!made) return std::string("Paste with no draft opened none");
                const WeavingData a = Record(made);
                Content body = pasted;
                body.inverse = 0;
                if (!SameContent(BodyOf(a), body))
                    return "the pasted draft differs: " + Difference(BodyOf(a), body);
                WeavingData empty{};
                ResetDraft(HWND(), &empty, 0);
                History h;
                h.states = {BodyOf(empty), body};
                h.at = 1;
                h.haveClean = true;
                h.clean = ContentOf(empty);
                madeByPaste[made.value] = h;
                return std::string();
            };
            return;
        }
        step.expectedDrafts = drafts;
        const int16_t oldChanged = d.changed;
        const int32_t inverse = d.inverse;
        const std::string name = d.fileName;
        const bool differs = !SameContent(BodyOf(d), [&] {
            Content body = pasted;
            body.inverse = 0;
            return body;
        }());
        step.expect = [active, pasted, oldChanged, inverse, name, differs]() {
            const WeavingData a = Record(active);
            Content body = pasted;
            body.inverse = 0;
            if (!SameContent(BodyOf(a), body))
                return "the pasted draft differs: " + Difference(BodyOf(a), body);
            if (a.inverse != inverse || name != a.fileName)
                return std::string("Paste changed the view or the name");
            if (a.changed != (differs ? 1 : oldChanged))
                return Problem("after Paste changed is %d", a.changed);
            return std::string();
        };
    }

    // Text that is no draft, or nothing, on the clipboard.
    Step ClipboardStep()
    {
        Step step;
        step.expectedDrafts = static_cast<int>(OpenDrafts().size());
        const bool junk = chooser->Chance(60);
        step.name = junk ? "put junk text on the clipboard" : "empty the clipboard";
        step.kind = step.name;
        step.act = [this, junk]() {
            if (!OpenClipboard(HWND())) return;
            EmptyClipboard();
            if (junk) {
                static const char TEXT[] = "two warps and a weft\r\n*  not a draft\r\n";
                const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof TEXT);
                std::memcpy(GlobalLock(block), TEXT, sizeof TEXT);
                GlobalUnlock(block);
                SetClipboardData(CF_TEXT, block);
            }
            CloseClipboard();
            clip = junk ? Clip::Junk : Clip::Empty;
        };
        return step;
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        char pattern[] = "/tmp/loomwright-soak-XXXXXX";
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/loomwright-soak-XXXXXX";
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            ASSERT_NE(mkdtemp(pattern), nullptr);
            buffer.assign(pattern, pattern + sizeof pattern);
        }
        folder = buffer.data();
        printPath = (folder / "soak.pdf").string();
        testing_hooks::SetProfileString("windows", "device", "Soak,FILE," + printPath);
        testing_hooks::SetDialogWatchdog(WATCHDOG_MS);
        probe = MakeProbe();
        ASSERT_TRUE(IsWindow(probe));
        EmptyTheClipboard();
        signal(SIGABRT, OnFatalSignal);
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(WriteCurrentAction);
        else
            signal(SIGSEGV, OnFatalSignal);
    }

    void TearDown() override
    {
        signal(SIGABRT, SIG_DFL);
        if (!__sanitizer_set_death_callback) signal(SIGSEGV, SIG_DFL);
        if (IsWindow(probe)) DestroyWindow(probe);
        ShellTest::TearDown();
        testing_hooks::SetDialogWatchdog(20000);
        testing_hooks::ClearProfileStrings();
        std::error_code ignored;
        if (!std::getenv("LOOM_SOAK_KEEP")) std::filesystem::remove_all(folder, ignored);
    }

    void Restart()
    {
        ++restarts;
        ShellTest::TearDown();
        ShellTest::SetUp();
        testing_hooks::SetProfileString("windows", "device", "Soak,FILE," + printPath);
        creationOrder.clear();
        buttonHeld = false;
        draftStamps.clear();
        histories.clear();
    }

    std::string SavePath()
    {
        char name[32];
        std::snprintf(name, sizeof name, "soak-%02d.lmw", chooser->Below(SAVE_NAMES));
        return (folder / name).string();
    }

    // ---- Questions and their answers, as the program will ask them ----

    // The answer to a Save-as dialog: a file of the folder, or Cancel. The written file
    // is noted once the step has run.
    struct SaveOutcome {
        bool saved = false;
        std::string path;
    };

    SaveOutcome ScriptSaveDialog(Step& step, int cancelPercent)
    {
        SaveOutcome outcome;
        if (chooser->Chance(cancelPercent)) {
            DialogAnswer cancel;
            cancel.kind = DialogKind::SaveFile;
            cancel.result = 0;
            step.answers.push_back(cancel);
            return outcome;
        }
        DialogAnswer answer;
        answer.kind = DialogKind::SaveFile;
        answer.result = 1;
        answer.path = SavePath();
        step.answers.push_back(answer);
        outcome.saved = true;
        outcome.path = answer.path;
        return outcome;
    }

    static DialogAnswer BoxAnswer(int16_t result)
    {
        DialogAnswer answer;
        answer.kind = DialogKind::MessageBox;
        answer.result = result;
        return answer;
    }

    // A file written by the soak, noted once the step has run.
    struct Written {
        HWND draft;
        std::string path;
        Content content;
    };
    using Writes = std::vector<Written>;

    // Whether Save will find the draft's file written since the draft last read or wrote
    // it, counting the writes of this step so far.
    bool FileChangedSince(HWND draft, const std::string& path, const Writes* pending)
    {
        auto stamp = draftStamps.find(draft.value);
        if (stamp == draftStamps.end() || stamp->second.first != path) return false;
        long version = fileVersions[path];
        if (pending) {
            for (const Written& file : *pending) version += file.path == path;
        }
        return stamp->second.second != version;
    }

    // The question about a file changed since, answered at random; true for Yes.
    bool ScriptChangedFileQuestion(Step& step)
    {
        const bool yes = chooser->Chance(70);
        step.answers.push_back(BoxAnswer(yes ? IDYES : IDNO));
        return yes;
    }

    void NoteRead(HWND draft, const std::string& path)
    {
        draftStamps[draft.value] = {path, fileVersions[path]};
    }

    // The save question before a draft goes, answered at random; true when the draft
    // may go. A file written on the way is noted in *written.
    bool ScriptCloseQuestion(Step& step, HWND draft, const WeavingData& d, Writes* written)
    {
        if (!d.changed) return true;
        const int pick = chooser->Below(100);
        if (pick < 35) {
            step.answers.push_back(BoxAnswer(IDNO));
            return true;
        }
        if (pick < 65) {
            step.answers.push_back(BoxAnswer(IDCANCEL));
            return false;
        }
        step.answers.push_back(BoxAnswer(IDYES));
        if (d.haveFileName) {
            if (FileChangedSince(draft, d.fileName, written) && !ScriptChangedFileQuestion(step))
                return false;
            written->push_back({draft, d.fileName, ContentOf(d)});
            return true;
        }
        const SaveOutcome save = ScriptSaveDialog(step, 30);
        if (save.saved) written->push_back({draft, save.path, ContentOf(d)});
        return save.saved;
    }

    // ---- Whether a command is offered: the menu's grey marks ----

    bool Offered(UINT id, HWND active, const WeavingData& d)
    {
        switch (id) {
            case IDM_NEW:
            case IDM_OPEN:
            case IDM_EXIT:
            case IDM_HELP_GENERAL:
            case IDM_HELP_THREADING:
            case IDM_HELP_TIEUP:
            case IDM_HELP_PEDALLING:
            case IDM_HELP_COLOURS:
            case IDM_HELP_BLANK:
            case IDM_HELP_SAME_COLOUR:
            case IDM_HELP_PEDAL_ERROR:
            case IDM_ABOUT:
                return true;
            case IDM_CUT:
                return false;
            case IDM_COPY:
                return bool(active);
            case IDM_PASTE:
                return clip != Clip::Empty;
            case IDM_UNDO:
            case IDM_REDO: {
                if (!active) return false;
                auto found = histories.find(active.value);
                if (found == histories.end()) return false;
                const History& h = found->second;
                if (!h.known) {
                    // Not followed: what the program offers is taken as it is.
                    SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
                    return testing_hooks::MenuItem(frameWindow, static_cast<uint16_t>(id)).enabled;
                }
                return id == IDM_UNDO ? h.at > 0 : h.at + 1 < h.states.size();
            }
            case IDM_SAVE:
                return active && !(!d.changed && d.haveFileName);
            case IDM_REVERT:
                return active && d.haveFileName && d.changed;
            default:
                return bool(active);
        }
    }

    // ---- Building the steps ----

    bool trace = false;

    void NoteWrite(HWND draft, const std::string& path, const Content& content)
    {
        if (trace) std::printf("        wrote %s\n", path.c_str());
        savedFiles[path] = content;
        ++fileVersions[path];
        NoteRead(draft, path);
    }

    void NoteWrites(const Writes& written)
    {
        for (const Written& file : written) NoteWrite(file.draft, file.path, file.content);
    }

    // Close all, Exit: every draft asked in turn, front first.
    void CloseEveryDraft(Step& step, bool exit)
    {
        auto written = std::make_shared<Writes>();
        int staying = 0;
        for (HWND draft : OpenDrafts())
            if (!ScriptCloseQuestion(step, draft, Record(draft), written.get())) ++staying;
        step.expectedDrafts = staying;
        step.expectQuit = exit && staying == 0;
        step.expect = [this, written]() {
            NoteWrites(*written);
            return std::string();
        };
    }

    // Close, Ctrl+W, Ctrl+F4: the active draft alone.
    void CloseActive(Step& step, HWND active, const WeavingData& d, int drafts)
    {
        auto written = std::make_shared<Writes>();
        const bool goes = ScriptCloseQuestion(step, active, d, written.get());
        step.expectedDrafts = goes ? drafts - 1 : drafts;
        step.expect = [this, written, goes, active]() {
            NoteWrites(*written);
            if (IsWindow(active) == goes)
                return std::string(goes ? "the draft stayed open" : "the draft went");
            return std::string();
        };
    }

    void Save(Step& step, HWND active, const WeavingData& d, bool askName)
    {
        SaveOutcome outcome;
        if (!askName && d.haveFileName) {
            outcome.saved = !FileChangedSince(active, d.fileName, nullptr) || ScriptChangedFileQuestion(step);
            outcome.path = d.fileName;
        } else {
            outcome = ScriptSaveDialog(step, 25);
        }
        const Content content = ContentOf(d);
        const std::string oldName = d.haveFileName ? d.fileName : "Untitled";
        const int16_t oldChanged = d.changed;
        step.expect = [this, active, outcome, content, oldName, oldChanged]() {
            const WeavingData a = Record(active);
            if (!outcome.saved) {
                if (oldName != a.fileName)
                    return "a cancelled save changed the file name to " + std::string(a.fileName);
                if (a.changed != oldChanged) return std::string("a cancelled save changed the changed flag");
                return std::string();
            }
            NoteWrite(active, outcome.path, content);
            if (outcome.path != a.fileName || !a.haveFileName || a.changed)
                return "after saving to " + outcome.path + " the draft has file " + a.fileName +
                       Problem(", haveFileName %d, changed %d", a.haveFileName, a.changed);
            return std::string();
        };
    }

    void Open(Step& step, int drafts)
    {
        const int pick = chooser->Below(100);
        if (pick < 15 || (savedFiles.empty() && pick < 90)) {
            DialogAnswer cancel;
            cancel.kind = DialogKind::OpenFile;
            cancel.result = 0;
            step.answers.push_back(cancel);
            step.expectedDrafts = drafts;
            return;
        }
        if (pick < 18 || savedFiles.empty()) {
            // A file that is not there: the weaver is told, and no window stays.
            DialogAnswer missing;
            missing.kind = DialogKind::OpenFile;
            missing.result = 1;
            missing.path = (folder / "missing.lmw").string();
            step.answers.push_back(missing);
            step.answers.push_back(BoxAnswer(IDOK));
            step.expectedDrafts = drafts;
            return;
        }
        auto file = savedFiles.begin();
        std::advance(file, chooser->Below(static_cast<int>(savedFiles.size())));
        DialogAnswer answer;
        answer.kind = DialogKind::OpenFile;
        answer.result = 1;
        answer.path = file->first;
        answer.readOnly = chooser->Chance(20);
        step.answers.push_back(answer);
        step.expectedDrafts = drafts + 1;
        const Content content = file->second;
        const std::string path = file->first;
        const bool readOnly = answer.readOnly;
        step.expect = [this, content, path, readOnly]() {
            const HWND opened = Active();
            if (!opened) return std::string("no draft is active after Open");
            NoteRead(opened, path);
            const WeavingData a = Record(opened);
            if (!SameContent(ContentOf(a), content))
                return "the draft opened from " + path +
                       " differs from what was saved: " + Difference(ContentOf(a), content);
            if (path != a.fileName || a.haveFileName != (readOnly ? 0 : 1) || a.changed)
                return "the draft opened from " + path + " has file " + a.fileName +
                       Problem(", haveFileName %d, changed %d", a.haveFileName, a.changed);
            return std::string();
        };
    }

    void Print(Step& step)
    {
        const int pick = chooser->Below(100);
        if (pick < 20) {
            // Cancel in the printing dialog: the job is abandoned and the weaver told.
            DialogAnswer cancel;
            cancel.kind = DialogKind::Printing;
            cancel.result = IDCANCEL;
            step.answers.push_back(cancel);
            step.answers.push_back(BoxAnswer(IDOK));
            step.printingDialogs = 1;
            return;
        }
        if (pick < 30) {
            // No usable printer: no job, one message.
            step.answers.push_back(BoxAnswer(IDOK));
            const std::string device = "Soak,FILE," + printPath;
            auto act = step.act;
            step.act = [act, device]() {
                testing_hooks::SetProfileString("windows", "device", ",,,");
                act();
            };
            step.expect = [device]() {
                testing_hooks::SetProfileString("windows", "device", device);
                return std::string();
            };
            return;
        }
        step.printingDialogs = 1;
        std::error_code ignored;
        std::filesystem::remove(printPath, ignored);
        const std::string path = printPath;
        step.expect = [path]() {
            struct stat info;
            if (stat(path.c_str(), &info) != 0 || info.st_size == 0)
                return "the printed page " + path + " is missing";
            return std::string();
        };
    }

    // A command of the menu, or of an accelerator key standing for it.
    Step CommandStep(UINT id, Via via, const KeyChoice* key)
    {
        Step step;
        const HWND active = Active();
        const WeavingData d = active ? Record(active) : WeavingData{};
        const int drafts = static_cast<int>(OpenDrafts().size());
        char name[96];
        if (via == Via::Menu)
            std::snprintf(name, sizeof name, "menu command %u", id);
        else
            std::snprintf(name, sizeof name, "key %s", key->name);
        step.name = name;
        step.kind =
            via == Via::Menu ? std::string("menu ") + CommandName(id) : std::string("key ") + key->name;

        if (via == Via::Menu) {
            // The window list shows nine drafts, then "More windows..." past nine.
            const bool offered = id >= FIRST_CHILD_ID && id < IDM_UNDO
                                     ? id - FIRST_CHILD_ID < static_cast<UINT>(std::min(drafts, 10))
                                     : Offered(id, active, d);
            step.act = [id, offered, this]() {
                const bool chosen = testing_hooks::ChooseMenuItem(frameWindow, id);
                if (chosen != offered)
                    menuMismatch = offered ? "the menu item is greyed" : "the menu item was offered";
            };
            if (!offered) {
                step.expectedDrafts = drafts;
                return step;
            }
        } else {
            const HWND target = active ? active : frameWindow;
            step.act = [target, key]() { testing_hooks::KeyClick(target, key->key, key->modifiers); };
            // A key whose menu item is greyed sends nothing; the MDI keys need a draft.
            const bool offered = key->command ? Offered(key->command, active, d) : bool(active);
            if (!offered) {
                step.expectedDrafts = drafts;
                return step;
            }
        }

        if (id >= FIRST_CHILD_ID && id < IDM_UNDO) {
            // The window list: the drafts in the order they were made.
            const size_t entry = static_cast<size_t>(id - FIRST_CHILD_ID);
            HWND chosen = entry < creationOrder.size() ? creationOrder[entry] : HWND();
            if (entry == 9) {
                // "More windows...": a line of the Select Window list, or Cancel.
                const int line = chooser->Chance(20) ? 0 : chooser->Below(drafts) + 1;
                chosen = line ? creationOrder[static_cast<size_t>(line - 1)] : active;
                DialogAnswer answer;
                answer.kind = DialogKind::SelectWindow;
                answer.result = static_cast<int16_t>(line);
                step.answers.push_back(answer);
            }
            step.expectedDrafts = drafts;
            step.expect = [chosen]() {
                if (Active() != chosen)
                    return Problem("the window list activated draft %d, not %d", Active().value,
                                   chosen.value);
                return std::string();
            };
            return step;
        }
        switch (id) {
            case IDM_SAVE:
                Save(step, active, d, false);
                step.expectedDrafts = drafts;
                break;
            case IDM_SAVE_AS:
                Save(step, active, d, true);
                step.expectedDrafts = drafts;
                break;
            case IDM_REVERT: {
                const bool yes = chooser->Chance(60);
                step.answers.push_back(BoxAnswer(yes ? IDYES : IDNO));
                step.expectedDrafts = drafts;
                const Content before = ContentOf(d);
                const std::string file = d.fileName;
                step.expect = [this, active, yes, before, file]() {
                    const WeavingData a = Record(active);
                    if (!yes)
                        return SameContent(ContentOf(a), before) ? std::string()
                                                                 : "No to Revert changed the draft";
                    auto saved = savedFiles.find(file);
                    if (saved == savedFiles.end())
                        return "reverted to " + file + ", which the soak never wrote";
                    if (!SameContent(ContentOf(a), saved->second))
                        return "the draft reverted to " + file +
                               " differs from what was saved: " + Difference(ContentOf(a), saved->second);
                    if (a.changed) return std::string("a reverted draft is marked changed");
                    NoteRead(active, file);
                    return std::string();
                };
                break;
            }
            case IDM_PRINT:
                step.expectedDrafts = drafts;
                Print(step);
                break;
            case IDM_EXIT:
                CloseEveryDraft(step, true);
                break;
            case IDM_CLOSE_ALL:
                CloseEveryDraft(step, false);
                break;
            case IDM_CLOSE:
                CloseActive(step, active, d, drafts);
                break;
            case IDM_NEW:
                step.expectedDrafts = drafts + 1;
                step.expect = []() {
                    const HWND made = Active();
                    if (!made) return std::string("no draft is active after New");
                    const WeavingData a = Record(made);
                    for (int h = 0; h < HEDDLES; ++h)
                        if (a.shaft[h] != -1) return std::string("a new draft has threading");
                    if (a.changed || a.haveFileName || !a.autoRedraw)
                        return std::string("a new draft's flags are wrong");
                    if (testing_hooks::WindowTitle(made) != "Untitled")
                        return "a new draft is titled " + testing_hooks::WindowTitle(made);
                    return std::string();
                };
                break;
            case IDM_OPEN:
                Open(step, drafts);
                break;
            case IDM_HELP_GENERAL:
            case IDM_HELP_THREADING:
            case IDM_HELP_TIEUP:
            case IDM_HELP_PEDALLING:
            case IDM_HELP_COLOURS:
            case IDM_HELP_BLANK:
            case IDM_HELP_SAME_COLOUR:
            case IDM_HELP_PEDAL_ERROR:
            case IDM_ABOUT:
                step.answers.push_back(BoxAnswer(IDOK));
                step.expectedDrafts = drafts;
                break;
            case IDM_CLEAR_THREADING:
                step.expectedDrafts = drafts;
                step.expect = [active]() {
                    const WeavingData a = Record(active);
                    for (int h = 0; h < HEDDLES; ++h)
                        if (a.shaft[h] != -1) return std::string("Clear threading left a thread");
                    return std::string();
                };
                break;
            case IDM_CLEAR_TIEUP:
                step.expectedDrafts = drafts;
                step.expect = [active]() {
                    const WeavingData a = Record(active);
                    for (const auto& ties : a.connected)
                        for (int16_t tie : ties)
                            if (tie) return std::string("Clear tie-up left a tie");
                    return std::string();
                };
                break;
            case IDM_CLEAR_PEDALLING:
                step.expectedDrafts = drafts;
                step.expect = [active]() {
                    const WeavingData a = Record(active);
                    for (int r = 0; r < ROWS; ++r)
                        if (a.pedal[r] != -1) return std::string("Clear pedalling left a pedal");
                    return std::string();
                };
                break;
            case IDM_AUTO_REDRAW:
            case IDM_REVERSE_SIDE:
            case IDM_LABEL_PARTS: {
                step.expectedDrafts = drafts;
                const int32_t before = id == IDM_AUTO_REDRAW    ? d.autoRedraw
                                       : id == IDM_REVERSE_SIDE ? d.inverse
                                                                : d.labelParts;
                step.expect = [active, id, before]() {
                    const WeavingData a = Record(active);
                    const int32_t now = id == IDM_AUTO_REDRAW    ? a.autoRedraw
                                        : id == IDM_REVERSE_SIDE ? a.inverse
                                                                 : a.labelParts;
                    if (now == before) return Problem("command %u did not switch its flag", id);
                    return std::string();
                };
                break;
            }
            case IDM_REDRAW_NOW:
                step.expectedDrafts = drafts;
                step.expect = [active]() {
                    const WeavingData a = Record(active);
                    for (int h = 0; h < HEDDLES; ++h)
                        for (int r = 0; r < ROWS; ++r)
                            if (a.pattern[h][r] != ReferenceCell(a, h, r))
                                return Problem("after Redraw now pattern[%d][%d] is %d", h, r,
                                               a.pattern[h][r]);
                    return std::string();
                };
                break;
            case IDM_UNDO:
            case IDM_REDO:
                step.expectedDrafts = drafts;
                ExpectStep(step, active, id == IDM_UNDO ? -1 : 1);
                break;
            case IDM_COPY:
                step.expectedDrafts = drafts;
                ExpectCopy(step, active, d);
                break;
            case IDM_PASTE:
                ExpectPaste(step, active, d, drafts);
                break;
            case 0: {  // Ctrl+F6: the next draft
                step.expectedDrafts = drafts;
                step.expect = [active, drafts]() {
                    if (drafts >= 2 && Active() == active)
                        return std::string("Ctrl+F6 left the same draft active");
                    return std::string();
                };
                break;
            }
            default:
                step.expectedDrafts = drafts;
                break;
        }
        return step;
    }

    std::string menuMismatch;

    // A press, a release or both at a point of the active draft's client area.
    Step MouseStep(Area target)
    {
        Step step;
        HWND active = Active();
        const int drafts = static_cast<int>(OpenDrafts().size());
        step.expectedDrafts = drafts;
        if (!active) {
            step.name = "click with no draft";
            step.act = []() {};
            return step;
        }
        const QRegion reachable = ReachableClientArea();
        const QRect bounds = reachable.boundingRect();
        if (reachable.isEmpty()) {
            step.name = "click where no part of the active draft shows";
            step.act = []() {};
            return step;
        }
        int x = 0, y = 0;
        Box cell{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
        switch (target) {
            case Area::Threading:
                cell = ThreadingCell(chooser->Below(HEDDLES), chooser->Below(SHAFTS));
                break;
            case Area::TieUp:
                cell = TieUpCell(chooser->Below(PEDALS), chooser->Below(SHAFTS));
                break;
            case Area::Pedalling: {
                // Mostly near the lowest empty row, where the weaver enters pedalling.
                const WeavingData d = Record(active);
                int row = chooser->Below(ROWS);
                if (chooser->Chance(60)) {
                    row = ROWS - 1;
                    while (row > 0 && d.pedal[row] != -1) --row;
                    row = std::min(ROWS - 1, std::max(0, row + chooser->Below(3) - 1));
                }
                cell = PedallingCell(chooser->Below(PEDALS), row);
                break;
            }
            case Area::ColourBox:
                cell = ColourBoxAt(chooser->Below(SWATCHES));
                break;
            case Area::Pattern:
                cell = PatternCell(chooser->Below(HEDDLES), chooser->Below(ROWS));
                break;
            case Area::CurrentColour:
                cell = CURRENT_COLOUR_BOX;
                break;
            case Area::Nothing:
                break;
        }
        x = cell.left + chooser->Below(cell.right - cell.left);
        y = cell.top + chooser->Below(cell.bottom - cell.top);
        // Outside what shows: anywhere that does.
        for (int tries = 0; tries < 50 && !reachable.contains(QPoint(x, y)); ++tries) {
            x = bounds.left() + chooser->Below(bounds.width());
            y = bounds.top() + chooser->Below(bounds.height());
        }
        if (!reachable.contains(QPoint(x, y))) {
            step.name = "click where too little of the active draft shows";
            step.act = []() {};
            return step;
        }
        const uint16_t keys = (chooser->Chance(25) ? MK_CONTROL : 0) | (chooser->Chance(5) ? MK_SHIFT : 0);
        const bool control = keys & MK_CONTROL;

        // A held button is released first; then mostly whole clicks, a few presses alone.
        enum class Hands { Click, Press, Release } hands = Hands::Click;
        if (buttonHeld)
            hands = Hands::Release;
        else if (chooser->Chance(6))
            hands = Hands::Press;

        char name[128];
        static const char* const AREA_NAMES[] = {"threading", "pedalling",      "tie-up",     "colour box",
                                                 "pattern",   "current colour", "empty space"};
        const Hit hit = HitTest(x, y);
        std::snprintf(name, sizeof name, "%s at (%d, %d)%s%s in draft %d, hitting %s %d,%d",
                      hands == Hands::Click   ? "click"
                      : hands == Hands::Press ? "press"
                                              : "release",
                      x, y, control ? " with Ctrl" : "", keys & MK_SHIFT ? " with Shift" : "", active.value,
                      AREA_NAMES[static_cast<int>(hit.area)], hit.column, hit.row);
        step.name = name;
        step.kind = (std::string(hands == Hands::Release ? "release"
                                 : hands == Hands::Press ? "press"
                                                         : "click") +
                     " " + AREA_NAMES[static_cast<int>(hands == Hands::Release ? Area::Nothing : target)]);

        if (hands == Hands::Release) {
            const HWND pressed = IsWindow(heldDraft) ? heldDraft : active;
            buttonHeld = false;
            releasedDraft = pressed;
            step.name += Problem(" (released over draft %d)", pressed.value);
            step.act = [pressed, x, y, keys]() { testing_hooks::MouseUp(pressed, x, y, keys); };
            step.expect = [pressed]() {
                if (IsWindow(pressed) && Record(pressed).markerShown)
                    return std::string("the marker stayed after the release");
                return std::string();
            };
            return step;
        }

        const WeavingData b = Record(active);
        const bool release = hands == Hands::Click;
        if (hands == Hands::Press) {
            buttonHeld = true;
            heldDraft = active;
            pressedDraft = active;
        }
        step.act = [active, x, y, keys, release]() {
            if (release)
                testing_hooks::Click(active, x, y, keys);
            else
                testing_hooks::MouseDown(active, x, y, keys);
        };

        const int h = hit.column, r = hit.row;
        std::function<std::string(const WeavingData&)> edited;
        switch (hit.area) {
            case Area::Threading:
                edited = [b, h, r, control](const WeavingData& a) {
                    const bool ok = control ? a.shaft[h] == -1 && a.threadColour[h] == b.threadColour[h]
                                            : a.shaft[h] == r && a.threadColour[h] == b.currentColour;
                    return ok ? std::string()
                              : Problem("heddle %d is on shaft %d in colour %d", h, a.shaft[h],
                                        a.threadColour[h]);
                };
                break;
            case Area::Pedalling: {
                const bool warned =
                    control ? r != 0 && b.pedal[r - 1] != -1 : r < ROWS - 1 && b.pedal[r + 1] == -1;
                if (warned) step.answers.push_back(BoxAnswer(IDOK));
                edited = [b, h, r, control, warned](const WeavingData& a) {
                    bool ok;
                    if (warned)
                        ok = a.pedal[r] == b.pedal[r] && a.rowColour[r] == b.rowColour[r];
                    else if (control)
                        ok = a.pedal[r] == -1 && a.rowColour[r] == b.rowColour[r];
                    else
                        ok = a.pedal[r] == h && a.rowColour[r] == b.currentColour;
                    return ok ? std::string()
                              : Problem("row %d has pedal %d in colour %d", r, a.pedal[r], a.rowColour[r]);
                };
                break;
            }
            case Area::TieUp:
                edited = [b, h, r](const WeavingData& a) {
                    return a.connected[h][r] == (b.connected[h][r] ? 0 : 1)
                               ? std::string()
                               : Problem("tie-up %d,%d is %d", h, r, a.connected[h][r]);
                };
                break;
            case Area::ColourBox: {
                bool chosen = !control;
                uint32_t colour = 0;
                if (control) {
                    chosen = chooser->Chance(70);
                    DialogAnswer answer;
                    answer.kind = DialogKind::ChooseColour;
                    answer.result = chosen ? 1 : 0;
                    colour = static_cast<uint32_t>(chooser->Below(1 << 24));
                    answer.colour = colour;
                    step.answers.push_back(answer);
                }
                edited = [b, h, control, chosen, colour](const WeavingData& a) {
                    if (!chosen) {
                        const bool same = a.currentColour == b.currentColour && a.changed == b.changed &&
                                          std::memcmp(a.palette, b.palette, sizeof a.palette) == 0;
                        return same ? std::string()
                                    : std::string("a cancelled colour dialog changed the draft");
                    }
                    if (a.currentColour != h || !a.changed)
                        return Problem("after choosing swatch %d the current colour is %d", h,
                                       a.currentColour);
                    if (control) {
                        const int red = colour & 0xFF, green = (colour >> 8) & 0xFF,
                                  blue = (colour >> 16) & 0xFF;
                        if (a.palette[h][0] != red || a.palette[h][1] != green || a.palette[h][2] != blue)
                            return Problem("swatch %d did not take the chosen colour (red %d)", h,
                                           a.palette[h][0]);
                    }
                    return std::string();
                };
                break;
            }
            case Area::Pattern:
            case Area::CurrentColour: {
                const int colour = hit.area == Area::Pattern ? b.pattern[h][r] : b.currentColour;
                const bool marks = colour >= 0 && colour < SWATCHES;
                edited = [b, release, marks, colour](const WeavingData& a) {
                    const int16_t wanted = release ? 0 : marks ? 1 : b.markerShown;
                    if (a.markerShown != wanted)
                        return Problem("markerShown is %d after a press on colour %d", a.markerShown, colour);
                    if (marks && !release) {
                        const Box m = MarkerFor(colour);
                        if (a.markerRect.left != m.left || a.markerRect.top != m.top)
                            return Problem("the marker is not beside box %d", colour);
                    }
                    return std::string();
                };
                break;
            }
            case Area::Nothing:
                edited = [b](const WeavingData& a) {
                    return SameContent(ContentOf(a), ContentOf(b)) && a.currentColour == b.currentColour
                               ? std::string()
                               : std::string("a click on empty space changed the draft");
                };
                break;
        }
        step.expect = [active, edited, release]() {
            if (!IsWindow(active)) return std::string("the clicked draft went");
            const WeavingData a = Record(active);
            if (release && a.markerShown) return std::string("the marker stayed after the click");
            return edited(a);
        };
        return step;
    }

    // Print, with more work queued behind the command: the job's abort procedure handles
    // it while the page is drawn, the printed draft disabled and held.
    Step PrintWithWorkQueued()
    {
        Step step = CommandStep(IDM_PRINT, Via::Menu, nullptr);
        const HWND printed = Active();
        if (!printed || step.printingDialogs != 1 || !step.answers.empty()) return step;
        const WeavingData d = Record(printed);
        int drafts = static_cast<int>(OpenDrafts().size());
        std::vector<std::function<void()>> queued;
        std::string names;
        bool clicked = false, cleared = false;  // what may have changed the printed draft
        const int count = 1 + chooser->Below(3);
        for (int i = 0; i < count; ++i) {
            const int pick = chooser->Below(4);
            if (pick == 0) {
                const Box cell = ThreadingCell(chooser->Below(HEDDLES), chooser->Below(SHAFTS));
                const int x = cell.left + 2, y = cell.top + 2;
                queued.push_back([printed, x, y]() { testing_hooks::Click(printed, x, y); });
                clicked = true;
                names += Problem(", a click at (%d, %d)", x, y);
            } else if (pick == 1) {
                // A second job is refused while one runs: no dialog, one message.
                queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT); });
                step.answers.push_back(BoxAnswer(IDOK));
                names += ", Print";
            } else if (pick == 2) {
                queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_HELP_GENERAL); });
                step.answers.push_back(BoxAnswer(IDOK));
                names += ", a help box";
            } else {
                queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_CLEAR_THREADING); });
                cleared = true;
                names += ", Clear threading";
            }
        }
        // Last, sometimes, a command that takes drafts away or adds one.
        auto written = std::make_shared<Writes>();
        const int last = chooser->Below(6);
        if (last == 0) {
            // Close of the printed draft: it goes once the job is over. The click edits
            // queued before it may have marked it changed, so the question is left to
            // the answer No or not asked.
            queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_CLOSE); });
            names += ", Close";
            step.lastAnswerOptional = true;
            step.answers.push_back(BoxAnswer(IDNO));
            drafts -= 1;
        } else if (last == 1) {
            queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_NEW); });
            names += ", New";
            drafts += 1;
        } else if (last == 2 && !clicked) {
            // Exit or Close all: every draft asked, the printed one too; what may go goes,
            // the printed draft once its job is over. An Exit that leaves no draft ends
            // the program once the job has ended.
            const UINT command = chooser->Chance(50) ? IDM_EXIT : IDM_CLOSE_ALL;
            queued.push_back([command]() { testing_hooks::ChooseMenuItem(frameWindow, command); });
            names += command == IDM_EXIT ? ", Exit" : ", Close all";
            drafts = 0;
            for (HWND draft : OpenDrafts()) {
                const bool changed = draft == printed ? d.changed || cleared : Record(draft).changed != 0;
                if (!changed) continue;
                const bool cancel = chooser->Chance(40);
                step.answers.push_back(BoxAnswer(cancel ? IDCANCEL : IDNO));
                if (cancel) ++drafts;
            }
            step.expectQuit = command == IDM_EXIT && drafts == 0;
        }
        step.name += " with" + names.substr(1) + " queued behind it";
        if (clicked || cleared) histories[printed.value].known = false;
        step.kind = "menu Print with work queued";
        step.expectedDrafts = drafts;
        auto act = step.act;
        step.act = [act, queued]() {
            act();
            for (const auto& more : queued) more();
        };
        auto expect = step.expect;
        step.expect = [expect, printed, written]() {
            if (IsWindow(printed) && !IsWindowEnabled(printed))
                return std::string("the printed draft stayed disabled");
            return expect ? expect() : std::string();
        };
        return step;
    }

    // The title bar's minimise, maximise and restore buttons of the active draft.
    Step SizeStep()
    {
        Step step;
        const int drafts = static_cast<int>(OpenDrafts().size());
        step.expectedDrafts = drafts;
        const int how = chooser->Below(3);
        static const char* const NAMES[] = {"minimise", "maximise", "restore"};
        step.name = std::string(NAMES[how]) + " the active draft";
        step.kind = step.name;
        step.act = [how]() {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                for (QMdiArea* area : top->findChildren<QMdiArea*>()) {
                    QMdiSubWindow* sub = area->currentSubWindow();
                    if (!sub) continue;
                    if (how == 0)
                        sub->showMinimized();
                    else if (how == 1)
                        sub->showMaximized();
                    else
                        sub->showNormal();
                }
            }
        };
        return step;
    }

    Step ChooseStep()
    {
        static const std::vector<AreaChoice> AREAS = {
            {Area::Threading, 12}, {Area::TieUp, 7},         {Area::Pedalling, 12}, {Area::ColourBox, 5},
            {Area::Pattern, 6},    {Area::CurrentColour, 2}, {Area::Nothing, 4},
        };
        static const std::vector<CommandChoice> COMMANDS = {
            {IDM_NEW, 4},
            {IDM_OPEN, 6},
            {IDM_CLOSE, 6},
            {IDM_SAVE, 20},
            {IDM_SAVE_AS, 16},
            {IDM_REVERT, 20},
            {IDM_PRINT, 1},
            {IDM_EXIT, 1},
            {IDM_UNDO, 14},
            {IDM_REDO, 8},
            {IDM_CUT, 2},
            {IDM_COPY, 4},
            {IDM_PASTE, 5},
            {IDM_REVERSE_SIDE, 16},
            {IDM_DUPLICATE_THREADING, 16},
            {IDM_DUPLICATE_PEDALLING, 16},
            {IDM_CLEAR_THREADING, 8},
            {IDM_CLEAR_TIEUP, 8},
            {IDM_CLEAR_PEDALLING, 8},
            {IDM_AUTO_REDRAW, 16},
            {IDM_REDRAW_NOW, 12},
            {IDM_LABEL_PARTS, 12},
            {IDM_DITHER, 8},
            {IDM_TILE, 2},
            {IDM_CASCADE, 2},
            {IDM_ARRANGE_ICONS, 2},
            {IDM_CLOSE_ALL, 1},
            {IDM_HELP_GENERAL, 2},
            {IDM_HELP_THREADING, 2},
            {IDM_HELP_TIEUP, 2},
            {IDM_HELP_PEDALLING, 2},
            {IDM_HELP_COLOURS, 2},
            {IDM_HELP_BLANK, 2},
            {IDM_HELP_SAME_COLOUR, 2},
            {IDM_HELP_PEDAL_ERROR, 2},
            {IDM_ABOUT, 2},
            {FIRST_CHILD_ID, 20},  // an entry of the window list, below
        };
        static const std::vector<KeyChoice> KEYS = {
            {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, IDM_SAVE, 12},
            {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, IDM_PRINT, 1},
            {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, IDM_DUPLICATE_THREADING, 12},
            {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, IDM_DUPLICATE_PEDALLING, 12},
            {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, IDM_AUTO_REDRAW, 12},
            {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, IDM_REDRAW_NOW, 12},
            {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, IDM_LABEL_PARTS, 10},
            {"Ctrl+I", Qt::Key_I, Qt::ControlModifier, IDM_REVERSE_SIDE, 12},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, IDM_REVERSE_SIDE, 12},
            {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, IDM_NEW, 2},
            {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, IDM_OPEN, 4},
            {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, IDM_CLOSE, 4},
            {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, IDM_EXIT, 1},
            {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, IDM_CLOSE, 4},
            {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, 0, 12},
            {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, IDM_UNDO, 8},
            {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, IDM_REDO, 4},
            {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, IDM_REDO, 2},
            {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, IDM_COPY, 3},
            {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, IDM_PASTE, 3},
        };

        const int drafts = static_cast<int>(OpenDrafts().size());
        if (drafts < FEWEST_DRAFTS || (refilling && drafts < MOST_DRAFTS)) {
            refilling = drafts < MOST_DRAFTS - 1;
            if (chooser->Chance(30)) return CommandStep(IDM_NEW, Via::Key, &KEYS[9]);
            return CommandStep(chooser->Chance(80) ? IDM_NEW : IDM_OPEN, Via::Menu, nullptr);
        }
        refilling = false;
        if (buttonHeld) return MouseStep(Area::Nothing);
        // A tiled draft shows only part of its picture: often cascade the drafts again.
        if (HWND active = Active()) {
            RECT client;
            GetClientRect(active, &client);
            if ((client.right < PICTURE_RIGHT || client.bottom < PICTURE_BOTTOM) && chooser->Chance(20))
                return CommandStep(IDM_CASCADE, Via::Menu, nullptr);
        }
        const int pick = chooser->Below(100);
        if (pick < 52) return MouseStep(chooser->Weighted(AREAS).area);
        if (pick == 52 && chooser->Chance(40)) return PrintWithWorkQueued();
        if (pick == 53 && chooser->Chance(50)) return SizeStep();
        if (pick == 54 && chooser->Chance(50)) return ClipboardStep();
        if (pick < 78) {
            UINT id = chooser->Weighted(COMMANDS).id;
            if (id == FIRST_CHILD_ID) id += static_cast<UINT>(chooser->Below(drafts + 1));
            return CommandStep(id, Via::Menu, nullptr);
        }
        const KeyChoice& key = chooser->Weighted(KEYS);
        return CommandStep(key.command, Via::Key, &key);
    }

    bool refilling = false;
    std::map<uint16_t, WeavingData> verifiedRecords;  // the last sound record of each draft

    // The drafts in the order the window list shows them.
    void TrackCreationOrder()
    {
        std::vector<HWND> live;
        for (HWND window : creationOrder)
            if (IsWindow(window)) live.push_back(window);
        // Drafts made in this step go last, in their stacking order from the back.
        std::vector<HWND> open = OpenDrafts();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (std::find(live.begin(), live.end(), *it) == live.end()) live.push_back(*it);
        creationOrder = live;
    }

    // Everything that must hold after a step; "" when it does.
    std::string CheckAfter(const Step& step)
    {
        std::string fault;
        // The loop still dispatches: the message posted after the hands arrived.
        if (probesDispatched != probesPosted) fault = "a posted message was not dispatched";
        probesDispatched = probesPosted;
        if (fault.empty() && !menuMismatch.empty()) fault = menuMismatch;
        menuMismatch.clear();

        size_t unused = testing_hooks::PendingAnswers();
        int scripted = 0, printing = 0, shown = 0, printingShown = 0;
        for (const DialogAnswer& answer : step.answers)
            (answer.kind == DialogKind::Printing ? printing : scripted)++;
        // A step that may or may not raise its last question leaves that answer unused.
        if (step.lastAnswerOptional && unused == 1) {
            unused = 0;
            --scripted;
        }
        for (const auto& record : testing_hooks::DialogsShown())
            (record.kind == DialogKind::Printing ? printingShown : shown)++;
        if (fault.empty() && (unused || shown != scripted || printingShown != step.printingDialogs)) {
            fault = Problem("%d dialogs were expected and %d shown", scripted, shown) +
                    Problem(", %d scripted answers left unused, %d printing dialogs shown",
                            static_cast<int>(unused), printingShown);
            for (const auto& record : testing_hooks::DialogsShown())
                fault += "\n  shown: " + record.caption + ": " + record.text;
        }
        (void)printing;

        const int quit = testing_hooks::TakeQuitCode();
        if (fault.empty() && (quit != -1) != step.expectQuit)
            fault = step.expectQuit ? "Exit left no draft, but the program did not end"
                                    : Problem("the program ended with code %d", quit);
        if (quit != -1) {
            // The program has ended: only the files written on the way are left to note.
            if (fault.empty() && step.expect) fault = step.expect();
            return fault;
        }

        const std::vector<HWND> drafts = OpenDrafts();
        if (fault.empty() && step.expectedDrafts >= 0 &&
            static_cast<int>(drafts.size()) != step.expectedDrafts)
            fault = Problem("%d drafts are open where %d were expected", static_cast<int>(drafts.size()),
                            step.expectedDrafts);
        if (fault.empty() && step.expect) fault = step.expect();
        if (!fault.empty()) return fault;

        for (HWND draft : drafts) {
            const WeavingData d = Record(draft);
            // A record the same as one already found sound needs no second look.
            auto verified = verifiedRecords.find(draft.value);
            const bool known =
                verified != verifiedRecords.end() && std::memcmp(&verified->second, &d, sizeof d) == 0;
            std::string problem = known ? std::string() : CheckRecord(d);
            if (problem.empty() && !known) verifiedRecords[draft.value] = d;
            if (problem.empty()) {
                const std::string title = testing_hooks::WindowTitle(draft);
                const std::string wanted = d.haveFileName ? d.fileName : "Untitled";
                if (title != wanted)
                    problem = "the title is \"" + title + "\" where \"" + wanted + "\" belongs";
            }
            if (!problem.empty()) return Problem("draft %d: ", draft.value) + problem;
        }
        if (printingDialog) return "a print job's dialog is still noted after the job";
        const std::string left = WindowsLeftOpen();
        if (!left.empty()) return "windows left open:" + left;

        return "";
    }

    void Run(long actions)
    {
        Chooser choices(seed);
        chooser = &choices;
        TrackCreationOrder();
        TrackHistories();
        trace = std::getenv("LOOM_SOAK_TRACE") != nullptr;
        const auto start = std::chrono::steady_clock::now();
        long done = 0;
        for (long number = 1; number <= actions; ++number) {
            done = number;
            Step step = ChooseStep();
            std::snprintf(currentAction, sizeof currentAction,
                          "LOOM_SOAK_SEED=%llu LOOM_SOAK_ACTIONS=%ld: %s",
                          static_cast<unsigned long long>(seed), number, step.name.c_str());
            if (trace) {
                RECT client{};
                if (Active()) GetClientRect(Active(), &client);
                std::printf("%6ld  %s  [active %d]", number, step.name.c_str(), Active().value);
                for (const DialogAnswer& answer : step.answers)
                    std::printf(" {%d %d %s}", static_cast<int>(answer.kind), answer.result,
                                answer.path.c_str());
                std::printf("\n");
            }
            testing_hooks::ClearDialogRecords();
            testing_hooks::ClearAnswers();
            for (const DialogAnswer& answer : step.answers) testing_hooks::ScriptAnswer(answer);
            const auto began = std::chrono::steady_clock::now();
            step.act();
            PostMessage(probe, PROBE_MESSAGE, 0, 0);
            ++probesPosted;
            Pump();
            const std::string fault = CheckAfter(step);
            Tally& tally = mix[step.kind.empty() ? step.name : step.kind];
            tally.count++;
            tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            testing_hooks::ClearAnswers();
            if (!fault.empty()) {
                if (trace && Active()) {
                    const WeavingData a = Record(Active());
                    std::printf("active %d: current colour %d, marker %d, changed %d, enabled %d\n",
                                Active().value, a.currentColour, a.markerShown, a.changed,
                                IsWindowEnabled(Active()));
                }
                ADD_FAILURE() << "Soak fault at action " << number << " of seed " << seed << ": " << step.name
                              << "\n  " << fault << "\n  Repeat with LOOM_SOAK_SEED=" << seed
                              << " LOOM_SOAK_ACTIONS=" << number;
                break;
            }
            if (step.expectQuit) Restart();
            TrackCreationOrder();
            TrackHistories();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("Soak: seed %llu, %ld actions in %.1f s, %ld restarts after Exit, %zu files saved\n",
                    static_cast<unsigned long long>(seed), done, seconds, restarts, savedFiles.size());
        if (std::getenv("LOOM_SOAK_MIX"))
            for (const auto& kind : mix)
                std::printf("  %8ld  %8.1f ms  %s\n", kind.second.count, kind.second.seconds * 1000,
                            kind.first.c_str());
        chooser = nullptr;
    }
};

TEST_F(Soak, RandomActionsKeepEveryDraftSound)
{
    seed = static_cast<uint64_t>(EnvironmentNumber("LOOM_SOAK_SEED", static_cast<long>(DEFAULT_SEED)));
    const long actions = EnvironmentNumber("LOOM_SOAK_ACTIONS", DEFAULT_ACTIONS);
    Run(actions);
}
