// Reading WIF: a line lexer, the detector and the importer. The importer makes two passes
// over the bytes: the first takes what needs nothing else (counts, threading, pedalling,
// thread colours), the second the tie-up and the colour table, which it can only map once
// it knows the shafts and colours the taken threads use. Only ends 1 to 36 and picks 1 to
// 20 are ever stored; other numbers are only compared and counted.
#include "file/wif_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Numbers beyond this read as this, so arithmetic on them cannot overflow.
constexpr int64_t NUMBER_CAP = 1000000000000000LL;
// The colours after the table's: a thread with no colour of its own.
constexpr int64_t BLACK_KEY = NUMBER_CAP + 1;
constexpr int64_t WHITE_KEY = NUMBER_CAP + 2;
constexpr int WARP = 0;
constexpr int WEFT = 1;

const char NOT_WIF[] = "This is not a WIF file";
const char NO_DRAFT[] = "This WIF file holds no draft that Loomwright can read";

// ---- Lexing ----

struct Span {
    const char* begin;
    const char* end;
    bool Empty() const { return begin == end; }
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

Span Trim(Span s)
{
    while (s.begin < s.end && IsBlank(*s.begin)) ++s.begin;
    while (s.end > s.begin && IsBlank(s.end[-1])) --s.end;
    return s;
}

bool SameName(Span s, const char* name)
{
    const size_t length = std::strlen(name);
    if (static_cast<size_t>(s.end - s.begin) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (Lower(s.begin[i]) != Lower(name[i])) return false;
    }
    return true;
}

const char* Find(Span s, char c)
{
    const void* found = std::memchr(s.begin, c, static_cast<size_t>(s.end - s.begin));
    return static_cast<const char*>(found);
}

// The bytes after a UTF-8 byte order mark, if there is one.
Span Text(const char* bytes, size_t size)
{
    Span text{bytes, bytes + size};
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) text.begin += 3;
    return text;
}

// Takes the next line off text: CR LF, LF or CR ends it, and the last may have no end.
bool NextLine(Span* text, Span* line)
{
    if (text->Empty()) return false;
    const char* at = text->begin;
    while (at < text->end && *at != '\r' && *at != '\n') ++at;
    *line = {text->begin, at};
    if (at < text->end) at += (*at == '\r' && at + 1 < text->end && at[1] == '\n') ? 2 : 1;
    text->begin = at;
    return true;
}

enum class LineKind { Blank, Section, Entry, Unreadable };

// One line: a section's name, or an entry's key and value, each trimmed. ';' lines are
// comments and count as blank.
struct Line {
    LineKind kind;
    Span name;
    Span value;
};

Line ReadLine(Span text)
{
    const Span t = Trim(text);
    if (t.Empty() || *t.begin == ';') return {LineKind::Blank, {}, {}};
    if (*t.begin == '[') {
        const char* close = Find(t, ']');
        if (!close) return {LineKind::Unreadable, {}, {}};
        const Span rest = Trim({close + 1, t.end});
        if (!rest.Empty() && *rest.begin != ';') return {LineKind::Unreadable, {}, {}};
        return {LineKind::Section, Trim({t.begin + 1, close}), {}};
    }
    const char* equals = Find(t, '=');
    if (!equals) return {LineKind::Unreadable, {}, {}};
    return {LineKind::Entry, Trim({t.begin, equals}), Trim({equals + 1, t.end})};
}

// A number, list or true/false value: a ';' starts a comment.
Span Plain(Span value)
{
    const char* comment = Find(value, ';');
    return comment ? Trim({value.begin, comment}) : value;
}

// A whole number with an optional sign; false for anything else.
bool ReadNumber(Span s, int64_t* value)
{
    const char* p = s.begin;
    bool negative = false;
    if (p < s.end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == s.end) return false;
    int64_t number = 0;
    for (; p < s.end; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (number < NUMBER_CAP) number = number * 10 + (*p - '0');
    }
    number = std::min(number, NUMBER_CAP);
    *value = negative ? -number : number;
    return true;
}

// Calls each(n) for each number of a comma-separated list of numbers of zero or more (an
// empty item is skipped); false, before calling anything, when the list does not read.
template <typename Each>
bool ForEachNumber(Span list, Each each)
{
    for (int pass = 0; pass < 2; ++pass) {
        Span rest = list;
        while (!rest.Empty()) {
            const char* comma = Find(rest, ',');
            const Span item = Trim({rest.begin, comma ? comma : rest.end});
            rest.begin = comma ? comma + 1 : rest.end;
            if (item.Empty()) continue;
            int64_t number;
            if (!ReadNumber(item, &number) || number < 0) return false;
            if (pass == 1) each(number);
        }
    }
    return true;
}

