// Menus: our own model of items (command, text, grey and check state, popups), shown on
// the frame's QMenuBar by menu_view.cpp. Qt only shows the model; every change goes
// through the model and is copied to the actions that show it.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/menu_model.h"
#include "platform/resources.h"
#include "platform/state.h"
#include "platform/ui_internal.h"
#include "platform/user.h"

namespace {

using platform::FindCommand;
using platform::MenuEntry;
using platform::MenuRecord;
using platform::RebuildViews;
using platform::Record;
using platform::ShowEntryState;

// The flags that make up an item's changeable state. MF_POPUP and MF_SEPARATOR stay out, so
// replacing an entry's state by this mask cannot turn it into another kind of entry.
constexpr UINT STATE_BITS = MF_GRAYED | MF_DISABLED | MF_CHECKED;

}  // namespace

namespace platform {

// Null for a handle that has no record; the callers here take that as "no such menu".
MenuRecord* Record(HMENU menu)
{
    return state().menus.records.find(menu.value);
}

// The entry with this command in the menu or, depth first, in its popups.
MenuEntry* FindCommand(HMENU menu, UINT command)
{
    MenuRecord* record = Record(menu);
    if (!record) return nullptr;
    for (size_t i = 0; i < record->entries.size(); ++i) {
        MenuEntry& entry = record->entries[i];
        // Separators and popups are never matched by id: InsertMenu gives separators id 0, so a
        // search for command 0 would otherwise stop at one.
        if (!(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == command) return &entry;
        if (entry.flags & MF_POPUP) {
            MenuEntry* inner = FindCommand(entry.popup, command);
            if (inner) return inner;
        }
    }
    return nullptr;
}

}  // namespace platform

namespace {

// A new empty menu; none when every handle is taken.
HMENU NewMenu()
{
    return HMENU(platform::state().menus.records.issue(std::make_unique<MenuRecord>()));
}

// With MF_BYPOSITION only this menu's own entries count; otherwise item is a command, looked for
// in the popups too. The pointer leads into the entries vector, so it must not be kept across an
// insertion or removal.
MenuEntry* FindEntry(HMENU menu, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION) {
        MenuRecord* record = Record(menu);
        if (!record || item >= record->entries.size()) return nullptr;
        return &record->entries[item];
    }
    return FindCommand(menu, item);
}

// Where the item is: the menu (or popup) holding it and its place there; false for none.
bool FindPlace(HMENU menu, UINT item, UINT flags, HMENU* holder, size_t* index)
{
    // Searches in the same order as FindCommand, but gives the holding menu and index, which
    // inserting and erasing need. When nothing is found, holder and index are left as they were.
    MenuRecord* record = Record(menu);
    if (!record) return false;
    if (flags & MF_BYPOSITION) {
        if (item >= record->entries.size()) return false;
        *holder = menu;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < record->entries.size(); ++i) {
        const MenuEntry& entry = record->entries[i];
        if (!(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == item) {
            *holder = menu;
            *index = i;
            return true;
        }
        if ((entry.flags & MF_POPUP) && FindPlace(entry.popup, item, flags, holder, index)) return true;
    }
    return false;
}

// Reads one level of a flat template, in which a popup's items follow the popup directly and
// MF_END marks the last item of a level. Returns the first item not read. For File (popup), New,
// Exit (end), Help (popup, end), About (end): the call for File reads New and Exit and returns at
// Help; the call for Help reads About; then Help's own MF_END closes the top level.
const MENUITEMTEMPLATE* ParseLevel(HMENU menu, const MENUITEMTEMPLATE* item, const MENUITEMTEMPLATE* end)
{
    while (item < end) {
        const MENUITEMTEMPLATE& source = *item++;
        MenuEntry entry;
        entry.flags = source.flags & (STATE_BITS | MF_POPUP | MF_SEPARATOR);
        entry.id = source.id;
        entry.text = source.text ? source.text : "";
        if (source.flags & MF_POPUP) {
            entry.popup = NewMenu();
            item = ParseLevel(entry.popup, item, end);
        }
        // With no record the entry is dropped, yet the items are still stepped over, so the levels
        // outside stay in step.
        if (MenuRecord* record = Record(menu)) record->entries.push_back(std::move(entry));
        // source is still the popup's own item here, though item has moved past its children:
        // MF_END on a popup closes the level the popup stands in.
        if (source.flags & MF_END) break;
    }
    return item;
}

}  // namespace

namespace platform {

HMENU MenuFromTemplate(const MENUITEMTEMPLATE* items, int count)
{
    // ParseLevel stops at a top-level MF_END, so it is called until count items are used up; items
    // after such an end join the same menu. Each call takes at least one item, so the loop ends.
    HMENU menu = NewMenu();
    const MENUITEMTEMPLATE* item = items;
    const MENUITEMTEMPLATE* end = items + count;
    while (item < end) item = ParseLevel(menu, item, end);
    return menu;
}

// The state bits, or -1 for no such command, which keeps a missing item apart from a plain enabled
// one (0).
int MenuCommandState(HMENU menu, UINT command)
{
    MenuEntry* entry = FindCommand(menu, command);
    return entry ? static_cast<int>(entry->flags & STATE_BITS) : -1;
}

// Replaces the entries marked windowList and leaves the others in their order. No children means
// an empty list, so the separator goes as well; a moreId of 0 means no "More windows" item.
void SetWindowList(HMENU menu, const std::vector<std::pair<UINT, std::string>>& children, UINT activeId,
                   UINT moreId)
{
    MenuRecord* record = Record(menu);
    if (!record) return;
    std::vector<MenuEntry> list;
    if (!children.empty()) {
        MenuEntry separator;
        separator.flags = MF_SEPARATOR;
        separator.windowList = true;
        list.push_back(std::move(separator));
        int number = 1;
        for (const auto& [id, title] : children) {
            MenuEntry entry;
            entry.id = id;
            entry.windowList = true;
            entry.flags = id == activeId ? MF_CHECKED : 0;
            // Built by appending: GCC 12 takes "&" + std::string&& for an overlapping copy
            // (a false -Wrestrict alarm in optimised builds).
            entry.text = number <= 9 ? "&" : "";
            // The first nine get a mnemonic on their digit: the ninth child reads "&9 Title", the
            // tenth "10 Title".
            entry.text += std::to_string(number);
            entry.text += ' ';
            entry.text += title;
            list.push_back(std::move(entry));
            ++number;
        }
        if (moreId) {
            MenuEntry more;
            more.id = moreId;
            more.windowList = true;
            more.text = "&More windows...";
            list.push_back(std::move(more));
        }
    }
    // The same list again (a draft made or closed beyond the ninth): the menu stays.
    std::vector<MenuEntry*> shown;
    // These pointers lead into record->entries and serve only for the comparison; the moves below
    // leave them useless.
    for (MenuEntry& entry : record->entries)
        if (entry.windowList) shown.push_back(&entry);
    bool same = shown.size() == list.size();
    for (size_t i = 0; same && i < list.size(); ++i)
        same =
            shown[i]->id == list[i].id && shown[i]->flags == list[i].flags && shown[i]->text == list[i].text;
    if (same) return;
    std::vector<MenuEntry> kept;
    for (MenuEntry& entry : record->entries)
        if (!entry.windowList) kept.push_back(std::move(entry));
    record->entries = std::move(kept);
    // The list goes behind all the other entries, wherever it stood before.
    for (MenuEntry& entry : list) record->entries.push_back(std::move(entry));
    RebuildViews(menu);
}

// The map is keyed by the handle's value, so a later window with the same value would otherwise be
// given this one's system menu.
void ForgetWindowMenus(HWND window)
{
    state().menus.systemMenus.erase(window.value);
}

bool SystemCloseGreyed(HWND window)
{
    const std::map<uint16_t, HMENU>& systemMenus = state().menus.systemMenus;
    auto found = systemMenus.find(window.value);
    // No system menu has been asked for yet, so nothing can have greyed its Close item.
    if (found == systemMenus.end()) return false;
    const int state = platform::MenuCommandState(found->second, SC_CLOSE);
    // The sign is tested first because -1 (Close was deleted) has every bit set and would pass for
    // greyed.
    return state >= 0 && (state & (MF_GRAYED | MF_DISABLED)) != 0;
}

}  // namespace platform

// Each call builds a new menu, so windows that load the same resource do not share grey or check
// states.
HMENU LoadMenu(HINSTANCE, const char* name)
{
    const MenuResource* resource = platform::FindMenuResource(name);
    if (!resource || !resource->items) return HMENU();
    return platform::MenuFromTemplate(resource->items, resource->itemCount);
}

HMENU GetMenu(HWND window)
{
    platform::Window* record = platform::FindWindowRecord(window);
    return record ? record->menu : HMENU();
}

HMENU GetSubMenu(HMENU menu, int16_t position)
{
    MenuRecord* record = Record(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->entries.size()) return HMENU();
    const MenuEntry& entry = record->entries[position];
    return (entry.flags & MF_POPUP) ? entry.popup : HMENU();
}

// Both grey bits are replaced together: flags with neither of them enable the item. Returns the
// earlier two bits, or -1 when there is no such item.
int16_t EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuEntry* entry = FindEntry(menu, item, flags);
    if (!entry) return -1;
    const int16_t previous = static_cast<int16_t>(entry->flags & (MF_GRAYED | MF_DISABLED));
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    ShowEntryState(*entry);
    return previous;
}

