// The help boxes of the Help menu and the About box.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/globals.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "shell/command_ids.h"
#include "shell/shell.h"

namespace {

// Ties a Help menu command to the box it opens. All three members are filled from constants, and
// both strings are literals that live as long as the program, so an entry owns nothing and needs
// no clean-up.
struct HelpText {
    // The search key of ShowHelpText. It must be unique in the table, since the first entry that
    // matches is the one shown.
    UINT command;
    const char* caption;
    // One string joined from adjacent literals, so each line needs its own \n; a literal without
    // it runs on into the next. Two leading spaces mark a line that continues the one above.
    const char* text;
};

// Entries are found by command, so their order is free, but each command must also stand in the
// Help popup of frameMenu to be reachable. The texts spell out keys that frameAccelerators binds,
// such as Ctrl-L, Control-R and Control-U, so a key changed there has to be changed here too.
const HelpText helpTexts[] = {
    {IDM_HELP_GENERAL, "General Hints",
     "To get started:\n"
     "\n"
     "1. Press Ctrl-L to label the parts on the screen\n"
     "2. Choose a warp colour by clicking on one of  the 10 colour boxes\n"
     "3. Enter your threading\n"
     "4. Enter your tie-up\n"
     "5. Choose a different colour for the weft\n"
     "6. Enter your pedalling"},
    {IDM_HELP_THREADING, "Entering threading",
     "Entering threading:\n"
     "\n"
     "Start at the left of the threading area and click\n"
     "  on the appropriate box corresponding to the heddle\n"
     "  that this warp thread is connected to.\n"
     "\n"
     "You can change thread colours by clicking on a colour\n"
     "  box prior to clicking on a thread box\n"
     "\n"
     "To undo a mistake, just click in a different box\n"
     "\n"
     "To clear a thread, Control-Click on an existing box\n"
     "\n"
     "You can repeat a pattern to the right by pressing Control-R"},
    {IDM_HELP_TIEUP, "Entering tie-up",
     "Entering tie-up:\n"
     "\n"
     "Click on any box in the tie-up area to connect that pedal\n"
     "  to the corresponding heddle\n"
     "\n"
     "It does not matter what colour is selected when entering\n"
     "  your tie-up\n"
     "\n"
     "To clear a connection, just click on an existing box\n"
     "\n"
     "NOTE: No pattern will be drawn in the pattern area until\n"
     "  at least one box is clicked in the tie-up area"},
    {IDM_HELP_PEDALLING, "Entering pedalling",
     "Entering pedalling:\n"
     "\n"
     "IMPORTANT: Choose a different colour for the weft (from\n"
     "  the warp) before starting to enter pedalling\n"
     "\n"
     "Start at the BOTTOM of the pedalling area and click\n"
     "  on the appropriate box corresponding to the pedal\n"
     "  that you will press whilst passing a shuttle through\n"
     "  the weft with that colour warp thread in it.\n"
     "\n"
     "You can change weft colours by clicking on a colour\n"
     "  box prior to clicking on a pedal box\n"
     "\n"
     "To undo a mistake, just click in a different box\n"
     "\n"
     "To clear a pedal, Control-Click on an existing box\n"
     "\n"
     "You can repeat a pattern upwards by pressing Control-U"},
    {IDM_HELP_COLOURS, "Changing colours",
     "Changing colours:\n"
     "\n"
     "Prior to clicking in the threading or pedalling areas\n"
     "  you can choose a different warp or weft colour by\n"
     "  clicking on one of the 10 colour boxes\n"
     "\n"
     "The CURRENT colour is shown in the big colour box above\n"
     "  the smaller colour boxes\n"
     "\n"
     "To change the colours offered in the 10 boxes, Control-Click\n"
     "  on one of them, and you will be offered a colour-changing\n"
     "  dialog box. Choose your new colour and click OK\n"
     "\n"
     "To find which colour corresponds to part of your pattern click\n"
     "  on a square in the 'resulting pattern' area. A small line will\n"
     "  appear next to the colour box that belongs to that pattern\n"
     "  square while the mouse button is held down"},
    {IDM_HELP_BLANK, "No pattern shown",
     "Problem: The calculated pattern blank (all grey):\n"
     "\n"
     "Solution: Before a pattern can be calculated you must:\n"
     "\n"
     "  1. Click on at least one square in the threading area\n"
     "\n"
     "  2. Click on at least one square in the pedalling area\n"
     "\n"
     "  3. Click on at least one square in the tie-up area, that\n"
     "      will connect to the heddle(s) in threading area and the\n"
     "      pedal in the pedalling area"},
    {IDM_HELP_SAME_COLOUR, "Pattern all the same colour",
     "Problem: The calculated pattern is all the same colour:\n"
     "\n"
     "Solution: You must choose different colours for the warp\n"
     "  threads to the weft threads.\n"
     "In other words, click on a different colour box between entering\n"
     "  the warp and the weft"},
    {IDM_HELP_PEDAL_ERROR, "Error message appears when entering pedalling",
     "Problem: I get an error message when I attempt to click in the\n"
     "  pedalling area:\n"
     "\n"
     "Solution: You must enter your pedalling starting at the bottom\n"
     "  of the screen (in effect, the part of the loom that is closest\n"
     "  to you), and then work upwards, leaving no blank rows in the\n"
     "  pedalling sequence"},
    {IDM_HELP_KEYBOARD, "Keyboard and zoom",
     "Zoom: Ctrl++ makes the draft larger, Ctrl+- smaller and\n"
     "  Ctrl+0 shows it at its actual size; so do Ctrl with the\n"
     "  mouse wheel and the View menu\n"
     "\n"
     "Drag: hold the button down after clicking a threading,\n"
     "  tie-up or pedalling box and move over more boxes to enter\n"
     "  them in one stroke; one Undo takes the whole stroke back\n"
     "\n"
     "Keyboard: an arrow key shows the box cursor; the arrows,\n"
     "  Home and End move it. Space or Enter clicks its box,\n"
     "  Ctrl+Space Control-clicks it, and Shift with the arrows\n"
     "  after Space goes on as a drag"},
};

}  // namespace

