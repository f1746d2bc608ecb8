// The program's resource table and lookups by "#1000"-style names or numbers.
#include <cstdlib>

#include "platform/internal.h"
#include "platform/resources.h"
#include "platform/state.h"

namespace {

const ResourceTable* CurrentTable()
{
    return platform::state().loader.resources;
}

// A linear search in which the first entry with the id wins. A missing list or a name that
// ResourceId refuses gives null.
template <class Resource>
const Resource* FindById(const Resource* list, int16_t count, const char* name)
{
    int id = platform::ResourceId(name);
    if (!list || id < 0) return nullptr;
    for (int16_t i = 0; i < count; ++i)
        if (list[i].id == id) return &list[i];
    return nullptr;
}

}  // namespace

// Only the pointer is kept, so the table must outlive every lookup.
void UseResourceTable(const ResourceTable* table)
{
    platform::state().loader.resources = table;
}

namespace platform {

const ResourceTable* Resources()
{
    return CurrentTable();
}

// Gives the number a name stands for, or -1: "#1000" gives 1000, while "#12a", "#70000" and "MENU"
// give -1.
int ResourceId(const char* name)
{
    if (!name) return -1;
    // A small number passed in place of a pointer must be caught before name[0] is read, since it
    // is no address.
    if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<uintptr_t>(name));
    // strtol would accept blanks or a sign, so the first character after # must be a digit.
    if (name[0] != '#' || name[1] < '0' || name[1] > '9') return -1;
    char* end = nullptr;
    long id = std::strtol(name + 1, &end, 10);
    if (*end != '\0' || id > 0xFFFF) return -1;
    return static_cast<int>(id);
}

// Null means either no table has been set or no entry matches; the three lookups below work alike.
const MenuResource* FindMenuResource(const char* name)
{
    const ResourceTable* table = CurrentTable();
    return table ? FindById(table->menus, table->menuCount, name) : nullptr;
}

const AcceleratorResource* FindAcceleratorResource(const char* name)
{
    const ResourceTable* table = CurrentTable();
    return table ? FindById(table->accelerators, table->acceleratorCount, name) : nullptr;
}

const DialogResource* FindDialogResource(const char* name)
{
    const ResourceTable* table = CurrentTable();
    return table ? FindById(table->dialogs, table->dialogCount, name) : nullptr;
}

const IconResource* FindIconResource(const char* name)
{
    const ResourceTable* table = CurrentTable();
    return table ? FindById(table->icons, table->iconCount, name) : nullptr;
}

}  // namespace platform
