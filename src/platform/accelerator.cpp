// Accelerator tables and TranslateAccelerator: character entries match WM_CHAR codes,
// virtual-key entries match WM_KEYDOWN with exactly the Ctrl, Shift and Alt state that
// the key was pressed with.
#include <memory>

#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/state.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace {

bool Matches(const ACCEL& entry, const MSG& msg, BYTE modifiers)
{
    if (entry.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
        const BYTE wanted = entry.fVirt & (FCONTROL | FSHIFT | FALT);
        return entry.key == msg.wParam && wanted == modifiers;
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
    return entry.key == msg.wParam;
}

}  // namespace

namespace platform {

HACCEL AcceleratorsFromTable(const ACCEL* entries, int count)
{
    auto table = std::make_unique<platform::AcceleratorTable>();
    table->entries.assign(entries, entries + count);
    return HACCEL(platform::state().menus.accelerators.issue(std::move(table)));
}

BYTE KeyModifiers(const MSG& msg)
{
    BYTE modifiers = 0;
    if (msg.lParam & KEY_CONTROL_BIT) modifiers |= FCONTROL;
    if (msg.lParam & KEY_SHIFT_BIT) modifiers |= FSHIFT;
    if (msg.lParam & KEY_ALT_BIT) modifiers |= FALT;
    return modifiers;
}

}  // namespace platform

HACCEL LoadAccelerators(HINSTANCE, const char* name)
{
    const AcceleratorResource* resource = platform::FindAcceleratorResource(name);
    if (!resource || !resource->entries) return HACCEL();
    return platform::AcceleratorsFromTable(resource->entries, resource->entryCount);
}

int16_t TranslateAccelerator(HWND window, HACCEL table, MSG* msg)
{
    const platform::AcceleratorTable* found = platform::state().menus.accelerators.find(table.value);
    if (!msg || !found || !IsWindow(window)) return 0;
    const BYTE modifiers = platform::KeyModifiers(*msg);
    for (const ACCEL& entry : found->entries) {
        if (!Matches(entry, *msg, modifiers)) continue;
        // As Windows does, the menu is told it is about to be used, so its grey state is
        // current; a greyed command's key is taken but sends nothing.
        const HMENU menu = GetMenu(window);
        if (menu && platform::MenuCommandState(menu, entry.cmd) >= 0) {
            SendMessage(window, WM_INITMENU, menu.value, 0);
            const int state = platform::MenuCommandState(menu, entry.cmd);
            if (state >= 0 && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        SendMessage(window, WM_COMMAND, entry.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
