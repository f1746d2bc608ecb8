// Writing WIF: the whole loom (its shafts and treadles, 36 ends, 20 picks, 10 colours) with
// only the threaded ends, tied pedals and pedalled rows listed, since other programs fail
// on a 0 or an empty value; a treadling always has its [TIEUP], if need be with no lines.
#include <cstring>

#include "file/wif_file.h"

#ifndef LOOM_VERSION
#error "LOOM_VERSION must be defined by the build"
#endif

namespace {

struct Writer {
    char* text;
    size_t size;
    size_t used;
    bool full;
};

void Put(Writer* w, const char* bytes, size_t length)
{
    if (w->full || length > w->size - w->used) {
        w->full = true;
        return;
    }
    std::memcpy(w->text + w->used, bytes, length);
    w->used += length;
}

void Put(Writer* w, const char* text)
{
    Put(w, text, std::strlen(text));
}

void PutNumber(Writer* w, int number)
{
    char digits[12];
    int at = sizeof digits;
    unsigned value = static_cast<unsigned>(number);
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    Put(w, digits + at, sizeof digits - at);
}

void EndLine(Writer* w)
{
    Put(w, "\r\n", 2);
}

void PutLine(Writer* w, const char* line)
{
    Put(w, line);
    EndLine(w);
}

// "n=value" for a numbered entry with one number.
void PutEntry(Writer* w, int number, int value)
{
    PutNumber(w, number);
    Put(w, "=", 1);
    PutNumber(w, value);
    EndLine(w);
}

bool Threaded(const WeavingData* data, int h)
{
    return data->shaft[h] >= 0 && data->shaft[h] < data->shafts;
}

bool Tied(const WeavingData* data, int p)
{
    for (int s = 0; s < data->shafts; ++s) {
        if (data->connected[p][s] != 0) return true;
    }
    return false;
}

bool Pedalled(const WeavingData* data, int r)
{
    return data->pedal[r] >= 0 && data->pedal[r] < data->pedals;
}

// WIF colour number of a palette index; an index outside the swatches, which no record
// holds, is written as colour 1 rather than as a number the table lacks.
int ColourNumber(int16_t index)
{
    return index >= 0 && index < SWATCHES ? index + 1 : 1;
}

// The sections after [CONTENTS], in the order written; the listed ones only when they
// have a line (the tie-up also when the treadling has one).
enum Written {
    TEXT,
    WEAVING,
    WARP,
    WEFT,
    PALETTE,
    TABLE,
    THREADING,
    TIEUP,
    TREADLING,
    WARP_COLORS,
    WEFT_COLORS,
    PRIVATE
};
const char* const SECTION_NAMES[] = {"TEXT",          "WEAVING",     "WARP",        "WEFT",
                                     "COLOR PALETTE", "COLOR TABLE", "THREADING",   "TIEUP",
                                     "TREADLING",     "WARP COLORS", "WEFT COLORS", "PRIVATE LOOMWRIGHT"};
constexpr int SECTION_COUNT = sizeof SECTION_NAMES / sizeof SECTION_NAMES[0];

void PutSection(Writer* w, int section)
{
    EndLine(w);
    Put(w, "[", 1);
    Put(w, SECTION_NAMES[section]);
    PutLine(w, "]");
}

// The title: the file name without its folder, with any line end in it made a space.
void PutTitle(Writer* w, const char* fileName)
{
    const char* name = fileName ? fileName : "";
    const char* slash = std::strrchr(name, '/');
    if (slash) name = slash + 1;
    Put(w, "Title=");
    if (!*name) name = "Untitled";
    for (const char* c = name; *c; ++c) Put(w, *c == '\r' || *c == '\n' ? " " : c, 1);
    EndLine(w);
}

// Which sections the draft has: the listed ones only when they have a line.
void ChooseSections(const WeavingData* data, bool written[SECTION_COUNT])
{
    for (int section = 0; section < SECTION_COUNT; ++section) written[section] = true;
    written[THREADING] = written[TIEUP] = written[TREADLING] = false;
    for (int h = 0; h < HEDDLES; ++h) written[THREADING] = written[THREADING] || Threaded(data, h);
    for (int p = 0; p < data->pedals; ++p) written[TIEUP] = written[TIEUP] || Tied(data, p);
    for (int r = 0; r < ROWS; ++r) written[TREADLING] = written[TREADLING] || Pedalled(data, r);
    // Some readers refuse a treadling without a tie-up, so it comes with one, empty or not.
    written[TIEUP] = written[TIEUP] || written[TREADLING];
}

void PutHeader(Writer* w, const bool written[SECTION_COUNT])
{
    PutLine(w, "[WIF]");
    PutLine(w, "Version=1.1");
    PutLine(w, "Date=April 20, 1997");
    PutLine(w, "Developers=wif@mhsoft.com");
    PutLine(w, "Source Program=Loomwright");
    PutLine(w, "Source Version=" LOOM_VERSION);
    EndLine(w);
    PutLine(w, "[CONTENTS]");
    for (int section = 0; section < SECTION_COUNT; ++section) {
        if (!written[section]) continue;
        Put(w, SECTION_NAMES[section]);
        PutLine(w, "=true");
    }
}

// The title, the loom, the threads' counts and the colours, which every draft has.
void PutLoom(Writer* w, const WeavingData* data, const char* fileName)
{
    PutSection(w, TEXT);
    PutTitle(w, fileName);
    PutSection(w, WEAVING);
    Put(w, "Shafts=");
    PutNumber(w, data->shafts);
    EndLine(w);
    Put(w, "Treadles=");
    PutNumber(w, data->pedals);
    EndLine(w);
    PutLine(w, "Rising Shed=true");
    PutSection(w, WARP);
    PutLine(w, "Threads=36");
    PutSection(w, WEFT);
    PutLine(w, "Threads=20");
    PutSection(w, PALETTE);
    PutLine(w, "Entries=10");
    PutLine(w, "Form=RGB");
    PutLine(w, "Range=0,255");

    // Each component as it is painted: its low byte.
    PutSection(w, TABLE);
    for (int c = 0; c < SWATCHES; ++c) {
        PutNumber(w, c + 1);
        for (int k = 0; k < 3; ++k) {
            Put(w, k ? "," : "=", 1);
            PutNumber(w, data->palette[c][k] & 0xFF);
        }
        EndLine(w);
    }
}

// Heddle h is end h + 1, shaft s (0 the top row) is shaft S - s on a loom of S shafts,
// pedal p treadle p + 1, row r pick 20 - r.
void PutDraft(Writer* w, const WeavingData* data, const bool written[SECTION_COUNT])
{
    if (written[THREADING]) {
        PutSection(w, THREADING);
        for (int h = 0; h < HEDDLES; ++h) {
            if (Threaded(data, h)) PutEntry(w, h + 1, data->shafts - data->shaft[h]);
        }
    }
    if (written[TIEUP]) {
        PutSection(w, TIEUP);
        for (int p = 0; p < data->pedals; ++p) {
            if (!Tied(data, p)) continue;
            PutNumber(w, p + 1);
            const char* separator = "=";
            for (int s = data->shafts - 1; s >= 0; --s) {
                if (data->connected[p][s] == 0) continue;
                Put(w, separator, 1);
                PutNumber(w, data->shafts - s);
                separator = ",";
            }
            EndLine(w);
        }
    }
    if (written[TREADLING]) {
        PutSection(w, TREADLING);
        for (int r = ROWS - 1; r >= 0; --r) {
            if (Pedalled(data, r)) PutEntry(w, ROWS - r, data->pedal[r] + 1);
        }
    }
    PutSection(w, WARP_COLORS);
    for (int h = 0; h < HEDDLES; ++h) PutEntry(w, h + 1, ColourNumber(data->threadColour[h]));
    PutSection(w, WEFT_COLORS);
    for (int r = ROWS - 1; r >= 0; --r) PutEntry(w, ROWS - r, ColourNumber(data->rowColour[r]));
}

}  // namespace

size_t ExportWif(const WeavingData* data, const char* fileName, char* text, size_t size)
{
    Writer w{text, size, 0, false};
    bool written[SECTION_COUNT];
    ChooseSections(data, written);
    PutHeader(&w, written);
    PutLoom(&w, data, fileName);
    PutDraft(&w, data, written);
    PutSection(&w, PRIVATE);
    PutLine(&w, data->inverse != 0 ? "Reverse Side=true" : "Reverse Side=false");
    return w.full ? 0 : w.used;
}
