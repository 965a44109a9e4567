/*
 * Logs events before, during and after a record file is set, then compares the file's exact text,
 * the record in memory and the file's permissions.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "Kits/Analytics/Analytics.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    TEST(Analytics, TheRecordGoesToItsFileOneLineEachWithoutTheKeyAndOnlyTheUserCanReadIt)
    {
        NerraTest::TemporaryFolder folder;
        Kit::Flurry& client = Kit::Flurry::Get();
        client.Reset();
        client.logEvent("before", std::nullopt, false);
        const std::string path = folder.Join("record.txt");
        client.SetRecordFile(path);
        client.startSession("secret-key");
        // The line break inside the value must become a space, or one event would take up two
        // lines of the file.
        client.logEvent("buy", Kit::FlurryParameters{ { "item", "sword\nline" }, { "price", "10" } }, false);
        client.logEvent("fight", std::nullopt, true);
        client.endTimedEvent("fight", Kit::FlurryParameters{});
        client.SetRecordFile("");
        client.logEvent("after", std::nullopt, false);
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ("session\nevent buy {item: sword line, price: 10}\ntimed start fight\ntimed end fight {}\n", text.str());
        EXPECT_EQ("secret-key", client.apiKey());
        // The record in memory also holds "before" and "after", so it has 6 entries against the
        // file's 4.
        EXPECT_EQ(6u, client.Record().size());
        struct stat info;
        ASSERT_EQ(0, stat(path.c_str(), &info));
        // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
        EXPECT_EQ(0600u, info.st_mode & 0777);
        client.Reset();
    }
}
