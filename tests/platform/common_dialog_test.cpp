// The file and colour dialogs: scripted answers, and the real Qt dialogs with their fields
// filled and buttons pressed.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/commdlg.h"
#include "support/modal_dialogs.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Descriptions and patterns alternate, each ended by a zero. The written zero at the end and the
// literal's own terminator together form the empty string that closes the list.
const char FILTER[] = "Weaving Files (*.LMW)\0*.lmw\0All Files (*.*)\0*.*\0";

// Must be called before the function that opens the dialog, because that function does not return
// until the dialog closes. The action runs while it is open and has to close it, or the test would
// wait.
template <class Dialog>
void WhenOpen(std::function<void(Dialog*)> action)
{
    test_support::WhenModalOpens<Dialog>(std::move(action));
}

// The stream is a temporary, so the file is written and closed by the end of the statement and is
// there for a dialog to list.
void Touch(const QString& path)
{
    std::ofstream(path.toStdString()) << "x\n";
}

// The button is found by its role, so one helper serves dialogs that label it differently. It
// returns null when there is no button box or no accepting button, and callers use the result
// without a check.
QPushButton* AcceptButton(QDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!box) return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

class CommonDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        std::memset(path, 0, sizeof path);
        settings = OPENFILENAME{};
        settings.lStructSize = sizeof settings;
        settings.hwndOwner = frame;
        settings.lpstrFilter = FILTER;
        // The one buffer carries the suggested name or pattern in and the chosen path out. Its
        // size in nMaxFile includes the terminating zero.
        settings.lpstrFile = path;
        settings.nMaxFile = sizeof path;
        settings.lpstrDefExt = "lmw";
    }
    QString In(const char* name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder;
    char path[256];
    OPENFILENAME settings;
};

TEST_F(CommonDialogTest, ScriptedFileAnswersWriteThePathAndTheReadOnlyFlag)
{
    std::strcpy(path, "*.lmw");
    settings.lpstrTitle = "File to Open";
    settings.Flags = OFN_FILEMUSTEXIST | OFN_READONLY;
    testing_hooks::AnswerOpenFile("/tmp/a.lmw", false);
    ASSERT_TRUE(GetOpenFileName(&settings));
    EXPECT_STREQ(path, "/tmp/a.lmw");
    EXPECT_FALSE(settings.Flags & OFN_READONLY) << "cleared when the box was not ticked";
    // The previous call cleared the read-only flag, so finding it set after this one shows that
    // the ticked box was written back.
    testing_hooks::AnswerOpenFile("/tmp/b.lmw", true);
    ASSERT_TRUE(GetOpenFileName(&settings));
    EXPECT_TRUE(settings.Flags & OFN_READONLY);

    ASSERT_EQ(testing_hooks::DialogsShown().size(), 2u);
    const testing_hooks::DialogRecord& record = testing_hooks::DialogsShown()[0];
    EXPECT_EQ(record.kind, testing_hooks::DialogKind::OpenFile);
    EXPECT_EQ(record.owner, frame);
    // The record keeps what was passed in: the pattern and the read-only flag are still there
    // although both calls have since overwritten path and the flags.
    EXPECT_EQ(record.text, "*.lmw");
    EXPECT_EQ(record.caption, "File to Open");
    EXPECT_EQ(record.style, OFN_FILEMUSTEXIST | OFN_READONLY);

    testing_hooks::CancelFileDialog(testing_hooks::DialogKind::SaveFile);
    EXPECT_FALSE(GetSaveFileName(&settings));
    EXPECT_STREQ(path, "/tmp/b.lmw") << "a cancel leaves the buffer alone";
}

