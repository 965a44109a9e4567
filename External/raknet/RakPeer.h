#pragma once
// A small peer in the manner of RakNet's: reliable ordered messages over TCP on loopback or a network,
// exchanged by a network thread per peer; the owner drains the received packets with Receive. Every
// message is a 32-bit big-endian length and the bytes; the first byte is the message id.

#include "External/raknet/BitStream.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RakNet
{
    enum MessageID : uint8_t
    {
        ID_CONNECTION_REQUEST_ACCEPTED = 14,
        ID_CONNECTION_ATTEMPT_FAILED = 15,
        ID_ALREADY_CONNECTED = 16,
        ID_NEW_INCOMING_CONNECTION = 17,
        ID_NO_FREE_INCOMING_CONNECTIONS = 18,
        ID_DISCONNECTION_NOTIFICATION = 19,
        ID_CONNECTION_LOST = 20,
        ID_CONNECTION_BANNED = 22,
        ID_DATABASE_QUERY_REQUEST = 75,
        ID_DATABASE_UPDATE_ROW = 76,
        ID_DATABASE_REMOVE_ROW = 77,
        ID_DATABASE_QUERY_REPLY = 78,
        ID_DATABASE_UNKNOWN_TABLE = 79,
        ID_DATABASE_INCORRECT_PASSWORD = 80,
    };

    enum PacketPriority { SYSTEM_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY };
    enum PacketReliability { UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED };

    struct SystemAddress
    {
        uint32_t binaryAddress = 0xFFFFFFFFu;   // IPv4 in network byte order
        uint16_t port = 0xFFFF;

        // "a.b.c.d|port", or without the port.
        std::string ToString(bool writePort = true) const;
        bool SetBinaryAddress(const char* dottedAddress);
        bool operator==(const SystemAddress& other) const
        {
            return binaryAddress == other.binaryAddress && port == other.port;
        }
        bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    };
    extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

    struct SocketDescriptor
    {
        SocketDescriptor() = default;
        SocketDescriptor(uint16_t p, const char* host);
        uint16_t port = 0;
        char hostAddress[32] = "";
    };

    struct Packet
    {
        SystemAddress systemAddress;
        unsigned length = 0;
        unsigned char* data = nullptr;
    };

    class RakPeerInterface;

    class PluginInterface
    {
    public:
        virtual ~PluginInterface() = default;
        virtual void OnAttach(RakPeerInterface* peer) { m_Peer = peer; }
        virtual void OnDetach(RakPeerInterface*) { m_Peer = nullptr; }

    protected:
        RakPeerInterface* m_Peer = nullptr;
    };

    class RakPeerInterface
    {
    public:
        RakPeerInterface() = default;
        ~RakPeerInterface();
        RakPeerInterface(const RakPeerInterface&) = delete;
        RakPeerInterface& operator=(const RakPeerInterface&) = delete;

        // Listens on the descriptor's port (0: any) and allows maxConnections connections in both directions.
        bool Startup(unsigned short maxConnections, int threadSleepTimer, SocketDescriptor* descriptors,
                     unsigned descriptorCount);
        // Starts connecting to a dotted IPv4 address; ID_CONNECTION_REQUEST_ACCEPTED or
        // ID_CONNECTION_ATTEMPT_FAILED follows. False when not started, the address is no address or
        // every connection is in use.
        bool Connect(const char* host, unsigned short remotePort, const char* password, int passwordLength,
                     unsigned sendConnectionAttemptCount = 12, unsigned timeBetweenSendConnectionAttemptsMS = 500,
                     unsigned timeoutTime = 0);
        // Tells connected peers (when blockDuration is not 0) and stops.
        void Shutdown(unsigned blockDuration, unsigned char orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
        bool IsActive() const { return m_Active.load(); }

        Packet* Receive();
        void DeallocatePacket(Packet* packet);

        void AttachPlugin(PluginInterface* plugin);
        void DetachPlugin(PluginInterface* plugin);

        bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
                  SystemAddress address, bool broadcast);
        void CloseConnection(SystemAddress address, bool sendDisconnectionNotification, unsigned char orderingChannel = 0);
        bool IsConnected(SystemAddress address, bool includeInProgress = false, bool includeDisconnecting = false);
        unsigned short NumberOfConnections() const;
        unsigned short GetMaximumNumberOfPeers() const { return m_MaxConnections; }
        // The listening address: port 0 when not started.
        SystemAddress GetInternalID() const;
        void SetIncomingPassword(const char* password, int length);
        void GetIncomingPassword(char* password, int* length);

    private:
        struct Connection
        {
            int socket = -1;
            SystemAddress address;
            bool connected = false;      // else a connection attempt in progress
            unsigned attemptsLeft = 0;
            unsigned attemptInterval = 0;
            int64_t nextAttemptMS = 0;
            int64_t attemptStartedMS = 0;
            std::string received;
        };

        void Loop();
        void Queue(uint8_t id, const SystemAddress& from, const unsigned char* bytes = nullptr, size_t length = 0);
        void StepConnecting(Connection& connection, int64_t now);
        bool ReadFrom(Connection& connection);
        static bool SendFrame(int socket, const unsigned char* bytes, size_t length);

        std::atomic<bool> m_Active{false};
        std::atomic<bool> m_Stop{false};
        unsigned short m_MaxConnections = 0;
        int m_SleepMS = 10;
        int m_Listener = -1;
        uint16_t m_Port = 0;
        std::string m_IncomingPassword;
        std::vector<PluginInterface*> m_Plugins;
        std::thread m_Thread;
        mutable std::mutex m_Mutex;   // connections and packets
        std::vector<Connection> m_Connections;
        std::deque<Packet*> m_Packets;
    };

    class RakNetworkFactory
    {
    public:
        static RakPeerInterface* GetRakPeerInterface() { return new RakPeerInterface(); }
        static void DestroyRakPeerInterface(RakPeerInterface* peer) { delete peer; }
    };
}
