// The command line: the layer's quoting and WinMain's split, the files opened at start-up
// in the real program, and the options of the built program run as a process.
#include "shell/command_line.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/pattern_file.h"
#include "platform/internal.h"
#include "platform/kernel.h"
#include "shell_fixture.h"
#include "support/program_run.h"

using shell_test::ShellTest;

namespace {

// Turns the packed result of SplitCommandLine into strings. The arguments lie one after another in
// the buffer, each ended by a zero: "a b" becomes a, 0, b, 0, which is 4 bytes and just fills the
// 3 + 1 provided.
std::vector<std::string> Split(const std::string& commandLine)
{
    std::vector<char> buffer(commandLine.size() + 1);
    const int count = SplitCommandLine(commandLine.c_str(), buffer.data());
    std::vector<std::string> arguments;
    const char* argument = buffer.data();
    // The step past an argument is its length plus its zero, so an empty argument still moves on
    // by one byte and is counted.
    for (int i = 0; i < count; ++i, argument += std::strlen(argument) + 1) arguments.push_back(argument);
    return arguments;
}

// Takes its arguments by value because the layer wants writable char pointers, as main() gets
// them. The pointers lead into this local copy, which must not be resized while they are in use.
// No program name is put in front.
std::string Quoted(std::vector<std::string> arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    return platform::CommandLineFromArguments(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace

// Checks quoting and splitting as a pair: whatever form the quoted line takes, the split must give
// back the same bytes. The cases hold what a careless quoting would lose, such as blanks at the
// edges, lone and doubled quotes, closing backslashes and an empty argument.
TEST(CommandLineTest, TheLayersQuotingSurvivesTheSplitByteForByte)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"draft.lmw"},
        {"My drafts/Köper und Leinwand.lmw", "b.lmw"},
        {"  leading and trailing  ", "\ttab\t"},
        {"say \"twill\"", "\"", "\"\"", "back\\slash\\", "\\\"", ""},
        {"--", "-dash.lmw", "--version"},
    };
    for (const auto& arguments : cases) EXPECT_EQ(Split(Quoted(arguments)), arguments) << Quoted(arguments);
}

TEST(CommandLineTest, SplitsAtBlanksOutsideQuotes)
{
    struct Case {
        const char* commandLine;
        std::vector<std::string> arguments;
    };
    // A quote may open in the middle of a word, so a"b c"d is one argument, and a doubled quote
    // inside quotes stands for one quote. Empty quotes give an empty argument, while blanks alone
    // give none. A backslash has no special meaning, so a path ending in one still splits at the
    // blank.
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"open", {"open"}},  // an unclosed quote ends with the line
        {"C:\\x\\ y", {"C:\\x\\", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.commandLine), c.arguments) << c.commandLine;
}

TEST(CommandLineTest, TheFirstOptionDecidesAndDoubleDashEndsThem)
{
    struct Case {
        std::vector<std::string> arguments;
        int16_t request;
        const char* option;
    };
    // Reading goes from left to right and stops at the first option. A lone "-" counts as a file
    // name. --export needs exactly two operands and --thumbnail three, and a file name before
    // --export makes the operands wrong as well.
    const Case cases[] = {
        {{}, OPEN_WINDOWS, nullptr},
        {{"a.lmw", "-", "b.lmw"}, OPEN_WINDOWS, nullptr},
        {{"a.lmw", "--version"}, PRINT_VERSION, "--version"},
        {{"--help", "--bogus"}, PRINT_USAGE, "--help"},
        {{"-x", "--help"}, BAD_OPTION, "-x"},
        {{"--versions"}, BAD_OPTION, "--versions"},
        {{"--", "--help", "-x"}, OPEN_WINDOWS, nullptr},
        {{"--export", "out.png", "in.lmw"}, EXPORT_DRAFT, "--export"},
        {{"--export", "-out.png", "--help"}, EXPORT_DRAFT, "--export"},  // operands, whatever they are
        {{"--export", "out.png"}, BAD_OPERANDS, "--export"},
        {{"--export", "out.png", "in.lmw", "more.lmw"}, BAD_OPERANDS, "--export"},
        {{"in.lmw", "--export", "out.png", "in.lmw"}, BAD_OPERANDS, "--export"},
        {{"--thumbnail", "128", "in.lmw", "out.png"}, MAKE_THUMBNAIL, "--thumbnail"},
        {{"--thumbnail", "128", "in.lmw"}, BAD_OPERANDS, "--thumbnail"},
        {{"--", "--export", "out.png", "in.lmw"}, OPEN_WINDOWS, nullptr},
    };
    for (const Case& c : cases) {
        const std::string commandLine = Quoted(c.arguments);
        std::vector<char> buffer(commandLine.size() + 1);
        const int count = SplitCommandLine(commandLine.c_str(), buffer.data());
        // A value no case expects, so a null in the result shows that ReadStartRequest set the
        // pointer itself when no option was found. EXPECT_STREQ takes two nulls as equal.
        const char* option = "unset";
        EXPECT_EQ(ReadStartRequest(buffer.data(), count, &option), c.request) << commandLine;
        EXPECT_STREQ(option, c.option) << commandLine;
    }
}

