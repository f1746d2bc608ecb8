// Importing WIF: the Reading of the file fitted to a loom of its own size (shafts, pedals,
// colours), with a note for each adjustment, or the file refused when it needs more than
// the largest loom has.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "file/wif_file.h"
#include "file/wif_reading.h"

namespace wif {
namespace {

const char NOT_WIF[] = "This is not a WIF file";
const char NO_DRAFT[] = "This WIF file holds no draft that Loomwright can read";

// ---- Notes and refusals ----

void AddNote(WifImport* result, const char* format, ...)
{
    size_t used = std::strlen(result->notes);
    if (used && used + 1 < sizeof result->notes) {
        result->notes[used++] = '\n';
        result->notes[used] = '\0';
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(result->notes + used, sizeof result->notes - used, format, arguments);
    va_end(arguments);
    ++result->noteCount;
}

// A number of the file as a note names it: its digits, or "more than 1000000000000000" for
// one the reader capped.
struct NumberText {
    char text[32];
};

NumberText Named(int64_t number)
{
    NumberText named;
    if (number > wif::NUMBER_CAP)
        std::snprintf(named.text, sizeof named.text, "more than %lld",
                      static_cast<long long>(wif::NUMBER_CAP));
    else
        std::snprintf(named.text, sizeof named.text, "%lld", static_cast<long long>(number));
    return named;
}

// Appends ", n" to a note's list, or "n" for its first item.
void ListNumber(char* text, size_t size, int64_t number)
{
    const size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "%s%s", used ? ", " : "", Named(number).text);
}

bool Refuse(WifImport* result, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(result->reason, sizeof result->reason, format, arguments);
    va_end(arguments);
    result->notes[0] = '\0';
    result->noteCount = 0;
    return false;
}

// ---- Fitting to the loom ----

// The loom size the file says, when it is one and holds what the draft uses; else the
// small loom's when that holds it, else just what it uses.
int LoomSize(int64_t said, int64_t used, int smallLoom, int largest)
{
    if (said >= MIN_LOOM_SIZE && said <= largest && said >= used) return static_cast<int>(said);
    return used <= smallLoom ? smallLoom : static_cast<int>(used);
}

// The shafts the taken ends are threaded on and the draft's number of shafts; false
// (refused) when more than the loom can have.
bool FitShafts(Reading* r, WeavingData* draft, WifImport* result)
{
    int64_t used[HEDDLES];
    int count = 0;
    for (int e = 0; e < r->takenEnds; ++e) {
        const int64_t shaft = r->endShaft[e];
        if (shaft && std::find(used, used + count, shaft) == used + count) used[count++] = shaft;
    }
    if (count > MAX_SHAFTS)
        return Refuse(result, "This draft needs %d shafts; Loomwright has %d", count, MAX_SHAFTS);
    std::sort(used, used + count);
    std::copy(used, used + count, r->shafts);
    r->shaftCount = count;
    const int64_t highest = count > 0 ? used[count - 1] : 0;
    // Shafts above the largest loom are numbered 1 on, in order, on a loom just as large.
    r->compact = highest > MAX_SHAFTS;
    r->loomShafts =
        r->compact ? std::max(count, MIN_LOOM_SIZE) : LoomSize(r->shaftsSaid, highest, SHAFTS, MAX_SHAFTS);
    draft->shafts = static_cast<int16_t>(r->loomShafts);

    char several[WIF_NOTES_SIZE / 4] = "";
    int severalCount = 0;
    for (int e = 0; e < r->takenEnds; ++e) {
        if (r->endShaft[e]) draft->shaft[e] = static_cast<int16_t>(MapShaft(*r, r->endShaft[e]));
        if (r->endSeveral[e]) {
            ListNumber(several, sizeof several, e + 1);
            ++severalCount;
        }
    }
    if (severalCount == 1)
        AddNote(result, "End %s was threaded on several shafts; it keeps only its lowest.", several);
    if (severalCount > 1)
        AddNote(result, "Ends %s were threaded on several shafts; each keeps only its lowest.", several);
    if (r->compact) {
        char from[WIF_NOTES_SIZE / 4] = "";
        char to[WIF_NOTES_SIZE / 4] = "";
        for (int i = 0; i < count; ++i) {
            ListNumber(from, sizeof from, used[i]);
            ListNumber(to, sizeof to, i + 1);
        }
        AddNote(result, "Shafts %s became shafts %s.", from, to);
    }
    return true;
}

// Decides between the file's own pedals and pedals made of lifts, before the second pass;
// with its own pedals, also their number.
void ChoosePedals(Reading* r)
{
    // A treadling with no tie-up lifts nothing: a lift plan beside it says what it lifts.
    if (r->hasTreadling && !r->hasTieup && r->hasLiftplan) r->hasTreadling = false;
    r->ownPedals = true;
    int64_t highest = 0;
    if (r->hasTreadling) {
        for (int k = 0; k < r->takenPicks; ++k) {
            int64_t first = 0;
            ForEachNumber(r->treadles[k], [&](int64_t treadle) {
                if (treadle == 0) return;
                if (treadle > MAX_PEDALS || (first && treadle != first)) r->ownPedals = false;
                first = treadle;
                highest = std::max(highest, treadle);
            });
        }
    } else if (r->hasLiftplan) {
        r->ownPedals = false;
    }
    if (r->ownPedals) r->loomPedals = LoomSize(r->treadlesSaid, highest, PEDALS, MAX_PEDALS);
    if (r->ownPedals || !r->hasTreadling) return;
    for (int k = 0; k < r->takenPicks; ++k) {
        ForEachNumber(r->treadles[k], [&](int64_t treadle) {
            if (treadle) r->treadleNumbers.push_back(treadle);
        });
    }
    std::sort(r->treadleNumbers.begin(), r->treadleNumbers.end());
    r->treadleNumbers.erase(std::unique(r->treadleNumbers.begin(), r->treadleNumbers.end()),
                            r->treadleNumbers.end());
    r->treadleTies.assign(r->treadleNumbers.size(), 0);
    r->treadleDropped.assign(r->treadleNumbers.size(), 0);
}

// A taken pick's lift as loom shafts; false when the pick has no treadle or lift.
bool PickLift(const Reading& r, int k, uint32_t* lift, bool* dropped)
{
    *lift = 0;
    if (!r.hasTreadling) {
        if (!NamesAny(r.lifts[k])) return false;
        *lift = ShaftBits(r, r.lifts[k], dropped);
        return true;
    }
    bool any = false;
    ForEachNumber(r.treadles[k], [&](int64_t treadle) {
        if (treadle == 0) return;
        any = true;
        const auto at = std::lower_bound(r.treadleNumbers.begin(), r.treadleNumbers.end(), treadle);
        const size_t i = static_cast<size_t>(at - r.treadleNumbers.begin());
        *lift |= r.treadleTies[i];
        *dropped = *dropped || r.treadleDropped[i];
    });
    return any;
}

void Tie(WeavingData* draft, int p, uint32_t ties)
{
    for (int s = 0; s < draft->shafts; ++s) draft->connected[p][s] = static_cast<int16_t>(ties >> s & 1);
}

// The pedals, their number, their ties and the pedalling; false (refused) when there are
// more lifts than the loom can have pedals.
bool FitPedals(Reading* r, WeavingData* draft, WifImport* result)
{
    bool dropped = false;
    uint32_t ties[MAX_PEDALS] = {};
    if (r->ownPedals) {
        for (int p = 0; p < r->loomPedals; ++p) {
            ties[p] = r->ownTies[p];
            dropped = dropped || r->ownDropped[p];
        }
        for (int k = 0; k < r->takenPicks && r->hasTreadling; ++k) {
            int64_t treadle = 0;
            ForEachNumber(r->treadles[k], [&](int64_t t) { treadle = t ? t : treadle; });
            if (treadle) draft->pedal[ROWS - 1 - k] = static_cast<int16_t>(treadle - 1);
        }
    } else {
        // The different lifts in order of first use from pick 1 on, each a pedal.
        uint32_t lifts[ROWS];
        int liftCount = 0;
        int16_t pedalOf[ROWS];
        for (int k = 0; k < r->takenPicks; ++k) {
            uint32_t lift;
            pedalOf[k] = -1;
            if (!PickLift(*r, k, &lift, &dropped)) continue;
            int p = 0;
            while (p < liftCount && lifts[p] != lift) ++p;
            if (p == liftCount) lifts[liftCount++] = lift;
            pedalOf[k] = static_cast<int16_t>(p);
        }
        // 20 picks never make more lifts than the loom can have pedals; a longer draft could.
        if (liftCount > MAX_PEDALS)
            return Refuse(result, "This draft needs %d pedals; Loomwright has %d", liftCount, MAX_PEDALS);
        r->loomPedals =
            liftCount > PEDALS ? liftCount : LoomSize(r->treadlesSaid, liftCount, PEDALS, MAX_PEDALS);
        for (int k = 0; k < r->takenPicks; ++k) draft->pedal[ROWS - 1 - k] = pedalOf[k];
        std::copy(lifts, lifts + liftCount, ties);
        if (liftCount > 0)
            AddNote(result, "The %s became %d pedal%s, one for each different lift.",
                    r->hasTreadling ? "treadling" : "lift plan", liftCount, liftCount == 1 ? "" : "s");
    }
    draft->pedals = static_cast<int16_t>(r->loomPedals);
    if (dropped)
        AddNote(result, "Shafts in the tie-up or lift plan that no end is threaded on were dropped.");
    if (r->ownPedals && r->highTreadles)
        AddNote(result, "The tie-up of treadles above %d was dropped.", r->loomPedals);
    const uint32_t loomShafts = r->loomShafts >= 32 ? ~uint32_t{0} : (uint32_t{1} << r->loomShafts) - 1;
    for (int p = 0; p < r->loomPedals; ++p) Tie(draft, p, r->rising ? ties[p] : ~ties[p] & loomShafts);
    if (!r->rising) AddNote(result, "Sinking shed turned into a rising one.");
    return true;
}

int64_t ThreadKey(Reading* r, int64_t own, int side)
{
    for (const int64_t key : {own, r->sectionColour[side]}) {
        const Colour* colour = key > 0 ? FindColour(r, key) : nullptr;
        if (colour && colour->held) return key;
    }
    return side == WARP ? BLACK_KEY : WHITE_KEY;
}

int64_t Distance(const Colour& a, const Colour& b)
{
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) sum += int64_t{a.rgb[c] - b.rgb[c]} * (a.rgb[c] - b.rgb[c]);
    return sum;
}

// Colour c to entry c - 1, when every thread has a table colour from 1 to 10.
void FitColoursByNumber(const Reading* r, WeavingData* draft, int16_t* entryOf)
{
    for (int i = 0; i < r->colourCount; ++i) {
        const Colour& colour = r->colours[i];
        entryOf[i] = static_cast<int16_t>(colour.key - 1);
        if (colour.held && colour.key <= SWATCHES) {
            for (int c = 0; c < 3; ++c) draft->palette[colour.key - 1][c] = colour.rgb[c];
        }
    }
}

// The used colours to the entries in increasing number; when there are more than ten, the
// ten used most, and each other the nearest of those.
void FitMostUsedColours(const Reading* r, WeavingData* draft, WifImport* result, int16_t* entryOf)
{
    int used[COLOURS];
    int usedCount = 0;
    for (int i = 0; i < r->colourCount; ++i) {
        if (r->colours[i].uses) used[usedCount++] = i;
    }
    auto byKey = [&](int a, int b) { return r->colours[a].key < r->colours[b].key; };
    std::sort(used, used + usedCount, [&](int a, int b) {
        if (r->colours[a].uses != r->colours[b].uses) return r->colours[a].uses > r->colours[b].uses;
        return byKey(a, b);
    });
    const int kept = std::min(usedCount, SWATCHES);
    std::sort(used, used + kept, byKey);
    for (int i = 0; i < r->colourCount; ++i) entryOf[i] = -1;
    for (int e = 0; e < kept; ++e) {
        entryOf[used[e]] = static_cast<int16_t>(e);
        for (int c = 0; c < 3; ++c) draft->palette[e][c] = r->colours[used[e]].rgb[c];
    }
    for (int i = kept; i < usedCount; ++i) {
        int nearest = 0;
        for (int e = 1; e < kept; ++e) {
            const int64_t d = Distance(r->colours[used[i]], r->colours[used[e]]);
            if (d < Distance(r->colours[used[i]], r->colours[used[nearest]])) nearest = e;
        }
        entryOf[used[i]] = static_cast<int16_t>(nearest);
    }
    if (usedCount > kept)
        AddNote(result,
                "The draft uses %d colours and Loomwright has %d: the %d used least became the nearest of "
                "the others.",
                usedCount, SWATCHES, usedCount - kept);
}

// The taken threads' colours and the palette entries they use.
void FitColours(Reading* r, WeavingData* draft, WifImport* result)
{
    int64_t keys[HEDDLES + ROWS];
    int threads = 0;
    for (int e = 0; e < r->takenEnds; ++e) keys[threads++] = ThreadKey(r, r->endColour[e], WARP);
    for (int k = 0; k < r->takenPicks; ++k) keys[threads++] = ThreadKey(r, r->pickColour[k], WEFT);
    for (int t = 0; t < threads; ++t) {
        NoteColour(r, keys[t]);
        FindColour(r, keys[t])->uses++;
    }

    int16_t entryOf[COLOURS];
    bool byNumber = true;
    for (int t = 0; t < threads; ++t) byNumber = byNumber && keys[t] <= SWATCHES;
    if (byNumber)
        FitColoursByNumber(r, draft, entryOf);
    else
        FitMostUsedColours(r, draft, result, entryOf);
    for (int t = 0; t < threads; ++t) {
        const int16_t entry = entryOf[FindColour(r, keys[t]) - r->colours];
        if (t < r->takenEnds)
            draft->threadColour[t] = entry;
        else
            draft->rowColour[ROWS - 1 - (t - r->takenEnds)] = entry;
    }
}

}  // namespace

