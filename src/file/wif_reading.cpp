// Reading WIF: the two passes over the lines of the sections the importer knows, each
// entry taken into the Reading.
#include "file/wif_reading.h"

#include <algorithm>

namespace wif {

namespace {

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

// A numbered line's key: end, pick, treadle or colour number 1 and up.
bool ReadKey(Span key, int64_t* number)
{
    return ReadNumber(key, number) && *number >= 1;
}

// A thread's colour: the first number of the value, the only one WIF 1.1 reads there
// (older writers put "2,255,0,0", the colour's number and its RGB); 0, none, when empty.
bool ReadColourNumber(Span value, int64_t* colour)
{
    const char* comma = Find(value, ',');
    const Span first = Trim({value.begin, comma ? comma : value.end});
    int64_t number = 0;
    if (value.Empty() || (ReadNumber(first, &number) && number >= 0)) return *colour = number, true;
    return false;
}

// An end's shafts: the lowest kept, and whether it names several. False when unreadable.
bool TakeThreading(Reading* r, Span key, Span value)
{
    int64_t number = 0;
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
    return true;
}

// A pick's treadles or lift, kept as written for the second pass.
bool TakePick(Reading* r, Section section, Span key, Span value)
{
    int64_t number = 0;
    if (!ReadKey(key, &number) || !ForEachNumber(value, [](int64_t) {})) return false;
    const bool named = NamesAny(value);
    (section == TREADLING ? r->hasTreadling : r->hasLiftplan) |= named;
    r->highest[WEFT] = std::max(r->highest[WEFT], number);
    if (number <= ROWS) (section == TREADLING ? r->treadles : r->lifts)[number - 1] = value;
    return true;
}

// An end's or a pick's colour number.
bool TakeThreadColour(Reading* r, int side, Span key, Span value)
{
    int64_t number = 0, colour = 0;
    if (!ReadKey(key, &number) || !ReadColourNumber(value, &colour)) return false;
    r->highest[side] = std::max(r->highest[side], number);
    if (number <= (side == WARP ? HEDDLES : ROWS))
        (side == WARP ? r->endColour : r->pickColour)[number - 1] = colour;
    return true;
}

// First pass, one entry of a section it reads; false when the line does not read.
bool TakeEntry(Reading* r, Section section, Span key, Span rawValue)
{
    const Span value = Plain(rawValue);
    int64_t number = 0;
    switch (section) {
        case WEAVING:
            // The loom's size is only a wish the fitting may pass over: a value that does
            // not read is passed over too, and the line does not make a draft.
            if (SameName(key, "Shafts") || SameName(key, "Treadles")) {
                if (!ReadNumber(value, &number)) number = 0;
                (SameName(key, "Shafts") ? r->shaftsSaid : r->treadlesSaid) = number;
                return true;
            }
            if (!SameName(key, "Rising Shed")) return true;
            if (!ReadTruth(value, &r->rising)) return false;
            break;
        case WARP_SECTION:
        case WEFT_SECTION: {
            const int side = section == WARP_SECTION ? WARP : WEFT;
            if (SameName(key, "Threads")) {
                if (!value.Empty() && (!ReadNumber(value, &number) || number < 0)) return false;
                r->threads[side] = number;
            } else if (SameName(key, "Color")) {
                if (!ReadColourNumber(value, &number)) return false;
                r->sectionColour[side] = number;
            } else {
                return true;
            }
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
        case THREADING:
            if (!TakeThreading(r, key, value)) return false;
            break;
        case TIEUP:
            // Taken in the second pass; here only checked.
            if (!ReadKey(key, &number) || !ForEachNumber(value, [](int64_t) {})) return false;
            r->hasTieup |= NamesAny(value);
            break;
        case TREADLING:
        case LIFTPLAN:
            if (!TakePick(r, section, key, value)) return false;
            break;
        case WARP_COLORS:
        case WEFT_COLORS:
            if (!TakeThreadColour(r, section == WARP_COLORS ? WARP : WEFT, key, value)) return false;
            break;
        case PRIVATE_LOOMWRIGHT:
            if (!SameName(key, "Reverse Side")) return true;
            if (!ReadTruth(value, &r->reverse)) return false;
            break;
        case COLOR_TABLE: {
            // Taken in the second pass, for the colours it needs; here only checked.
            int64_t components[3];
            return ReadKey(key, &number) && ReadNumbers(value, components, 3) == 3;
        }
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
        const uint32_t ties = ShaftBits(*r, value, &dropped);
        if (r->ownPedals) {
            if (number <= r->loomPedals) {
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

}  // namespace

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

int MapShaft(const Reading& r, int64_t shaft)
{
    const int shafts = r.loomShafts;
    if (!r.compact) return shaft >= 1 && shaft <= shafts ? shafts - static_cast<int>(shaft) : -1;
    for (int i = 0; i < r.shaftCount; ++i) {
        if (r.shafts[i] == shaft) return shafts - 1 - i;
    }
    return -1;
}

uint32_t ShaftBits(const Reading& r, Span list, bool* dropped)
{
    uint32_t bits = 0;
    ForEachNumber(list, [&](int64_t shaft) {
        if (shaft == 0) return;
        const int s = MapShaft(r, shaft);
        if (s < 0)
            *dropped = true;
        else
            bits |= uint32_t{1} << s;
    });
    return bits;
}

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

}  // namespace wif