TEST(CommandLineTest, FullPathNamesComeFromTheCurrentFolderByNameAlone)
{
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const std::string saved = std::filesystem::current_path();
    char pattern[] = "/tmp/loomwright-path-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so pattern has to be a writable array
    // and serves as the path from here on.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    const std::string here = pattern;
    // The folders sub and missing are never made, so a correct answer shows that names are
    // resolved as text, without looking at the disk. Going up from the root stays at the root.
    const Case cases[] = {
        {"a.lmw", here + "/a.lmw"},
        {"./sub/../b c.lmw", here + "/b c.lmw"},
        {"/x//y/./z.lmw", "/x/y/z.lmw"},
        {"/../..", "/"},
        {"missing/folder/ä.lmw", here + "/missing/folder/ä.lmw"},
    };
    for (const Case& c : cases) {
        char buffer[FILE_NAME_SIZE];
        char* filePart = nullptr;
        // On success the result is the length without the closing zero.
        EXPECT_EQ(GetFullPathName(c.name, sizeof buffer, buffer, &filePart), c.path.size()) << c.name;
        EXPECT_EQ(buffer, c.path);
        // The file part points into the buffer, just after the last slash. For "/" that is the
        // closing zero, an empty name.
        EXPECT_EQ(filePart, buffer + c.path.rfind('/') + 1);
    }
    char small[4];
    // When the buffer is too small the count includes the closing zero: 5 characters and 1 make 6.
    // On success it is left out, so a caller can tell failure by a result that isn't below the
    // buffer's size.
    EXPECT_EQ(GetFullPathName("/abcd", sizeof small, small, nullptr), 6u);  // the size it needs
    // Leaves the temporary folder before it is deleted, so the process doesn't stay in a folder
    // that is gone.
    ASSERT_EQ(chdir(saved.c_str()), 0);
    std::filesystem::remove_all(pattern);
}

namespace {

// The program started as WinMain starts it with a command line of its own.
class StartFilesTest : public ShellTest {
protected:
    std::string folder;
    std::string savedFolder;

    // Leaves out ShellTest::SetUp on purpose: each case starts the program itself through Start,
    // with its own arguments. Only the instance, the resource table and a temporary folder are
    // made ready here.
    void SetUp() override
    {
        savedInstance = appInstance;
        UseResourceTable(&programResources);
        char pattern[] = "/tmp/loomwright-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        savedFolder = std::filesystem::current_path();
    }

    void TearDown() override
    {
        ShellTest::TearDown();  // also after a case's own stop: nothing is left to close
        // Goes back to the old folder before the temporary one is removed, as a case may have made
        // it the current folder.
        ASSERT_EQ(chdir(savedFolder.c_str()), 0);
        std::filesystem::remove_all(folder);
    }

    // A draft file whose first thread is on the given shaft.
    std::string WriteDraft(const std::string& name, int16_t shaft)
    {
        const std::string path = folder + "/" + name;
        // A name may contain a folder of its own, which has to exist before the file can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WeavingData data{};
        ResetDraft(HWND(), &data, 1);
        std::snprintf(data.fileName, FILE_NAME_SIZE, "%s", path.c_str());
        data.shaft[0] = shaft;
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(WritePatternFile(HWND(), &data));
        return path;
    }

