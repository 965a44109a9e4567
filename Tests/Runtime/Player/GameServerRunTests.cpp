#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/LoopbackHttpServer.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    // A fixture answer of the hosted script tests' game server ("game-data", "user").
    std::string ServerAnswer(const std::string& name)
    {
        return NerraBuild::SourcePath("Tests/Scripts/Hosted/GameData/ServerAnswers/" + name + ".json");
    }

    // The game-server stand-in program on a free loopback port, answering the fixtures' game data for version 0;
    // ended by "quit" on its input.
    class StandInProcess
    {
        static std::vector<std::string> Arguments(std::vector<std::string> first, const std::vector<std::string>& more)
        {
            first.insert(first.end(), more.begin(), more.end());
            return first;
        }

    public:
        explicit StandInProcess(const std::string& logPath, const std::vector<std::string>& moreAnswers = {})
            : StandInProcess(Arguments({ "--log", logPath, "--answer", "GET", "/gamedata/0", "200", ServerAnswer("game-data") },
                  moreAnswers))
        {
        }

        explicit StandInProcess(const std::vector<std::string>& arguments)
        {
            int in[2], out[2];
            if (pipe(in) != 0 || pipe(out) != 0)
                return;
            const std::string program = NerraTest::ManagedDirectory() + "/nerra-gameserver-standin.dll";
            m_Child = fork();
            if (m_Child == 0)
            {
                dup2(in[0], 0);
                dup2(out[1], 1);
                close(in[1]);
                close(out[0]);
                std::vector<char*> argv = { const_cast<char*>("mono"), const_cast<char*>(program.c_str()) };
                for (const std::string& argument : arguments)
                    argv.push_back(const_cast<char*>(argument.c_str()));
                argv.push_back(nullptr);
                execvp("mono", argv.data());
                _exit(127);
            }
            close(in[0]);
            close(out[1]);
            m_Input = in[1];
            FILE* output = fdopen(out[0], "r");
            char line[64] = {};
            if (output != nullptr && std::fgets(line, sizeof(line), output) != nullptr)
                std::sscanf(line, "port %d", &m_Port);
            if (output != nullptr)
                std::fclose(output);
        }

        ~StandInProcess()
        {
            Quit();
        }

        // Sends "quit" and waits for the program's end; one that has not ended within the seconds given is
        // killed, and false answered.
        bool Quit(int seconds = 600)
        {
            if (m_Input >= 0)
            {
                const char quit[] = "quit\n";
                (void)!write(m_Input, quit, sizeof(quit) - 1);
                close(m_Input);
                m_Input = -1;
            }
            bool ended = true;
            if (m_Child > 0)
            {
                int status = 0;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
                while (waitpid(m_Child, &status, WNOHANG) == 0)
                {
                    if (std::chrono::steady_clock::now() > deadline)
                    {
                        kill(m_Child, SIGKILL);
                        waitpid(m_Child, &status, 0);
                        ended = false;
                        break;
                    }
                    usleep(10000);
                }
                m_Child = -1;
            }
            return ended;
        }

        int Port() const { return m_Port; }
        std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

    private:
        pid_t m_Child = -1;
        int m_Input = -1;
        int m_Port = 0;
    };

    // One request to the stand-in on its port; the whole reply, empty when the connection closed unanswered.
    std::string Exchange(int port, const std::string& method, const std::string& path)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string reply;
        if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        {
            const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            if (send(socket, request.data(), request.size(), 0) == ssize_t(request.size()))
            {
                char buffer[512];
                ssize_t count;
                while ((count = recv(socket, buffer, sizeof(buffer), 0)) > 0)
                    reply.append(buffer, size_t(count));
            }
        }
        close(socket);
        return reply;
    }

    // The player on its stepped clock (each frame 1/30 s of game time, frames unpaced): these runs' stand-ins
    // answer at once, so no check here waits on wall time.
    std::string RunPlayer(const std::string& bundle, const std::string& data, const std::string& more = "", int frames = 60)
    {
        NerraTest::ScopedEnvironment xdg("XDG_DATA_HOME", bundle + "/xdg");
        std::string output;
        FILE* pipe = popen((NerraBuild::Path("player") + " --data '" + data + "' --frames " + std::to_string(frames) +
                               " --capture-framerate 30 " + more + " 2>&1").c_str(), "r");
        if (pipe == nullptr)
            return output;
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, count);
        pclose(pipe);
        return output;
    }

    void SetServiceSetting(SampleData::Options& options, const std::string& name, const std::string& value)
    {
        for (auto& setting : options.serviceSettings)
        {
            if (setting.first == name)
                setting.second = value;
        }
    }

    // The sample data folder's options: the folder, this build's scripts and the game server at the address.
    SampleData::Options SampleOptions(const std::string& dataFolder, const std::string& address)
    {
        SampleData::Options options;
        options.dataFolder = dataFolder;
        options.managedSource = NerraTest::ManagedDirectory();
        SetServiceSetting(options, "GameServerAddress", address);
        return options;
    }

    std::vector<std::string> RequestLines(const std::string& logPath)
    {
        std::ifstream log(logPath);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(log, line))
        {
            if (!line.empty() && line[0] != ' ')
                lines.push_back(line);
        }
        return lines;
    }

    // The sample start-up asks a set game server for the game data of its stored version: version 0 at first,
    // then, after a restart, the version the answer stored.
    TEST(PlayerGameServer, StartUpRequestsTheGameDataByItsStoredVersion)
    {
        // The data writer needs the engine this binary's other tests share.
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        const std::string log = bundle.Join("server.log");
        StandInProcess server(log);
        ASSERT_GT(server.Port(), 0);
        SampleData::Options options = SampleOptions(bundle.Join("Data"), server.Address());
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;

        const std::string first = RunPlayer(bundle.Path(), options.dataFolder);
        EXPECT_NE(std::string::npos, first.find("SampleServices: game data ResultSuccess")) << first;
        const std::string second = RunPlayer(bundle.Path(), options.dataFolder);
        EXPECT_NE(std::string::npos, second.find("SampleServices: game data ResultSuccess")) << second;
        const std::vector<std::string> lines = RequestLines(log);
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ("GET /gamedata/0", lines[0]);
        std::ifstream answer(ServerAnswer("game-data"));
        std::stringstream text;
        text << answer.rdbuf();
        const size_t key = text.str().find("\"version\":");
        ASSERT_NE(std::string::npos, key);
        const int version = std::atoi(text.str().c_str() + key + 10);
        EXPECT_EQ("GET /gamedata/" + std::to_string(version), lines[1]);
    }

    // A tap of an input script on the UI demo's sliced frame (pixels x 70..270, y 218..318 from the top left of
    // 640 x 1136) asks the set game server for the game data once, and tints the frame yellow: the shots before
    // and after the tap differ at the frame's white centre and nowhere far from it.
    TEST(PlayerGameServer, ATapOnTheUIDemosFrameSendsOneRequestAndTheShotsShowTheFrameChange)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        const std::string log = bundle.Join("server.log");
        StandInProcess server(log);
        ASSERT_GT(server.Port(), 0);
        SampleData::Options options = SampleOptions(bundle.Join("Data"), server.Address());
        options.firstLevel = SampleData::kUIDemoLevel;
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        {
            std::ofstream script(bundle.Join("input.txt"));
            script << "# before, a tap on the frame, a second tap that asks nothing more, after\n"
                      "12 shot before\n"
                      "14 tap 0 170 268\n"
                      "18 tap 0 170 268\n"
                      "24 shot after\n";
        }
        const std::string output = RunPlayer(bundle.Path(), options.dataFolder,
            "--screenshot-dir " + bundle.Join("shots") + " --input-script " + bundle.Join("input.txt"), 300);
        EXPECT_NE(std::string::npos, output.find("SampleUIDemo: game data ResultSuccess")) << output;
        EXPECT_EQ((std::vector<std::string>{ "GET /gamedata/0" }), RequestLines(log)) << output;

        std::vector<uint8_t> before, after;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("shots/before.png"), before, width, height, error)) << error << output;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("shots/after.png"), after, width, height, error)) << error;
        ASSERT_EQ(before.size(), after.size());
        auto pixel = [&](const std::vector<uint8_t>& rgba, int x, int y) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            return std::vector<int>{ p[0], p[1], p[2] };
        };
        EXPECT_EQ((std::vector<int>{ 255, 255, 255 }), pixel(before, 170, 268)) << "the frame's white centre";
        EXPECT_EQ((std::vector<int>{ 255, 255, 0 }), pixel(after, 170, 268)) << "tinted yellow";
        for (const auto& point : { std::pair<int, int>{ 20, 268 }, { 600, 1100 }, { 320, 900 } })
            EXPECT_EQ(pixel(before, point.first, point.second), pixel(after, point.first, point.second))
                << point.first << "," << point.second;
    }

    // The data tool's folder (its own process loads the scripts its prefabs carry) with the level first (or, with a script class, the sample level running it) and the
    // game server at the address.
    bool WriteWithTool(const std::string& folder, const char* firstLevel, const std::string& address,
        const char* scriptClass = nullptr)
    {
        const std::string selection = scriptClass != nullptr ? std::string(" --script-class ") + scriptClass
                                                             : std::string(" --first-level ") + firstLevel;
        const std::string tool = NerraBuild::Path("sampledata") + " --managed '" + NerraTest::ManagedDirectory() +
            "' --out '" + folder + "'" + selection + " >/dev/null 2>&1";
        if (std::system(tool.c_str()) != 0)
            return false;
        const std::string path = folder + "/" + SampleData::kServiceSettingsFile;
        std::ifstream in(path);
        std::stringstream settings;
        std::string line;
        while (std::getline(in, line))
            settings << (line.rfind("GameServerAddress=", 0) == 0 ? "GameServerAddress=" + address : line) << "\n";
        in.close();
        std::ofstream(path, std::ios::trunc) << settings.str();
        return true;
    }

    // The test fight level against the stand-in: the game data asked for once, the fight stage loaded, one fight
    // from start to end; half a second in, the frame with the fighters differs from the one with them hidden in
    // both halves (each fighter stands in its own). A server that is not there ends in the error state instead.
    TEST(PlayerGameServer, TheTestFightLevelShowsAFightOfTheTwoFightersAndAFailedRequestTheErrorState)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        const std::string log = bundle.Join("server.log");
        StandInProcess server(log);
        ASSERT_GT(server.Port(), 0);
        const std::string data = bundle.Join("Data");
        ASSERT_TRUE(WriteWithTool(data, SampleData::kTestFightDemoLevel,
            server.Address()));
        std::string error;

        const std::string output = RunPlayer(bundle.Path(), data, "", 1200);
        EXPECT_EQ((std::vector<std::string>{ "GET /gamedata/0" }), RequestLines(log)) << output;
        auto count = [&](const std::string& text) {
            size_t found = 0;
            for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(1u, count("SampleGameStart: the fight started")) << output;
        EXPECT_EQ(1u, count("SampleGameStart: the fight ended")) << output;
        EXPECT_EQ(1u, count(" won\n")) << output;
        EXPECT_EQ(std::string::npos, output.find("NullReferenceException")) << output;

        std::vector<uint8_t> both, none;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("xdg/Nerra/TestFight-fighters.png"), both, width, height, error))
            << error << output;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("xdg/Nerra/TestFight-stage.png"), none, width, height, error)) << error;
        ASSERT_EQ(both.size(), none.size());
        int left = 0, right = 0;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
                if (!std::equal(&both[at], &both[at] + 3, &none[at]))
                    ++(x < width / 2 ? left : right);
            }
        }
        EXPECT_GT(left, 100) << "the left fighter";
        EXPECT_GT(right, 100) << "the right fighter";

        // Nothing listens on the address: the launcher shows the error state and stages no fight.
        const std::string unreachable = bundle.Join("Unreachable/Data");
        ASSERT_TRUE(WriteWithTool(unreachable, SampleData::kTestFightDemoLevel, "http://127.0.0.1:9/"));
        const std::string failed = RunPlayer(bundle.Join("Unreachable"), unreachable, "", 200);
        EXPECT_NE(std::string::npos, failed.find("GameFlow: state 11")) << failed;
        EXPECT_EQ(std::string::npos, failed.find("SampleGameStart: the fight started")) << failed;
    }

    // The program reads its answer table: the example's queued answer once, then its standing one that drops
    // the connection; a bad table ends the program before it listens, naming the line.
    TEST(PlayerGameServer, TheStandInProgramAnswersFromItsAnswerTable)
    {
        NerraTest::TemporaryFolder folder;
        {
            StandInProcess server({ "--log", folder.Join("log.txt"), "--answers",
                NerraBuild::SourcePath("Tools/GameServerStandIn/answers-example.txt") });
            ASSERT_GT(server.Port(), 0);
            const std::string first = Exchange(server.Port(), "GET", "/users/u-1");
            EXPECT_EQ(0u, first.find("HTTP/1.1 200 OK")) << first;
            EXPECT_NE(std::string::npos, first.find("{\"id\":\"u-1\",\"name\":\"Kai\"}")) << first;
            EXPECT_EQ("", Exchange(server.Port(), "GET", "/users/u-1"));
            EXPECT_NE(std::string::npos, Exchange(server.Port(), "POST", "/login").find("\"token\":\"t-1\"}"));
        }
        EXPECT_EQ((std::vector<std::string>{ "GET /users/u-1", "GET /users/u-1", "POST /login" }),
            RequestLines(folder.Join("log.txt")));

        {
            std::ofstream table(folder.Join("bad.txt"));
            table << "GET /a 200 {}\nGET /b 700 {}\n";
        }
        const std::string program = NerraTest::ManagedDirectory() + "/nerra-gameserver-standin.dll";
        FILE* pipe = popen(("mono '" + program + "' --answers '" + folder.Join("bad.txt") + "' 2>&1 </dev/null").c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string output;
        char buffer[256];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, count);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
        EXPECT_NE(std::string::npos, output.find("answers line 2: the status '700' is not a number from 100 to 599"))
            << output;
        EXPECT_TRUE(output.rfind("port ", 0) != 0 && output.find("\nport ") == std::string::npos) << "it did not listen";
    }

    // Connections that send nothing hold neither the program's quit nor its answers to others.
    TEST(PlayerGameServer, TheStandInProgramQuitsPromptlyWithIdleConnectionsOpen)
    {
        NerraTest::TemporaryFolder folder;
        StandInProcess server(folder.Join("log.txt"));
        ASSERT_GT(server.Port(), 0);
        std::vector<int> idle;
        for (int i = 0; i < 3; ++i)
        {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(server.Port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(0, connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
            idle.push_back(socket);
        }
        EXPECT_EQ(0u, Exchange(server.Port(), "GET", "/gamedata/0").find("HTTP/1.1 200 OK"));
        // Well under the program's read time-out of ten seconds, far under thirty seconds a connection.
        EXPECT_TRUE(server.Quit(5)) << "the program did not end after its quit";
        for (int socket : idle)
            close(socket);
    }

    // The log may be a stream that cannot seek; a log that cannot be opened is a usage error.
    TEST(PlayerGameServer, TheStandInProgramLogsToAnyWritableFileAndNamesOneItCannotOpen)
    {
        NerraTest::TemporaryFolder folder;
        const std::string program = NerraTest::ManagedDirectory() + "/nerra-gameserver-standin.dll";
        const auto run = [&](const std::string& log, std::string& output) {
            FILE* pipe = popen(("echo quit | mono '" + program + "' --log '" + log + "' 2>&1").c_str(), "r");
            if (pipe == nullptr)
                return -1;
            char buffer[256];
            size_t count;
            while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, count);
            const int status = pclose(pipe);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        };
        for (const std::string log : { "/dev/stdout", "/dev/null" })
        {
            std::string output;
            EXPECT_EQ(0, run(log, output)) << log << ": " << output;
            EXPECT_EQ(0u, output.rfind("port ", 0)) << log << ": " << output;
        }
        std::string output;
        EXPECT_EQ(2, run(folder.Path(), output)) << output;
        EXPECT_NE(std::string::npos, output.find("nerra-gameserver-standin: cannot open the log " + folder.Path())) << output;
        EXPECT_NE(std::string::npos, output.find("usage: nerra-gameserver-standin")) << output;
        EXPECT_TRUE(output.rfind("port ", 0) != 0 && output.find("\nport ") == std::string::npos) << "it did not listen";
    }

    // The sample logs in through the social manager with the account the player is given: the social client
    // stand-in grants it, the graph stand-in gives the profile and two friends who play, the game server
    // knows the player and one of the friends.
    TEST(PlayerGameServer, TheSampleLogsInThroughTheSocialNetworkAndCountsTheFriends)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        NerraTest::LoopbackHttpServer graph([](const NerraTest::HttpRequest& request, NerraTest::HttpResponder& responder) {
            if (request.target.rfind("/me/friends?", 0) == 0)
                responder.Respond(200, "OK", "{\"data\":[{\"id\":\"a\",\"name\":\"Ann\",\"installed\":true},"
                                             "{\"id\":\"b\",\"name\":\"Bo\",\"installed\":true}]}");
            else if (request.target.rfind("/me?", 0) == 0)
                responder.Respond(200, "OK", "{\"id\":\"s-1\",\"name\":\"Kai\"}");
            else
                responder.Respond(404, "Not Found", "");
        });
        const std::string friends = bundle.Join("friends.json");
        std::ofstream(friends) << "[{\"player\": \"u-7\", \"name\": \"b\"}]";
        const std::string log = bundle.Join("server.log");
        StandInProcess server(log,
            { "--answer", "POST", "/social/login", "200",
              ServerAnswer("user"),
              "--answer", "POST", "/users/u-1/friends", "200", friends });
        ASSERT_GT(server.Port(), 0);
        SampleData::Options options = SampleOptions(bundle.Join("Data"), server.Address());
        SetServiceSetting(options, "SocialAppId", "4711");
        SetServiceSetting(options, "SocialGraphAddress", graph.Url("/"));
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        const std::string account = bundle.Join("account.txt");
        std::ofstream(account) << "token=player-token-1\nexpiry=4102444800\npermissions=public_profile,user_friends\n";

        const std::string output = RunPlayer(bundle.Path(), options.dataFolder, "--social-account '" + account + "'", 240);
        EXPECT_NE(std::string::npos, output.find("SampleServices: social log-in LoggedInKnownUser")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleServices: social friends 1 (LoggedIn)")) << output;
        EXPECT_EQ(std::string::npos, output.find("player-token-1")) << "the token is never printed";
        const std::vector<std::string> lines = RequestLines(log);
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "POST /social/login"));
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "POST /users/u-1/friends"));
    }
    // The sample store script as the player runs it, with the store stand-in selling three products and the
    // game server signing in the player an earlier run stored: the two product requests in a row give two
    // answers and one request to the store; the pack's purchase comes back with the stand-in's transaction,
    // its receipt goes to the server's receipt check with its reward key, and the server's confirmation closes
    // the transaction. An answer that does not read as the check's answer confirms nothing: the transaction
    // stays open and the next run is told of it again. No line of the player's prints the receipt.
    TEST(PlayerGameServer, TheSampleStoreHasTheServerValidateTheReceiptBeforeItClosesThePurchase)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        // An earlier run that signed the fixtures' player in.
        SampleData::Options earlier;
        earlier.dataFolder = bundle.Join("Earlier/Data");
        earlier.managedSource = NerraTest::ManagedDirectory();
        earlier.scriptClass = "StoredPlayer";
        earlier.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerGameTestScripts.dll";
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(earlier, error)) << error;
        const std::string stored = RunPlayer(bundle.Path(), earlier.dataFolder, "", 100000);
        ASSERT_NE(std::string::npos, stored.find("StoredPlayer: stored u-1")) << stored;

        const std::string catalogue = bundle.Join("catalogue.txt");
        std::ofstream(catalogue) << "# product, price, locale, title, description\n"
                                    "com.nerra.sample.coins\t0.99\ten_US\tCoins\tA bag of coins\n"
                                    "com.nerra.sample.gems\t4.99\ten_US\tGems\tA box of gems\n"
                                    "com.nerra.sample.unlock\t9.99\ten_US\tUnlock\tEvery stage\n";
        const std::string accepted = bundle.Join("accepted.json");
        std::ofstream(accepted) << "{\"accepted\": true}";
        const std::string receipt =
            "MIL7/3sicHJvZHVjdC1pZCI6ImNvbS5uZXJyYS5zYW1wbGUuY29pbnMiLCJ0cmFuc2FjdGlvbi1pZCI6IjEwMDAwMDAwMDAwMDAwMDEifQ==";
        const auto storeRun = [&](const std::string& folder, const std::vector<std::string>& receiptAnswer,
                                  const std::string& log) {
            std::vector<std::string> answers = { "--answer", "GET", "/users/u-1", "200",
                ServerAnswer("user") };
            answers.insert(answers.end(), receiptAnswer.begin(), receiptAnswer.end());
            StandInProcess server(log, answers);
            EXPECT_GT(server.Port(), 0);
            SampleData::Options options = SampleOptions(bundle.Join(folder + "/Data"), server.Address());
            options.scriptClass = "SampleStore";
            std::string written;
            EXPECT_TRUE(SampleData::WriteSampleDataFolder(options, written)) << written;
            return RunPlayer(bundle.Path(), options.dataFolder, "--store-catalogue '" + catalogue + "'", 300);
        };

        const std::string log = bundle.Join("server.log");
        const std::string output = storeRun("First", { "--answer", "POST", "/users/u-1/receipts", "200", accepted }, log);
        EXPECT_NE(std::string::npos, output.find("SampleServices: signed in ResultSuccess")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: a stored receipt sent for validation: False")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: products answer 1: True, 3 products")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: products answer 2: True, 3 products")) << output;
        EXPECT_NE(std::string::npos, output.find("Store stand-in: 1 products requests\n")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: buying com.nerra.sample.coins: True")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: purchased com.nerra.sample.coins, transaction 1000000000000001, "
                                                 "receipt of " + std::to_string(receipt.size()) + " characters"))
            << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: validation of transaction 1000000000000001: ResultSuccess"))
            << output;
        EXPECT_NE(std::string::npos, output.find("SampleStore: finished transaction 1000000000000001")) << output;
        EXPECT_EQ(std::string::npos, output.find(receipt.substr(0, 24))) << output;
        const std::vector<std::string> lines = RequestLines(log);
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "POST /users/u-1/receipts")) << output;
        std::ifstream logFile(log);
        std::stringstream logText;
        logText << logFile.rdbuf();
        EXPECT_NE(std::string::npos, logText.str().find("\"rewardKey\":\"coins.small\"")) << logText.str();
        EXPECT_NE(std::string::npos, logText.str().find("\"receiptPayload\":\"" + receipt + "\"")) << logText.str();

        // The check's answer cut short: not confirmed, so the transaction stays in the store's queue.
        const std::string table = bundle.Join("cut.txt");
        std::ofstream(table) << "POST /users/u-1/receipts 200 malformed {\"accepted\": true, \"amount\": 100}\n";
        const std::string cutLog = bundle.Join("cut.log");
        const std::string cut = storeRun("Cut", { "--answers", table }, cutLog);
        EXPECT_NE(std::string::npos, cut.find("SampleStore: purchased com.nerra.sample.coins, transaction 1000000000000002"))
            << cut;
        EXPECT_NE(std::string::npos, cut.find("ServerReceiptValidator: the server's answer is not a receipt answer"))
            << cut;
        EXPECT_NE(std::string::npos, cut.find("SampleStore: validation of transaction 1000000000000002: ServerFailedMessage"))
            << cut;
        EXPECT_EQ(std::string::npos, cut.find("SampleStore: finished transaction 1000000000000002")) << cut;
        const std::string next = storeRun("Next", { "--answer", "POST", "/users/u-1/receipts", "200", accepted },
            bundle.Join("next.log"));
        EXPECT_NE(std::string::npos, next.find("SampleStore: purchased com.nerra.sample.coins, transaction 1000000000000002"))
            << "reported again: " << next;
    }
    // The menu hub demo (SampleHub) with the store stand-in selling three packs and the game server answering the
    // catalogue and the receipt check, under an input script: a tap on the hub's offer trigger slides the offer
    // screen in with the dimmer at 0.6 x the tween's value; it lists the three packs at the store's prices; a
    // tap on the second pack's buy button buys it and its receipt goes to the check once. A confirmation credits
    // the pack's 60 coins once; a check the server cannot answer now credits nothing and shows the pending box.
    TEST(PlayerGameServer, TheHubOpensTheOfferAndATapBuysAPackWhoseReceiptTheServerChecks)
    {
        PlayerTest::EnsureEngine();
        struct Case
        {
            const char* status;
            int coinLines;
            bool credited;
            bool pendingBox;
        };
        for (const Case& c : { Case{ "200", 2, true, false }, Case{ "503", 1, false, true } })
        {
            NerraTest::TemporaryFolder bundle;
            const std::string catalogue = bundle.Join("catalogue.json");
            std::ofstream(catalogue) << "["
                "{\"name\":\"small\",\"title\":\"Small\",\"productId\":\"com.nerra.small\",\"reward\":\"coins.small\",\"amount\":\"20\",\"consumable\":\"1\"},"
                "{\"name\":\"medium\",\"title\":\"Medium\",\"productId\":\"com.nerra.medium\",\"reward\":\"coins.medium\",\"amount\":\"60\",\"consumable\":\"1\"},"
                "{\"name\":\"large\",\"title\":\"Large\",\"productId\":\"com.nerra.large\",\"reward\":\"coins.large\",\"amount\":\"100\",\"consumable\":\"1\"}]";
            const std::string store = bundle.Join("store.txt");
            std::ofstream(store) << "com.nerra.small\t0.99\ten_US\tSmall\tA bag\n"
                                    "com.nerra.medium\t2.99\ten_US\tMedium\tA sack\n"
                                    "com.nerra.large\t4.99\ten_US\tLarge\tA chest\n";
            const std::string accepted = bundle.Join("accepted.json");
            std::ofstream(accepted) << "{\"accepted\": true}";
            const std::string input = bundle.Join("input.txt");
            std::ofstream(input) << "20 tap 0 586 603\n90 tap 0 463 499\n";
            const std::string log = bundle.Join("server.log");
            StandInProcess server(log,
                { "--answer", "GET", "/shop/catalogue", "200", catalogue,
                  "--answer", "POST", "/users/u-1/receipts", c.status, accepted });
            ASSERT_GT(server.Port(), 0);
            // Written by the data tool, as a hand run gets its folder.
            const std::string data = bundle.Join("Data");
            ASSERT_TRUE(WriteWithTool(data, nullptr, server.Address(), "SampleHub"));
            const std::string output = RunPlayer(bundle.Path(), data,
                "--store-catalogue '" + store + "' --input-script '" + input + "'", 240);
            const std::string what = std::string("receipt check ") + c.status + "\n" + output;

            EXPECT_NE(std::string::npos, output.find("SampleHub: the hub shows, its offer trigger at (586, 603)")) << what;
            std::vector<std::pair<float, float>> fades;
            std::istringstream lines(output);
            for (std::string line; std::getline(lines, line);)
            {
                float alpha = 0.0f, value = 0.0f;
                const size_t at = line.find("SampleHub: dimmer alpha ");
                if (at != std::string::npos && std::sscanf(line.c_str() + at, "SampleHub: dimmer alpha %f at %f", &alpha, &value) == 2)
                    fades.emplace_back(alpha, value);
            }
            ASSERT_GE(fades.size(), 3u) << what;
            for (const auto& fade : fades)
                EXPECT_NEAR(0.6f * fade.second, fade.first, 1e-5f) << what;
            EXPECT_NE(std::string::npos, output.find("SampleHub: dimmer alpha 0.6 at 1 AtEnd")) << what;
            EXPECT_NE(std::string::npos, output.find("SampleHub: the offer lists com.nerra.small $0.99, com.nerra.medium $2.99, "
                                                     "com.nerra.large $4.99")) << what;
            EXPECT_NE(std::string::npos, output.find("SampleHub: buy com.nerra.medium at (463, 499)")) << what;
            EXPECT_NE(std::string::npos, output.find(std::string("SampleHub: the purchase of com.nerra.medium ended Answered ") +
                                                     (c.credited ? "ResultSuccess" : "ServiceUnavailableMessage"))) << what;
            size_t coinLines = 0;
            for (size_t at = output.find("SampleHub: coins "); at != std::string::npos; at = output.find("SampleHub: coins ", at + 1))
                ++coinLines;
            EXPECT_EQ(size_t(c.coinLines), coinLines) << what;
            EXPECT_EQ(c.credited, output.find("SampleHub: coins 560") != std::string::npos) << what;
            EXPECT_EQ(c.pendingBox, output.find("SampleHub: a message box titled \"Purchase pending\" shows") != std::string::npos)
                << what;
            const std::vector<std::string> requests = RequestLines(log);
            EXPECT_EQ(1, std::count(requests.begin(), requests.end(), "POST /users/u-1/receipts")) << what;
            for (const char* bad : { "Exception", "NullReference" })
                EXPECT_EQ(std::string::npos, output.find(bad)) << bad << "\n" << what;
        }
    }
    // The quick-start level of a data folder of its own against the stand-in: the game data asked for once, ten
    // times speed until its scaled seconds are over, then 1, with the practice fight current, its fighters lit. A server that is
    // not there leaves the speed alone and ends in the error state.
    TEST(PlayerGameServer, TheQuickStartLevelFastForwardsThePracticeFightAndAFailedRequestTheErrorState)
    {
        PlayerTest::EnsureEngine();
        NerraTest::TemporaryFolder bundle;
        const std::string log = bundle.Join("server.log");
        StandInProcess server(log);
        ASSERT_GT(server.Port(), 0);
        const std::string data = bundle.Join("Data");
        ASSERT_TRUE(WriteWithTool(data, SampleData::kQuickStartDemoLevel,
            server.Address()));

        // The frame after the walk-in's end: the level's sun lights the fighters.
        const std::string script = bundle.Join("input.txt");
        std::ofstream(script) << "after BattleReplay: the fighters' bodies are shown at 200\n1 shot fighters\n";
        const std::string output = RunPlayer(bundle.Path(), data, "--input-script '" + script + "' --screenshot-dir '" +
            bundle.Join("Shots") + "'", 200);
        EXPECT_EQ((std::vector<std::string>{ "GET /gamedata/0" }), RequestLines(log)) << output;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(bundle.Join("Shots/fighters.png"), rgba, width, height, error)) << error << "\n" << output;
        int x0, y0, x1, y1;
        ASSERT_EQ(4, std::sscanf(output.substr(output.find("BattleReplay: the fighters' bodies are shown at")).c_str(),
            "BattleReplay: the fighters' bodies are shown at %d %d and %d %d", &x0, &y0, &x1, &y1)) << output;
        // Type 4 (Aiko, outfit red 0.8) on the left, type 6 (Sela, outfit green 0.5) on the right: their bodies
        // at the light a fight stage's sun gives them (0.6 to 0.7 of the material, where ambient light alone
        // gives 0.2).
        const struct
        {
            int x, y, channel;
            float material;
        } bodies[] = { { x0, y0, 0, 0.8f }, { x1, y1, 1, 0.5f } };
        for (const auto& body : bodies)
        {
            ASSERT_TRUE(body.x >= 0 && body.x < width && body.y >= 0 && body.y < height) << body.x << ", " << body.y;
            const uint8_t* p = &rgba[(size_t(body.y) * size_t(width) + size_t(body.x)) * 4];
            const float light = p[body.channel] / (255.0f * body.material);
            EXPECT_TRUE(light > 0.55f && light < 0.8f) << "the fighter at " << body.x << ", " << body.y << " lit by "
                << light << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        }
        const size_t fast = output.find("SampleQuickStart: time scale 10 ");
        ASSERT_NE(std::string::npos, fast) << output;
        EXPECT_NE(std::string::npos, output.find("SampleQuickStart: practice fight current, state 7")) << output;
        EXPECT_NE(std::string::npos, output.find("SampleQuickStart: time scale 1 ", fast)) << output;
        EXPECT_NE(std::string::npos, output.find("GameFlow: state 7")) << output;
        for (const char* bad : { "Exception", "GameFlow: state 11" })
            EXPECT_EQ(std::string::npos, output.find(bad)) << bad << "\n" << output;

        const std::string unreachable = bundle.Join("Unreachable/Data");
        ASSERT_TRUE(WriteWithTool(unreachable, SampleData::kQuickStartDemoLevel, "http://127.0.0.1:9/"));
        const std::string failed = RunPlayer(bundle.Join("Unreachable"), unreachable, "", 200);
        EXPECT_NE(std::string::npos, failed.find("GameFlow: state 11")) << failed;
        EXPECT_EQ(std::string::npos, failed.find("SampleQuickStart: time scale")) << failed;
        EXPECT_EQ(std::string::npos, failed.find("practice fight current")) << failed;
    }
}

