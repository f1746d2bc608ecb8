// The soak's action chooser: with the seeded chooser, the next action and the hands
// that do it (a click, a press or release, a menu command, an accelerator key, a size
// button, something put on the clipboard), weighted as a weaver's session might be.
#include <QtCore/qnamespace.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "drafts/loom_size_dialog.h"
#include "platform/kernel.h"
#include "soak/soak.h"
#include "support/modal_dialogs.h"

namespace soak_test {

namespace {

using test_support::ClickButton;

// Below this many, ChooseStep opens a draft whatever else it might have drawn and keeps refilling
// on the following steps. The gap up to MOST_DRAFTS stops it from swinging between one close and
// one open.
constexpr int FEWEST_DRAFTS = 6;  // fewer than this open: open new ones
// Only the refilling stops here. New and Open stay in the weighted tables at any count, so
// ordinary steps may go past it.
constexpr int MOST_DRAFTS = 10;   // up to this many

// What a button press at (x, y) of a draft of this loom hits: the tables in the order the
// program tests them, so a point shared by two cells belongs to the lower index.
Hit HitTest(int x, int y, int shafts, int pedals)
{
    // In the result, column is the heddle and row the shaft. Changing the order of these loops
    // would change which cell wins a shared point, and with it the edit MouseStep expects.
    for (int h = 0; h < HEDDLES; ++h)
        for (int s = 0; s < shafts; ++s)
            if (ThreadingCell(h, s).Holds(x, y)) return {Area::Threading, h, s};
    for (int p = 0; p < pedals; ++p)
        for (int r = 0; r < ROWS; ++r)
            if (PedallingCell(p, r, shafts).Holds(x, y)) return {Area::Pedalling, p, r};
    for (int p = 0; p < pedals; ++p)
        for (int s = 0; s < shafts; ++s)
            if (TieUpCell(p, s).Holds(x, y)) return {Area::TieUp, p, s};
    // For a colour box the column carries the swatch, and row stays 0.
    for (int i = 0; i < SWATCHES; ++i)
        if (ColourBoxAt(i, shafts, pedals).Holds(x, y)) return {Area::ColourBox, i, 0};
    for (int h = 0; h < HEDDLES; ++h)
        for (int r = 0; r < ROWS; ++r)
            if (PatternCell(h, r, shafts).Holds(x, y)) return {Area::Pattern, h, r};
    if (CurrentColourBox(shafts, pedals).Holds(x, y)) return {Area::CurrentColour, 0, 0};
    // A default Hit is Area::Nothing at 0,0: the point lies in no table.
    return {};
}

// The part of the active draft's client area that a click reaches: inside the MDI
// client's viewport (a cascade may push a draft partly out of it) and under no other
// window. Empty when no draft is active.
QRegion ReachableClientArea()
{
    // The first visible top-level window with a current MDI child decides. The region is in the
    // coordinates of the child's own widget, which are those MouseStep picks its points in. A
    // hidden widget yields an empty region, which MouseStep must test for.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            if (QMdiSubWindow* sub = area->currentSubWindow(); sub && sub->widget())
                return sub->widget()->visibleRegion();
    }
    return QRegion();
}

// Names a menu command for the kind of a step, under which the mix is summed. Ids that differ only
// in which draft or help topic they choose share one name, so the summary has one line for each
// sort of action.
const char* CommandName(UINT id)
{
    // The ids of the window list run from FIRST_CHILD_ID up to, but not including, IDM_UNDO. They
    // depend on how many drafts are open, so a range test stands in for cases in the switch.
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
        case IDM_LOOM_SIZE:
            return "Loom size";
        default:
            // The help topics lie in two separate id ranges. An id outside both that has no case
            // above counts as "other".
            return (id >= IDM_HELP_GENERAL && id <= IDM_HELP_COLOURS) ||
                           (id >= IDM_HELP_BLANK && id <= IDM_HELP_PEDAL_ERROR)
                       ? "help"
                       : "other";
    }
}

}  // namespace

// ---- The weaver's hands at the Loom Size dialog ---------------------------------------

LoomSizeHands::LoomSizeHands(std::vector<LoomSizeEntry> entries)
    : entries_(std::move(entries)), timer_(std::make_unique<QTimer>())
{
    // The timer is also the context of the connection, and this object owns the timer, so the
    // lambda's captured pointer cannot be used after the hands are gone.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this]() { Act(); });
}

