// The soak's expectations: what every open draft must hold after each action, what each
// command and edit must have done, the questions the program will ask and the answers
// the soak scripts for them, and the soak's own record of files and undo histories.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "file/pattern_file.h"
#include "model/draft_commands.h"
#include "model/undo_history.h"
#include "print/clipboard_commands.h"
#include "print/printing.h"
#include "soak/soak.h"
#include "support/file_bytes.h"
#include "support/reference_drawdown.h"

namespace soak_test {

using test_support::ReferenceCell;

// ---- What a pattern file keeps of a draft ---------------------------------------------

Content ContentOf(const WeavingData& d)
{
    // The struct starts zeroed because SameContent compares it as raw bytes; anything left over
    // from the stack would make two equal drafts look different.
    Content c{};
    c.shafts = d.shafts;
    c.pedals = d.pedals;
    // The sizes are taken from Content's own arrays, so each of them must keep the element type
    // and dimensions of its namesake in WeavingData, or the copy would shift or run past the
    // source.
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
    // The reverse side counts here, as inverse is part of Content. Callers that want Undo's view
    // of a draft compare two BodyOf results, or set inverse to 0 on both sides first.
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
    // An empty text also means that nothing has differed yet: the first difference fills it, which
    // ends the loop and turns the later compare calls into no-ops. Shafts of 8 against 6 give
    // "shafts[0] is 8, not 6".
    char text[160] = "";
    auto compare = [&](const char* field, const int16_t* x, const int16_t* y, int count) {
        for (int i = 0; i < count && !*text; ++i)
            if (x[i] != y[i]) std::snprintf(text, sizeof text, "%s[%d] is %d, not %d", field, i, x[i], y[i]);
    };
    compare("shafts", &a.shafts, &b.shafts, 1);
    compare("pedals", &a.pedals, &b.pedals, 1);
    compare("shaft", a.shaft, b.shaft, HEDDLES);
    compare("threadColour", a.threadColour, b.threadColour, HEDDLES);
    compare("pedal", a.pedal, b.pedal, ROWS);
    compare("rowColour", a.rowColour, b.rowColour, ROWS);
    // Two-dimensional arrays are walked as one flat run, so the index reported is flat too:
    // palette[7] means swatch 2, component 1, since 7 = 2 * 3 + 1.
    compare("connected", &a.connected[0][0], &b.connected[0][0], MAX_PEDALS * MAX_SHAFTS);
    compare("palette", &a.palette[0][0], &b.palette[0][0], SWATCHES * 3);
    if (!*text && a.inverse != b.inverse)
        std::snprintf(text, sizeof text, "inverse is %d, not %d", a.inverse, b.inverse);
    return text;
}

std::string Problem(const char* format, int a, int b, int c)
{
    // All three numbers are passed on whatever the format holds; printf ignores those it has no
    // conversion for, which lets one helper serve messages with one, two or three numbers. Text
    // beyond 255 characters is cut off.
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// ---- The checks on every open draft ----------------------------------------------------

namespace {

bool Flag(int32_t value)
{
    // Takes the wider integer so that 16-bit and 32-bit flags both go through it unchanged; any
    // other non-zero value is refused, even though C++ would treat it as true.
    return value == 0 || value == 1;
}

// The first value of the record outside what the record allows, or "".
std::string CheckRecord(const WeavingData& d)
{
    // The loom's size is tested first because shafts and pedals are the bounds for the threading,
    // pedalling and tie-up checks below.
    if (!IsLoomSize(d.shafts, d.pedals))
        return Problem("the loom has %d shafts and %d pedals", d.shafts, d.pedals);
    for (int h = 0; h < HEDDLES; ++h) {
        // -1 marks a heddle with no thread. A loom of 4 shafts therefore accepts -1 to 3 and
        // refuses 4. The colour beside it must name a swatch even when the heddle is empty.
        if (d.shaft[h] < -1 || d.shaft[h] >= d.shafts) return Problem("shaft[%d] is %d", h, d.shaft[h]);
        if (d.threadColour[h] < 0 || d.threadColour[h] >= SWATCHES)
            return Problem("threadColour[%d] is %d", h, d.threadColour[h]);
    }
    for (int r = 0; r < ROWS; ++r) {
        if (d.pedal[r] < -1 || d.pedal[r] >= d.pedals) return Problem("pedal[%d] is %d", r, d.pedal[r]);
        if (d.rowColour[r] < 0 || d.rowColour[r] >= SWATCHES)
            return Problem("rowColour[%d] is %d", r, d.rowColour[r]);
    }
    // Ties only inside the loom; the rest of the room stays 0.
    for (int p = 0; p < MAX_PEDALS; ++p)
        for (int s = 0; s < MAX_SHAFTS; ++s)
            if (!Flag(d.connected[p][s]) || (d.connected[p][s] && (p >= d.pedals || s >= d.shafts)))
                return Problem("connected[%d][%d] is %d", p, s, d.connected[p][s]);
    for (int h = 0; h < HEDDLES; ++h)
        for (int r = 0; r < ROWS; ++r) {
            // Unlike threadColour and rowColour, a cell of the pattern may hold COLOUR_EMPTY
            // instead of a swatch.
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
    // The four swatches from COLOUR_WHITE on must keep these values in this order: white, black,
    // mid grey, light grey. The loop relies on their being neighbours in the palette.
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
    // This has to come before the file name is used as a C string, in the access call below and in
    // the messages and comparisons elsewhere that build a std::string from it.
    if (!std::memchr(d.fileName, 0, FILE_NAME_SIZE)) return "fileName is not terminated";
    // Box positions depend on the size of the loom, so the marker must match a place worked out
    // for the present shafts and pedals. A marker left where it stood in a former layout is caught
    // here.
    if (d.markerShown) {
        bool atABox = false;
        for (int i = 0; i < SWATCHES; ++i) {
            const Box m = MarkerFor(i, d.shafts, d.pedals);
            atABox |= d.markerRect.left == m.left && d.markerRect.top == m.top &&
                      d.markerRect.right == m.right && d.markerRect.bottom == m.bottom;
        }
        if (!atABox)
            return Problem("the marker is shown at (%d, %d), beside no colour box", d.markerRect.left,
                           d.markerRect.top);
    }
    // With automatic redraw off the pattern may lag behind the threading, tie-up and pedalling, so
    // the cells are compared with the drawdown only while the flag is on.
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

// The number on the line after a label of a pattern file's header, or -1.
long HeaderNumber(const std::string& text, const char* label)
{
    const size_t at = text.find(label);
    // strtol skips white space, line ends included, which is how the number on the following line
    // is reached. A label followed by something that is no number reads as 0.
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + std::strlen(label), nullptr, 10);
}

// A saved file's header against the draft it holds: version 2 for the small loom, 3 for
// any other, and the loom's own numbers of shafts and pedals.
std::string HeaderProblem(const std::string& path, const Content& content)
{
    const std::string text = test_support::ReadBytes(path);
    // Both counts must be the small loom's. A loom with SHAFTS shafts but a different number of
    // pedals already needs the later version.
    const bool smallLoom = content.shafts == SHAFTS && content.pedals == PEDALS;
    // A label that is absent reads as -1, which matches neither a version nor a count of shafts or
    // pedals, so a truncated or empty file is reported and not passed over.
    const long version = HeaderNumber(text, "*  File version:");
    if (version != (smallLoom ? FILE_VERSION : LOOM_SIZE_FILE_VERSION))
        return path + Problem(" is of version %d for a loom of %d shafts and %d pedals",
                              static_cast<int>(version), content.shafts, content.pedals);
    const long shafts = HeaderNumber(text, "*  Number of shafts:");
    const long pedals = HeaderNumber(text, "*  Number of pedals:");
    if (shafts != content.shafts || pedals != content.pedals)
        return path +
               Problem(" says %d shafts and %d pedals", static_cast<int>(shafts), static_cast<int>(pedals));
    return "";
}

// Whether the active draft shows at its own size, neither minimised nor maximised.
bool ActiveShownNormal()
{
    // The first MDI area with a current window in a visible top-level window settles the answer.
    // With no such area or no draft the result is false, and CheckAfter then leaves out the fit
    // check.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            if (QMdiSubWindow* sub = area->currentSubWindow())
                return !sub->isMinimized() && !sub->isMaximized();
    }
    return false;
}

// A window fitted to its loom: its client area holds the picture and the room printing
// gives it, and no more than the frame's margins besides.
std::string FitProblem(HWND draft, int shafts, int pedals)
{
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. The lower
    // bounds may be met exactly and the upper ones may not: with a colour box ending at 600 and a
    // window width of 620, client widths from 600 to 619 pass.
    RECT client;
    GetClientRect(draft, &client);
    const int width = test_support::WindowWidth(shafts, pedals);
    const int height = test_support::WindowHeight(shafts, pedals);
    if (client.right < CurrentColourBox(shafts, pedals).right || client.right >= width ||
        client.bottom < PatternArea(shafts).bottom || client.bottom >= height)
        return Problem("the window's client area is %d x %d", client.right, client.bottom) +
               Problem(" for a loom of %d shafts and %d pedals", shafts, pedals);
    return "";
}

// The captions of top-level windows shown besides the frame: dialogs left open.
std::string WindowsLeftOpen()
{
    std::string left;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A visible window that contains an MDI area is taken to be the frame and skipped;
        // whatever else is visible at top level is reported by its title.
        if (!top->isVisible() || !top->findChildren<QMdiArea*>().isEmpty()) continue;
        left += " \"" + top->windowTitle().toStdString() + "\"";
    }
    return left;
}

}  // namespace

// ---- The soak's record of each draft's history, and what Undo, Redo, Copy and Paste do ---

// After each action: a draft's content that differs from its present state is a new
// step; a draft not marked changed is as saved.
void Soak::TrackHistories()
{
    // Runs over the open drafts once per action: it forgets closed drafts, starts a history for
    // new ones, then brings each history level with the draft's present content. ExpectStep must
    // already have moved the position for Undo or Redo, or the restored content would be recorded
    // here as a new step.
    const std::vector<HWND> drafts = OpenDrafts();
    // An entry left behind would be taken for the history of a later draft if its handle value
    // were used again.
    std::erase_if(histories, [&](const auto& entry) {
        return std::find(drafts.begin(), drafts.end(), HWND(entry.first)) == drafts.end();
    });
    for (HWND draft : drafts) {
        const WeavingData d = Record(draft);
        auto found = histories.find(draft.value);
        if (found == histories.end()) {
            History fresh;
            // A draft that Paste opened takes the history ExpectPaste prepared, blank draft first
            // and pasted content second, so that Undo is expected to lead back to the blank. Any
            // other new draft starts with its present content as its only state.
            auto pasted = madeByPaste.find(draft.value);
            if (pasted != madeByPaste.end()) {
                fresh = pasted->second;
            } else {
                fresh.states = {BodyOf(d)};
            }
            found = histories.emplace(draft.value, fresh).first;
        }
        History& h = found->second;
        // Kept so that the press bookkeeping at the end of the loop can tell whether this action
        // added a step.
        const size_t before = h.at;
        // A history that is not followed is restarted at each action with the present content
        // alone, so no difference is ever counted as a step for it.
        if (!h.known) {
            h.states = {BodyOf(d)};
            h.at = 0;
        } else if (draft == releasedDraft && pressMadeStep && h.at == pressStepAt &&
                   !SameContent(BodyOf(d), h.states[h.at])) {
            // The release changed the draft again after a press that had already made a step.
            // Press and release count as one Undo step, so the step is rewritten in place; this
            // holds only while the history still stands at the press's own step.
            h.states[h.at] = BodyOf(d);
        } else if (!SameContent(BodyOf(d), h.states[h.at])) {
            // A new step drops whatever could still be redone. With five states and the position
            // at 2, three are kept, the new one is added as the fourth, and the position becomes
            // 3.
            h.states.resize(h.at + 1);
            h.states.push_back(BodyOf(d));
            // UNDO_STEPS steps need one state more, the one before the oldest step. The position
            // is set after the erase, because removing the first state moves the others down by
            // one.
            if (h.states.size() > UNDO_STEPS + 1) h.states.erase(h.states.begin());
            h.at = h.states.size() - 1;
        }
        // The saved state is kept with its reverse side, unlike the states in the list. ExpectStep
        // can then tell a draft that is back at its saved body but shows the other side from one
        // that is exactly as saved.
        if (!d.changed) {
            h.haveClean = true;
            h.clean = ContentOf(d);
        }
        // Remembers whether the press made a step, and which, for the later pass in which the same
        // draft is the released one. This stands after the comparison above so that a release is
        // judged by the earlier press.
        if (draft == pressedDraft && h.known) {
            pressMadeStep = h.at != before;
            pressStepAt = h.at;
        }
    }
    // Prepared histories and the pressed and released marks belong to one action only; kept
    // longer, they would be applied to an action they have nothing to do with.
    madeByPaste.clear();
    releasedDraft = HWND();
    pressedDraft = HWND();
}

// Undo or Redo of the active draft: the content one step away, and `changed` clear
// exactly when the draft is then as saved.
void Soak::ExpectStep(Step& step, HWND active, int offset)
{
    auto found = histories.find(active.value);
    // Without a followed history there is nothing to compare with, so the step gets no expectation
    // of its own and only the general checks apply.
    if (found == histories.end() || !found->second.known) return;
    step.expect = [this, active, offset]() {
        // The history is looked up again when the expectation runs, and its position is moved here
        // and not when the step is scripted. For a command that Offered allowed the index stays in
        // range: Undo needs a position above 0, Redo a state after the present one.
        History& h = histories[active.value];
        h.at = static_cast<size_t>(static_cast<long>(h.at) + offset);
        const WeavingData a = Record(active);
        if (!SameContent(BodyOf(a), h.states[h.at]))
            return std::string(offset < 0 ? "after Undo" : "after Redo") +
                   " the draft is not as it was: " + Difference(BodyOf(a), h.states[h.at]);
        // The body is compared without the reverse side but the saved state with it, so undoing
        // back to the saved body after switching sides must still leave the draft marked changed.
        const bool clean = h.haveClean && SameContent(ContentOf(a), h.clean);
        if (a.changed != (clean ? 0 : 1)) return Problem("after a step changed is %d", a.changed);
        return std::string();
    };
}

void Soak::ExpectCopy(Step& step, HWND active, const WeavingData& d)
{
    const Content content = ContentOf(d);
    step.expect = [this, active, d, content]() {
        const WeavingData a = Record(active);
        // The whole record is compared, not just its content: Copy may not touch the pattern, the
        // marker, the flags or the file name either.
        if (std::memcmp(&d, &a, sizeof d) != 0) return std::string("Copy changed the draft");
        if (!IsClipboardFormatAvailable(DraftClipboardFormat()))
            return std::string("Copy left no draft on the clipboard");
        // The soak's idea of the clipboard changes only once Copy has been found to work. Offered
        // and ExpectPaste read these two fields to foresee later pastes.
        clip = Clip::Draft;
        clipContent = content;
        return std::string();
    };
}

void Soak::ExpectPaste(Step& step, HWND active, const WeavingData& d, int drafts)
{
    // The clipboard holds something that is no draft. Paste is still offered, since Offered asks
    // only that the clipboard not be empty, and must answer with one message box and leave an open
    // draft as it was.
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
    // With no draft open, Paste must open one to hold the content.
    if (!active) {
        step.expectedDrafts = drafts + 1;
        step.expect = [this, pasted]() {
            const HWND made = Active();
            if (!made) return std::string("Paste with no draft opened none");
            const WeavingData a = Record(made);
            Content body = pasted;
            // The pasted body is wanted without its reverse side, because BodyOf sets inverse to 0
            // on the draft's side and the two could not match otherwise.
            body.inverse = 0;
            if (!SameContent(BodyOf(a), body))
                return "the pasted draft differs: " + Difference(BodyOf(a), body);
            // Models the blank draft that existed just before the content went in. It becomes
            // state 0 and the saved state, the pasted body state 1, and the position is 1: one
            // Undo is expected to reach a blank, unchanged draft. TrackHistories picks this up
            // under the new draft's handle.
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
    // Pasting what the draft already holds is no change: then the changed flag must stay as it
    // was, set or clear. Only a paste with a different body must set it.
    const bool differs = !SameContent(BodyOf(d), [&] {
        Content body = pasted;
        body.inverse = 0;
        return body;
    }());
    step.expect = [active, pasted, oldChanged, inverse, name, differs]() {
        const WeavingData a = Record(active);
        Content body = pasted;
        body.inverse = 0;
        if (!SameContent(BodyOf(a), body)) return "the pasted draft differs: " + Difference(BodyOf(a), body);
        // The reverse side and the file name belong to the draft pasted into and must not come
        // over from the clipboard.
        if (a.inverse != inverse || name != a.fileName)
            return std::string("Paste changed the view or the name");
        if (a.changed != (differs ? 1 : oldChanged)) return Problem("after Paste changed is %d", a.changed);
        return std::string();
    };
}

// ---- Loom size ----------------------------------------------------------------------

namespace {

// A shaft's number as the weaver counts it: 1 is the bottom row.
int FromBottom(int loomShafts, int shaft)
{
    // Shaft indices run from the top, so in a loom of 8 shafts index 7 is number 1 and index 0 is
    // number 8. The same subtraction turns a number back into an index.
    return loomShafts - shaft;
}

// What a new loom size makes of a draft, by the rule written out plainly: every thread
// keeps its shaft counted from the bottom, and the ties go with their shafts; threads on
// shafts that go, rows on pedals that go and their ties are cleared.
Content LoomSizeModel(const WeavingData& d, int shafts, int pedals)
{
    // Starting from a full copy keeps whatever the rule does not mention, such as the palette, the
    // reverse side and the colours of threads that stay.
    Content c = ContentOf(d);
    c.shafts = static_cast<int16_t>(shafts);
    c.pedals = static_cast<int16_t>(pedals);
    for (int h = 0; h < HEDDLES; ++h) {
        // An empty heddle keeps both its -1 and its colour.
        if (d.shaft[h] < 0) continue;
        const int number = FromBottom(d.shafts, d.shaft[h]);
        // From 8 shafts to 4, index 6 is number 2 and moves to index 4 - 2 = 2, while index 1 is
        // number 7, which no longer exists, so the heddle is emptied and its colour set to 0.
        c.shaft[h] = static_cast<int16_t>(number <= shafts ? shafts - number : -1);
        if (number > shafts) c.threadColour[h] = 0;
    }
    // Pedals keep their index, so only rows on a pedal past the new count are cleared. A row
    // without a pedal holds -1, never reaches that count, and keeps its colour.
    for (int r = 0; r < ROWS; ++r)
        if (d.pedal[r] >= pedals) {
            c.pedal[r] = -1;
            c.rowColour[r] = 0;
        }
    // The ties are rebuilt from the old record because their shafts change index. Growing from 4
    // shafts to 6 moves index 0, number 4, to index 2; ties left at their old index would belong
    // to other shafts.
    std::memset(c.connected, 0, sizeof c.connected);
    for (int p = 0; p < d.pedals && p < pedals; ++p)
        for (int s = 0; s < d.shafts; ++s) {
            const int number = FromBottom(d.shafts, s);
            if (number <= shafts) c.connected[p][shafts - number] = d.connected[p][s];
        }
    return c;
}

// Whether a shaft or a pedal that goes is in use: a thread or a tie on the shaft, a row
// or a tie on the pedal.
bool TakesWhatIsInUse(const WeavingData& d, int shafts, int pedals)
{
    // Must agree with LoomSizeModel on what is lost, since this decides whether the question is
    // expected. A loom that keeps or raises both counts loses nothing, so the result is then
    // false.
    for (int h = 0; h < HEDDLES; ++h)
        if (d.shaft[h] >= 0 && FromBottom(d.shafts, d.shaft[h]) > shafts) return true;
    for (int r = 0; r < ROWS; ++r)
        if (d.pedal[r] >= pedals) return true;
    for (int p = 0; p < d.pedals; ++p)
        for (int s = 0; s < d.shafts; ++s)
            if (d.connected[p][s] && (p >= pedals || FromBottom(d.shafts, s) > shafts)) return true;
    return false;
}

// A new count for one side of the loom: often the corners and the small loom's, sometimes
// the one it has.
int NewLoomCount(Chooser& chooser, int now, int largest, int small)
{
    // Of 100 picks, 20 give the smallest size, 20 the largest, 20 the small loom's count and 10
    // the present one. The other 30 fall anywhere in the range, where the + 1 lets the largest
    // size be drawn too.
    const int pick = chooser.Below(100);
    if (pick < 20) return MIN_LOOM_SIZE;
    if (pick < 40) return largest;
    if (pick < 60) return small;
    if (pick < 70) return now;
    return MIN_LOOM_SIZE + chooser.Below(largest - MIN_LOOM_SIZE + 1);
}

// LoomSize compares the refusal message with this text character by character, so it has to follow
// the program's wording.
const char OUT_OF_RANGE[] = "Shafts and pedals are whole numbers from 2 to 32.";

}  // namespace

// Options > Loom size, typed into the real dialog: sometimes a value it refuses first,
// sometimes Cancel; the question, when something in use goes, answered OK or Cancel.
void Soak::LoomSize(Step& step, HWND active, const WeavingData& d, int drafts)
{
    step.expectedDrafts = drafts;
    // The Loom Size dialog is worked by LoomSizeHands and has no scripted answer, so it is
    // announced here; CheckAfter adds it to the number of dialogs that must have been shown.
    step.ownDialogs = 1;
    int shafts = NewLoomCount(*chooser, d.shafts, MAX_SHAFTS, SHAFTS);
    int pedals = NewLoomCount(*chooser, d.pedals, MAX_PEDALS, PEDALS);
    // Both counts set back to the present ones: OK on an unchanged size must ask nothing and
    // change nothing.
    if (chooser->Chance(8)) {
        shafts = d.shafts;
        pedals = d.pedals;
    }
    std::vector<LoomSizeEntry> entries;
    int refused = 0;
    if (chooser->Chance(15)) {
        // One below the range, one above it and one that is no number. It goes into one field only
        // while the other stays valid, so the refusal is due to that field alone. Its message box
        // is answered before the question can come up, and the answers are pushed in that order.
        static const char* const BAD[] = {"1", "33", "x"};
        LoomSizeEntry bad{false, std::to_string(shafts), std::to_string(pedals)};
        (chooser->Chance(50) ? bad.shafts : bad.pedals) = BAD[chooser->Below(3)];
        entries.push_back(bad);
        step.answers.push_back(BoxAnswer(IDOK));
        ++refused;
    }
    const bool cancelled = chooser->Chance(10);
    // The real entry follows the refused one, as the dialog is expected to stay open after the
    // refusal and take a second try.
    entries.push_back({cancelled, std::to_string(shafts), std::to_string(pedals)});
    const bool differs = shafts != d.shafts || pedals != d.pedals;
    // The question comes up only when the dialog is accepted, the size differs and something in
    // use would go. When it is not asked, confirmed is true, so applied then depends only on the
    // first two.
    const bool asked = !cancelled && differs && TakesWhatIsInUse(d, shafts, pedals);
    const bool confirmed = !asked || chooser->Chance(60);
    if (asked) step.answers.push_back(BoxAnswer(confirmed ? IDOK : IDCANCEL));
    const bool applied = !cancelled && differs && confirmed;

    // The wording is made now, from the record as it stands before the command, and compared with
    // the box once the command has run.
    std::string question;
    if (asked) {
        char text[LOOM_QUESTION_SIZE];
        LoomSizeQuestion(&d, static_cast<int16_t>(shafts), static_cast<int16_t>(pedals), text);
        question = text;
    }
    step.name += Problem(" to %d x %d", shafts, pedals) + (cancelled ? ", cancelled" : "") +
                 Problem(", %d refused first", refused) +
                 (asked ? confirmed ? ", OK to the question" : ", Cancel to the question" : "");

    // Both the action and the expectation need the same hands, one to start them and the other to
    // stop them and read what they saw, so they share ownership through copyable lambdas.
    auto hands = std::make_shared<LoomSizeHands>(std::move(entries));
    // The old action is copied out first because step.act is about to be replaced by a lambda that
    // calls it.
    auto act = step.act;
    step.act = [hands, act]() {
        hands->Start();
        act();
    };
    step.expect = [active, d, hands, shafts, pedals, refused, asked, question, applied]() {
        // The hands are stopped before anything is judged, so that they do not stay at work when
        // one of the checks below returns early.
        hands->Stop();
        if (hands->opened != 1) return Problem("the Loom Size dialog opened %d times", hands->opened);
        if (hands->shownShafts != std::to_string(d.shafts) || hands->shownPedals != std::to_string(d.pedals))
            return "the Loom Size dialog showed " + hands->shownShafts + " and " + hands->shownPedals +
                   Problem(" for a loom of %d shafts and %d pedals", d.shafts, d.pedals);
        const auto& shown = testing_hooks::DialogsShown();
        if (shown.empty() || shown[0].kind != DialogKind::Dialog || shown[0].caption != "Loom Size")
            return std::string("the Loom Size dialog was not the first to show");
        // The dialogs stand in the order shown: the Loom Size dialog at 0, the refusals next, then
        // the question. With one refusal that is 1 for the refusal and 2 for the question.
        // CheckAfter has compared the number shown with the number expected before this runs, so
        // the indexes exist.
        for (int i = 1; i <= refused; ++i)
            if (shown[i].text != OUT_OF_RANGE) return "a refused size was told \"" + shown[i].text + "\"";
        if (asked) {
            const auto& box = shown[static_cast<size_t>(refused) + 1];
            if (box.text != question || box.style != (MB_OKCANCEL | MB_ICONQUESTION) ||
                box.owner != frameWindow)
                return "the question was \"" + box.text + "\" where \"" + question + "\" belongs";
        }
        const WeavingData a = Record(active);
        // Covers the dialog cancelled, the same size entered again, and Cancel to the question. In
        // each case the changed flag must keep its old value as well.
        if (!applied) {
            if (!SameContent(ContentOf(a), ContentOf(d)) || a.changed != d.changed)
                return "a loom size not taken changed the draft: " + Difference(ContentOf(a), ContentOf(d));
            return std::string();
        }
        const Content wanted = LoomSizeModel(d, shafts, pedals);
        if (!SameContent(ContentOf(a), wanted))
            return "the draft at its new size differs from the rule: " + Difference(ContentOf(a), wanted);
        if (!a.changed) return std::string("a new loom size left the draft unchanged");
        // WM_INITMENU is the message a program gets before its menu shows, so it is sent here
        // before the Undo item's text is read.
        SendMessage(frameWindow, WM_INITMENU, static_cast<WPARAM>(GetMenu(frameWindow)), 0);
        const std::string undo = testing_hooks::MenuItem(frameWindow, IDM_UNDO).text;
        if (undo != "&Undo Loom size\tCtrl+Z") return "after a new loom size the Undo item is " + undo;
        return std::string();
    };
}

// ---- Questions and their answers, as the program will ask them -----------------------

constexpr int SAVE_NAMES = 16;  // files the soak saves to, in its temporary folder

std::string Soak::SavePath()
{
    char name[32];
    // The names run from soak-00.lmw to soak-15.lmw. With so few, two drafts can come to share a
    // file, which is what leads to the question about a file changed since.
    std::snprintf(name, sizeof name, "soak-%02d.lmw", chooser->Below(SAVE_NAMES));
    return (folder / name).string();
}

Soak::SaveOutcome Soak::ScriptSaveDialog(Step& step, int cancelPercent)
{
    SaveOutcome outcome;
    // On Cancel the outcome goes back as it was made, with no path; callers must look at saved
    // before they use the path.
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

DialogAnswer Soak::BoxAnswer(int16_t result)
{
    DialogAnswer answer;
    answer.kind = DialogKind::MessageBox;
    answer.result = result;
    return answer;
}

// Whether Save will find the draft's file written since the draft last read or wrote
// it, counting the writes of this step so far.
bool Soak::FileChangedSince(HWND draft, const std::string& path, const Writes* pending)
{
    // A stamp is the path and the version the draft last read or wrote. A draft without a stamp,
    // or stamped for another path, has nothing to compare and is not asked about.
    auto stamp = draftStamps.find(draft.value);
    if (stamp == draftStamps.end() || stamp->second.first != path) return false;
    long version = fileVersions[path];
    if (pending) {
        // Writes scripted in this step have not reached fileVersions yet, so each one to the same
        // path counts as a further version. If two drafts hold a file at version 5 and the first
        // is to save it on closing, the second sees 6 against its stamp of 5 and will be asked.
        for (const Written& file : *pending) version += file.path == path;
    }
    return stamp->second.second != version;
}

// The question about a file changed since, answered at random; true for Yes.
bool Soak::ScriptChangedFileQuestion(Step& step)
{
    const bool yes = chooser->Chance(70);
    step.answers.push_back(BoxAnswer(yes ? IDYES : IDNO));
    return yes;
}

void Soak::NoteRead(HWND draft, const std::string& path)
{
    // Stamps the draft with the file's present version, so the file counts as unchanged for it
    // until someone writes the file again. A path not seen before starts at version 0.
    draftStamps[draft.value] = {path, fileVersions[path]};
}

// The save question before a draft goes, answered at random; true when the draft
// may go. A file written on the way is noted in *written.
bool Soak::ScriptCloseQuestion(Step& step, HWND draft, const WeavingData& d, Writes* written)
{
    // Only a changed draft is asked about. The picks give 35 in 100 No, 30 Cancel and 35 Yes, and
    // answers are pushed in the order the questions follow one another: save first, then the
    // changed file or the file name.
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
        // No to the changed-file question means nothing is written and the draft stays, just as
        // with Cancel.
        if (FileChangedSince(draft, d.fileName, written) && !ScriptChangedFileQuestion(step)) return false;
        // Noted before the write has happened, so that drafts scripted later in the same step
        // count it as pending. The list must exist whenever a changed draft can be saved.
        written->push_back({draft, d.fileName, ContentOf(d)});
        return true;
    }
    // An unnamed draft goes only if the file dialog is accepted; cancelling the dialog keeps it
    // open.
    const SaveOutcome save = ScriptSaveDialog(step, 30);
    if (save.saved) written->push_back({draft, save.path, ContentOf(d)});
    return save.saved;
}

// ---- Whether a command is offered: the menu's grey marks -----------------------------

bool Soak::Offered(UINT id, HWND active, const WeavingData& d)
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
            // Offered without a draft too, as Paste then opens one, and offered when the clipboard
            // holds no usable draft, which ends in a message.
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
            // The position counts the steps that can be undone. With three states and the position
            // at 1 both commands are offered; at 0 only Redo, at 2 only Undo.
            return id == IDM_UNDO ? h.at > 0 : h.at + 1 < h.states.size();
        }
        case IDM_SAVE:
            // Grey only when the draft is unchanged and already has a file, so an unchanged draft
            // without a file can still be saved.
            return active && !(!d.changed && d.haveFileName);
        case IDM_REVERT:
            return active && d.haveFileName && d.changed;
        default:
            return bool(active);
    }
}

