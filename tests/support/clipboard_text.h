// Puts plain text on the clipboard as another program would, for Paste to read.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"

namespace test_support {

inline void SetClipboardText(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

}  // namespace test_support