// Defined here because the header only declares QTimer, and unique_ptr needs the complete type to
// delete it.
LoomSizeHands::~LoomSizeHands() = default;

// Starts polling for the dialog once a millisecond. The ticks arrive through the event loop, so
// they go on while a modal dialog runs a loop of its own. next_ is not reset: entries already used
// are not typed again after a second Start.
void LoomSizeHands::Start()
{
    timer_->start(1);
}

void LoomSizeHands::Stop()
{
    timer_->stop();
}

// One tick of the timer: finds the dialog, reads its edits before the first entry, then plays one
// entry. A tick that finds something else returns and leaves the entry for a later one.
void LoomSizeHands::Act()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The title test keeps a tick from typing into another modal window, such as a message box
    // that has opened over this dialog.
    if (!dialog || !dialog->isVisible() || dialog->windowTitle() != "Loom Size") return;
    // The edits are found by object name, which is the control's number written in decimal.
    auto* shafts = dialog->findChild<QLineEdit*>(QString::number(IDC_SHAFTS));
    auto* pedals = dialog->findChild<QLineEdit*>(QString::number(IDC_PEDALS));
    if (!shafts || !pedals) return;
    // next_ is still 0 only before an entry has been taken, so these are the texts the dialog
    // itself put there, not what the hands typed.
    if (next_ == 0) {
        ++opened;
        shownShafts = shafts->text().toStdString();
        shownPedals = pedals->text().toStdString();
    }
    if (next_ >= entries_.size()) return;
    // The index moves on, and the timer stops for the last entry, before a button is clicked. If
    // the click runs an event loop, a tick inside it then finds the next entry or none, and does
    // not play this one twice.
    const LoomSizeEntry& entry = entries_[next_++];
    // The last entry ends the dialog: nothing more to do.
    if (next_ == entries_.size()) Stop();
    if (entry.cancel) {
        ClickButton(dialog, "Cancel");
        return;
    }
    // setText replaces the whole text, so what the dialog showed before does not mix with the
    // entry. The text goes in as it stands, number or not.
    shafts->setText(QString::fromStdString(entry.shafts));
    pedals->setText(QString::fromStdString(entry.pedals));
    ClickButton(dialog, "OK");
}

// Text that is no draft, or nothing, on the clipboard.
Soak::Step Soak::ClipboardStep()
{
    Step step;
    // The clipboard has no effect on the drafts, so the count of now must still hold afterwards.
    step.expectedDrafts = static_cast<int>(OpenDrafts().size());
    const bool junk = chooser->Chance(60);
    step.name = junk ? "put junk text on the clipboard" : "empty the clipboard";
    step.kind = step.name;
    // The choice is captured by value because the step runs after this method has returned.
    step.act = [this, junk]() {
        // If the clipboard cannot be opened nothing on it changes, so clip must keep its old value
        // too.
        if (!OpenClipboard(HWND())) return;
        EmptyClipboard();
        if (junk) {
            static const char TEXT[] = "two warps and a weft\r\n*  not a draft\r\n";
            // sizeof counts the closing zero, which CF_TEXT needs to mark the end of the text.
            // Clipboard data must be in a movable block.
            const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof TEXT);
            std::memcpy(GlobalLock(block), TEXT, sizeof TEXT);
            GlobalUnlock(block);
            // Once the clipboard has accepted the block it belongs to the system, so it is not
            // freed here.
            SetClipboardData(CF_TEXT, block);
        }
        CloseClipboard();
        // The soak's own note of what the clipboard holds is changed here, together with the
        // clipboard, and not when the step is chosen.
        clip = junk ? Clip::Junk : Clip::Empty;
    };
    return step;
}