// ---- The files the soak wrote, and what each command must do ---------------------------

void Soak::NoteWrite(HWND draft, const std::string& path, const Content& content)
{
    if (trace) std::printf("        wrote %s\n", path.c_str());
    // The content noted here is what Open and Revert are later measured against. The version goes
    // up before the draft is stamped, so the writer is up to date while other drafts holding the
    // same path fall behind and will be asked.
    savedFiles[path] = content;
    ++fileVersions[path];
    NoteRead(draft, path);
}

void Soak::NoteWrites(const Writes& written)
{
    // Kept in the order written, so when two drafts save to one path the later content is the one
    // remembered.
    for (const Written& file : written) NoteWrite(file.draft, file.path, file.content);
}

// Close all, Exit: every draft asked in turn, front first.
void Soak::CloseEveryDraft(Step& step, bool exit)
{
    // One list serves all drafts, so each question knows of the saves scripted before it. The
    // expectation holds it too and notes the files once the step has run.
    auto written = std::make_shared<Writes>();
    int staying = 0;
    // A draft that stays does not end the round: the others are still asked, and only the number
    // staying decides how many remain and whether Exit ends the program.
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
void Soak::CloseActive(Step& step, HWND active, const WeavingData& d, int drafts)
{
    auto written = std::make_shared<Writes>();
    const bool goes = ScriptCloseQuestion(step, active, d, written.get());
    step.expectedDrafts = goes ? drafts - 1 : drafts;
    step.expect = [this, written, goes, active]() {
        NoteWrites(*written);
        // Equality is the failure here: either the window still exists although the draft was to
        // go, or it is gone although it was to stay.
        if (IsWindow(active) == goes) return std::string(goes ? "the draft stayed open" : "the draft went");
        return std::string();
    };
}

void Soak::Save(Step& step, HWND active, const WeavingData& d, bool askName)
{
    SaveOutcome outcome;
    if (!askName && d.haveFileName) {
        // The changed-file question is scripted only when the file did change, because the right
        // side of the || runs only then. No to it counts as a save not made.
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
        // The write is recorded before the flags are looked at, so the soak's record of the file
        // follows the save itself.
        NoteWrite(active, outcome.path, content);
        if (outcome.path != a.fileName || !a.haveFileName || a.changed)
            return "after saving to " + outcome.path + " the draft has file " + a.fileName +
                   Problem(", haveFileName %d, changed %d", a.haveFileName, a.changed);
        return HeaderProblem(outcome.path, content);
    };
}

void Soak::Open(Step& step, int drafts)
{
    // With files saved, picks below 15 cancel, 15 to 17 name a missing file and the rest open a
    // saved one. With none saved, picks below 90 cancel and the others name the missing file, so
    // the random choice further down always has at least one file to draw from.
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
    // A draft opened read-only is expected to have haveFileName clear, so a later Save asks for a
    // name and does not write over the file.
    answer.readOnly = chooser->Chance(20);
    step.answers.push_back(answer);
    step.expectedDrafts = drafts + 1;
    // Content and path are copied out of the map so that the expectation does not depend on an
    // iterator into it.
    const Content content = file->second;
    const std::string path = file->first;
    const bool readOnly = answer.readOnly;
    step.expect = [this, content, path, readOnly]() {
        const HWND opened = Active();
        if (!opened) return std::string("no draft is active after Open");
        // Open has just read the file, so the draft is stamped with its present version and Save
        // will not ask about earlier writes.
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

void Soak::Print(Step& step)
{
    const int pick = chooser->Below(100);
    if (pick < 20) {
        // Cancel in the printing dialog: the job is abandoned and the weaver told.
        DialogAnswer cancel;
        cancel.kind = DialogKind::Printing;
        cancel.result = IDCANCEL;
        step.answers.push_back(cancel);
        step.answers.push_back(BoxAnswer(IDOK));
        // The printing dialog is counted apart from the others: an ordinary print shows it without
        // any scripted answer, so the number of answers could not foretell it.
        step.printingDialogs = 1;
        return;
    }
    if (pick < 30) {
        // No usable printer: no job, one message.
        step.answers.push_back(BoxAnswer(IDOK));
        // The printer setting is emptied just before the command runs, and the expectation doubles
        // as the clean-up that puts it back for later prints. No printing dialog is announced,
        // because no job should start.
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
    // The page of an earlier print is removed first, or it would pass for the page of this one.
    // The error code keeps a page that does not exist from raising an exception.
    std::filesystem::remove(printPath, ignored);
    const std::string path = printPath;
    step.expect = [path]() {
        struct stat info;
        // An empty file counts as no page.
        if (stat(path.c_str(), &info) != 0 || info.st_size == 0)
            return "the printed page " + path + " is missing";
        return std::string();
    };
}

// What a command that is offered must do, and the answers to the questions it asks.
void Soak::ExpectCommand(Step& step, UINT id, HWND active, const WeavingData& d, int drafts)
{
    // These ids form a range and not fixed cases, so they are dealt with before the switch. The
    // first id stands for the oldest draft.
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
                return Problem("the window list activated draft %d, not %d", Active().value, chosen.value);
            return std::string();
        };
        return;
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
                // The draft is compared with the soak's own note of the file, so a file name that
                // never went through NoteWrite is itself an error.
                auto saved = savedFiles.find(file);
                if (saved == savedFiles.end()) return "reverted to " + file + ", which the soak never wrote";
                if (!SameContent(ContentOf(a), saved->second))
                    return "the draft reverted to " + file +
                           " differs from what was saved: " + Difference(ContentOf(a), saved->second);
                if (a.changed) return std::string("a reverted draft is marked changed");
                // Revert has read the file again, so the draft's stamp moves to the present
                // version, as it does after Open.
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
            // The new draft's handle is not known while the step is scripted, so the expectation
            // looks up whichever draft is active after the command.
            step.expect = []() {
                const HWND made = Active();
                if (!made) return std::string("no draft is active after New");
                const WeavingData a = Record(made);
                for (int h = 0; h < HEDDLES; ++h)
                    if (a.shaft[h] != -1) return std::string("a new draft has threading");
                if (a.changed || a.haveFileName || !a.autoRedraw)
                    return std::string("a new draft's flags are wrong");
                if (a.shafts != SHAFTS || a.pedals != PEDALS)
                    return Problem("a new draft has %d shafts and %d pedals", a.shafts, a.pedals);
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
                // The whole array is looked at, including the room outside the loom, so a tie left
                // beyond the present shafts and pedals is found too.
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
            // The flag's value before the command is all that is kept: the expectation picks the
            // same flag from the new record and asks only that it differ.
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
                            return Problem("after Redraw now pattern[%d][%d] is %d", h, r, a.pattern[h][r]);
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
        case IDM_LOOM_SIZE:
            LoomSize(step, active, d, drafts);
            break;
        case IDM_PASTE:
            ExpectPaste(step, active, d, drafts);
            break;
        case 0: {  // Ctrl+F6: the next draft
            step.expectedDrafts = drafts;
            // With a single draft there is no other to move to, so the active draft must change
            // only when two or more are open.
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
}

// What a press or a click at the hit cell must do to the draft pressed before (b), and
// the answer to the question it asks.
void Soak::ExpectEdit(Step& step, HWND active, const Hit& hit, const WeavingData& b, bool control,
                      bool release)
{
    // What the cell's column and row mean depends on the area: heddle and shaft in the threading,
    // pedal and row in the pedalling, pedal and shaft in the tie-up, and the swatch's number as
    // the column in the colour boxes.
    const int h = hit.column, r = hit.row;
    std::function<std::string(const WeavingData&)> edited;
    switch (hit.area) {
        case Area::Threading:
            edited = [b, h, r, control](const WeavingData& a) {
                // A plain press puts the heddle on the pressed shaft in the current colour; with
                // Control the thread is taken off but the heddle keeps its colour.
                const bool ok = control ? a.shaft[h] == -1 && a.threadColour[h] == b.threadColour[h]
                                        : a.shaft[h] == r && a.threadColour[h] == b.currentColour;
                return ok ? std::string()
                          : Problem("heddle %d is on shaft %d in colour %d", h, a.shaft[h],
                                    a.threadColour[h]);
            };
            break;
        case Area::Pedalling: {
            // Rows are filled from the last one upwards without gaps. Pressing row 10 needs a
            // pedal in row 11, and clearing row 10 with Control needs row 9 empty. The last row
            // can always be set and row 0 always cleared, which also keeps the index inside the
            // array. Otherwise a message comes up and the row stays as it was.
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
                // A press switches the tie, and Control makes no difference here.
                return a.connected[h][r] == (b.connected[h][r] ? 0 : 1)
                           ? std::string()
                           : Problem("tie-up %d,%d is %d", h, r, a.connected[h][r]);
            };
            break;
        case Area::ColourBox: {
            bool chosen = !control;
            uint32_t colour = 0;
            // A plain press chooses the swatch outright. With Control the colour dialog opens
            // first, and cancelling it must leave the current colour, the palette and the changed
            // flag alone.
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
                    return same ? std::string() : std::string("a cancelled colour dialog changed the draft");
                }
                if (a.currentColour != h || !a.changed)
                    return Problem("after choosing swatch %d the current colour is %d", h, a.currentColour);
                if (control) {
                    // The colour holds red in its lowest byte, then green, then blue: 0x0080FF is
                    // red 255, green 128, blue 0.
                    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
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
                // After the release the marker must be gone. A press on a cell with a swatch's
                // colour shows it, and a press on an empty cell leaves it as it was.
                const int16_t wanted = release ? 0 : marks ? 1 : b.markerShown;
                if (a.markerShown != wanted)
                    return Problem("markerShown is %d after a press on colour %d", a.markerShown, colour);
                if (marks && !release) {
                    const Box m = MarkerFor(colour, b.shafts, b.pedals);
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
        // Tested before the record is read, since the handle of a closed draft has no record to
        // compare.
        if (!IsWindow(active)) return std::string("the clicked draft went");
        const WeavingData a = Record(active);
        if (release && a.markerShown) return std::string("the marker stayed after the click");
        return edited(a);
    };
}

// Everything that must hold after a step; "" when it does.
std::string Soak::CheckAfter(const Step& step)
{
    // The first fault found is the one reported, and later tests run only while there is none. The
    // counters, the menu note and the quit code are still taken and reset, so a fault in this step
    // does not show up again in the next.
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
        // Both counts go down together: with two answers scripted and the last, optional one
        // unused, one dialog is expected and no answer counts as left over.
        unused = 0;
        --scripted;
    }
    for (const auto& record : testing_hooks::DialogsShown())
        (record.kind == DialogKind::Printing ? printingShown : shown)++;
    if (fault.empty() &&
        (unused || shown != scripted + step.ownDialogs || printingShown != step.printingDialogs)) {
        fault = Problem("%d dialogs were expected and %d shown", scripted, shown) +
                Problem(", %d scripted answers left unused, %d printing dialogs shown",
                        static_cast<int>(unused), printingShown);
        for (const auto& record : testing_hooks::DialogsShown())
            fault += "\n  shown: " + record.caption + ": " + record.text;
    }
    (void)printing;

    // -1 means that the program has not asked to end. The code is taken even after a fault.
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
    // A negative number of expected drafts means that the step makes no claim about how many are
    // open.
    if (fault.empty() && step.expectedDrafts >= 0 && static_cast<int>(drafts.size()) != step.expectedDrafts)
        fault = Problem("%d drafts are open where %d were expected", static_cast<int>(drafts.size()),
                        step.expectedDrafts);
    // Runs after the dialogs and drafts have been counted, because expectations rely on those
    // counts, and before the records are checked. Many expectations also update the soak's notes
    // on files, histories and clipboard.
    if (fault.empty() && step.expect) fault = step.expect();
    if (!fault.empty()) return fault;

    // A draft whose loom changed (Loom size, Undo, Redo, Paste, Revert) fits its new layout.
    if (const HWND active = Active()) {
        const WeavingData a = Record(active);
        // This must come before the loop below, which replaces the record from the previous check;
        // afterwards the old loom size would be gone. A draft not checked before has no earlier
        // size and is passed over.
        auto before = verifiedRecords.find(active.value);
        if (before != verifiedRecords.end() &&
            (before->second.shafts != a.shafts || before->second.pedals != a.pedals) && ActiveShownNormal())
            if (std::string problem = FitProblem(active, a.shafts, a.pedals); !problem.empty())
                return Problem("draft %d: ", active.value) + problem;
    }

    for (HWND draft : drafts) {
        const WeavingData d = Record(draft);
        // A record the same as one already found sound needs no second look.
        auto verified = verifiedRecords.find(draft.value);
        const bool known =
            verified != verifiedRecords.end() && std::memcmp(&verified->second, &d, sizeof d) == 0;
        std::string problem = known ? std::string() : CheckRecord(d);
        // Only a record that passed is remembered, so a faulty one is never taken for known. The
        // comparison covers every byte, and a change in the pattern or a flag brings the full
        // check back.
        if (problem.empty() && !known) verifiedRecords[draft.value] = d;
        // The title is compared even for a known record, since it belongs to the window and can go
        // wrong while the record stays the same.
        if (problem.empty()) {
            const std::string title = testing_hooks::WindowTitle(draft);
            const std::string wanted = d.haveFileName ? d.fileName : "Untitled";
            if (title != wanted) problem = "the title is \"" + title + "\" where \"" + wanted + "\" belongs";
        }
        if (!problem.empty()) return Problem("draft %d: ", draft.value) + problem;
    }
    if (printingDialog) return "a print job's dialog is still noted after the job";
    const std::string left = WindowsLeftOpen();
    if (!left.empty()) return "windows left open:" + left;

    return "";
}

}  // namespace soak_test