// Searches the table from the top and shows the first match. A command that has no entry falls out
// of the loop, and nothing is shown.
void ShowHelpText(UINT command)
{
    // No owner: the weaver can go on working, and open more help, while a box is shown.
    for (const HelpText& help : helpTexts)
        if (help.command == command) {
            MessageBox(nullptr, help.text, help.caption, MB_OK);
            return;
        }
}

// Builds the README's path in stages: the program's own path, cut to its folder, joined to the
// relative place of the installed file, then made absolute. Only if no file is found there is the
// link beside the program tried. If that fails as well, the box still names the installed place.
void ShowAboutBox()
{
    // README.md is installed beside the program's folder, wherever the prefix put it. A
    // build folder holds instead a link named README.md to the source's, beside the
    // program: the box names the source's file.
    char program[FILE_NAME_SIZE] = "";
    // Empty means there is no path to name, and the closing line of the box is then left out. The
    // 64 extra bytes leave room for the relative part added to the program's folder.
    char readme[FILE_NAME_SIZE + 64] = "";
    // Changed only together with readme, so that the wording always fits the path it introduces.
    const char* where = "It is installed as ";
    // A result of 0 means the program's path could not be had; readme then stays empty and the box
    // appears without a path.
    if (GetModuleFileName(appInstance, program, sizeof program)) {
        char* name = std::strrchr(program, '/');
        // Cuts just after the last slash and keeps it, so a file name can be appended directly:
        // "/opt/loom/bin/prog" becomes "/opt/loom/bin/". If the slash is the last character,
        // name[1] is the terminator already there.
        if (name) name[1] = '\0';
        char unresolved[FILE_NAME_SIZE + 64];
        std::snprintf(unresolved, sizeof unresolved, "%s%s", program, LOOM_README_FROM_PROGRAM);
        // When the buffer is too small the result is the size needed, which is at least sizeof
        // readme. The path is then dropped whole, so that the box does not show half of one.
        if (GetFullPathName(unresolved, sizeof readme, readme, nullptr) >= sizeof readme) readme[0] = '\0';
        // The buffer is used again, now for the link beside the program; the installed path is
        // already in readme.
        std::snprintf(unresolved, sizeof unresolved, "%sREADME.md", program);
        // realpath writes up to PATH_MAX bytes into a buffer given by its caller, so this one must
        // not be made smaller.
        char source[PATH_MAX];
        // The order of the tests matters: source holds a usable string only after realpath has
        // succeeded, so its length is taken last. The length must be less than sizeof readme to
        // leave a byte for the terminator.
        if (readme[0] && access(readme, F_OK) != 0 && realpath(unresolved, source) &&
            std::strlen(source) < sizeof readme) {
            std::strcpy(readme, source);
            where = "In this build it is the source's ";
        }
    }
    // The fixed words with the longer value of where take 134 characters, which leaves 26 of the
    // 160 for LOOM_VERSION; sizeof readme covers the path and the terminator. Longer wording needs
    // a larger number, or snprintf cuts the end of the path.
    char text[sizeof readme + 160];
    // LOOM_VERSION becomes part of the format string, so it must not contain a percent sign. The
    // three closing arguments are all empty when readme is, which leaves no stray line break.
    std::snprintf(text, sizeof text,
                  "Loomwright, a weaving draft designer\n"
                  "\n"
                  "Version " LOOM_VERSION
                  "\n"
                  "Read more in README.md, which comes with the program.%s%s%s",
                  readme[0] ? "\n" : "", readme[0] ? where : "", readme);
    // Owned by the frame, unlike the help boxes, so the frame takes no input until this box is
    // closed.
    MessageBox(frameWindow, text, appTitle, MB_OK | MB_ICONINFORMATION);
}
