// WinMain's command line: split once, the options read, the files opened.
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drafts/draft_window_list.h"
#include "file/file_commands.h"
#include "file/pattern_file.h"
#include "model/weaving_data.h"
#include "platform/kernel.h"

namespace {

// Turns the single command-line string into packed, zero-ended arguments and acts on them.
// SplitCommandLine fills the buffer and returns a count; ReadStartRequest and OpenStartFiles walk
// that buffer with NextArgument and need the count, since nothing in the buffer marks its end.
// ReadStartRequest picks the request and hands back the option that decided it, which
// PrintStartText uses in its error texts. OpenStartFiles rejects no options itself, so it belongs
// after an answer of OPEN_WINDOWS.
const char USAGE[] =
    "Usage: loomwright [OPTION] [FILE...]\n"
    "   or: loomwright --export OUT FILE\n"
    "   or: loomwright --thumbnail SIZE FILE OUT\n"
    "Opens each pattern file named in its own draft window; with none, a new draft.\n"
    "\n"
    "  --export OUT FILE          write the draft in FILE to OUT, as File > Export (or\n"
    "                             Save As) writes it, the type from OUT's extension:\n"
    "                             .png, .pdf, .wif or .lmw; no window is opened\n"
    "  --thumbnail SIZE FILE OUT  write the draft's picture, scaled down to fit SIZE x\n"
    "                             SIZE pixels, to OUT as PNG; no window is opened\n"
    "  --help                     show this help and end\n"
    "  --version                  show the version and end\n"
    "  --                         the arguments after it are files, even when they\n"
    "                             begin with \"-\"\n";

// The conversions' options and how many operands each takes.
struct Conversion {
    const char* option;
    int16_t request;
    int operands;
};
// PrintStartText words the operands of --export and treats any other option as SIZE FILE OUT, so a
// new row needs its own wording there.
const Conversion CONVERSIONS[] = {
    {"--export", EXPORT_DRAFT, 2},
    {"--thumbnail", MAKE_THUMBNAIL, 3},
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

const char* NextArgument(const char* argument)
{
    // After the last argument this points past the text written, so callers check their count
    // before reading it.
    return argument + std::strlen(argument) + 1;
}

// The output cannot outgrow the input: each character written uses up at least one read, and each
// ending zero takes the place of a blank or of the line's own zero.
int SplitCommandLine(const char* commandLine, char* arguments)
{
    int count = 0;
    const char* c = commandLine;
    char* out = arguments;
    for (;;) {
        while (IsBlank(*c)) ++c;
        // Tested after the blanks are skipped, so trailing blanks add no empty argument; a bare ""
        // still does.
        if (!*c) return count;
        bool quoted = false;
        // A quote left open runs to the end of the line, blanks included.
        while (*c && (quoted || !IsBlank(*c))) {
            // For example, "a""b" c gives a"b and then c: the doubled quote inside the quoted part
            // is written once and leaves the part open.
            if (*c != '"') {
                *out++ = *c++;
            } else if (quoted && c[1] == '"') {
                *out++ = '"';
                c += 2;
            } else {
                quoted = !quoted;
                ++c;
            }
        }
        *out++ = '\0';
        ++count;
    }
}

int16_t ReadStartRequest(const char* arguments, int count, const char** option)
{
    *option = nullptr;
    const char* argument = arguments;
    for (int i = 0; i < count; ++i, argument = NextArgument(argument)) {
        if (std::strcmp(argument, "--") == 0) break;
        if (argument[0] != '-' || argument[1] == '\0') continue;  // a file ("-" is one too)
        *option = argument;
        // With --export a.png b.lmw, i is 0 and count is 3 = 1 + 2, so it is accepted; a file
        // before the option makes i 1 and gives BAD_OPERANDS.
        for (const Conversion& conversion : CONVERSIONS)
            if (std::strcmp(argument, conversion.option) == 0)
                return i == 0 && count == 1 + conversion.operands ? conversion.request
                                                                  : int16_t{BAD_OPERANDS};
        if (std::strcmp(argument, "--version") == 0) return PRINT_VERSION;
        if (std::strcmp(argument, "--help") == 0) return PRINT_USAGE;
        return BAD_OPTION;
    }
    return OPEN_WINDOWS;
}

int16_t PrintStartText(int16_t request, const char* option)
{
    switch (request) {
        case PRINT_VERSION:
            std::fputs("Loomwright " LOOM_VERSION "\n", stdout);
            return 0;
        case PRINT_USAGE:
            std::fputs(USAGE, stdout);
            return 0;
        case BAD_OPERANDS:
            std::fprintf(stderr, "loomwright: %s takes %s, and nothing else\n%s", option,
                         std::strcmp(option, "--export") == 0 ? "OUT FILE" : "SIZE FILE OUT", USAGE);
            return 2;
        default:
            std::fprintf(stderr, "loomwright: unknown option \"%s\"\n%s", option ? option : "", USAGE);
            return 2;
    }
}

void OpenStartFiles(const char* arguments, int count, bool draftsOpen)
{
    int16_t opened = 0;
    bool endOfOptions = false;
    const char* argument = arguments;
    for (int i = 0; i < count; ++i, argument = NextArgument(argument)) {
        // Only the first "--" is dropped; a second one is opened as a file name.
        if (!endOfOptions && std::strcmp(argument, "--") == 0) {
            endOfOptions = true;
            continue;
        }
        char path[FILE_NAME_SIZE];
        // The result is 0 on failure and the size needed when path is too small, so both are
        // tested before path is used.
        const DWORD length = GetFullPathName(argument, sizeof path, path, nullptr);
        if (length == 0 || length >= sizeof path) {
            // Too long for a draft's file name: cut short, it could name another file.
            ReportPatternFileError("Unable to open pattern file for input", argument,
                                   length ? ENAMETOOLONG : ENOENT);
            continue;
        }
        if (OpenDraftPath(path, 1)) ++opened;
    }
    // When every named file failed, the user still gets a window to work in.
    if (!opened && !draftsOpen) NewDraftWindow();
}