// Reads a comma-separated list of exactly `count` numbers, signs allowed, into numbers;
// returns how many there were, or -1 when the list does not read or is longer.
int ReadNumbers(Span list, int64_t* numbers, int count)
{
    int read = 0;
    Span rest = list;
    for (;;) {
        const char* comma = Find(rest, ',');
        if (read == count || !ReadNumber(Trim({rest.begin, comma ? comma : rest.end}), &numbers[read]))
            return -1;
        ++read;
        if (!comma) return read;
        rest.begin = comma + 1;
    }
}

bool ReadTruth(Span s, int* value)
{
    for (const char* word : {"true", "yes", "on", "1"}) {
        if (SameName(s, word)) return *value = 1, true;
    }
    for (const char* word : {"false", "no", "off", "0"}) {
        if (SameName(s, word)) return *value = 0, true;
    }
    return false;
}

// ---- The importer's state ----

enum Section {
    OTHER,  // before the first section, [WIF], [CONTENTS], [TEXT] and unknown sections
    WEAVING,
    WARP_SECTION,
    WEFT_SECTION,
    COLOR_PALETTE,
    COLOR_TABLE,
    THREADING,
    TIEUP,
    TREADLING,
    LIFTPLAN,
    WARP_COLORS,
    WEFT_COLORS,
    PRIVATE_LOOMWRIGHT,
};

Section SectionNamed(Span name)
{
    static const struct {
        const char* name;
        Section section;
    } SECTIONS[] = {
        {"WEAVING", WEAVING},
        {"WARP", WARP_SECTION},
        {"WEFT", WEFT_SECTION},
        {"COLOR PALETTE", COLOR_PALETTE},
        {"COLOR TABLE", COLOR_TABLE},
        {"THREADING", THREADING},
        {"TIEUP", TIEUP},
        {"TREADLING", TREADLING},
        {"LIFTPLAN", LIFTPLAN},
        {"WARP COLORS", WARP_COLORS},
        {"WEFT COLORS", WEFT_COLORS},
        {"PRIVATE LOOMWRIGHT", PRIVATE_LOOMWRIGHT},
    };
    for (const auto& known : SECTIONS) {
        if (SameName(name, known.name)) return known.section;
    }
    return OTHER;
}

// A colour the taken threads name, or one of the table's first ten.
struct Colour {
    int64_t key;  // the table's number, or BLACK_KEY or WHITE_KEY
    bool held;    // the table has a readable line for it
    int16_t rgb[3];
    int uses;  // taken threads of this colour
};
constexpr int COLOURS = SWATCHES + HEDDLES + ROWS + 4;  // and the two section colours, black, white

struct Reading {
    // First pass: index WARP or WEFT.
    int64_t threads[2] = {0, 0};  // Threads=
    int64_t highest[2] = {0, 0};  // the highest numbered end or pick line
    int64_t sectionColour[2] = {0, 0};
    int rising = 1;
    int reverse = 0;
    int64_t rangeLow = 0;
    int64_t rangeHigh = 255;
    int64_t endShaft[HEDDLES] = {};  // lowest shaft listed; 0: none
    bool endSeveral[HEDDLES] = {};
    int64_t endColour[HEDDLES] = {};
    int64_t pickColour[ROWS] = {};
    Span treadles[ROWS] = {};  // a pick's list, already known to read
    Span lifts[ROWS] = {};
    bool hasTreadling = false;  // a section counts when it names anything
    bool hasLiftplan = false;
    int readLines = 0;  // lines of the draft's sections taken in
    int unreadable = 0;

    // What the taken part uses.
    int takenEnds = 0;
    int takenPicks = 0;
    int64_t shafts[SHAFTS] = {};  // in increasing order
    int shaftCount = 0;
    bool compact = false;

    // Second pass: the tie-up of the file's own pedals, or of the treadles the picks use.
    bool ownPedals = true;
    uint8_t ownTies[PEDALS] = {};
    bool ownDropped[PEDALS] = {};
    bool highTreadles = false;
    std::vector<int64_t> treadleNumbers;  // sorted, no repeats
    std::vector<uint8_t> treadleTies;
    std::vector<uint8_t> treadleDropped;

    Colour colours[COLOURS];
    int colourCount = 0;
};