// A command of the menu, or of an accelerator key standing for it.
Soak::Step Soak::CommandStep(UINT id, Via via, const KeyChoice* key)
{
    // key may be null only for Via::Menu. What the step should do is worked out from the drafts as
    // they are now, before it runs, so nothing may change them between choosing a step and running
    // it.
    Step step;
    const HWND active = Active();
    // With no active draft the record is all zeros; active has to be tested before d is given any
    // meaning.
    const WeavingData d = active ? Record(active) : WeavingData{};
    const int drafts = static_cast<int>(OpenDrafts().size());
    char name[96];
    if (via == Via::Menu)
        std::snprintf(name, sizeof name, "menu command %u", id);
    else
        std::snprintf(name, sizeof name, "key %s", key->name);
    step.name = name;
    // The name carries the exact id for a fault report, while the kind uses CommandName so that
    // like commands are tallied together.
    step.kind = via == Via::Menu ? std::string("menu ") + CommandName(id) : std::string("key ") + key->name;

    // Counting from FIRST_CHILD_ID, with 6 drafts the entries 0 to 5 are offered and 6 is not.
    // With 12 drafts 0 to 9 are offered, 9 being "More windows...", and 10 is not.
    if (via == Via::Menu) {
        // The window list shows nine drafts, then "More windows..." past nine.
        const bool offered = id >= FIRST_CHILD_ID && id < IDM_UNDO
                                 ? id - FIRST_CHILD_ID < static_cast<UINT>(std::min(drafts, 10))
                                 : Offered(id, active, d);
        // The item is chosen even when it should be greyed, so the menu's real state is compared
        // with the soak's view. The act returns nothing, so a disagreement is left in
        // menuMismatch.
        step.act = [id, offered, this]() {
            const bool chosen = testing_hooks::ChooseMenuItem(frameWindow, id);
            if (chosen != offered)
                menuMismatch = offered ? "the menu item is greyed" : "the menu item was offered";
        };
        // A greyed item should ask nothing and change nothing: no answers are scripted, and only
        // the number of drafts is set.
        if (!offered) {
            step.expectedDrafts = drafts;
            return step;
        }
    } else {
        // With no draft open the key goes to the frame, so accelerators such as Ctrl+N still have
        // a window to arrive at.
        const HWND target = active ? active : frameWindow;
        // The pointer is kept until the step runs. This holds because ChooseStep passes entries of
        // its static table; a KeyChoice on the stack would be gone by then.
        step.act = [target, key]() { testing_hooks::KeyClick(target, key->key, key->modifiers); };
        // A key whose menu item is greyed sends nothing; the MDI keys need a draft.
        const bool offered = key->command ? Offered(key->command, active, d) : bool(active);
        if (!offered) {
            step.expectedDrafts = drafts;
            return step;
        }
    }

    ExpectCommand(step, id, active, d, drafts);
    return step;
}