    // Starts the program with these arguments, quoted as the layer's main() quotes them.
    void Start(const std::vector<std::string>& arguments)
    {
        const std::string commandLine = Quoted(arguments);
        std::vector<char> split(commandLine.size() + 1);
        const int count = SplitCommandLine(commandLine.c_str(), split.data());
        const char* option = nullptr;
        // Only arguments that lead to windows are accepted; anything else stops here, before
        // StartProgram. The stop leaves just this helper, and the caller's own checks then fail.
        ASSERT_EQ(ReadStartRequest(split.data(), count, &option), OPEN_WINDOWS);
        // Drops boxes recorded by an earlier start, so that those found afterwards belong to this
        // one.
        testing_hooks::ClearDialogRecords();
        testing_hooks::TakeQuitCode();
        ASSERT_TRUE(
            StartProgram(HINSTANCE(1), shell_test::PreviousInstance(), SW_SHOWNORMAL, split.data(), count));
        Pump();
    }

    // The drafts' titles in the order they were opened (the last opened is in front).
    static std::vector<std::string> TitlesInOpeningOrder()
    {
        std::vector<std::string> titles;
        // Drafts() lists the front draft first, so each title is put at the beginning to turn the
        // order round.
        for (HWND draft : Drafts()) titles.insert(titles.begin(), testing_hooks::WindowTitle(draft));
        return titles;
    }
};

}  // namespace

TEST_F(StartFilesTest, EachFileOpensInItsOwnDraftInOrderAndAnUnreadableOneGetsItsBox)
{
    const std::string first = WriteDraft("first.lmw", 1);
    const std::string third = WriteDraft("third.lmw", 3);
    const std::string named = WriteDraft("Köper und Leinwand/Gänsegeier 2.LMW", 5);
    const std::string broken = folder + "/broken.lmw";
    // A readable file with the wrong content, which must give a different box from the one for a
    // file that isn't there.
    std::FILE* file = std::fopen(broken.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a draft\r\n", file);
    std::fclose(file);
    // Relative names among the cases are resolved from here, yet the titles expected for them are
    // full paths.
    ASSERT_EQ(chdir(folder.c_str()), 0);

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> titles;  // in opening order
        std::vector<std::string> boxes;   // the error boxes' texts, in order
    };
    const std::string missing = folder + "/missing.lmw";
    const Case cases[] = {
        {"no argument", {}, {"Untitled"}, {}},
        {"one file", {first}, {first}, {}},
        {"three files, the middle one unreadable",
         {first, missing, third},
         {first, third},
         {"Unable to open pattern file for input\n" + missing + "\nNo such file or directory"}},
        {"spaces and letters beyond ASCII", {named}, {named}, {}},
        {"a relative path, shown whole",
         {"./sub/../third.lmw", "Köper und Leinwand/Gänsegeier 2.LMW"},
         {third, named},
         {}},
        {"a file that is no draft, then none left: the untitled draft",
         {"broken.lmw"},
         {"Untitled"},
         {"File created by different version of program\n" + broken}},
        {"-- before a name", {"--", "first.lmw"}, {first}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_hooks::ClearAnswers();
        // Queues one answer for each box the case expects, after clearing what an earlier case may
        // have left unused.
        for (size_t i = 0; i < c.boxes.size(); ++i) testing_hooks::AnswerMessageBox(IDOK);
        Start(c.arguments);

        EXPECT_EQ(TitlesInOpeningOrder(), c.titles);
        const auto& shown = testing_hooks::DialogsShown();
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].kind, testing_hooks::DialogKind::MessageBox);
            EXPECT_EQ(shown[i].owner, frameWindow);
            EXPECT_EQ(shown[i].caption, "Loomwright");
            EXPECT_EQ(shown[i].style, MB_ICONHAND | MB_OK);
            // rfind with position 0 tests whether the text begins with the expected words;
            // anything after them is allowed.
            EXPECT_EQ(shown[i].text.rfind(c.boxes[i], 0), 0u) << shown[i].text;
        }
        // A file's draft is the file's: named, unchanged, its threading read.
        for (HWND draft : Drafts()) {
            const WeavingData data = Draft(draft);
            EXPECT_EQ(data.changed, 0);
            // The flag must be set exactly when the title isn't "Untitled", which covers files and
            // the untitled draft in one check.
            EXPECT_EQ(data.haveFileName, testing_hooks::WindowTitle(draft) != "Untitled");
            if (!data.haveFileName) continue;
            const std::string name = data.fileName;
            // The files were written with their first end on shafts 1, 3 and 5, so the number
            // shows that each draft read its own file and not a neighbour's.
            EXPECT_EQ(data.shaft[0], name == first ? 1 : name == third ? 3 : 5) << name;
        }
        EXPECT_EQ(ActiveDraft(), Drafts().at(0));
        // Stops the program so that the next case starts from nothing. The fixture's own TearDown
        // runs this a second time after the last case.
        ShellTest::TearDown();
    }
}