Colour* FindColour(Reading* r, int64_t key)
{
    for (int i = 0; i < r->colourCount; ++i) {
        if (r->colours[i].key == key) return &r->colours[i];
    }
    return nullptr;
}

void NoteColour(Reading* r, int64_t key)
{
    if (key <= 0 || FindColour(r, key) || r->colourCount == COLOURS) return;
    Colour& colour = r->colours[r->colourCount++];
    colour = {key, false, {0, 0, 0}, 0};
    if (key == WHITE_KEY) colour.rgb[0] = colour.rgb[1] = colour.rgb[2] = 255;
    colour.held = key >= BLACK_KEY;
}

// The loom shaft (0 top .. 7 bottom) that a file's shaft becomes, or -1 when dropped.
int MapShaft(const Reading& r, int64_t shaft)
{
    if (!r.compact) return shaft >= 1 && shaft <= SHAFTS ? SHAFTS - static_cast<int>(shaft) : -1;
    for (int i = 0; i < r.shaftCount; ++i) {
        if (r.shafts[i] == shaft) return SHAFTS - 1 - i;
    }
    return -1;
}

// A list of shafts as a bit for each loom shaft; *dropped when one had no loom shaft.
uint8_t ShaftBits(const Reading& r, Span list, bool* dropped)
{
    uint8_t bits = 0;
    ForEachNumber(list, [&](int64_t shaft) {
        if (shaft == 0) return;
        const int s = MapShaft(r, shaft);
        if (s < 0)
            *dropped = true;
        else
            bits = static_cast<uint8_t>(bits | 1 << s);
    });
    return bits;
}

// A numbered line's key: end, pick, treadle or colour number 1 and up.
bool ReadKey(Span key, int64_t* number)
{
    return ReadNumber(key, number) && *number >= 1;
}

// Whether a list of numbers names anything: not empty, not only zeros.
bool NamesAny(Span list)
{
    bool any = false;
    ForEachNumber(list, [&](int64_t n) { any = any || n != 0; });
    return any;
}

// First pass, one entry of a section it reads; false when the line does not read.
bool TakeEntry(Reading* r, Section section, Span key, Span rawValue)
{
    const Span value = Plain(rawValue);
    int64_t number = 0;
    switch (section) {
        case WEAVING:
            if (!SameName(key, "Rising Shed")) return true;
            if (!ReadTruth(value, &r->rising)) return false;
            break;
        case WARP_SECTION:
        case WEFT_SECTION: {
            const int side = section == WARP_SECTION ? WARP : WEFT;
            const bool threads = SameName(key, "Threads");
            if (!threads && !SameName(key, "Color")) return true;
            if (!value.Empty() && (!ReadNumber(value, &number) || number < 0)) return false;
            (threads ? r->threads : r->sectionColour)[side] = number;
            break;
        }
        case COLOR_PALETTE: {
            if (!SameName(key, "Range")) return true;
            int64_t bounds[2];
            if (ReadNumbers(value, bounds, 2) != 2 || bounds[1] <= bounds[0]) return false;
            r->rangeLow = bounds[0];
            r->rangeHigh = bounds[1];
            break;
        }
        case THREADING: {
            if (!ReadKey(key, &number)) return false;
            int64_t lowest = 0;
            bool several = false;
            if (!ForEachNumber(value, [&](int64_t shaft) {
                    if (shaft == 0) return;
                    several = several || (lowest && shaft != lowest);
                    if (!lowest || shaft < lowest) lowest = shaft;
                }))
                return false;
            r->highest[WARP] = std::max(r->highest[WARP], number);
            if (number <= HEDDLES) {
                r->endShaft[number - 1] = lowest;
                r->endSeveral[number - 1] = several;
            }
            break;
        }
        case TIEUP:
            // Taken in the second pass; here only checked.
            if (!ReadKey(key, &number) || !ForEachNumber(value, [](int64_t) {})) return false;
            break;
        case TREADLING:
        case LIFTPLAN: {
            if (!ReadKey(key, &number) || !ForEachNumber(value, [](int64_t) {})) return false;
            const bool named = NamesAny(value);
            (section == TREADLING ? r->hasTreadling : r->hasLiftplan) |= named;
            r->highest[WEFT] = std::max(r->highest[WEFT], number);
            if (number <= ROWS) (section == TREADLING ? r->treadles : r->lifts)[number - 1] = value;
            break;
        }
        case WARP_COLORS:
        case WEFT_COLORS: {
            const int side = section == WARP_COLORS ? WARP : WEFT;
            int64_t colour = 0;
            if (!ReadKey(key, &number)) return false;
            if (!value.Empty() && (!ReadNumber(value, &colour) || colour < 0)) return false;
            r->highest[side] = std::max(r->highest[side], number);
            if (number <= (side == WARP ? HEDDLES : ROWS))
                (side == WARP ? r->endColour : r->pickColour)[number - 1] = colour;
            break;
        }
        case PRIVATE_LOOMWRIGHT:
            if (!SameName(key, "Reverse Side")) return true;
            if (!ReadTruth(value, &r->reverse)) return false;
            break;
        case COLOR_TABLE:
        case OTHER:
            return true;
    }
    ++r->readLines;
    return true;
}

