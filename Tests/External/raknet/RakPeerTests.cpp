/*
 * Drives the bit stream, the table serializer and the peer interface through their public calls.
 * The two stream tests write into one stream and read from a second one built over the first one's
 * bytes, then try counts that promise more than the data holds. The peer tests run both ends in
 * one process on the loopback address and take every event as a packet whose first byte is its ID.
 * Those packets are consumed strictly in order, so an event left unread would turn up in a later
 * comparison.
 */
#include "External/raknet/LightweightDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace RakNet;
using DataStructures::Table;

namespace
{
    // Waits up to two seconds for the next packet.
    Packet* Next(RakPeerInterface& peer)
    {
        for (int i = 0; i < 400; ++i)
        {
            if (Packet* packet = peer.Receive())
                return packet;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    // Returns the first byte of the next packet, or 0 when none came in time, so a timeout shows
    // up as a wrong ID in the caller's comparison.
    uint8_t NextID(RakPeerInterface& peer, SystemAddress* from = nullptr, std::string* bytes = nullptr)
    {
        Packet* packet = Next(peer);
        if (!packet)
            return 0;
        const uint8_t id = packet->data[0];
        if (from)
            *from = packet->systemAddress;
        if (bytes)
            bytes->assign(reinterpret_cast<char*>(packet->data), packet->length);
        // The address and bytes are copied out first, because the packet must not be touched once
        // it is handed back.
        peer.DeallocatePacket(packet);
        return id;
    }
}

TEST(BitStream, ReadsWhatWasWrittenAndRefusesShortData)
{
    BitStream out;
    out.Write(uint8_t(7));
    out.Write(uint16_t(0x1234));
    out.Write(uint32_t(0xDEADBEEF));
    out.Write(-2.5);
    out.WriteString("text");
    // Byte 0 is the 7, so byte 1 is the first byte of 0x1234: 0x12 with the high byte first, where
    // little-endian order would give 0x34.
    EXPECT_EQ(0x12, out.GetData()[1]);   // network order
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    uint8_t a;
    uint16_t b;
    uint32_t c;
    double d;
    std::string e;
    ASSERT_TRUE(in.Read(a) && in.Read(b) && in.Read(c) && in.Read(d) && in.ReadString(e));
    EXPECT_EQ(7, a);
    EXPECT_EQ(0x1234, b);
    EXPECT_EQ(0xDEADBEEFu, c);
    EXPECT_EQ(-2.5, d);
    EXPECT_EQ("text", e);
    EXPECT_FALSE(in.Read(a));

    // The length prefix says 1000 but two bytes follow. The failed read must also put the position
    // back before the prefix: 4 + 2 = 6 bytes are left.
    BitStream lying;
    lying.Write(uint32_t(1000));
    lying.Write("ab", 2);
    BitStream read(lying.GetData(), lying.GetNumberOfBytesUsed());
    EXPECT_FALSE(read.ReadString(e));
    EXPECT_EQ(6u, read.GetBytesLeft());
}

TEST(TableSerializer, RoundTripsAndRefusesCountsBeyondTheData)
{
    Table table;
    table.AddColumn("n", Table::NUMERIC);
    table.AddColumn("s", Table::STRING);
    table.AddColumn("b", Table::BINARY);
    // Row 9 leaves its string cell unset and row 10 sets nothing else, so empty cells travel along
    // with filled ones.
    Table::Row& row = table.AddRow(9);
    row.cells[0].Set(42.0);
    // The explicit length matters: the data begins with a zero byte, which would end a C string at
    // once.
    row.cells[2].Set("\0\1\2", 3);
    table.AddRow(10).cells[1].Set(std::string("name"));
    BitStream out;
    TableSerializer::SerializeTable(&table, &out);
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    Table copy;
    ASSERT_TRUE(TableSerializer::DeserializeTable(&in, &copy));
    ASSERT_EQ(3u, copy.GetColumns().size());
    ASSERT_EQ(2u, copy.GetRows().size());
    EXPECT_EQ(9u, copy.GetRows()[0].rowId);
    EXPECT_EQ(42.0, copy.GetRows()[0].cells[0].i);
    EXPECT_TRUE(copy.GetRows()[0].cells[1].isEmpty);
    EXPECT_EQ(std::string("\0\1\2", 3), copy.GetRows()[0].cells[2].c);
    // A binary cell keeps its byte count in the numeric member, here 3.
    EXPECT_EQ(3.0, copy.GetRows()[0].cells[2].i);
    EXPECT_EQ("name", copy.GetRows()[1].cells[1].c);

    // A first count of 0 and a second of 0x7FFFFFFF with no bytes behind them must be refused.
    BitStream huge;
    huge.Write(uint32_t(0));
    huge.Write(uint32_t(0x7FFFFFFF));
    BitStream hugeIn(huge.GetData(), huge.GetNumberOfBytesUsed());
    EXPECT_FALSE(TableSerializer::DeserializeTable(&hugeIn, &copy));
}

TEST(RakPeer, ConnectsExchangesMessagesAndReportsDisconnection)
{
    RakPeerInterface server;
    // Port 0 lets the system pick a free port; the number it chose is read back below for the
    // client.
    SocketDescriptor local(0, "127.0.0.1");
    ASSERT_TRUE(server.Startup(2, 5, &local, 1));
    const uint16_t port = server.GetInternalID().port;
    ASSERT_NE(0, port);

    RakPeerInterface client;
    EXPECT_FALSE(client.Connect("127.0.0.1", port, nullptr, 0));   // not started
    SocketDescriptor any;
    ASSERT_TRUE(client.Startup(1, 5, &any, 1));
    EXPECT_FALSE(client.Connect("not-an-address", port, nullptr, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0, 12, 100));
    SystemAddress serverAddress;
    // A true result from Connect only means that the attempt began; its outcome arrives as a
    // packet.
    EXPECT_EQ(ID_CONNECTION_REQUEST_ACCEPTED, NextID(client, &serverAddress));
    EXPECT_EQ("127.0.0.1|" + std::to_string(port), serverAddress.ToString());
    EXPECT_TRUE(client.IsConnected(serverAddress));
    EXPECT_EQ(1, client.NumberOfConnections());
    SystemAddress clientAddress;
    EXPECT_EQ(ID_NEW_INCOMING_CONNECTION, NextID(server, &clientAddress));

    BitStream message;
    message.Write(uint8_t(200));
    message.Write(uint32_t(77));
    ASSERT_TRUE(client.Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, serverAddress, false));
    std::string bytes;
    EXPECT_EQ(200, NextID(server, nullptr, &bytes));
    // 200 is 0xc8, and 77 is 0x4d in the last of four big-endian bytes. The length of 5 keeps the
    // zeros in the expected string.
    EXPECT_EQ(std::string("\xc8\0\0\0\x4d", 5), bytes);

    server.CloseConnection(clientAddress, true);
    EXPECT_EQ(ID_DISCONNECTION_NOTIFICATION, NextID(client));
    EXPECT_FALSE(client.IsConnected(serverAddress));
    client.Shutdown(50);
    EXPECT_FALSE(client.IsActive());
    EXPECT_EQ(0, client.GetInternalID().port);
}

TEST(RakPeer, FailedAttemptsEndInConnectionAttemptFailed)
{
    // A port that was open a moment ago and is closed now.
    uint16_t port;
    {
        // The inner scope destroys this peer, and so gives up its port, before the client tries to
        // reach it.
        RakPeerInterface gone;
        SocketDescriptor local(0, "127.0.0.1");
        ASSERT_TRUE(gone.Startup(1, 5, &local, 1));
        port = gone.GetInternalID().port;
    }
    RakPeerInterface client;
    SocketDescriptor any;
    ASSERT_TRUE(client.Startup(1, 5, &any, 1));
    // Three tries 20 ms apart give up after roughly 60 ms, well within the two seconds that Next
    // waits.
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0, 3, 20));
    EXPECT_EQ(ID_CONNECTION_ATTEMPT_FAILED, NextID(client));
    EXPECT_EQ(0, client.NumberOfConnections());
}
