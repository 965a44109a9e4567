// What arrives from the network: master-server replies and database requests over the peer, and URL
// texts of web requests. The first byte chooses the reader.
#include "External/raknet/LightweightDatabase.h"
#include "Kits/Foundation/URLConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Takes the first byte modulo 4 as the choice of reader and hands it the remaining bytes, as a bit
// stream for the three database readers or as text for the URL parser. Refused input is a normal
// outcome; traps fire only when an accepted table or URL breaks a rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RakNet::BitStream stream(data + 1, size - 1);
    switch (data[0] % 4)
    {
        case 0:
        {
            DataStructures::Table table;
            // An accepted table must have one cell per column in each row.
            if (RakNet::TableSerializer::DeserializeTable(&stream, &table))
                for (const auto& row : table.GetRows())
                    if (row.cells.size() != table.GetColumns().size())
                        __builtin_trap();
            break;
        }
        case 1:
        {
            RakNet::DatabaseQuery query;
            RakNet::DatabaseQuery::Read(stream, query);
            break;
        }
        case 2:
        {
            RakNet::DatabaseRowUpdate update;
            RakNet::DatabaseRowUpdate::Read(stream, update);
            break;
        }
        default:
        {
            Kit::NSURLRef url = Kit::NSURL::URLWithString(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            // An accepted URL must have a port that fits 16 bits and keep its text at full length,
            // zero bytes included, since the string is built from an explicit size.
            if (url && (url->port > 65535 || url->absoluteString.size() != size - 1))
                __builtin_trap();
            break;
        }
    }
    return 0;
}
