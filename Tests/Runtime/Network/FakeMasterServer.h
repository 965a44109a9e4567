#pragma once
// A master server on loopback for the master-server client's tests.

#include "External/raknet/LightweightDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NerraTest
{
    // A master server on loopback: answers table queries with the hosts it was given and row updates
    // with identifier 42, and records what it received.
    class FakeMasterServer
    {
    public:
        using Table = DataStructures::Table;

        // A query is answered with the whole table, whatever it asked for; no filter is applied.
        Table hosts;
        std::vector<RakNet::DatabaseQuery> queries;
        std::vector<RakNet::DatabaseRowUpdate> updates;

        FakeMasterServer()
        {
            // Port 0 lets the system choose a free port, so test runs side by side do not collide.
            // Address reports the one chosen.
            RakNet::SocketDescriptor local(0, "127.0.0.1");
            EXPECT_TRUE(peer.Startup(4, 2, &local, 1));
            // Names and types are matched by index, and AddHost writes cells by the same
            // positions, so a new column has to go into both arrays, the loop's count and possibly
            // those indices.
            const char* names[] = {"__addr", "__id", "__time", "__ping", "NAT", "Game name", "Connected players",
                                   "Player limit", "Password protected", "IP address", "Port", "Comment", "guid"};
            const Table::ColumnType types[] = {Table::BINARY, Table::NUMERIC, Table::NUMERIC, Table::NUMERIC,
                                               Table::NUMERIC, Table::STRING, Table::NUMERIC, Table::NUMERIC,
                                               Table::NUMERIC, Table::BINARY, Table::NUMERIC, Table::STRING,
                                               Table::STRING};
            for (int i = 0; i < 13; ++i)
                hosts.AddColumn(names[i], types[i]);
        }
        RakNet::SystemAddress Address() const
        {
            RakNet::SystemAddress address;
            address.SetBinaryAddress("127.0.0.1");
            address.port = peer.GetInternalID().port;
            return address;
        }
        // The row number is the current row count, giving 0, 1, 2 and so on. The returned row lets
        // a test change single cells afterwards.
        Table::Row& AddHost(const std::string& name, const std::string& addresses, const char* guid)
        {
            Table::Row& row = hosts.AddRow(static_cast<unsigned>(hosts.GetRows().size()));
            row.cells[4].Set(1.0);
            row.cells[5].Set(name);
            row.cells[6].Set(3.0);
            row.cells[7].Set(8.0);
            row.cells[8].Set(1.0);
            // Passed with its length, because binary addresses may contain zero bytes.
            row.cells[9].Set(addresses.data(), static_cast<int>(addresses.size()));
            row.cells[10].Set(25000.0);
            // With a null guid the cell is left as AddRow made it.
            if (guid)
                row.cells[12].Set(std::string(guid));
            return row;
        }
        void Step()
        {
            while (RakNet::Packet* packet = peer.Receive())
            {
                RakNet::BitStream in(packet->data, packet->length);
                // Skips the message identifier, which the Read functions do not expect.
                in.IgnoreBytes(1);
                if (packet->data[0] == RakNet::ID_DATABASE_QUERY_REQUEST)
                {
                    RakNet::DatabaseQuery query;
                    EXPECT_TRUE(RakNet::DatabaseQuery::Read(in, query));
                    queries.push_back(query);
                    RakNet::BitStream out;
                    out.Write(uint8_t(RakNet::ID_DATABASE_QUERY_REPLY));
                    RakNet::TableSerializer::SerializeTable(&hosts, &out);
                    peer.Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet->systemAddress, false);
                }
                else if (packet->data[0] == RakNet::ID_DATABASE_UPDATE_ROW)
                {
                    RakNet::DatabaseRowUpdate update;
                    EXPECT_TRUE(RakNet::DatabaseRowUpdate::Read(in, update));
                    updates.push_back(update);
                    RakNet::BitStream out;
                    out.Write(uint8_t(200));
                    // Every update gets the same identifier, so two rows cannot be told apart by
                    // it.
                    out.Write(uint32_t(42));
                    peer.Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet->systemAddress, false);
                }
                // Reached for packets of any other kind too, such as connection notices, which are
                // dropped without a reply.
                peer.DeallocatePacket(packet);
            }
        }

        RakNet::RakPeerInterface peer;
    };
}