TEST_F(CommonDialogTest, APathLongerThanTheBufferIsRefusedNeverCut)
{
    std::strcpy(path, "Untitled");
    settings.nMaxFile = 16;  // room for 15 characters
    // This path has 15 characters and fills the 16 bytes with its terminator; the next one has 16
    // and would need 17. The scripted answer is stored as given, without the default suffix.
    testing_hooks::AnswerSaveFile("/tmp/exactly15c");
    EXPECT_TRUE(GetSaveFileName(&settings));
    EXPECT_STREQ(path, "/tmp/exactly15c");
    // With the records cleared, the two counted below are the save dialog and the message box that
    // reports the refusal.
    testing_hooks::ClearDialogRecords();
    testing_hooks::AnswerSaveFile("/tmp/sixteen16ch");
    EXPECT_FALSE(GetSaveFileName(&settings));
    EXPECT_STREQ(path, "/tmp/exactly15c");
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 2u);
    EXPECT_EQ(testing_hooks::DialogsShown()[1].kind, testing_hooks::DialogKind::MessageBox);

    // The real dialog refuses it the same way, with a box the weaver sees.
    bool refusalShown = false;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("a-name-that-is-too-long");
        // The inner action is set up before the click, because the refusal box opens during that
        // click and blocks it until Ok is pressed.
        WhenOpen<QMessageBox>([&](QMessageBox* box) {
            refusalShown = true;
            box->button(QMessageBox::Ok)->click();
        });
        AcceptButton(dialog)->click();
    });
    settings.lpstrInitialDir = nullptr;
    std::strcpy(path, In("x").toUtf8().constData());
    // The capacity leaves room for four characters more than the path ending in "x". The typed
    // name has 23 characters in place of that one, so the path is at least 22 longer and cannot
    // fit.
    settings.nMaxFile = static_cast<DWORD>(std::strlen(path) + 5);
    EXPECT_FALSE(GetSaveFileName(&settings));
    EXPECT_TRUE(refusalShown);
}

TEST_F(CommonDialogTest, TheRealSaveDialogTakesATypedNameAndAddsTheDefaultSuffix)
{
    // No initial folder is set, so the folder comes from this path, and the typed name must come
    // back inside it.
    std::strcpy(path, In("Untitled").toUtf8().constData());
    settings.lpstrTitle = "Save Weaving file as";
    settings.Flags = OFN_OVERWRITEPROMPT;
    QStringList filters;
    bool asksBeforeReplacing = false;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        // The dialog's settings are copied out while it is open and checked after the call has
        // returned.
        filters = dialog->nameFilters();
        asksBeforeReplacing = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        // The suggested name is removed first, so that the typed keys make up the whole name.
        name->clear();
        QTest::keyClicks(name, "pattern");
        AcceptButton(dialog)->click();
    });
    ASSERT_TRUE(GetSaveFileName(&settings));
    EXPECT_EQ(QString::fromUtf8(path), In("pattern.lmw"));
    // The brackets are rebuilt from the pattern half of each pair, which is why the upper-case
    // *.LMW comes out in lower case. The pattern *.* becomes *, which also matches names without a
    // dot.
    EXPECT_EQ(filters, (QStringList{"Weaving Files (*.lmw)", "All Files (*)"}));
    EXPECT_TRUE(asksBeforeReplacing);
}

TEST_F(CommonDialogTest, TheRealOpenDialogShowsUpperCaseFilesAndReturnsTheReadOnlyTick)
{
    Touch(In("DRAFT.LMW"));
    Touch(In("notes.txt"));
    std::strcpy(path, "*.lmw");
    settings.lpstrInitialDir = nullptr;
    const QString initialDir = folder.path();
    // toUtf8 returns a temporary that dies with this statement, so the settings need a copy of
    // their own that lasts through the dialog call. It is freed after that.
    settings.lpstrInitialDir = strdup(initialDir.toUtf8().constData());
    settings.Flags = OFN_FILEMUSTEXIST;
    QStringList shown;
    bool hadReadOnlyBox = false;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
        auto* list = dialog->findChild<QAbstractItemView*>("listView");
        ASSERT_TRUE(list);
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000));
        // Rows are counted under the list's root index, which stands for the folder on show, and
        // not from the top of the model.
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        auto* readOnly = dialog->findChild<QCheckBox*>("readOnly");
        hadReadOnlyBox = readOnly && readOnly->text() == "Read only";
        if (readOnly) readOnly->setChecked(true);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("DRAFT.LMW");
        AcceptButton(dialog)->click();
    });
    ASSERT_TRUE(GetOpenFileName(&settings));
    free(const_cast<char*>(settings.lpstrInitialDir));
    EXPECT_EQ(shown, QStringList{"DRAFT.LMW"}) << "matched without regard to case; other files hidden";
    EXPECT_TRUE(hadReadOnlyBox);
    EXPECT_EQ(QString::fromUtf8(path), In("DRAFT.LMW"));
    // The flag was not among those passed in, so it can only come from the ticked box.
    EXPECT_TRUE(settings.Flags & OFN_READONLY);
}

