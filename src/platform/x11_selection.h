// Reading another program's clipboard under X on a connection of the layer's own, so
// that every wait has a limit of ours: Qt's own reading waits up to 5 s for an owner
// that does not answer, and cannot be told to wait less.
#pragma once

#include <string>
#include <vector>

namespace platform {

// How the clipboard's owner answered a request.
enum class SelectionAnswer {
    Data,     // the bytes came
    Refused,  // the owner has no such form, or there is no owner
    Silent,   // no answer within the limit, or no connection to the X server
};

// The clipboard's bytes in one target (an X atom's name such as "UTF8_STRING" or
// "image/png"), as the owner gives them, large ones in pieces included; waits at most
// milliseconds in all. At most limit bytes are taken: more counts as Refused.
SelectionAnswer ReadClipboardSelection(const char* target, int milliseconds, size_t limit,
                                       std::string* bytes);
// The targets the clipboard's owner offers, by name.
SelectionAnswer ReadClipboardTargets(int milliseconds, std::vector<std::string>* targets);

}  // namespace platform
