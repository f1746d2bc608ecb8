// WinMain's command line: the file names to open at start-up, or an option that asks
// only for a text.
#pragma once

#include <cstdint>

// Splits the command line into its arguments, written one after another into arguments,
// each unquoted and ended by a zero; arguments holds at least strlen(commandLine) + 1
// characters. Returns the number of arguments.
//
// The rule: arguments are separated by blanks (spaces or tabs). A double quote begins or
// ends a quoted part, in which blanks belong to the argument; inside a quoted part two
// double quotes stand for one. Every other character, backslashes included, stands for
// itself, so "My drafts/Köper 2.lmw" is one argument. The layer's main() quotes every
// argument whole, so a name reaches the program exactly as the shell gave it.
int SplitCommandLine(const char* commandLine, char* arguments);

// What the command line asks for. Options come before the files; "--" ends them, so a
// file whose name begins with "-" can follow it. The first option decides. A conversion
// is the whole command line: its option first, then exactly its operands, whatever they
// begin with.
enum StartRequest : int16_t {
    OPEN_WINDOWS,    // no option: open the files named (or a new untitled draft)
    PRINT_VERSION,   // --version
    PRINT_USAGE,     // --help
    BAD_OPTION,      // any other argument that begins with "-" before "--"
    EXPORT_DRAFT,    // --export OUT FILE
    MAKE_THUMBNAIL,  // --thumbnail SIZE FILE OUT
    BAD_OPERANDS,    // a conversion's option elsewhere, or with other operands
};
int16_t ReadStartRequest(const char* arguments, int count, const char** option);
// The argument after this one in the split arguments (a conversion's operands follow its
// option).
const char* NextArgument(const char* argument);

// Prints the text a request asks for ("Loomwright" and the version, or the usage; the
// usage on standard error for a bad option or operands) and returns the program's exit
// code.
int16_t PrintStartText(int16_t request, const char* option);

// Opens each file named, in order, in its own draft window, as File > Open does: a file
// that cannot be read gets its error box and the others still open. A relative name is
// taken from the current folder and shown whole. With none opened and no draft open
// already (recovered ones), one new untitled draft, as at a plain start.
void OpenStartFiles(const char* arguments, int count, bool draftsOpen = false);
