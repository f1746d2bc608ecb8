// The soak's parts that its runner (soak_test.cpp), its action chooser (soak_actions.cpp)
// and its expectations (soak_expectations.cpp) share: the screen layout from its formulas,
// what a pattern file keeps of a draft, the open drafts, the seeded chooser, and the
// fixture that holds what the soak knows of the program between actions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing.h"
#include "shell/shell_fixture.h"
#include "support/expected_layout.h"

class QTimer;

namespace soak_test {

using shell_test::ShellTest;
using testing_hooks::DialogAnswer;
using testing_hooks::DialogKind;

// ---- The screen layout, from its formulas, at the draft's loom size -----------------

using test_support::Box;
using test_support::ColourBoxAt;
using test_support::CurrentColourBox;
using test_support::PatternArea;
using test_support::PatternCell;
using test_support::PedallingCell;
using test_support::ThreadingCell;
using test_support::TieUpCell;

// The colour marker beside a colour box.
inline Box MarkerFor(int swatch, int shafts, int pedals)
{
    const Box box = ColourBoxAt(swatch, shafts, pedals);
    return {box.right + 5, box.top + 12, box.right + 15, box.top + 17};
}
// The whole picture ends here (608 by 368 on the small loom); a client area smaller than
// this hides part of it.
inline int PictureRight(int shafts, int pedals)
{
    return CurrentColourBox(shafts, pedals).right + 11;
}
inline int PictureBottom(int shafts)
{
    return PatternArea(shafts).bottom + 1;
}

enum class Area { Threading, Pedalling, TieUp, ColourBox, Pattern, CurrentColour, Nothing };

struct Hit {
    Area area = Area::Nothing;
    int column = 0;  // heddle, pedal or swatch
    int row = 0;     // shaft or row
};

// ---- What a pattern file keeps of a draft ---------------------------------------------

struct Content {
    int16_t shafts;
    int16_t pedals;
    int16_t shaft[HEDDLES];
    int16_t threadColour[HEDDLES];
    int16_t pedal[ROWS];
    int16_t rowColour[ROWS];
    int16_t connected[MAX_PEDALS][MAX_SHAFTS];
    int16_t palette[SWATCHES][3];
    int32_t inverse;
};

Content ContentOf(const WeavingData& d);
bool SameContent(const Content& a, const Content& b);
// What Undo restores: the content without the reverse side, which is a view setting.
Content BodyOf(const WeavingData& d);
// The first field in which two drafts' contents differ, as "field: a, not b".
std::string Difference(const Content& a, const Content& b);
// A fault's text, printf-style, with up to three numbers.
std::string Problem(const char* format, int a = 0, int b = 0, int c = 0);

// ---- Windows --------------------------------------------------------------------------

// The open drafts in the order in which Close all visits them (front first).
std::vector<HWND> OpenDrafts();
HWND Active();
WeavingData Record(HWND window);

// Messages posted to the soak's probe window, and those of them dispatched.
extern long probesDispatched;
extern long probesPosted;

// ---- The weaver's hands at the Loom Size dialog ---------------------------------------

// What is typed into the dialog's two edits before OK is pressed, or Cancel pressed.
struct LoomSizeEntry {
    bool cancel = false;
    std::string shafts;
    std::string pedals;
};

// Each time the Loom Size dialog is the modal window, the next entry; what its edits
// showed when it opened, and how often it did.
class LoomSizeHands {
public:
    explicit LoomSizeHands(std::vector<LoomSizeEntry> entries);
    ~LoomSizeHands();
    void Start();
    void Stop();
    int opened = 0;
    std::string shownShafts;
    std::string shownPedals;

private:
    void Act();
    std::vector<LoomSizeEntry> entries_;
    size_t next_ = 0;
    std::unique_ptr<QTimer> timer_;
};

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
        int ownDialogs = 0;               // dialogs the soak's hands type into, not scripted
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
    uint64_t seed = 0;  // the test sets it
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

    // The answer to a Save-as dialog: a file of the folder, or Cancel. The written file
    // is noted once the step has run.
    struct SaveOutcome {
        bool saved = false;
        std::string path;
    };
    // A file written by the soak, noted once the step has run.
    struct Written {
        HWND draft;
        std::string path;
        Content content;
    };
    using Writes = std::vector<Written>;

    bool trace = false;
    bool refilling = false;                           // opening drafts until there are MOST_DRAFTS
    std::string menuMismatch;                         // a menu item offered or greyed against the soak's view
    std::map<uint16_t, WeavingData> verifiedRecords;  // the last sound record of each draft

    // ---- The runner (soak_test.cpp) ----
    void SetUp() override;
    void TearDown() override;
    static void EmptyTheClipboard();
    void Restart();
    void TrackCreationOrder();
    void Run(long actions);

    // ---- The action chooser (soak_actions.cpp) ----
    Step ChooseStep();
    Step CommandStep(UINT id, Via via, const KeyChoice* key);
    Step MouseStep(Area target);
    Step PrintWithWorkQueued();
    Step SizeStep();
    Step ClipboardStep();

    // ---- The expectations (soak_expectations.cpp) ----
    std::string CheckAfter(const Step& step);
    void ExpectCommand(Step& step, UINT id, HWND active, const WeavingData& d, int drafts);
    void ExpectEdit(Step& step, HWND active, const Hit& hit, const WeavingData& b, bool control,
                    bool release);
    void TrackHistories();
    void ExpectStep(Step& step, HWND active, int offset);
    void ExpectCopy(Step& step, HWND active, const WeavingData& d);
    void ExpectPaste(Step& step, HWND active, const WeavingData& d, int drafts);
    void CloseEveryDraft(Step& step, bool exit);
    void CloseActive(Step& step, HWND active, const WeavingData& d, int drafts);
    void Save(Step& step, HWND active, const WeavingData& d, bool askName);
    void Open(Step& step, int drafts);
    void Print(Step& step);
    void LoomSize(Step& step, HWND active, const WeavingData& d, int drafts);
    bool Offered(UINT id, HWND active, const WeavingData& d);
    // Questions and their answers, as the program will ask them.
    std::string SavePath();
    SaveOutcome ScriptSaveDialog(Step& step, int cancelPercent);
    static DialogAnswer BoxAnswer(int16_t result);
    bool FileChangedSince(HWND draft, const std::string& path, const Writes* pending);
    bool ScriptChangedFileQuestion(Step& step);
    bool ScriptCloseQuestion(Step& step, HWND draft, const WeavingData& d, Writes* written);
    // The files the soak wrote and read.
    void NoteRead(HWND draft, const std::string& path);
    void NoteWrite(HWND draft, const std::string& path, const Content& content);
    void NoteWrites(const Writes& written);
};

}  // namespace soak_test