using test_support::ProgramRun;
using test_support::RunProgram;

TEST(CommandLineTest, TheApplicationCarriesTheDesktopEntrysName)
{
    // The name the installed desktop entry, icons and AppStream file are found by.
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), LOOM_DESKTOP_ID);
}

TEST(CommandLineTest, OptionsPrintWithoutADisplayAndExit)
{
    const std::string usage = "Usage: loomwright [OPTION] [FILE...]\n";
    struct Case {
        const char* arguments;
        int exitCode;
        std::string out;  // the whole text, or the start of the usage
        std::string err;
    };
    // Requests for information end with 0 and print to the standard output; arguments that can't
    // be used end with 2 and print to the error stream only. The usage follows a wrong option or
    // operand count, but not a bad file ending or size. No in.lmw is written here, and the
    // messages still concern the ending or the size.
    const Case cases[] = {
        {"--version", 0, "Loomwright " LOOM_VERSION "\n", ""},
        {"'some draft.lmw' --version", 0, "Loomwright " LOOM_VERSION "\n", ""},
        {"--help", 0, usage, ""},
        {"--colour", 2, "", "loomwright: unknown option \"--colour\"\n" + usage},
        {"-h", 2, "", "loomwright: unknown option \"-h\"\n" + usage},
        {"--export out.png", 2, "", "loomwright: --export takes OUT FILE, and nothing else\n" + usage},
        {"--thumbnail 128 in.lmw", 2, "",
         "loomwright: --thumbnail takes SIZE FILE OUT, and nothing else\n" + usage},
        {"--export out.txt in.lmw", 2, "",
         "loomwright: the name \"out.txt\" ends in none of .png, .pdf, .wif, .lmw\n"},
        {"--export out in.lmw", 2, "",
         "loomwright: the name \"out\" ends in none of .png, .pdf, .wif, .lmw\n"},
        {"--thumbnail 0 in.lmw out.png", 2, "",
         "loomwright: the size \"0\" is not a whole number of pixels\n"},
        {"--thumbnail 12px in.lmw out.png", 2, "",
         "loomwright: the size \"12px\" is not a whole number of pixels\n"},
        {"--thumbnail -5 in.lmw out.png", 2, "",
         "loomwright: the size \"-5\" is not a whole number of pixels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The arguments are one string with shell-style quotes, so 'some draft.lmw' reaches the
        // program as a single name.
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Nothing on a stream the case leaves empty, else the text it begins with.
        EXPECT_EQ(run.out.substr(0, c.out.empty() ? std::string::npos : c.out.size()), c.out);
        // An empty expectation compares the whole stream, since substr up to npos keeps
        // everything, so any output fails. Otherwise only as many bytes as the expected text has
        // are compared, which lets the usage go on after its first line.
        EXPECT_EQ(run.err.substr(0, c.err.empty() ? std::string::npos : c.err.size()), c.err);
    }
    // The usage names every option.
    const std::string help = RunProgram("--help").out;
    for (const char* option :
         {"--help", "--version", "--  ", "--export OUT FILE", "--thumbnail SIZE FILE OUT"})
        EXPECT_NE(help.find(option), std::string::npos);
}