TEST_F(CommonDialogTest, ChooseColorScriptedAnswersAndRecords)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR colour{};
    colour.lStructSize = sizeof colour;
    colour.hwndOwner = frame;
    colour.rgbResult = RGB(200, 100, 50);
    colour.lpCustColors = custom;
    colour.Flags = CC_RGBINIT | CC_FULLOPEN;
    testing_hooks::AnswerColour(RGB(1, 2, 3));
    ASSERT_TRUE(ChooseColor(&colour));
    EXPECT_EQ(colour.rgbResult, RGB(1, 2, 3));
    testing_hooks::CancelColour();
    // A colour different from the last answer is put in, so that a cancelled dialog that wrote
    // anything back would be noticed.
    colour.rgbResult = RGB(9, 9, 9);
    EXPECT_FALSE(ChooseColor(&colour));
    EXPECT_EQ(colour.rgbResult, RGB(9, 9, 9));
    ASSERT_EQ(testing_hooks::DialogsShown().size(), 2u);
    EXPECT_EQ(testing_hooks::DialogsShown()[0].kind, testing_hooks::DialogKind::ChooseColour);
    // This is the colour passed in, recorded before the answer replaced rgbResult.
    EXPECT_EQ(testing_hooks::DialogsShown()[0].colour, RGB(200, 100, 50));
    EXPECT_EQ(testing_hooks::DialogsShown()[0].style, CC_RGBINIT | CC_FULLOPEN);
}

TEST_F(CommonDialogTest, TheRealColourDialogShowsTheInitialAndCustomColoursAndWritesThemBack)
{
    COLORREF custom[16] = {};
    custom[3] = RGB(0, 0, 255);
    CHOOSECOLOR colour{};
    colour.lStructSize = sizeof colour;
    colour.hwndOwner = frame;
    colour.rgbResult = RGB(200, 100, 50);
    colour.lpCustColors = custom;
    colour.Flags = CC_RGBINIT | CC_FULLOPEN;
    QColor initial;
    QColor shownCustom;
    // Starts as true so that the expectation of a disabled owner fails if the action never runs.
    bool frameEnabled = true;
    QString title;
    WhenOpen<QColorDialog>([&](QColorDialog* dialog) {
        title = dialog->windowTitle();
        initial = dialog->currentColor();
        // Qt keeps custom colours in one list shared by all its colour dialogs, so the caller's
        // array has to be copied in before the dialog shows and copied out afterwards. Slot 3
        // tests the way in and slot 5 the way out.
        shownCustom = QColorDialog::customColor(3);
        frameEnabled = IsWindowEnabled(frame);
        dialog->setCurrentColor(QColor(10, 20, 30));
        QColorDialog::setCustomColor(5, QColor(7, 8, 9));
        AcceptButton(dialog)->click();
    });
    ASSERT_TRUE(ChooseColor(&colour));
    EXPECT_EQ(title, "Colour");
    EXPECT_EQ(initial, QColor(200, 100, 50));
    EXPECT_EQ(shownCustom, QColor(0, 0, 255));
    EXPECT_FALSE(frameEnabled);
    EXPECT_EQ(colour.rgbResult, RGB(10, 20, 30));
    EXPECT_EQ(custom[5], RGB(7, 8, 9));
    EXPECT_EQ(custom[3], RGB(0, 0, 255));

    WhenOpen<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    colour.rgbResult = RGB(1, 1, 1);
    EXPECT_FALSE(ChooseColor(&colour));
    EXPECT_EQ(colour.rgbResult, RGB(1, 1, 1));
}

}  // namespace
}  // namespace ui_test