// The whole import: the two passes over the lines, then the draft fitted to the loom.
bool Import(const char* bytes, size_t size, WeavingData* data, WifImport* result)
{
    result->reason[0] = '\0';
    result->notes[0] = '\0';
    result->noteCount = 0;
    const Span text = Text(bytes, size);
    const wif::Start start = wif::FindStart(text);
    if (start == wif::Start::NotWif) return Refuse(result, "%s", NOT_WIF);

    Reading r;
    ReadLines(&r, text, 0);
    if (r.readLines == 0) return Refuse(result, "%s", NO_DRAFT);
    if (start == wif::Start::NoHeader) AddNote(result, "The file has no [WIF] header; it was read as WIF.");

    const int64_t ends = std::max(r.threads[WARP], r.highest[WARP]);
    const int64_t picks = std::max(r.threads[WEFT], r.highest[WEFT]);
    r.takenEnds = static_cast<int>(std::min<int64_t>(ends, HEDDLES));
    r.takenPicks = static_cast<int>(std::min<int64_t>(picks, ROWS));
    if (ends > HEDDLES && picks > ROWS)
        AddNote(result, "Cropped to the first %d of %s ends and %d of %s picks.", HEDDLES, Named(ends).text,
                ROWS, Named(picks).text);
    else if (ends > HEDDLES)
        AddNote(result, "Cropped to the first %d of %s ends.", HEDDLES, Named(ends).text);
    else if (picks > ROWS)
        AddNote(result, "Cropped to the first %d of %s picks.", ROWS, Named(picks).text);

    WeavingData draft = *data;
    ResetDraft(HWND(), &draft, 0);
    if (!FitShafts(&r, &draft, result)) return false;
    ChoosePedals(&r);
    for (int e = 0; e < r.takenEnds; ++e) NoteColour(&r, r.endColour[e]);
    for (int k = 0; k < r.takenPicks; ++k) NoteColour(&r, r.pickColour[k]);
    NoteColour(&r, r.sectionColour[WARP]);
    NoteColour(&r, r.sectionColour[WEFT]);
    for (int c = 1; c <= SWATCHES; ++c) NoteColour(&r, c);
    ReadLines(&r, text, 1);
    if (!FitPedals(&r, &draft, result)) return false;
    FitColours(&r, &draft, result);
    draft.inverse = r.reverse;
    if (r.unreadable == 1) AddNote(result, "1 line that could not be read was ignored.");
    if (r.unreadable > 1) AddNote(result, "%d lines that could not be read were ignored.", r.unreadable);
    *data = draft;
    return true;
}

}  // namespace wif

bool ImportWif(const char* bytes, size_t size, WeavingData* data, WifImport* result)
{
    return wif::Import(bytes, size, data, result);
}
