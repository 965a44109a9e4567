/*
 * Drives a MasterServerInterface against a fake master server and checks what it sends, lists,
 * logs and reports as events. The fixture's RunUntil turns three parts in order: the fake server,
 * an optional host whose packets are handed to the client, and the client's own update hook.
 * Events reach a listener object and are read back as text. The client's time comes from a fake
 * clock that moves only when a test adds seconds to it, while the network steps run in real time.
 */
#include "Runtime/Network/MasterServerInterface.h"
#include "Tests/Runtime/Network/FakeMasterServer.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace RakNet;
using DataStructures::Table;
using NerraTest::ComponentEvent;

namespace
{
    // The client's time in seconds. SetUp puts it back to 1000, so no test depends on how far
    // another one moved it.
    int s_Now = 1000;
    int FakeClock() { return s_Now; }

    // The hosting connection a network manager would own: its peer's packets go to the client.
    class FakeHost : public MasterServerNetworkHost
    {
    public:
        RakPeerInterface peer;
        int connections = 2;
        bool server = true;
        SystemAddress facilitator;

        RakPeerInterface* GetPeer() override { return &peer; }
        bool GetUseNat() override { return false; }
        int GetConnectionCount() override { return connections; }
        // The row sent to the server carries 8 for this 7, because the host's own player is
        // counted on top.
        int GetMaxConnections() override { return 7; }
        bool IsServer() override { return server; }
        int GetDebugLevel() override { return kFullDebug; }
        void SetFacilitatorAddress(const SystemAddress& address) override { facilitator = address; }

        void Forward(MasterServerInterface& client)
        {
            // Empties the queue in one go. Each packet returns to the peer that delivered it as
            // soon as ProcessPacket is done, so the client must not keep a pointer to it.
            while (Packet* packet = peer.Receive())
            {
                client.ProcessPacket(packet);
                peer.DeallocatePacket(packet);
            }
        }
    };

    class MasterServer : public testing::Test
    {
    protected:
        NerraTest::OwnedGameObjects owned;
        // Lives from SetUp to TearDown and so outlasts the locals of a test body. A test that
        // attaches its own FakeHost has to detach it before it ends.
        MasterServerInterface* client = nullptr;
        NerraTest::FakeMasterServer master;

        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            Nerra::GameObject* listener = owned.Add(NerraTest::NewGameObject("listener"));
            NerraTest::AddRecorder(*listener);
            NerraTest::ComponentEvents().clear();
            s_Now = 1000;
            // The clock is set before the client is made, so the client reads fake time from the
            // start. TearDown keeps the reverse order.
            MasterServerInterface::SetClock(&FakeClock);
            client = NerraTest::NewObject<MasterServerInterface>();
            client->SetMasterServerAddress(master.Address());
        }
        void TearDown() override
        {
            DeleteObject(client);
            MasterServerInterface::SetClock(nullptr);
            owned.DeleteAll();
        }

        // Runs the server, the host's forwarding and the client's frame until done or two seconds passed.
        bool RunUntil(const std::function<bool()>& done, FakeHost* host = nullptr, int steps = 400)
        {
            // The default of 400 rounds with 5 ms sleeps gives the two seconds. The fake clock
            // stands still in here, so the client's time limits do not run out while a test waits.
            // The condition is asked after a round, so at least one round runs even if it already
            // holds.
            for (int i = 0; i < steps; ++i)
            {
                master.Step();
                if (host)
                    host->Forward(*client);
                client->NetworkUpdateHook();
                if (done())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        }

        // A short while in which nothing is expected to happen.
        void RunBriefly(FakeHost* host) { RunUntil([] { return false; }, host, 30); }

        // The master-server events the listener received, as "name value".
        static std::vector<std::string> Events()
        {
            // The failed-connection and disconnection messages contain "MasterServer" too, so one
            // filter catches them along with OnMasterServerEvent, in order of arrival.
            std::vector<std::string> events;
            for (const ComponentEvent& event : NerraTest::ComponentEvents())
                if (event.kind == ComponentEvent::kMessage && event.what.find("MasterServer") != std::string::npos)
                    events.push_back(event.what + " " + std::to_string(event.value));
            return events;
        }
    };

    // Lays addresses out in 16-byte slots padded with zero bytes. Two addresses in 48 bytes start
    // at 0 and 16 and leave the third slot empty. The size must cover the slots used, since
    // std::string::replace throws when it starts past the end.
    std::string Slots(const std::vector<std::string>& addresses, size_t size)
    {
        std::string cell(size, '\0');
        for (size_t i = 0; i < addresses.size(); ++i)
            cell.replace(i * 16, addresses[i].size(), addresses[i]);
        return cell;
    }
}