namespace
{
    // One pixel of a shot of the 640 x 1136 surface (origin top left).
    struct Shot
    {
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;

        std::vector<int> At(int x, int y) const
        {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            return { p[0], p[1], p[2] };
        }
    };

    std::string Text(const std::vector<int>& c)
    {
        return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
    }

    // Red well above green and blue: the fighter's brown body, the stage's red front, the OK button's orange.
    bool Reddish(const std::vector<int>& c)
    {
        return c[0] > 120 && c[0] > c[1] + 40 && c[0] > c[2] + 60;
    }
}

// The character test screen (SampleCharacterViewer) against the stand-in, under taps of an input script on its
// GUI: the third character button shows fighter 3 at stand point A (pixel 208, 560, empty before); a drag to the
// right in the drag area turns the stage (its red front's left end at pixel 150, 698 moves away); the request
// button (224, 19) asks the game server once more and loads the dojo stage in the viewer's scene's place.
// Answered, no error screen shows; answered 503, the game flow's server error screen does (its blue panel at 100, 700, its orange OK button at 210, 890).
TEST(PlayerGameServer, TheCharacterViewerShowsTheChosenFighterTurnsItsStageAndShowsAServerError)
{
    PlayerTest::EnsureEngine();
    for (const char* status : { "200", "503" })
    {
        NerraTest::TemporaryFolder bundle;
        const std::string log = bundle.Join("server.log");
        StandInProcess server({ "--log", log, "--answer", "GET", "/gamedata/0", status, ServerAnswer("game-data") });
        ASSERT_GT(server.Port(), 0);
        const std::string data = bundle.Join("Data");
        ASSERT_TRUE(WriteWithTool(data, nullptr, server.Address(), "SampleCharacterViewer"));
        const bool answered = std::string(status) == "200";
        const std::string input = bundle.Join("input.txt");
        std::ofstream(input) << "15 shot before\n"
                                "20 tap 0 60 110\n"
                                "30 shot chosen\n"
                                "35 down 0 280 600\n36 move 0 300 600\n37 move 0 330 600\n38 move 0 380 600\n39 up 0 380 600\n"
                                "45 shot turned\n"
                                "50 tap 0 224 19\n"
                             << (answered ? "80 shot requested\n" : "after GameFlow: state 11 60\n20 shot requested\n");
        const std::string output = RunPlayer(bundle.Path(), data,
            "--screenshot-dir " + bundle.Join("shots") + " --input-script " + input, 120);
        const std::string what = std::string("answer ") + status + "\n" + output;

        // The sample's own two start-up requests and the button's (of the version an answer stored).
        const std::vector<std::string> requests = RequestLines(log);
        EXPECT_EQ(3, std::count_if(requests.begin(), requests.end(),
                         [](const std::string& line) { return line.rfind("GET /gamedata/", 0) == 0; }))
            << what;
        EXPECT_EQ(answered ? 0u : 1u, output.find("GameFlow: state 11") != std::string::npos ? 1u : 0u) << what;
        // The run log's check (a screen's name, the server error's among them, is no error).
        EXPECT_TRUE(GameRunTest::LogsNoError({ 0, output })) << what;
        EXPECT_EQ(std::string::npos, output.find("couldn't be loaded")) << what;

        std::map<std::string, Shot> shots;
        for (const char* name : { "before", "chosen", "turned", "requested" })
        {
            Shot& shot = shots[name];
            std::string error;
            ASSERT_TRUE(ReadPNGFile(bundle.Join(std::string("shots/") + name + ".png"), shot.rgba, shot.width, shot.height,
                error)) << name << ": " << error << "\n" << what;
            ASSERT_EQ(640, shot.width);
            ASSERT_EQ(1136, shot.height);
        }
        EXPECT_FALSE(Reddish(shots["before"].At(208, 560))) << Text(shots["before"].At(208, 560));
        EXPECT_TRUE(Reddish(shots["chosen"].At(208, 560))) << "the fighter at A: " << Text(shots["chosen"].At(208, 560));
        EXPECT_TRUE(Reddish(shots["chosen"].At(150, 698))) << "the stage's front: " << Text(shots["chosen"].At(150, 698));
        EXPECT_FALSE(Reddish(shots["turned"].At(150, 698))) << "turned away: " << Text(shots["turned"].At(150, 698));
        EXPECT_TRUE(Reddish(shots["turned"].At(208, 560))) << "the fighter still at A";
        const std::vector<int> panel = shots["requested"].At(100, 700);
        const std::vector<int> button = shots["requested"].At(210, 890);
        EXPECT_EQ(!answered, panel[2] > panel[0] + 60) << "the error panel: " << Text(panel) << "\n" << what;
        EXPECT_EQ(!answered, Reddish(button)) << "its OK button: " << Text(button);
    }
}