// round((v - lo) x 255 / (hi - lo)), halves up, clamped to 0 to 255.
int16_t ScaleComponent(const Reading& r, int64_t v)
{
    const int64_t span = r.rangeHigh - r.rangeLow;
    const int64_t twice = 2 * (v - r.rangeLow) * 255 + span;
    int64_t scaled = twice / (2 * span);
    if (twice % (2 * span) != 0 && twice < 0) --scaled;  // floor for values below the range
    return static_cast<int16_t>(std::clamp<int64_t>(scaled, 0, 255));
}

// Second pass, one entry: a tie-up line or a colour of the table.
void TakeSecondEntry(Reading* r, Section section, Span key, Span rawValue)
{
    const Span value = Plain(rawValue);
    int64_t number;
    if (!ReadKey(key, &number)) return;
    if (section == TIEUP) {
        if (!ForEachNumber(value, [](int64_t) {})) return;
        bool dropped = false;
        const uint8_t ties = ShaftBits(*r, value, &dropped);
        if (r->ownPedals) {
            if (number <= PEDALS) {
                r->ownTies[number - 1] = ties;
                r->ownDropped[number - 1] = dropped;
            } else if (NamesAny(value)) {
                r->highTreadles = true;
            }
            return;
        }
        const auto at = std::lower_bound(r->treadleNumbers.begin(), r->treadleNumbers.end(), number);
        if (at == r->treadleNumbers.end() || *at != number) return;
        const size_t i = static_cast<size_t>(at - r->treadleNumbers.begin());
        r->treadleTies[i] = ties;
        r->treadleDropped[i] = dropped;
        return;
    }
    Colour* colour = FindColour(r, number);
    if (!colour) return;
    int64_t components[3];
    if (ReadNumbers(value, components, 3) != 3) return;
    for (int c = 0; c < 3; ++c) colour->rgb[c] = ScaleComponent(*r, components[c]);
    colour->held = true;
}

// Walks every line; pass 0 takes the first pass's entries, pass 1 the second's.
void ReadLines(Reading* r, Span text, int pass)
{
    Section section = OTHER;
    Span lineText;
    while (NextLine(&text, &lineText)) {
        const Line line = ReadLine(lineText);
        switch (line.kind) {
            case LineKind::Blank:
                break;
            case LineKind::Section:
                section = SectionNamed(line.name);
                break;
            case LineKind::Unreadable:
                if (pass == 0 && section != OTHER) ++r->unreadable;
                if (*Trim(lineText).begin == '[') section = OTHER;
                break;
            case LineKind::Entry:
                if (pass == 0) {
                    if (!TakeEntry(r, section, line.name, line.value)) ++r->unreadable;
                } else if (section == TIEUP || section == COLOR_TABLE) {
                    TakeSecondEntry(r, section, line.name, line.value);
                }
                break;
        }
    }
}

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

// Appends ", n" to a note's list, or "n" for its first item.
void ListNumber(char* text, size_t size, int64_t number)
{
    const size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "%s%lld", used ? ", " : "", static_cast<long long>(number));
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

// The shafts the taken ends are threaded on; false (refused) when more than the loom has.
bool FitShafts(Reading* r, WeavingData* draft, WifImport* result)
{
    int64_t used[HEDDLES];
    int count = 0;
    for (int e = 0; e < r->takenEnds; ++e) {
        const int64_t shaft = r->endShaft[e];
        if (shaft && std::find(used, used + count, shaft) == used + count) used[count++] = shaft;
    }
    if (count > SHAFTS) return Refuse(result, "This draft needs %d shafts; Loomwright has %d", count, SHAFTS);
    std::sort(used, used + count);
    std::copy(used, used + count, r->shafts);
    r->shaftCount = count;
    r->compact = count > 0 && used[count - 1] > SHAFTS;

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

// Decides between the file's own pedals and pedals made of lifts, before the second pass.
void ChoosePedals(Reading* r)
{
    r->ownPedals = true;
    if (r->hasTreadling) {
        for (int k = 0; k < r->takenPicks; ++k) {
            int64_t first = 0;
            ForEachNumber(r->treadles[k], [&](int64_t treadle) {
                if (treadle == 0) return;
                if (treadle > PEDALS || (first && treadle != first)) r->ownPedals = false;
                first = treadle;
            });
        }
    } else if (r->hasLiftplan) {
        r->ownPedals = false;
    }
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
bool PickLift(const Reading& r, int k, uint8_t* lift, bool* dropped)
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
        *lift = static_cast<uint8_t>(*lift | r.treadleTies[i]);
        *dropped = *dropped || r.treadleDropped[i];
    });
    return any;
}