TEST_F(MasterServer, HostListQueryConnectsAsksAndListsTheHosts)
{
    // Cell 11 is where the client finds the comment. OddAddress below leaves it unset and is
    // listed with an empty one.
    master.AddHost("First", Slots({"10.0.0.1", "192.168.1.5"}, 48), "guid-1").cells[11].Set(std::string("hi"));
    // The null guid makes this row malformed. It is logged and dropped, and the row after it is
    // still read.
    master.AddHost("Broken", Slots({"10.0.0.2"}, 16), nullptr);
    master.AddHost("OddAddress", std::string(20, 'x'), "guid-3");
    NerraTest::LogCapture log;
    client->QueryHostList("fighting");
    ASSERT_TRUE(RunUntil([&] { return !Events().empty(); }));

    ASSERT_EQ(1u, master.queries.size());
    EXPECT_EQ("fighting", master.queries[0].tableName);
    EXPECT_TRUE(master.queries[0].columns.empty());
    EXPECT_EQ((std::vector<std::string>{"OnMasterServerEvent 4"}), Events());
    const std::vector<HostData>& list = client->GetHostList();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("First", list[0].gameName);
    EXPECT_EQ("fighting", list[0].gameType);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "192.168.1.5"}), list[0].IP);
    EXPECT_EQ(1, list[0].useNat);
    EXPECT_EQ(3, list[0].connectedPlayers);
    EXPECT_EQ(8, list[0].playerLimit);
    EXPECT_TRUE(list[0].passwordProtected);
    EXPECT_EQ(25000, list[0].port);
    EXPECT_EQ("hi", list[0].comment);
    EXPECT_EQ("guid-1", list[0].guid);
    // The host with a 20-byte address cell is listed without addresses.
    EXPECT_EQ("OddAddress", list[1].gameName);
    EXPECT_TRUE(list[1].IP.empty());
    EXPECT_EQ("", list[1].comment);
    // The first error belongs to the row without a guid, the second to the 20-byte cell, which is
    // not a whole number of 16-byte slots.
    EXPECT_TRUE(log.HasError("Received malformed data in the host list from the master server\n"));
    EXPECT_TRUE(log.HasError("Malformed data inside IP information packet. Size was 20.000000"));

    // Connected now: a second query goes straight out.
    client->QueryHostList("fighting");
    // Events are collected since SetUp, so a count of two means that the second list has arrived.
    ASSERT_TRUE(RunUntil([&] { return Events().size() == 2; }));
    EXPECT_EQ(2u, master.queries.size());

    // Without queries for more than 20 seconds the query peer is shut down.
    s_Now += 20;
    // At exactly 20 seconds the peer stays up and at 21 it is gone: the limit has to be exceeded,
    // not just reached.
    client->NetworkUpdateHook();
    EXPECT_TRUE(client->GetPeer()->IsActive());
    s_Now += 1;
    client->NetworkUpdateHook();
    EXPECT_FALSE(client->GetPeer()->IsActive());
}

TEST_F(MasterServer, RefusedConnectionsAndBadArgumentsAreReported)
{
    NerraTest::LogCapture log;
    client->QueryHostList("");
    EXPECT_TRUE(log.HasError("Empty game type given in QueryHostList(), aborting query."));

    client->RegisterHost("", "name", "");
    client->RegisterHost("type", "", "");
    client->RegisterHost("type", "name", "");   // no host
    FakeHost stopped;
    client->SetNetworkHost(&stopped);
    client->RegisterHost("type", "name", "");   // its peer is not running
    // Event 0 reports the missing game type and 1 the missing name. Event 2 covers both having no
    // host and having one whose peer is not running. The empty query above was only logged.
    EXPECT_EQ((std::vector<std::string>{"OnMasterServerEvent 0", "OnMasterServerEvent 1", "OnMasterServerEvent 2",
                                        "OnMasterServerEvent 2"}),
              Events());
    EXPECT_TRUE(log.HasError("It's not possible to register a host until it is running."));
    client->SetNetworkHost(nullptr);

    // What the peer reports about the connection (its attempts take 12 x 500 ms, too long to wait for).
    NerraTest::ComponentEvents().clear();
    const std::pair<uint8_t, const char*> reports[] = {
        {ID_CONNECTION_ATTEMPT_FAILED, "Failed to connect to master server at 127.0.0.1|23466"},
        {ID_ALREADY_CONNECTED, "Already connected to the master server"},
        {ID_CONNECTION_LOST, "Connection with master server lost"},
        {ID_CONNECTION_BANNED, "Temporarily banned from the master server"},
        {ID_DATABASE_UNKNOWN_TABLE, "Unkown game type"},
        {ID_DATABASE_INCORRECT_PASSWORD, "Incorrect master server password"},
        {99, "Unknown message from master server (127.0.0.1|23466) 99"},
    };
    for (const auto& report : reports)
    {
        // The packet is built by hand around this one byte, which is the whole message, so it is
        // passed to the client directly and no peer has to free it.
        unsigned char id = report.first;
        Packet packet;
        packet.systemAddress.SetBinaryAddress("127.0.0.1");
        packet.systemAddress.port = 23466;
        packet.length = 1;
        packet.data = &id;
        client->ProcessPacket(&packet);
        EXPECT_TRUE(log.HasError(report.second)) << report.second;
    }
    // Each of the seven reports is logged, but only four events follow.
    EXPECT_EQ((std::vector<std::string>{"OnFailedToConnectToMasterServer 15", "OnFailedToConnectToMasterServer 16",
                                        "OnDisconnectedFromMasterServer 20", "OnFailedToConnectToMasterServer 22"}),
              Events());

    // No address and no default host name.
    MasterServerInterface::SetDefaultMasterServerHostName("");
    // The shutdown hook drops the address given in SetUp. With no name to look up, the client is
    // left with address 0, and the next query ends in an error.
    client->NetworkShutdownHook();
    EXPECT_EQ(0u, client->GetMasterServerAddress().binaryAddress);
    EXPECT_EQ(23466, client->GetMasterServerAddress().port);
    client->QueryHostList("fighting");
    EXPECT_TRUE(log.HasError("Cannot resolve master server address"));
}