// A press, a release or both at a point of the active draft's client area.
Soak::Step Soak::MouseStep(Area target)
{
    // Picks a point in the target area, moves it if it does not show, and only then asks HitTest
    // what it really hits. The expected edit follows the hit and not the target.
    Step step;
    HWND active = Active();
    const int drafts = static_cast<int>(OpenDrafts().size());
    step.expectedDrafts = drafts;
    // The steps that do nothing here and below leave buttonHeld as it is, so a held button waits
    // for a later step to release it.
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
    const WeavingData d = Record(active);
    const int shafts = d.shafts, pedals = d.pedals;
    // The right and bottom of a QRect are its last pixels, while a Box ends one past them, hence
    // the 1. A region 608 wide from 0 has right() 607, so the Box ends at 608 and x is drawn from
    // 0 to 607. Area::Nothing keeps this box.
    Box cell{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    switch (target) {
        case Area::Threading:
            cell = ThreadingCell(chooser->Below(HEDDLES), chooser->Below(shafts));
            break;
        case Area::TieUp:
            cell = TieUpCell(chooser->Below(pedals), chooser->Below(shafts));
            break;
        case Area::Pedalling: {
            // Mostly near the lowest empty row, where the weaver enters pedalling.
            int row = chooser->Below(ROWS);
            if (chooser->Chance(60)) {
                // Walks up from the bottom row past those with a pedal. If the two lowest rows are
                // filled, it stops at ROWS - 3. When no row is empty it ends at row 0.
                row = ROWS - 1;
                while (row > 0 && d.pedal[row] != -1) --row;
                // Shifts the row by -1, 0 or 1, so that filled neighbours are hit as well, and
                // clamps it to the table: from row 0 a shift of -1 stays at 0.
                row = std::min(ROWS - 1, std::max(0, row + chooser->Below(3) - 1));
            }
            cell = PedallingCell(chooser->Below(pedals), row, shafts);
            break;
        }
        case Area::ColourBox:
            cell = ColourBoxAt(chooser->Below(SWATCHES), shafts, pedals);
            break;
        case Area::Pattern:
            cell = PatternCell(chooser->Below(HEDDLES), chooser->Below(ROWS), shafts);
            break;
        case Area::CurrentColour:
            cell = CurrentColourBox(shafts, pedals);
            break;
        case Area::Nothing:
            break;
    }
    // The point may lie on an edge shared with a neighbouring cell; HitTest settles below which of
    // the two it belongs to.
    x = cell.left + chooser->Below(cell.right - cell.left);
    y = cell.top + chooser->Below(cell.bottom - cell.top);
    // Outside what shows: anywhere that does.
    for (int tries = 0; tries < 50 && !reachable.contains(QPoint(x, y)); ++tries) {
        // The bounding rectangle may contain covered parts, so a drawn point can miss again. Fifty
        // tries bound the search when only slivers show.
        x = bounds.left() + chooser->Below(bounds.width());
        y = bounds.top() + chooser->Below(bounds.height());
    }
    if (!reachable.contains(QPoint(x, y))) {
        step.name = "click where too little of the active draft shows";
        step.act = []() {};
        return step;
    }
    // The two keys are drawn independently, so both are down in about 1 click of 80 (25% of 5%).
    const uint16_t keys = (chooser->Chance(25) ? MK_CONTROL : 0) | (chooser->Chance(5) ? MK_SHIFT : 0);
    const bool control = keys & MK_CONTROL;

    // A held button is released first; then mostly whole clicks, a few presses alone.
    enum class Hands { Click, Press, Release } hands = Hands::Click;
    // A second press is not made while the button is down. ChooseStep then asks for Area::Nothing,
    // so the release may fall anywhere that shows, often far from the press.
    if (buttonHeld)
        hands = Hands::Release;
    else if (chooser->Chance(6))
        hands = Hands::Press;

    char name[128];
    // Indexed by the value of Area, so the names must stay in the order of that enum, and a new
    // area needs its name at the same place.
    static const char* const AREA_NAMES[] = {"threading", "pedalling",      "tie-up",     "colour box",
                                             "pattern",   "current colour", "empty space"};
    const Hit hit = HitTest(x, y, shafts, pedals);
    std::snprintf(name, sizeof name, "%s at (%d, %d)%s%s in draft %d, hitting %s %d,%d",
                  hands == Hands::Click   ? "click"
                  : hands == Hands::Press ? "press"
                                          : "release",
                  x, y, control ? " with Ctrl" : "", keys & MK_SHIFT ? " with Shift" : "", active.value,
                  AREA_NAMES[static_cast<int>(hit.area)], hit.column, hit.row);
    step.name = name;
    // Tallied by the area aimed at, not the one hit. A release has no aim and is put under empty
    // space.
    step.kind = (std::string(hands == Hands::Release ? "release"
                             : hands == Hands::Press ? "press"
                                                     : "click") +
                 " " + AREA_NAMES[static_cast<int>(hands == Hands::Release ? Area::Nothing : target)]);

    if (hands == Hands::Release) {
        // The release goes to the draft that took the press, even if another is active by now. If
        // that draft has been closed meanwhile, the active one gets it.
        const HWND pressed = IsWindow(heldDraft) ? heldDraft : active;
        buttonHeld = false;
        releasedDraft = pressed;
        step.name += Problem(" (released over draft %d)", pressed.value);
        step.act = [pressed, x, y, keys]() { testing_hooks::MouseUp(pressed, x, y, keys); };
        // A draft that is gone by the time of the check has no marker to show, so it passes.
        step.expect = [pressed]() {
            if (IsWindow(pressed) && Record(pressed).markerShown)
                return std::string("the marker stayed after the release");
            return std::string();
        };
        return step;
    }

    const WeavingData& b = d;
    // A whole click and a press alone share the rest of the path; this flag tells the act and the
    // expectation apart.
    const bool release = hands == Hands::Click;
    if (hands == Hands::Press) {
        // Noted while choosing, so the next call of ChooseStep already knows that a release is
        // due.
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

    // The expectation is built from the record read before the click and from the cell HitTest
    // found.
    ExpectEdit(step, active, hit, b, control, release);
    return step;
}

// Print, with more work queued behind the command: the job's abort procedure handles
// it while the page is drawn, the printed draft disabled and held.
Soak::Step Soak::PrintWithWorkQueued()
{
    Step step = CommandStep(IDM_PRINT, Via::Menu, nullptr);
    const HWND printed = Active();
    // Work can only be queued behind a print job that really runs. If Print is greyed, shows no
    // print dialog or asks a question first, the plain step is run as it is.
    if (!printed || step.printingDialogs != 1 || !step.answers.empty()) return step;
    const WeavingData d = Record(printed);
    int drafts = static_cast<int>(OpenDrafts().size());
    std::vector<std::function<void()>> queued;
    std::string names;
    bool clicked = false, cleared = false;  // what may have changed the printed draft
    // One to three pieces of work, so names is never empty when its first character is cut off
    // below.
    const int count = 1 + chooser->Below(3);
    for (int i = 0; i < count; ++i) {
        const int pick = chooser->Below(4);
        if (pick == 0) {
            const Box cell = ThreadingCell(chooser->Below(HEDDLES), chooser->Below(d.shafts));
            // Two pixels inside the cell keeps the click clear of the edge at the top left.
            const int x = cell.left + 2, y = cell.top + 2;
            queued.push_back([printed, x, y]() { testing_hooks::Click(printed, x, y); });
            clicked = true;
            names += Problem(", a click at (%d, %d)", x, y);
        } else if (pick == 1) {
            // A second job is refused while one runs: no dialog, one message.
            queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_PRINT); });
            // Answers are scripted in the order in which the queued work will ask for them, so
            // each must be added along with its piece of work.
            step.answers.push_back(BoxAnswer(IDOK));
            names += ", Print";
        } else if (pick == 2) {
            queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_HELP_GENERAL); });
            step.answers.push_back(BoxAnswer(IDOK));
            names += ", a help box";
        } else {
            queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_CLEAR_THREADING); });
            // The clearing has not run yet, so the record in d does not show it. The questions of
            // Exit and Close all below need this flag.
            cleared = true;
            names += ", Clear threading";
        }
    }
    // Last, sometimes, a command that takes drafts away or adds one.
    auto written = std::make_shared<Writes>();
    // 0, 1 and 2 stand for the three endings below; 3 to 5 add none, so at least half of these
    // steps end without one.
    const int last = chooser->Below(6);
    if (last == 0) {
        // Close of the printed draft: it goes once the job is over. The click edits
        // queued before it may have marked it changed, so the question is left to
        // the answer No or not asked.
        queued.push_back([]() { testing_hooks::ChooseMenuItem(frameWindow, IDM_CLOSE); });
        names += ", Close";
        // The optional answer must be the last in the list, so nothing may be scripted after it in
        // this step.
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
        // Counted up again from zero: only a draft whose question gets Cancel stays. With 7
        // drafts, 3 of them changed and one answered Cancel, 1 draft is left and no quit is
        // expected. This branch is barred after a queued click, since whether the printed draft
        // would then be asked about is not known.
        drafts = 0;
        // OpenDrafts lists the drafts in the order they are visited when closing, so the answers
        // match the questions one by one.
        for (HWND draft : OpenDrafts()) {
            const bool changed = draft == printed ? d.changed || cleared : Record(draft).changed != 0;
            if (!changed) continue;
            const bool cancel = chooser->Chance(40);
            step.answers.push_back(BoxAnswer(cancel ? IDCANCEL : IDNO));
            if (cancel) ++drafts;
        }
        step.expectQuit = command == IDM_EXIT && drafts == 0;
    }
    // names begins with a comma and a space; substr(1) drops the comma, so ", Print, New" becomes
    // " with Print, New queued behind it".
    step.name += " with" + names.substr(1) + " queued behind it";
    // The queued edits may make several undo steps within this one action, which the soak cannot
    // tell apart, so it stops vouching for this draft's history.
    if (clicked || cleared) histories[printed.value].known = false;
    step.kind = "menu Print with work queued";
    step.expectedDrafts = drafts;
    // The old act is copied first, since the new one replaces it and has to call it. Print must go
    // before the queued work.
    auto act = step.act;
    step.act = [act, queued]() {
        act();
        for (const auto& more : queued) more();
    };
    auto expect = step.expect;
    // Adds to the expectation CommandStep set: the printed draft must be usable again once the job
    // is over. The earlier one may be empty, and calling an empty std::function throws.
    step.expect = [expect, printed, written]() {
        if (IsWindow(printed) && !IsWindowEnabled(printed))
            return std::string("the printed draft stayed disabled");
        return expect ? expect() : std::string();
    };
    return step;
}

