// The whole program in-process: start-up to the first painted draft, tiling and cascading
// a hundred drafts, and the memory each open draft takes. Each stands beside its floor,
// the same thing done with bare Qt widgets (a QMainWindow holding a QMdiArea, plain
// sub-windows), so that the ratios come from one run on one machine.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "model/undo_history.h"
#include "model/weaving_data.h"
#include "platform/resources.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "program_start.h"
#include "shell/command_ids.h"
#include "shell/shell.h"

namespace {

constexpr int DRAFTS = 100;

void OpenDrafts(int count)
{
    for (int i = 0; i < count; ++i) {
        SendMessage(frameWindow, WM_COMMAND, IDM_NEW, 0);
        PumpProgram();
    }
}

int OpenDraftCount()
{
    int count = 0;
    for (HWND child = GetWindow(clientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (!GetWindow(child, GW_OWNER)) ++count;
    return count;
}

// Resident memory, after handing freed heap pages back, so that growth is memory in use.
double ResidentBytes()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// ---- The floor: bare Qt widgets ---------------------------------------------------------

struct BareMdiWindow {
    std::unique_ptr<QMainWindow> frame;
    QMdiArea* area = nullptr;
};

// A QMainWindow of the program's default frame size holding a QMdiArea, shown, active
// and painted.
BareMdiWindow ShowBareMdiWindow()
{
    BareMdiWindow bare;
    bare.frame = std::make_unique<QMainWindow>();
    bare.area = new QMdiArea(bare.frame.get());
    bare.frame->setCentralWidget(bare.area);
    bare.frame->resize(800, 600);
    bare.frame->show();
    bare.frame->activateWindow();
    testing_hooks::PumpUntilIdle();
    return bare;
}

void CloseBareMdiWindow(BareMdiWindow& bare)
{
    bare.frame.reset();
    testing_hooks::PumpUntilIdle();
}

// Fills a menu (or the bar) from the program's menu template, popups nested; returns the
// next item after the popup's last.
const MENUITEMTEMPLATE* AddMenuItems(QWidget* menu, const MENUITEMTEMPLATE* item)
{
    for (;; ++item) {
        const bool last = item->flags & MF_END;
        if (item->flags & MF_POPUP) {
            auto* popup = new QMenu(QString::fromLatin1(item->text), menu);
            if (auto* bar = qobject_cast<QMenuBar*>(menu))
                bar->addMenu(popup);
            else
                static_cast<QMenu*>(menu)->addMenu(popup);
            item = AddMenuItems(popup, item + 1) - 1;
        } else if (item->flags & MF_SEPARATOR) {
            static_cast<QMenu*>(menu)->addSeparator();
        } else {
            static_cast<QMenu*>(menu)->addAction(QString::fromLatin1(item->text));
        }
        if (last) return item + 1;
    }
}

// A widget showing an image, as a draft window's canvas does.
class ImageWidget : public QWidget {
public:
    ImageWidget() : image_(609, 408, QImage::Format_RGB32)
    {
        image_.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(image_.size());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), image_, event->rect());
    }

private:
    QImage image_;
};

// The widgets the program shows at start, bare: the frame with the program's menu bar, the
// MDI area and one titled sub-window showing a draft-sized image.
BareMdiWindow ShowBareProgramWidgets()
{
    BareMdiWindow bare;
    bare.frame = std::make_unique<QMainWindow>();
    const MenuResource& menu = programResources.menus[0];
    AddMenuItems(bare.frame->menuBar(), menu.items);
    bare.area = new QMdiArea(bare.frame.get());
    bare.frame->setCentralWidget(bare.area);
    bare.frame->resize(800, 600);
    QMdiSubWindow* sub = bare.area->addSubWindow(new ImageWidget);
    sub->setWindowTitle(QStringLiteral("Untitled"));
    bare.frame->show();
    bare.frame->activateWindow();
    testing_hooks::PumpUntilIdle();
    return bare;
}

// A plain sub-window of a draft window's size with a draft's title, shown.
void AddBareSubWindow(QMdiArea* area)
{
    auto* content = new QWidget;
    content->resize(617, 436);
    QMdiSubWindow* sub = area->addSubWindow(content);
    sub->setWindowTitle(QStringLiteral("Untitled"));
    sub->show();
}

// ---- Start-up -------------------------------------------------------------------------------

void BM_StartUpToFirstPaintedDraft(benchmark::State& state)
{
    for (auto _ : state) {
        if (!StartAndPaint()) {
            state.SkipWithError("the program did not start");
            break;
        }
        state.PauseTiming();
        if (OpenDraftCount() != 1) state.SkipWithError("no first draft");
        StopProgram();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaintedDraft)->Unit(benchmark::kMillisecond);

void BM_StartUpFloor_BareMdiWindow(benchmark::State& state)
{
    for (auto _ : state) {
        BareMdiWindow bare = ShowBareMdiWindow();
        state.PauseTiming();
        CloseBareMdiWindow(bare);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpFloor_BareMdiWindow)->Unit(benchmark::kMillisecond);

// Not the goal's floor but what stands between it and the program: the same widgets the
// program shows at start, made bare.
void BM_StartUpBareProgramWidgets(benchmark::State& state)
{
    for (auto _ : state) {
        BareMdiWindow bare = ShowBareProgramWidgets();
        state.PauseTiming();
        CloseBareMdiWindow(bare);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpBareProgramWidgets)->Unit(benchmark::kMillisecond);

// ---- Tile and cascade with a hundred drafts -----------------------------------------------

// Each arrangement is timed from the other one, so that every window moves.
void ArrangeDrafts(benchmark::State& state, UINT timed, UINT other)
{
    if (!StartAndPaint()) {
        state.SkipWithError("the program did not start");
        return;
    }
    OpenDrafts(DRAFTS - 1);
    if (OpenDraftCount() != DRAFTS) state.SkipWithError("not every draft opened");
    for (auto _ : state) {
        state.PauseTiming();
        SendMessage(clientWindow, other, 0, 0);
        PumpProgram();
        state.ResumeTiming();
        SendMessage(clientWindow, timed, 0, 0);
        PumpProgram();
    }
    StopProgram();
}

void BM_Tile100Drafts(benchmark::State& state)
{
    ArrangeDrafts(state, WM_MDITILE, WM_MDICASCADE);
}
BENCHMARK(BM_Tile100Drafts)->Unit(benchmark::kMillisecond);

void BM_Cascade100Drafts(benchmark::State& state)
{
    ArrangeDrafts(state, WM_MDICASCADE, WM_MDITILE);
}
BENCHMARK(BM_Cascade100Drafts)->Unit(benchmark::kMillisecond);

void ArrangeBare(benchmark::State& state, bool tile)
{
    BareMdiWindow bare = ShowBareMdiWindow();
    for (int i = 0; i < DRAFTS; ++i) AddBareSubWindow(bare.area);
    testing_hooks::PumpUntilIdle();
    for (auto _ : state) {
        state.PauseTiming();
        if (tile)
            bare.area->cascadeSubWindows();
        else
            bare.area->tileSubWindows();
        testing_hooks::PumpUntilIdle();
        state.ResumeTiming();
        if (tile)
            bare.area->tileSubWindows();
        else
            bare.area->cascadeSubWindows();
        testing_hooks::PumpUntilIdle();
    }
    CloseBareMdiWindow(bare);
}

void BM_TileFloor_100BareSubWindows(benchmark::State& state)
{
    ArrangeBare(state, true);
}
BENCHMARK(BM_TileFloor_100BareSubWindows)->Unit(benchmark::kMillisecond);

void BM_CascadeFloor_100BareSubWindows(benchmark::State& state)
{
    ArrangeBare(state, false);
}
BENCHMARK(BM_CascadeFloor_100BareSubWindows)->Unit(benchmark::kMillisecond);

// ---- Memory per open draft ------------------------------------------------------------------

// Gives the active draft a square loom of this size and its window the size that loom needs.
void SizeActiveDraft(int size)
{
    if (size == SHAFTS) return;
    const HWND draft = HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
    WeavingData* data = LockDraft(draft);
    data->shafts = static_cast<int16_t>(size);
    data->pedals = static_cast<int16_t>(size);
    FitDraftWindow(draft, data);
    UnlockDraft(draft);
    InvalidateRect(draft, nullptr, TRUE);
    PumpProgram();
}

// Resident growth over opening a hundred drafts of a square loom of range(0) shafts and
// pedals, per draft (the counter bytes_per_draft).
void BM_MemoryPerOpenDraft(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    double perDraft = 0;
    for (auto _ : state) {
        if (!StartAndPaint()) {
            state.SkipWithError("the program did not start");
            break;
        }
        const double before = ResidentBytes();
        for (int i = 0; i < DRAFTS; ++i) {
            OpenDrafts(1);
            SizeActiveDraft(size);
        }
        const double after = ResidentBytes();
        if (OpenDraftCount() != DRAFTS + 1) state.SkipWithError("not every draft opened");
        perDraft = (after - before) / DRAFTS;
        StopProgram();
    }
    state.counters["bytes_per_draft"] = perDraft;
}
BENCHMARK(BM_MemoryPerOpenDraft)->Arg(SHAFTS)->Arg(MAX_SHAFTS)->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident growth of one draft's history over 1,000 recorded clicks spread over the
// tie-up of a square loom of range(0) (the counter bytes_per_draft; history_block is the
// block's full size, most of it untouched before).
void BM_MemoryOf1000UndoSteps(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    double grown = 0;
    for (auto _ : state) {
        if (!StartAndPaint()) {
            state.SkipWithError("the program did not start");
            break;
        }
        SizeActiveDraft(size);
        const HWND draft = HWND(static_cast<uint16_t>(SendMessage(clientWindow, WM_MDIGETACTIVE, 0, 0)));
        const double before = ResidentBytes();
        for (int i = 0; i < 1000; ++i) {
            const LPARAM point = MAKELPARAM(462 + 12 * (i % size), 26 + 12 * (i / size % size));
            SendMessage(draft, WM_LBUTTONDOWN, 0, point);
            SendMessage(draft, WM_LBUTTONUP, 0, point);
        }
        const double after = ResidentBytes();
        if (UndoStepKind(draft) == STEP_NONE) state.SkipWithError("no step was recorded");
        WeavingData* data = LockDraft(draft);
        if (data->shafts != size) state.SkipWithError("the draft is not of the loom size");
        UnlockDraft(draft);
        grown = after - before;
        StopProgram();
    }
    state.counters["bytes_per_draft"] = grown;
    state.counters["history_block"] = static_cast<double>(sizeof(DraftHistory));
}
BENCHMARK(BM_MemoryOf1000UndoSteps)
    ->Arg(SHAFTS)
    ->Arg(MAX_SHAFTS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MemoryFloor_BareSubWindow(benchmark::State& state)
{
    double perWindow = 0;
    for (auto _ : state) {
        BareMdiWindow bare = ShowBareMdiWindow();
        const double before = ResidentBytes();
        for (int i = 0; i < DRAFTS; ++i) {
            AddBareSubWindow(bare.area);
            testing_hooks::PumpUntilIdle();
        }
        const double after = ResidentBytes();
        perWindow = (after - before) / DRAFTS;
        CloseBareMdiWindow(bare);
    }
    state.counters["bytes_per_draft"] = perWindow;
}
BENCHMARK(BM_MemoryFloor_BareSubWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- New, Open and Close with many drafts open ----------------------------------------------

// One program for the whole group, brought to the asked number of open drafts, so that a
// thousand drafts are opened once rather than for every repetition.
bool ProgramWithDrafts(int drafts)
{
    if (!IsWindow(frameWindow) && !StartAndPaint()) return false;
    if (OpenDraftCount() > drafts) {
        SendMessage(frameWindow, WM_COMMAND, IDM_CLOSE_ALL, 0);
        PumpProgram();
    }
    OpenDrafts(drafts - OpenDraftCount());
    return OpenDraftCount() == drafts;
}

// A saved draft for Open to read, in the temporary folder.
const std::string& SavedDraftPath()
{
    static std::string path;
    if (path.empty()) {
        path = "/tmp/program_bench_" + std::to_string(getpid()) + ".lmw";
        testing_hooks::AnswerSaveFile(path);
        SendMessage(frameWindow, WM_COMMAND, IDM_SAVE_AS, 0);
        PumpProgram();
    }
    return path;
}

void CloseActiveDraft()
{
    SendMessage(frameWindow, WM_COMMAND, IDM_CLOSE, 0);
    PumpProgram();
}

void BM_NewWithDraftsOpen(benchmark::State& state)
{
    const int drafts = static_cast<int>(state.range(0));
    if (!ProgramWithDrafts(drafts)) state.SkipWithError("the drafts did not open");
    for (auto _ : state) {
        SendMessage(frameWindow, WM_COMMAND, IDM_NEW, 0);
        PumpProgram();
        state.PauseTiming();
        CloseActiveDraft();
        state.ResumeTiming();
    }
    if (OpenDraftCount() != drafts) state.SkipWithError("a draft was left open");
}
BENCHMARK(BM_NewWithDraftsOpen)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenWithDraftsOpen(benchmark::State& state)
{
    const int drafts = static_cast<int>(state.range(0));
    if (!ProgramWithDrafts(drafts)) state.SkipWithError("the drafts did not open");
    const std::string path = SavedDraftPath();
    for (auto _ : state) {
        testing_hooks::AnswerOpenFile(path);
        SendMessage(frameWindow, WM_COMMAND, IDM_OPEN, 0);
        PumpProgram();
        state.PauseTiming();
        if (OpenDraftCount() != drafts + 1)
            state.SkipWithError("the file did not open in a draft of its own");
        CloseActiveDraft();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithDraftsOpen)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CloseWithDraftsOpen(benchmark::State& state)
{
    const int drafts = static_cast<int>(state.range(0));
    if (!ProgramWithDrafts(drafts)) state.SkipWithError("the drafts did not open");
    for (auto _ : state) {
        state.PauseTiming();
        SendMessage(frameWindow, WM_COMMAND, IDM_NEW, 0);
        PumpProgram();
        state.ResumeTiming();
        CloseActiveDraft();
    }
    if (OpenDraftCount() != drafts) state.SkipWithError("a draft was left open");
}
BENCHMARK(BM_CloseWithDraftsOpen)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor: a bare sub-window of a draft's size made and closed among as many bare ones.
void BM_NewAndCloseFloor_BareSubWindows(benchmark::State& state)
{
    BareMdiWindow bare = ShowBareMdiWindow();
    for (int i = 0; i < state.range(0); ++i) AddBareSubWindow(bare.area);
    testing_hooks::PumpUntilIdle();
    for (auto _ : state) {
        AddBareSubWindow(bare.area);
        testing_hooks::PumpUntilIdle();
        QMdiSubWindow* sub = bare.area->currentSubWindow();
        bare.area->removeSubWindow(sub);
        delete sub;
        testing_hooks::PumpUntilIdle();
    }
    CloseBareMdiWindow(bare);
}
BENCHMARK(BM_NewAndCloseFloor_BareSubWindows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The group's program goes before the memory figures, which start their own.
void BM_StopProgramWithDrafts(benchmark::State& state)
{
    for (auto _ : state)
        if (IsWindow(frameWindow)) StopProgram();
    std::remove(SavedDraftPath().c_str());
}
BENCHMARK(BM_StopProgramWithDrafts)->Iterations(1);

// Resident memory with 500 drafts open, and once they are all closed again, against the
// program's own with its first draft (the counters opened_bytes and left_bytes).
void BM_MemoryAfter500DraftsClosed(benchmark::State& state)
{
    double opened = 0;
    double left = 0;
    for (auto _ : state) {
        if (!StartAndPaint()) {
            state.SkipWithError("the program did not start");
            break;
        }
        const double before = ResidentBytes();
        OpenDrafts(500);
        opened = ResidentBytes() - before;
        SendMessage(frameWindow, WM_COMMAND, IDM_CLOSE_ALL, 0);
        PumpProgram();
        if (OpenDraftCount() != 0) state.SkipWithError("not every draft closed");
        left = ResidentBytes() - before;
        StopProgram();
    }
    state.counters["opened_bytes"] = opened;
    state.counters["left_bytes"] = left;
}
BENCHMARK(BM_MemoryAfter500DraftsClosed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