TEST_F(MasterServer, RegistrationSendsTheRowAndTakesTheIdentifier)
{
    char slots[160];
    if (PackRegistrationAddresses(GetLocalIPv4Addresses(), slots) == 0)
        GTEST_SKIP() << "no interface address other than 127.0.0.1";
    FakeHost host;
    SocketDescriptor any;
    ASSERT_TRUE(host.peer.Startup(8, 2, &any, 1));
    client->SetNetworkHost(&host);
    NerraTest::LogCapture log;
    client->RegisterHost("fighting", "My game", "come in");
    // The host is passed along so that Forward hands its peer's packets to the client. 42 is the
    // row identifier the fake server answers with, and later updates must carry it.
    ASSERT_TRUE(RunUntil([&] { return client->GetIdentifier() == 42; }, &host));

    ASSERT_EQ(1u, master.updates.size());
    const DatabaseRowUpdate& row = master.updates[0];
    EXPECT_EQ("fighting", row.tableName);
    EXPECT_EQ(RUM_ADD_NEW_ROW, row.mode);
    EXPECT_FALSE(row.hasRowId);
    ASSERT_EQ(8u, row.cells.size());
    const char* names[] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                           "IP address", "Port", "Comment"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(names[i], row.cells[i].columnName);
    EXPECT_EQ(0.0, row.cells[0].cellValue.i);
    EXPECT_EQ("My game", row.cells[1].cellValue.c);
    EXPECT_EQ(3.0, row.cells[2].cellValue.i);   // two connections and the host's own player
    EXPECT_EQ(8.0, row.cells[3].cellValue.i);
    EXPECT_EQ(0.0, row.cells[4].cellValue.i);
    // The whole 160 bytes are compared, so the zero padding behind the addresses counts as well.
    EXPECT_EQ(std::string(slots, 160), row.cells[5].cellValue.c);
    EXPECT_EQ(double(host.peer.GetInternalID().port), row.cells[6].cellValue.i);
    EXPECT_EQ("come in", row.cells[7].cellValue.c);
    EXPECT_EQ((std::vector<std::string>{"OnMasterServerEvent 3"}), Events());
    EXPECT_TRUE(client->IsRegistered());
    EXPECT_TRUE(log.Has(LogType_Log, "registering a non-NAT assisted game as\n\"My game\", 3, 8, not password "
                                     "protected, \"come in\""));

    // Within two seconds of the last update a second registration is ignored.
    client->RegisterHost("fighting", "My game", "again");
    RunBriefly(&host);
    EXPECT_EQ(1u, master.updates.size());

    // Update rate 0: no periodic updates, whatever changes.
    client->SetUpdateRate(0);
    host.connections = 4;
    s_Now += 100;
    RunBriefly(&host);
    EXPECT_EQ(1u, master.updates.size());

    // With a rate, a changed host is sent again under its identifier; an unchanged one is not.
    client->SetUpdateRate(10);
    // Eleven seconds exceed the rate of 10, and the change from two to four connections is still
    // unsent, so the row now says 4 + 1 = 5 players.
    s_Now += 11;
    ASSERT_TRUE(RunUntil([&] { return master.updates.size() == 2; }, &host));
    EXPECT_EQ(RUM_UPDATE_EXISTING_ROW, master.updates[1].mode);
    EXPECT_TRUE(master.updates[1].hasRowId);
    EXPECT_EQ(42u, master.updates[1].rowId);
    EXPECT_EQ(5.0, master.updates[1].cells[2].cellValue.i);
    s_Now += 11;
    RunBriefly(&host);
    EXPECT_EQ(2u, master.updates.size());
    // The host is destroyed when the test body ends, before TearDown deletes the client.
    client->SetNetworkHost(nullptr);
}

TEST(MasterServerAddresses, KeepsTenAddressesOtherThanLoopback)
{
    std::vector<std::string> addresses = {"127.0.0.1"};
    for (int i = 1; i <= 12; ++i)
        addresses.push_back("10.0.0." + std::to_string(i));
    char slots[160];
    ASSERT_EQ(10, PackRegistrationAddresses(addresses, slots));
    EXPECT_STREQ("10.0.0.1", slots);
    EXPECT_STREQ("10.0.0.10", slots + 9 * 16);
    EXPECT_EQ('\0', slots[9 * 16 + 15]);
    EXPECT_EQ(0, PackRegistrationAddresses({"127.0.0.1"}, slots));
}
