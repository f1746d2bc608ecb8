// The one table of records by handle that every kind of handle the layer issues uses:
// windows, DCs, GDI objects, menus, accelerator tables, icons, local and global memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Records by 16-bit handle: 256 pages of 256 slots, a page made when first used and freed
// when its last record goes (except the page of the newest handle, which the next handle
// will most likely need). A lookup is two indexings, and handles that only ever grow hold
// no memory once their records are gone.
//
// Handles are issued from first up, each the next free one after the last issued: a
// freed handle comes back only once the numbers have gone round past 0xFFFF. Handles
// below first are never issued; a kind may place records there itself (stock objects).
template <class T>
class HandleTable {
public:
    constexpr explicit HandleTable(uint16_t first) : first_(first), next_(first) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // The record with this handle; null for none (and for 0).
    T* find(uint16_t handle) const
    {
        const Page* page = pages_[handle >> 8].get();
        return page ? page->entries[handle & 0xFF].get() : nullptr;
    }

    // Keeps the record under a fresh handle and returns it; 0 (the record dropped) when
    // every handle from first up is taken.
    uint16_t issue(std::unique_ptr<T> record)
    {
        if (issued_ >= 0x10000u - first_) return 0;
        while (next_ < first_ || find(next_)) ++next_;
        const uint16_t handle = next_++;
        place(handle, std::move(record));
        return handle;
    }

    // Keeps the record under a handle of the caller's choosing, replacing any there.
    T* place(uint16_t handle, std::unique_ptr<T> record)
    {
        if ((handle >> 8) != newestPage_) {
            std::unique_ptr<Page>& previous = pages_[newestPage_];
            if (previous && previous->used == 0) previous.reset();
            newestPage_ = handle >> 8;
        }
        std::unique_ptr<Page>& page = pages_[newestPage_];
        if (!page) page = std::make_unique<Page>();
        std::unique_ptr<T>& slot = page->entries[handle & 0xFF];
        if (!slot) {
            ++page->used;
            ++size_;
            if (handle >= first_) ++issued_;
        }
        slot = std::move(record);
        return slot.get();
    }

    void erase(uint16_t handle)
    {
        std::unique_ptr<Page>& page = pages_[handle >> 8];
        if (!page || !page->entries[handle & 0xFF]) return;
        // The record goes after the table no longer holds it, so that what its destructor
        // does finds the handle free.
        std::unique_ptr<T> gone = std::move(page->entries[handle & 0xFF]);
        --size_;
        if (handle >= first_) --issued_;
        if (--page->used == 0 && (handle >> 8) != newestPage_) page.reset();
    }

    size_t size() const { return size_; }

    // Every record in handle order; visit must not add or remove records.
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (const std::unique_ptr<Page>& page : pages_)
            if (page)
                for (const std::unique_ptr<T>& slot : page->entries)
                    if (slot) visit(*slot);
    }

    // The handles in use, in order: for visits that may add or remove records.
    std::vector<uint16_t> handles() const
    {
        std::vector<uint16_t> live;
        live.reserve(size_);
        for (size_t p = 0; p < pages_.size(); ++p)
            if (const Page* page = pages_[p].get())
                for (size_t s = 0; s < page->entries.size(); ++s)
                    if (page->entries[s]) live.push_back(static_cast<uint16_t>(p << 8 | s));
        return live;
    }

private:
    struct Page {
        std::array<std::unique_ptr<T>, 256> entries;
        int used = 0;
    };
    std::array<std::unique_ptr<Page>, 256> pages_;
    size_t size_ = 0;
    size_t issued_ = 0;  // records from first up
    uint16_t first_;
    uint16_t next_;
    int newestPage_ = 0;
};

}  // namespace platform
