#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/SocialNetwork/SocialClient.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class SocialClientTest : public ::testing::Test
    {
    protected:
        NerraTest::TemporaryFolder folder;
        Kit::SocialClient& client = Kit::SocialClient::Get();
        std::vector<int> reported;

        void SetUp() override
        {
            client.reset();
            client.setTokenCachePath(folder.Join("token.json"));
        }
        void TearDown() override
        {
            Kit::PumpMainDispatchQueue();
            client.reset();
            client.setTokenCachePath("");
        }

        Kit::SocialSessionRef Open()
        {
            Kit::SocialSessionRef session = client.createSession({ "public_profile" }, 20);
            session->openWithBehavior(3, [this](Kit::SocialSession&, int state, const Kit::SocialError*) {
                reported.push_back(state);
            });
            Kit::PumpMainDispatchQueue();
            return session;
        }

        void WriteFile(const std::string& name, const std::string& text)
        {
            std::ofstream(folder.Join(name), std::ios::binary) << text;
        }
    };

    TEST_F(SocialClientTest, AGrantIsCachedForOnlyTheOwnerAndLoadedByTheNextSessionUntilItExpires)
    {
        Kit::SocialLogInOutcome grant;
        grant.kind = Kit::SocialLogInOutcome::kGrant;
        grant.token.accessToken = "abc";
        grant.token.expirationDate = int64_t(std::time(nullptr)) + 3600;
        client.setLogInOutcome(grant);
        Kit::SocialSessionRef session = Open();
        EXPECT_EQ((std::vector<int>{ Kit::kSocialSessionOpening, Kit::kSocialSessionOpen }), reported);
        ASSERT_TRUE(session->tokenData());
        EXPECT_EQ(std::vector<std::string>{ "public_profile" }, session->tokenData()->permissions)
            << "none granted: those asked for";
        struct stat info {};
        ASSERT_EQ(0, ::stat(client.tokenCachePath().c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777u);

        Kit::SocialSessionRef next = client.createSession({}, 0);
        EXPECT_EQ(Kit::kSocialSessionCreatedTokenLoaded, next->state());
        EXPECT_EQ("abc", next->tokenData()->accessToken);
        next->closeAndClearTokenInformation();
        EXPECT_EQ(Kit::kSocialSessionCreated, client.createSession({}, 0)->state());

        // An expired or damaged cache loads nothing.
        for (const std::string& text : { std::string("{\"token\":\"abc\",\"expiry\":5}"), std::string("{\"token\":\"abc\""),
                 std::string("{\"token\":7,\"expiry\":99999999999}"), std::string("[]") })
        {
            WriteFile("token.json", text);
            EXPECT_EQ(Kit::kSocialSessionCreated, client.createSession({}, 0)->state()) << text;
        }
    }

    TEST_F(SocialClientTest, AnOpenWithoutAnAnswerStaysOpeningAndACloseEndsItWithoutALateOutcome)
    {
        Kit::SocialLogInOutcome hang;
        hang.kind = Kit::SocialLogInOutcome::kHang;
        client.setLogInOutcome(hang);
        Kit::SocialSessionRef session = Open();
        EXPECT_EQ(Kit::kSocialSessionOpening, session->state());
        session->close();
        client.setLogInOutcome(Kit::SocialLogInOutcome());
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ((std::vector<int>{ Kit::kSocialSessionOpening, Kit::kSocialSessionClosed }), reported);
        // A second open of a closed session is ignored.
        session->openWithBehavior(3, nullptr);
        EXPECT_EQ(Kit::kSocialSessionClosed, session->state());
    }

    TEST_F(SocialClientTest, TheAccountFileNeedsATokenAndAWholeExpiry)
    {
        struct Case
        {
            const char* text;
            bool loads;
        };
        const Case cases[] = {
            { "token=t1\nexpiry=4102444800\npermissions=a,,b\n", true },
            { "# comment\n token = t1 \nexpiry=12\nlogintype=1\n", true },
            { "token=t1\n", false },
            { "expiry=12\n", false },
            { "token=t1\nexpiry=12x\n", false },
        };
        for (const Case& item : cases)
        {
            WriteFile("account", item.text);
            std::string error;
            client.setLogInOutcome(Kit::SocialLogInOutcome());
            EXPECT_EQ(item.loads, client.loadAccountFile(folder.Join("account"), error)) << item.text;
            EXPECT_EQ(item.loads, error.empty()) << error;
            EXPECT_EQ(item.loads ? Kit::SocialLogInOutcome::kGrant : Kit::SocialLogInOutcome::kNone, client.logInOutcome().kind);
            if (item.loads)
            {
                EXPECT_EQ("t1", client.logInOutcome().token.accessToken);
            }
        }
        WriteFile("account", "token=t1\nexpiry=4102444800\npermissions=a,,b\n");
        std::string error;
        ASSERT_TRUE(client.loadAccountFile(folder.Join("account"), error));
        EXPECT_EQ((std::vector<std::string>{ "a", "b" }), client.logInOutcome().token.permissions);
        EXPECT_EQ(4102444800, client.logInOutcome().token.expirationDate);
        EXPECT_FALSE(client.loadAccountFile(folder.Join("missing"), error));
        EXPECT_NE(std::string::npos, error.find("missing"));
    }

    TEST(SocialGraphAnswer, AnswersNestedBeyondTheLimitAreUnreadableAndShallowerOnesRead)
    {
        auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
        EXPECT_TRUE(Kit::ParseSocialGraphAnswer(nested(100)));
        EXPECT_TRUE(Kit::ParseSocialGraphAnswer(nested(Kit::kMaxSocialGraphAnswerDepth)));
        EXPECT_FALSE(Kit::ParseSocialGraphAnswer(nested(Kit::kMaxSocialGraphAnswerDepth + 1)));
        EXPECT_FALSE(Kit::ParseSocialGraphAnswer(nested(100000)));
        EXPECT_FALSE(Kit::ParseSocialGraphAnswer("{\"a\":"));
        ASSERT_TRUE(Kit::ParseSocialGraphAnswer("true"));
        EXPECT_EQ(nlohmann::json(true), *Kit::ParseSocialGraphAnswer("true"));
    }
}