int16_t CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuEntry* entry = FindEntry(menu, item, flags);
    if (!entry) return -1;
    const int16_t previous = static_cast<int16_t>(entry->flags & MF_CHECKED);
    // Only the check bit is taken from flags, which may also carry MF_BYPOSITION.
    entry->flags = (entry->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    ShowEntryState(*entry);
    return previous;
}

int16_t GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuEntry* entry = FindEntry(menu, item, flags);
    if (!entry) return -1;
    UINT state = entry->flags & (STATE_BITS | MF_SEPARATOR | MF_POPUP);
    if (entry->flags & MF_POPUP) {
        // A popup's state carries its number of items in the high byte.
        MenuRecord* inner = Record(entry->popup);
        const UINT count = inner ? static_cast<UINT>(inner->entries.size()) : 0;
        // The high byte is cleared before the count goes in: a low byte of 0x10 with three items
        // gives 0x0310.
        state = static_cast<UINT>((state & 0xFF) | (count << 8));
    }
    return static_cast<int16_t>(state);
}

// Changes a command item in place; popups and separators are refused. From then on the item is
// found by newId.
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT newId, const char* newText)
{
    MenuEntry* entry = FindEntry(menu, item, flags);
    if (!entry || (entry->flags & (MF_POPUP | MF_SEPARATOR))) return FALSE;
    entry->id = newId;
    entry->text = newText ? newText : "";
    // State bits missing from flags are cleared, so a checked item modified without MF_CHECKED
    // loses its check mark.
    entry->flags = (entry->flags & ~STATE_BITS) | (flags & STATE_BITS);
    const QString text = platform::TextToQt(entry->text.c_str());
    // The existing actions are updated instead of the views being rebuilt; a QPointer is null once
    // its action has been deleted.
    for (const QPointer<QAction>& action : entry->actions) {
        if (!action) continue;
        action->setText(text);
        action->setData(static_cast<int>(newId));
    }
    ShowEntryState(*entry);
    return TRUE;
}

