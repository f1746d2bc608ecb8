// The lines of a WIF file as the importer reads them (wif_lines.cpp): sections, entries
// and comments, and the numbers, lists and true/false values in an entry's value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wif {

// Numbers beyond this read as NUMBER_CAP + 1, so arithmetic on them cannot overflow and a
// note can still say "more than" it.
constexpr int64_t NUMBER_CAP = 1000000000000000LL;
constexpr int64_t BEYOND_CAP = NUMBER_CAP + 1;

struct Span {
    const char* begin;
    const char* end;
    bool Empty() const { return begin == end; }
};

// The helpers the passes call for every item of every list are inline, here.

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline Span Trim(Span s)
{
    while (s.begin < s.end && IsBlank(*s.begin)) ++s.begin;
    while (s.end > s.begin && IsBlank(s.end[-1])) --s.end;
    return s;
}

inline const char* Find(Span s, char c)
{
    const void* found = std::memchr(s.begin, c, static_cast<size_t>(s.end - s.begin));
    return static_cast<const char*>(found);
}

// The same name in any case.
bool SameName(Span s, const char* name);
// The bytes after a UTF-8 byte order mark, if there is one.
Span Text(const char* bytes, size_t size);
// Takes the next line off text: CR LF, LF or CR ends it, and the last may have no end.
bool NextLine(Span* text, Span* line);

enum class LineKind { Blank, Section, Entry, Unreadable };

// One line: a section's name, or an entry's key and value, each trimmed. ';' lines are
// comments and count as blank.
struct Line {
    LineKind kind;
    Span name;
    Span value;
};

Line ReadLine(Span text);

// How the text starts, as its first section header decides: with [WIF] (whatever stands
// before it), or with [CONTENTS] after a Version= line, as one program writes WIF without
// its [WIF] line; anything else is not WIF.
enum class Start { NotWif, Header, NoHeader };
Start FindStart(Span text);

// A number, list or true/false value: a ';' starts a comment.
Span Plain(Span value);
// A whole number with an optional sign; false for anything else.
inline bool ReadNumber(Span s, int64_t* value)
{
    const char* p = s.begin;
    bool negative = false;
    if (p < s.end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == s.end) return false;
    int64_t number = 0;
    for (; p < s.end; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (number <= NUMBER_CAP) number = number * 10 + (*p - '0');
    }
    number = std::min(number, BEYOND_CAP);
    *value = negative ? -number : number;
    return true;
}

// Reads a comma-separated list of exactly `count` numbers, signs allowed, into numbers;
// returns how many there were, or -1 when the list does not read or is longer.
int ReadNumbers(Span list, int64_t* numbers, int count);
bool ReadTruth(Span s, int* value);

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

// Whether a list of numbers names anything: not empty, not only zeros.
bool NamesAny(Span list);

}  // namespace wif
