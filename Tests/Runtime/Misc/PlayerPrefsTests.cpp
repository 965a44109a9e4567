/*
 * Checks the preference store: typed reads and their defaults, key spelling, the records in the
 * saved file, the replacement of that file by way of a temporary one, and the yes/no helpers built
 * on top. The store is static, so the fixture points it at a file in a temporary folder for each
 * test. Calling SetFilePath again discards the values in memory, and the tests use this to see
 * what really reached the disk. Work that belongs to another process runs in a forked child, whose
 * exit status carries the result.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Files/File.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class PlayerPrefsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            path = folder.Join("Library/PlayerPrefs");
            PlayerPrefs::SetFilePath(path);
        }
        void TearDown() override
        {
            // The hook is static too, so one left set would run during a later test's Save.
            PlayerPrefs::SetBeforeReplaceHook(nullptr);
            PlayerPrefs::SetFilePath(std::string());
        }

        // Runs body in a child process and waits for it; the child's exit status.
        template<class Body>
        static int InChild(Body body)
        {
            // The child starts with a copy of the parent's memory, and its changes to the store
            // reach the parent only through the file.
            const pid_t pid = fork();
            if (pid == 0)
            {
                body();
                // Keeps the child from returning into the test runner and running the remaining
                // tests again. A body may leave earlier with a status of its own.
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            // A normal exit gives 0 to 255, so -1 stands apart as a child that was ended by a
            // signal.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }

        NerraTest::TemporaryFolder folder;
        std::string path;
    };

    void ExitBeforeReplace()
    {
        // The status 3 proves that the hook ran; a Save that returned would lead to the 0 in
        // InChild.
        _exit(3);
    }
}

// A getter returns the default when the stored type does not suit it. Two conversions are
// accepted: a bool reads as the int 1, and a double reads as a float.
TEST_F(PlayerPrefsTest, ReadsAreStrictAboutTheStoredType)
{
    PlayerPrefs::SetFloat("f", 1.5f);
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetString("s", "x");
    PlayerPrefs::SetBoolValue("b", true);
    PlayerPrefs::SetDoubleValue("d", 2.25);

    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults: 7, 0.25, "default".
    const Case cases[] = {
        { "f", 7, 1.5f, "default" },
        { "i", 3, 0.25f, "default" },
        { "s", 7, 0.25f, "x" },
        { "b", 1, 0.25f, "default" },
        { "d", 7, 2.25f, "default" },
        { "missing", 7, 0.25f, "default" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.asInt);
        // The stored numbers and the default are exact in binary, so comparing floats for equality
        // is sound.
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 0.25f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.asString);
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), std::string(c.key) != "missing");
    }
}

TEST_F(PlayerPrefsTest, AtSignsNameTheSameValueAsUnderscoresAndWritesReplaceAnyType)
{
    PlayerPrefs::SetInt("score@level", 42);
    EXPECT_EQ(PlayerPrefs::GetInt("score_level", 0), 42);
    PlayerPrefs::SetString("score_level", "text");
    // The string replaced the int instead of joining it, so the int read falls back to its default
    // 0 rather than 42.
    EXPECT_EQ(PlayerPrefs::GetInt("score@level", 0), 0);
    EXPECT_EQ(PlayerPrefs::GetString("score@level"), "text");

    PlayerPrefs::DeleteKey("never stored");
    PlayerPrefs::DeleteKey("score@level");
    EXPECT_FALSE(PlayerPrefs::HasKey("score_level"));
}

TEST_F(PlayerPrefsTest, SavedValuesAreReadByTheNextProcess)
{
    // The length is given because the text has a null at index 17, where a plain conversion would
    // stop. The newline and colons also occur in the record syntax, so the text survives only if
    // its stored length is obeyed.
    const std::string awkward = std::string("line\nbreak 12:34 \0zero", 22);
    EXPECT_EQ(InChild([&] {
        PlayerPrefs::SetInt("int", -123456);
        PlayerPrefs::SetFloat("float", 0.1f);
        PlayerPrefs::SetString("text", awkward);
        PlayerPrefs::SetString("empty", "");
        PlayerPrefs::SetBoolValue("flag", true);
        PlayerPrefs::SetString("k@y", "at");
        _exit(PlayerPrefs::Save() ? 0 : 1);
    }), 0);

    // This process had not loaded the file yet.
    EXPECT_EQ(PlayerPrefs::GetInt("int", 0), -123456);
    // 0.1 has no exact binary form, so equality shows that the saved text gives back the very same
    // float.
    EXPECT_EQ(PlayerPrefs::GetFloat("float", 0), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("text"), awkward);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty text counts as a value, so the default is not used.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("flag", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("flag", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k_y"), "at");
}

// Save writes path + ".tmp" and then renames it over path. The child exits between the two steps,
// so path must still hold the 1.
TEST_F(PlayerPrefsTest, AProcessKilledBeforeTheRenameLeavesThePreviousFile)
{
    PlayerPrefs::SetInt("value", 1);
    ASSERT_TRUE(PlayerPrefs::Save());

    EXPECT_EQ(InChild([] {
        PlayerPrefs::SetInt("value", 2);
        PlayerPrefs::SetBeforeReplaceHook(&ExitBeforeReplace);
        PlayerPrefs::Save();
    }), 3);

    PlayerPrefs::SetFilePath(path);
    EXPECT_EQ(PlayerPrefs::GetInt("value", 0), 1);
    // The next save replaces the leftover temporary file too.
    PlayerPrefs::SetInt("value", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetFilePath(path);
    EXPECT_EQ(PlayerPrefs::GetInt("value", 0), 5);
    EXPECT_FALSE(IsFileCreated(path + ".tmp"));
}

// A record holds a type tag, the key's length and text, then the value's length and text, as in "i
// 1:b 1:2". The variants damage only the record of b, so a must still load.
TEST_F(PlayerPrefsTest, ADamagedFileKeepsTheRecordsBeforeTheDamage)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string data;
    ASSERT_TRUE(ReadStringFromFile(&data, path));

    const std::string cuts[] = {
        data.substr(0, data.size() - 3),                 // cut inside the last record
        data.substr(0, data.find("i 1:b")) + "i 1:b 9999999:1\n", // a length past the end
        data.substr(0, data.find("i 1:b")) + "i 99999999999:b 1:2\n", // a length too long to read
        data.substr(0, data.find("i 1:b")) + "x 1:b 1:2\n", // an unknown type tag
        data.substr(0, data.find("i 1:b")) + "i 1:b 2:2x\n", // not a number
    };
    for (const std::string& damaged : cuts)
    {
        ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), path));
        // Drops the values in memory; without this, b would still be found there.
        PlayerPrefs::SetFilePath(path);
        EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);
        EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    }
    const std::string foreign = "not a preferences file";
    ASSERT_TRUE(WriteBytesToFile(foreign.data(), foreign.size(), path));
    PlayerPrefs::SetFilePath(path);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

// Text other than an exact "yes" or "no" gives the default: "Yes" with true gives true, "YES" with
// false gives false.
TEST_F(PlayerPrefsTest, YesNoPreferencesCompareTheStoredTextExactly)
{
    struct Case
    {
        const char* stored;
        bool defaultValue;
        bool expected;
    } const cases[] = {
        {"yes", false, true}, {"no", true, false}, {"YES", false, false}, {"Yes", true, true},
        {"no ", false, false}, {"", true, true},   {nullptr, true, true},  {nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        // Without this, the rows that store nothing would read the text of the row before.
        PlayerPrefs::DeleteKey("k");
        if (c.stored)
            PlayerPrefs::SetString("k", c.stored);
        EXPECT_EQ(GetBoolPreference("k", c.defaultValue), c.expected) << (c.stored ? c.stored : "(absent)");
    }
    // A value of another type is not a yes/no text.
    PlayerPrefs::SetInt("k", 1);
    EXPECT_FALSE(GetBoolPreference("k", false));

    SetBoolPreference("k", true);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "yes");
    SetBoolPreference("k", false);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "no");
    // The default is true here, so false can only come from the stored "no".
    EXPECT_FALSE(GetBoolPreference("k", true));
}