void Tie(WeavingData* draft, int p, uint8_t ties)
{
    for (int s = 0; s < SHAFTS; ++s) draft->connected[p][s] = static_cast<int16_t>(ties >> s & 1);
}

// The pedals, their ties and the pedalling; false (refused) when there are too many lifts.
bool FitPedals(Reading* r, WeavingData* draft, WifImport* result)
{
    bool dropped = false;
    uint8_t ties[PEDALS] = {};
    if (r->ownPedals) {
        for (int p = 0; p < PEDALS; ++p) {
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
        uint8_t lifts[ROWS];
        int liftCount = 0;
        int16_t pedalOf[ROWS];
        for (int k = 0; k < r->takenPicks; ++k) {
            uint8_t lift;
            pedalOf[k] = -1;
            if (!PickLift(*r, k, &lift, &dropped)) continue;
            int p = 0;
            while (p < liftCount && lifts[p] != lift) ++p;
            if (p == liftCount) lifts[liftCount++] = lift;
            pedalOf[k] = static_cast<int16_t>(p);
        }
        if (liftCount > PEDALS)
            return Refuse(result, "This draft needs %d pedals; Loomwright has %d", liftCount, PEDALS);
        for (int k = 0; k < r->takenPicks; ++k) draft->pedal[ROWS - 1 - k] = pedalOf[k];
        std::copy(lifts, lifts + liftCount, ties);
        if (liftCount > 0)
            AddNote(result, "The %s became %d pedal%s, one for each different lift.",
                    r->hasTreadling ? "treadling" : "lift plan", liftCount, liftCount == 1 ? "" : "s");
    }
    if (dropped)
        AddNote(result, "Shafts in the tie-up or lift plan that no end is threaded on were dropped.");
    if (r->ownPedals && r->highTreadles)
        AddNote(result, "The tie-up of treadles above %d was dropped.", PEDALS);
    for (int p = 0; p < PEDALS; ++p) Tie(draft, p, r->rising ? ties[p] : static_cast<uint8_t>(~ties[p]));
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

bool IsWifText(const char* bytes, size_t size)
{
    Span text = Text(bytes, size);
    Span lineText;
    while (NextLine(&text, &lineText)) {
        const Line line = ReadLine(lineText);
        if (line.kind == LineKind::Blank) continue;
        return line.kind == LineKind::Section && SameName(line.name, "WIF");
    }
    return false;
}

bool ImportWif(const char* bytes, size_t size, WeavingData* data, WifImport* result)
{
    result->reason[0] = '\0';
    result->notes[0] = '\0';
    result->noteCount = 0;
    if (!IsWifText(bytes, size)) return Refuse(result, "%s", NOT_WIF);

    Reading r;
    const Span text = Text(bytes, size);
    ReadLines(&r, text, 0);
    if (r.readLines == 0) return Refuse(result, "%s", NO_DRAFT);

    const int64_t ends = std::max(r.threads[WARP], r.highest[WARP]);
    const int64_t picks = std::max(r.threads[WEFT], r.highest[WEFT]);
    r.takenEnds = static_cast<int>(std::min<int64_t>(ends, HEDDLES));
    r.takenPicks = static_cast<int>(std::min<int64_t>(picks, ROWS));
    const long long endCount = ends;
    const long long pickCount = picks;
    if (ends > HEDDLES && picks > ROWS)
        AddNote(result, "Cropped to the first %d of %lld ends and %d of %lld picks.", HEDDLES, endCount, ROWS,
                pickCount);
    else if (ends > HEDDLES)
        AddNote(result, "Cropped to the first %d of %lld ends.", HEDDLES, endCount);
    else if (picks > ROWS)
        AddNote(result, "Cropped to the first %d of %lld picks.", ROWS, pickCount);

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
