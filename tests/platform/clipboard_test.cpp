// The clipboard on QClipboard: text and registered formats in and out, and the rules of
// opening and closing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/user.h"
#include "platform_fixture.h"

namespace {

// The block is exactly as long as the string, with no terminator added, so a test decides where
// zero bytes stand. Once SetClipboardData accepts the block it belongs to the clipboard, so
// callers do not free it.
HGLOBAL BlockOf(const std::string& bytes)
{
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Needs the clipboard open. It returns the whole block, zero bytes included, and only unlocks it,
// because the block remains the clipboard's.
std::string Read(UINT format)
{
    const HGLOBAL block = GetClipboardData(format);
    if (!block) return "(none)";
    const std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

}  // namespace

TEST(Clipboard, TextAndARegisteredFormatGoInAndComeOut)
{
    const UINT format = RegisterClipboardFormat("application/x-clipboard-test");
    EXPECT_GE(format, 0xC000);
    EXPECT_EQ(RegisterClipboardFormat("application/x-clipboard-test"), format);
    EXPECT_NE(RegisterClipboardFormat("application/x-clipboard-other"), format);

    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_FALSE(OpenClipboard(HWND())) << "opened twice";
    ASSERT_TRUE(EmptyClipboard());
    // The 15 bytes are ten of text, a zero and "junk". Text ends at the first zero, so it reads
    // back below as 11 bytes, terminator included, while the private format keeps its inner zero
    // and all 3 bytes.
    EXPECT_TRUE(SetClipboardData(CF_TEXT, BlockOf(std::string("weft\r\nwarp\0junk", 15))));
    EXPECT_TRUE(SetClipboardData(format, BlockOf(std::string("a\0b", 3))));
    ASSERT_TRUE(CloseClipboard());

    // Other programs see the text as text and the private bytes under their MIME type.
    const QMimeData* shown = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text().toStdString(), "weft\r\nwarp");
    EXPECT_EQ(shown->data("application/x-clipboard-test"), QByteArray("a\0b", 3));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));

    EXPECT_FALSE(GetClipboardData(CF_TEXT)) << "read while closed";
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(Read(CF_TEXT), std::string("weft\r\nwarp\0", 11));
    EXPECT_EQ(Read(format), std::string("a\0b", 3));
    EXPECT_EQ(Read(RegisterClipboardFormat("application/x-clipboard-other")), "(none)");
    CloseClipboard();

    // Without EmptyClipboard a form joins what is there.
    ASSERT_TRUE(OpenClipboard(HWND()));
    // Only the text is replaced here, so the private format set earlier must still be on offer
    // afterwards.
    SetClipboardData(CF_TEXT, BlockOf(std::string("new text", 9)));
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "new text");

    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(EmptyClipboard()) << "emptied while closed";
    EXPECT_FALSE(CloseClipboard()) << "closed twice";
}

TEST(Clipboard, GlobalBlocksKeepTheirSizeAndZeroOnlyWhenAsked)
{
    // The size is well past 65535, so a length cut to 16 bits would show up as 3392.
    const HGLOBAL big = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 200000);
    ASSERT_TRUE(big);
    EXPECT_EQ(GlobalSize(big), 200000u);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(big));
    EXPECT_EQ(bytes[0] | bytes[199999], 0);
    // False is the good result in both calls: GlobalUnlock returns it when the last lock goes, and
    // GlobalFree returns an empty handle once the block is freed.
    EXPECT_FALSE(GlobalUnlock(big));
    EXPECT_FALSE(GlobalFree(big));
    EXPECT_EQ(GlobalSize(big), 0u);
    EXPECT_EQ(GlobalLock(big), nullptr);
}

using platform_test::PlatformFixture;
using platform_test::Seen;

// A form offered without data is made by the owner's WM_RENDERFORMAT when a program first
// asks for it, and kept: the next request gets the same bytes without another render.
// The owner hears WM_DESTROYCLIPBOARD once the clipboard no longer holds its data.
TEST_F(PlatformFixture, AnOfferedFormIsMadeOnceWhenAskedAndTheOwnerToldWhenItGoes)
{
    const HWND owner = MakeShownWindow();
    const UINT picture = RegisterClipboardFormat("image/x-clipboard-test");
    int renders = 0;
    platform_test::CurrentAnswer() = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_RENDERFORMAT) return false;
        ++renders;
        EXPECT_EQ(wParam, picture);
        EXPECT_TRUE(SetClipboardData(picture, BlockOf(std::string("made\0now", 8))));
        *result = 0;
        return true;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, BlockOf(std::string("offered with a picture", 23)));
    EXPECT_FALSE(SetClipboardData(picture, HGLOBAL())) << "an offer gives no block";
    CloseClipboard();
    EXPECT_EQ(renders, 0) << "made before anyone asked";

    const QMimeData* shown = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->formats().contains("image/x-clipboard-test"));
    EXPECT_TRUE(IsClipboardFormatAvailable(picture));
    EXPECT_EQ(renders, 0) << "made for the list of forms";
    EXPECT_EQ(shown->data("image/x-clipboard-test"), QByteArray("made\0now", 8));
    EXPECT_EQ(renders, 1);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(Read(picture), std::string("made\0now", 8));
    CloseClipboard();
    EXPECT_EQ(renders, 1) << "made again";

    // A form set without EmptyClipboard joins the data: the owner keeps it.
    ASSERT_TRUE(OpenClipboard(owner));
    SetClipboardData(CF_TEXT, BlockOf(std::string("joined", 7)));
    CloseClipboard();
    EXPECT_EQ(Count(WM_DESTROYCLIPBOARD), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/x-clipboard-test"),
              QByteArray("made\0now", 8));

    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    EXPECT_EQ(Count(WM_DESTROYCLIPBOARD), 1) << "emptied";
    CloseClipboard();
    EXPECT_EQ(Count(WM_DESTROYCLIPBOARD), 1);

    // Replaced by another program's data: told as well; an offer never asked for is not
    // made.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(picture, HGLOBAL());
    CloseClipboard();
    Seen().clear();
    QGuiApplication::clipboard()->setText("another program's");
    EXPECT_EQ(Count(WM_DESTROYCLIPBOARD), 1);
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(picture));
}

// Another program's text comes as its bytes, whole: a zero inside does not end it, and
// bytes that are not UTF-8 stay as they are.
TEST(Clipboard, AnotherProgramsTextIsReadWhole)
{
    const char bytes[] = "[WIF]\r\n\0\r\n[TEXT]\r\nTitle=Gr\xfcn\r\n";
    const QByteArray text(bytes, sizeof bytes - 1);
    auto* data = new QMimeData;
    data->setData("text/plain", text);
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(HWND()));
    EXPECT_EQ(Read(CF_TEXT), std::string(text.constData(), static_cast<size_t>(text.size())) + '\0');
    CloseClipboard();
}

// An owner destroyed before any program asked makes every offered form first, and the
// forms stay on the clipboard without it.
TEST_F(PlatformFixture, AnOwnerThatGoesMakesItsOfferedFormsFirst)
{
    const HWND owner = MakeShownWindow();
    const UINT format = RegisterClipboardFormat("application/x-clipboard-test");
    platform_test::CurrentAnswer() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_RENDERALLFORMATS) return false;
        SetClipboardData(format, BlockOf("all at once"));
        *result = 0;
        return true;
    };
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(format, HGLOBAL());
    CloseClipboard();
    DestroyWindow(owner);
    EXPECT_EQ(Count(WM_RENDERALLFORMATS), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("application/x-clipboard-test"),
              QByteArray("all at once"));
}