int16_t GetMenuItemCount(HMENU menu)
{
    MenuRecord* record = Record(menu);
    // An empty menu gives 0, an unknown handle -1.
    return record ? static_cast<int16_t>(record->entries.size()) : -1;
}

// 0xFFFF stands for a popup as well as for a position outside the menu; a separator gives 0.
UINT GetMenuItemID(HMENU menu, int16_t position)
{
    MenuRecord* record = Record(menu);
    if (!record || position < 0 || static_cast<size_t>(position) >= record->entries.size()) return 0xFFFF;
    const MenuEntry& entry = record->entries[static_cast<size_t>(position)];
    if (entry.flags & MF_POPUP) return 0xFFFF;
    return (entry.flags & MF_SEPARATOR) ? 0 : entry.id;
}

// The new item goes before the one named by position or command, and a command may lead into a
// popup. In a menu of three, position 1 puts it second, and 3 or more puts it last.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT newId, const char* newText)
{
    HMENU holder = menu;
    size_t index = 0;
    MenuRecord* record = Record(menu);
    if (!record) return FALSE;
    if ((flags & MF_BYPOSITION) && position >= record->entries.size())
        index = record->entries.size();  // past the end: appended
    else if (!FindPlace(menu, position, flags, &holder, &index))
        return FALSE;
    MenuEntry entry;
    entry.flags = flags & (STATE_BITS | MF_SEPARATOR);
    entry.id = (flags & MF_SEPARATOR) ? 0 : newId;
    entry.text = (flags & MF_SEPARATOR) || !newText ? "" : newText;
    // holder is either menu, checked above, or a popup whose record FindPlace has read, so target
    // is not null.
    MenuRecord* target = Record(holder);
    target->entries.insert(target->entries.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    RebuildViews(holder);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    HMENU holder;
    size_t index = 0;
    if (!FindPlace(menu, item, flags, &holder, &index)) return FALSE;
    MenuRecord* target = Record(holder);
    target->entries.erase(target->entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Only the menu that held the item is rebuilt, which may be a popup of the one passed in.
    RebuildViews(holder);
    return TRUE;
}

// The system menu is made when first asked for, with Close as its one item, and the same handle is
// returned from then on. With revert a fresh menu takes its place, undoing greying or deletion,
// and the result is a null handle.
HMENU GetSystemMenu(HWND window, BOOL revert)
{
    std::map<uint16_t, HMENU>& systemMenus = platform::state().menus.systemMenus;
    auto found = systemMenus.find(window.value);
    if (found != systemMenus.end() && Record(found->second) && !revert) return found->second;
    HMENU menu = NewMenu();
    MenuRecord* record = Record(menu);
    // When no handle is left, the window's earlier mapping stays as it was.
    if (!record) return HMENU();
    MenuEntry close;
    close.id = SC_CLOSE;
    close.text = "&Close\tAlt+F4";
    record->entries.push_back(std::move(close));
    systemMenus[window.value] = menu;
    return revert ? HMENU() : menu;
}
