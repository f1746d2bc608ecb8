// Reading WIF's lines: the lexer the importer reads with, and the detector that tells a
// WIF file from a pattern file.
#include "file/wif_lines.h"

#include <algorithm>
#include <cstring>

#include "file/wif_file.h"

namespace wif {

namespace {

char Lower(char c)
{
    // Folds only ASCII letters, whatever the locale; bytes of a multi-byte character pass
    // unchanged and must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameName(Span s, const char* name)
{
    const size_t length = std::strlen(name);
    // A Span has no terminating zero, so equal lengths are settled first; that keeps s.begin[i]
    // inside the span in the loop below.
    if (static_cast<size_t>(s.end - s.begin) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (Lower(s.begin[i]) != Lower(name[i])) return false;
    }
    return true;
}

Span Text(const char* bytes, size_t size)
{
    // The spans cut from this one point into the caller's bytes, which must outlive them.
    Span text{bytes, bytes + size};
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) text.begin += 3;
    return text;
}

bool NextLine(Span* text, Span* line)
{
    if (text->Empty()) return false;
    const char* at = text->begin;
    while (at < text->end && *at != '\r' && *at != '\n') ++at;
    *line = {text->begin, at};
    // CR LF is stepped over as one end, else it would yield an extra empty line. "a\r\nb" gives
    // "a", then "b"; a final line end adds no line after it.
    if (at < text->end) at += (*at == '\r' && at + 1 < text->end && at[1] == '\n') ? 2 : 1;
    text->begin = at;
    return true;
}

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
    // Splits at the first '=', so later ones stay in the value. A ';' stays too, until Plain cuts
    // it off.
    return {LineKind::Entry, Trim({t.begin, equals}), Trim({equals + 1, t.end})};
}

Span Plain(Span value)
{
    const char* comment = Find(value, ';');
    return comment ? Trim({value.begin, comment}) : value;
}

int ReadNumbers(Span list, int64_t* numbers, int count)
{
    int read = 0;
    Span rest = list;
    for (;;) {
        const char* comma = Find(rest, ',');
        // The count test comes first, so a surplus item is refused before &numbers[read] could
        // point past the array. With count 3, "1,2,3,4" gives -1 but "1,2" gives 2, so callers
        // compare the result with count. An empty item fails in ReadNumber.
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

bool NamesAny(Span list)
{
    bool any = false;
    // An unreadable list gives false, since ForEachNumber checks every item before its first call.
    ForEachNumber(list, [&](int64_t n) { any = any || n != 0; });
    return any;
}

Start FindStart(Span text)
{
    bool version = false;
    Span lineText;
    while (NextLine(&text, &lineText)) {
        const Line line = ReadLine(lineText);
        // The loop returns at the first '[' line, so only a Version entry above it counts.
        if (line.kind == LineKind::Entry) version = version || SameName(line.name, "Version");
        const Span trimmed = Trim(lineText);
        if (trimmed.Empty() || *trimmed.begin != '[') continue;
        // The first line that opens a section, read or not, is the first section header.
        if (line.kind != LineKind::Section) return Start::NotWif;
        if (SameName(line.name, "WIF")) return Start::Header;
        return version && SameName(line.name, "CONTENTS") ? Start::NoHeader : Start::NotWif;
    }
    return Start::NotWif;
}

}  // namespace wif

bool IsWifText(const char* bytes, size_t size)
{
    return wif::FindStart(wif::Text(bytes, size)) != wif::Start::NotWif;
}