// The title bar's minimise, maximise and restore buttons of the active draft.
Soak::Step Soak::SizeStep()
{
    // Changes how the draft shows, not what it holds. Later mouse steps then have more, less or
    // nothing of it to click on.
    Step step;
    const int drafts = static_cast<int>(OpenDrafts().size());
    step.expectedDrafts = drafts;
    const int how = chooser->Below(3);
    static const char* const NAMES[] = {"minimise", "maximise", "restore"};
    step.name = std::string(NAMES[how]) + " the active draft";
    step.kind = step.name;
    // The current draft is looked up when the step runs. With no draft there is no current
    // subwindow, and the step does nothing.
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

// Choices are drawn from the one seeded chooser, so the same seed gives the same run only while
// the draws keep their number and order. An added draw or a changed weight alters all that
// follows. The checks come in order of urgency: enough drafts first, then a button still held,
// then a picture that is cut off, then the free choice.
Soak::Step Soak::ChooseStep()
{
    // The weights add up to 48, so threading with 12 is the aim of a quarter of these steps.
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
        {IDM_LOOM_SIZE, 10},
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
    // Static, since the steps keep pointers to its entries. The refilling below takes the entry at
    // index 9 as Ctrl+N, so keys added or moved before it must change that index.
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
        // From 5 drafts the flag stays set up to 8. At 9 it is cleared, as this step should open
        // the tenth; if it opens none, ordinary steps go on with 9.
        refilling = drafts < MOST_DRAFTS - 1;
        // The rest divides into 56% New and 14% Open from the menu. An Open may be cancelled, so a
        // refilling step need not add a draft.
        if (chooser->Chance(30)) return CommandStep(IDM_NEW, Via::Key, &KEYS[9]);
        return CommandStep(chooser->Chance(80) ? IDM_NEW : IDM_OPEN, Via::Menu, nullptr);
    }
    refilling = false;
    if (buttonHeld) return MouseStep(Area::Nothing);
    // A tiled draft shows only part of its picture: often cascade the drafts again.
    if (HWND active = Active()) {
        RECT client;
        GetClientRect(active, &client);
        const WeavingData d = Record(active);
        // A client rectangle starts at 0,0, so right and bottom are its size. On the small loom a
        // client area 500 wide is less than the 608 of the picture, and one such step in five
        // cascades.
        if ((client.right < PictureRight(d.shafts, d.pedals) || client.bottom < PictureBottom(d.shafts)) &&
            chooser->Chance(20))
            return CommandStep(IDM_CASCADE, Via::Menu, nullptr);
    }
    const int pick = chooser->Below(100);
    // Of 100 picks, 0 to 51 go to the mouse, 52 to 77 to the menu and 78 to 99 to the keys. The
    // rare steps at 52, 53 and 54 turn into a menu command when their second draw fails.
    if (pick < 52) return MouseStep(chooser->Weighted(AREAS).area);
    if (pick == 52 && chooser->Chance(40)) return PrintWithWorkQueued();
    if (pick == 53 && chooser->Chance(50)) return SizeStep();
    if (pick == 54 && chooser->Chance(50)) return ClipboardStep();
    if (pick < 78) {
        UINT id = chooser->Weighted(COMMANDS).id;
        // The count is drafts + 1, so the pick may fall one past the list: with 7 drafts 0 to 7
        // can come, and 7 is an entry that must not be offered.
        if (id == FIRST_CHILD_ID) id += static_cast<UINT>(chooser->Below(drafts + 1));
        return CommandStep(id, Via::Menu, nullptr);
    }
    const KeyChoice& key = chooser->Weighted(KEYS);
    return CommandStep(key.command, Via::Key, &key);
}

}  // namespace soak_test
