/*
 * Runs all socket work of a peer on one network thread, while the owner's calls send messages and
 * collect results. Loop accepts, connects and reads, and turns what happens into Packet objects in
 * m_Packets, which Receive hands out one at a time. Both sides share m_Connections and m_Packets
 * under m_Mutex; the private helpers take no lock and rely on their caller holding it. Startup has
 * to succeed before Connect or Send does anything, and Shutdown joins the thread before tearing
 * down what it used.
 */
#include "External/raknet/RakPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RakNet
{
    const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

    namespace
    {
        // Frames above this size end the connection: no message of the protocol comes near it.
        const uint32_t kMaxFrameSize = 16u << 20;

        int64_t NowMS()
        {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        }

        // The address stays in network byte order and only the port is converted, so the result
        // compares equal to one built by SetBinaryAddress.
        SystemAddress AddressOf(const sockaddr_in& address)
        {
            SystemAddress result;
            result.binaryAddress = address.sin_addr.s_addr;
            result.port = ntohs(address.sin_port);
            return result;
        }
    }

    std::string SystemAddress::ToString(bool writePort) const
    {
        in_addr address;
        address.s_addr = binaryAddress;
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &address, text, sizeof(text));
        std::string result = text;
        if (writePort)
            result += "|" + std::to_string(port);
        return result;
    }

    bool SystemAddress::SetBinaryAddress(const char* dottedAddress)
    {
        in_addr address;
        if (!dottedAddress || inet_pton(AF_INET, dottedAddress, &address) != 1)
            return false;
        binaryAddress = address.s_addr;
        return true;
    }

    SocketDescriptor::SocketDescriptor(uint16_t p, const char* host) : port(p)
    {
        // Copying one byte less than the zeroed array keeps the text terminated; a host over 31
        // characters is cut. A null host leaves it empty, which Startup takes as all interfaces.
        if (host)
            strncpy(hostAddress, host, sizeof(hostAddress) - 1);
    }

    RakPeerInterface::~RakPeerInterface()
    {
        // The network thread has to be gone before the plugins are detached. The 0 means connected
        // peers get no goodbye message. Plugins are told but not deleted, as the peer does not own
        // them.
        Shutdown(0);
        for (PluginInterface* plugin : m_Plugins)
            plugin->OnDetach(this);
    }

    // Opens the listening socket, then starts Loop. On an active peer it returns true and changes
    // nothing, not even the limit. Only the first descriptor is used; without one the system picks
    // the port.
    bool RakPeerInterface::Startup(unsigned short maxConnections, int threadSleepTimer, SocketDescriptor* descriptors,
                                   unsigned descriptorCount)
    {
        if (m_Active)
            return true;
        if (maxConnections == 0)
            return false;
        SocketDescriptor any;
        const SocketDescriptor& descriptor = descriptors && descriptorCount ? descriptors[0] : any;
        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        if (m_Listener < 0)
            return false;
        int yes = 1;
        setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(descriptor.port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (descriptor.hostAddress[0] && inet_pton(AF_INET, descriptor.hostAddress, &address.sin_addr) != 1)
        {
            close(m_Listener);
            m_Listener = -1;
            return false;
        }
        socklen_t length = sizeof(address);
        // getsockname writes the bound port back into address, so after a request for port 0
        // m_Port holds the system's choice.
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listener, 16) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            close(m_Listener);
            m_Listener = -1;
            return false;
        }
        m_Port = ntohs(address.sin_port);
        m_MaxConnections = maxConnections;
        // With a timeout of 0 Loop would spin, and with a negative one poll could wait without
        // end, so 1 ms is the least.
        m_SleepMS = threadSleepTimer > 0 ? threadSleepTimer : 1;
        // Still true after an earlier Shutdown; left so, Loop would return at once.
        m_Stop = false;
        m_Active = true;
        m_Thread = std::thread([this] { Loop(); });
        return true;
    }

    // Only records the attempt; the network thread opens the socket in StepConnecting. True means
    // it will be tried, not that it is connected.
    bool RakPeerInterface::Connect(const char* host, unsigned short remotePort, const char*, int,
                                   unsigned sendConnectionAttemptCount, unsigned timeBetweenSendConnectionAttemptsMS,
                                   unsigned)
    {
        if (!m_Active)
            return false;
        SystemAddress address;
        if (!address.SetBinaryAddress(host))
            return false;
        address.port = remotePort;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Attempts in progress take up places too. This test comes first, so with a full table
        // even an address already listed gives false.
        if (m_Connections.size() >= m_MaxConnections)
            return false;
        for (const Connection& connection : m_Connections)
            if (connection.address == address)
                return true;
        Connection connection;
        connection.address = address;
        // With 12 attempts and 500 ms, a silent host gets 500 ms per attempt and a 500 ms pause
        // between attempts, so failure is reported after about 11.5 seconds (12 x 500 + 11 x 500).
        connection.attemptsLeft = sendConnectionAttemptCount ? sendConnectionAttemptCount : 1;
        connection.attemptInterval = timeBetweenSendConnectionAttemptsMS ? timeBetweenSendConnectionAttemptsMS : 500;
        connection.nextAttemptMS = 0;
        m_Connections.push_back(connection);
        return true;
    }

    void RakPeerInterface::Shutdown(unsigned blockDuration, unsigned char, PacketPriority)
    {
        if (!m_Active)
            return;
        m_Stop = true;
        // Join before taking the lock: Loop locks m_Mutex on each pass, so waiting for it with the
        // mutex held would deadlock.
        if (m_Thread.joinable())
            m_Thread.join();
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Connection& connection : m_Connections)
        {
            if (connection.connected && blockDuration > 0)
            {
                const unsigned char bye = ID_DISCONNECTION_NOTIFICATION;
                SendFrame(connection.socket, &bye, 1);
            }
            if (connection.socket >= 0)
                close(connection.socket);
        }
        m_Connections.clear();
        for (Packet* packet : m_Packets)
            DeallocatePacket(packet);
        m_Packets.clear();
        close(m_Listener);
        m_Listener = -1;
        m_Port = 0;
        m_Active = false;
    }

    Packet* RakPeerInterface::Receive()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Packets.empty())
            return nullptr;
        Packet* packet = m_Packets.front();
        m_Packets.pop_front();
        return packet;
    }

    // Matches the new and new[] in Queue. It takes no lock, which lets Shutdown call it with
    // m_Mutex held.
    void RakPeerInterface::DeallocatePacket(Packet* packet)
    {
        if (!packet)
            return;
        delete[] packet->data;
        delete packet;
    }

    void RakPeerInterface::AttachPlugin(PluginInterface* plugin)
    {
        for (PluginInterface* attached : m_Plugins)
            if (attached == plugin)
                return;
        m_Plugins.push_back(plugin);
        plugin->OnAttach(this);
    }

    void RakPeerInterface::DetachPlugin(PluginInterface* plugin)
    {
        for (size_t i = 0; i < m_Plugins.size(); ++i)
            if (m_Plugins[i] == plugin)
            {
                m_Plugins.erase(m_Plugins.begin() + static_cast<long>(i));
                plugin->OnDetach(this);
                return;
            }
    }

    // Without broadcast the message goes to the connected peer at address. With it, address is the
    // one left out, so UNASSIGNED_SYSTEM_ADDRESS reaches all connected peers. True means at least
    // one send succeeded.
    bool RakPeerInterface::Send(const BitStream* stream, PacketPriority, PacketReliability, char, SystemAddress address,
                                bool broadcast)
    {
        // An empty message is refused because ReadFrom on the other side treats a frame length of
        // 0 as a broken connection.
        if (!m_Active || !stream || stream->GetNumberOfBytesUsed() == 0)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        bool sent = false;
        for (Connection& connection : m_Connections)
        {
            if (!connection.connected)
                continue;
            const bool match = connection.address == address;
            if (broadcast ? match : !match)
                continue;
            sent = SendFrame(connection.socket, stream->GetData(), stream->GetNumberOfBytesUsed()) || sent;
        }
        return sent;
    }

    void RakPeerInterface::CloseConnection(SystemAddress address, bool sendDisconnectionNotification, unsigned char)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (size_t i = 0; i < m_Connections.size(); ++i)
        {
            Connection& connection = m_Connections[i];
            if (connection.address != address)
                continue;
            if (connection.connected && sendDisconnectionNotification)
            {
                const unsigned char bye = ID_DISCONNECTION_NOTIFICATION;
                SendFrame(connection.socket, &bye, 1);
            }
            if (connection.socket >= 0)
                close(connection.socket);
            m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
            return;
        }
    }

    bool RakPeerInterface::IsConnected(SystemAddress address, bool includeInProgress, bool)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Connection& connection : m_Connections)
            if (connection.address == address)
                return connection.connected || includeInProgress;
        return false;
    }

    unsigned short RakPeerInterface::NumberOfConnections() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        unsigned short count = 0;
        for (const Connection& connection : m_Connections)
            count += connection.connected ? 1 : 0;
        return count;
    }

    SystemAddress RakPeerInterface::GetInternalID() const
    {
        SystemAddress address;
        if (!m_Active)
        {
            address.port = 0;
            return address;
        }
        sockaddr_in bound{};
        socklen_t length = sizeof(bound);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&bound), &length);
        return AddressOf(bound);
    }

    void RakPeerInterface::SetIncomingPassword(const char* password, int length)
    {
        m_IncomingPassword.assign(password ? password : "", password && length > 0 ? static_cast<size_t>(length) : 0);
    }

    // On entry *length is the capacity of the buffer, on return the bytes copied: a 10-byte
    // password with capacity 4 gives 4. No terminator is added.
    void RakPeerInterface::GetIncomingPassword(char* password, int* length)
    {
        const int capacity = *length;
        const int size = static_cast<int>(m_IncomingPassword.size());
        *length = size < capacity ? size : capacity;
        if (password && *length > 0)
            memcpy(password, m_IncomingPassword.data(), static_cast<size_t>(*length));
    }

    // Callers hold m_Mutex, so two frames cannot interleave on one socket. A length of 300 is sent
    // as the bytes 0, 0, 1, 44 ahead of the message.
    bool RakPeerInterface::SendFrame(int socket, const unsigned char* bytes, size_t length)
    {
        std::string frame(4, '\0');
        frame[0] = static_cast<char>(length >> 24);
        frame[1] = static_cast<char>(length >> 16);
        frame[2] = static_cast<char>(length >> 8);
        frame[3] = static_cast<char>(length);
        frame.append(reinterpret_cast<const char*>(bytes), length);
        size_t sent = 0;
        while (sent < frame.size())
        {
            // send may take only part of the frame, so the loop carries on from there.
            // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
            // SIGPIPE, which by default ends the process.
            const ssize_t n = send(socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Without bytes the packet holds just the id, as for events raised locally. With bytes it
    // holds a copy of them, already starting with the id, and the id argument is unused.
    void RakPeerInterface::Queue(uint8_t id, const SystemAddress& from, const unsigned char* bytes, size_t length)
    {
        Packet* packet = new Packet();
        packet->systemAddress = from;
        if (bytes)
        {
            packet->length = static_cast<unsigned>(length);
            packet->data = new unsigned char[length];
            memcpy(packet->data, bytes, length);
        }
        else
        {
            packet->length = 1;
            packet->data = new unsigned char[1]{id};
        }
        m_Packets.push_back(packet);
    }

    // Moves one attempt a step further without waiting: with no socket it starts connecting once
    // nextAttemptMS is reached, otherwise it looks for success, error or timeout. Loop reports the
    // final failure when attemptsLeft is 0 and no socket is open.
    void RakPeerInterface::StepConnecting(Connection& connection, int64_t now)
    {
        if (connection.socket >= 0)
        {
            // An attempt in progress: writable with no error means connected.
            pollfd poll{connection.socket, POLLOUT, 0};
            // Stays 0 while poll has nothing to report, which the test further down takes as still
            // pending. A refused connection sets it and ends the attempt before its interval is
            // over.
            int error = 0;
            socklen_t length = sizeof(error);
            if (::poll(&poll, 1, 0) > 0 &&
                getsockopt(connection.socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            {
                // Back to blocking mode, because SendFrame counts a would-block result as failure.
                // Reading stays non-blocking through MSG_DONTWAIT.
                const int flags = fcntl(connection.socket, F_GETFL);
                fcntl(connection.socket, F_SETFL, flags & ~O_NONBLOCK);
                connection.connected = true;
                Queue(ID_CONNECTION_REQUEST_ACCEPTED, connection.address);
                return;
            }
            if (error == 0 && now - connection.attemptStartedMS < connection.attemptInterval)
                return;
            close(connection.socket);
            connection.socket = -1;
            if (--connection.attemptsLeft == 0)
                return;
            connection.nextAttemptMS = now + connection.attemptInterval;
            return;
        }
        if (now < connection.nextAttemptMS)
            return;
        connection.socket = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(connection.socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        fcntl(connection.socket, F_SETFL, fcntl(connection.socket, F_GETFL) | O_NONBLOCK);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = connection.address.binaryAddress;
        address.sin_port = htons(connection.address.port);
        connection.attemptStartedMS = now;
        if (::connect(connection.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 &&
            errno != EINPROGRESS)
        {
            close(connection.socket);
            connection.socket = -1;
            if (--connection.attemptsLeft > 0)
                connection.nextAttemptMS = now + connection.attemptInterval;
        }
    }

    // Takes at most 8192 bytes a call and queues each complete frame. False tells Loop to close
    // the socket and drop the entry; by then a packet telling the owner is already queued.
    bool RakPeerInterface::ReadFrom(Connection& connection)
    {
        char buffer[8192];
        const ssize_t n = recv(connection.socket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        {
            Queue(ID_CONNECTION_LOST, connection.address);
            return false;
        }
        if (n < 0)
            return true;
        connection.received.append(buffer, static_cast<size_t>(n));
        // One read may bring several frames or part of one. A header of 0, 0, 0, 3 makes a frame
        // of 7 bytes, so with 5 on hand the loop stops and they wait in received.
        while (connection.received.size() >= 4)
        {
            const unsigned char* head = reinterpret_cast<const unsigned char*>(connection.received.data());
            const uint32_t length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
            // After a bad length there is no way to find where the next frame starts, so the
            // connection is given up.
            if (length == 0 || length > kMaxFrameSize)
            {
                Queue(ID_CONNECTION_LOST, connection.address);
                return false;
            }
            if (connection.received.size() < 4 + size_t(length))
                break;
            Queue(head[4], connection.address, head + 4, length);
            // Read before the erase, since head points into the string being cut.
            const bool bye = head[4] == ID_DISCONNECTION_NOTIFICATION;
            connection.received.erase(0, 4 + size_t(length));
            if (bye)
                return false;
        }
        return true;
    }

    // Each pass waits on the sockets, accepts at most one connection, then steps or reads every
    // entry. The mutex is free during the poll, so Send and Connect are not held up by that wait.
    void RakPeerInterface::Loop()
    {
        while (!m_Stop)
        {
            std::vector<pollfd> polls;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // The listener goes in first because polls[0] is read as the listener below.
                // Unfinished attempts are left out, as StepConnecting polls them itself.
                polls.push_back({m_Listener, POLLIN, 0});
                for (const Connection& connection : m_Connections)
                    if (connection.connected)
                        polls.push_back({connection.socket, POLLIN, 0});
            }
            ::poll(polls.data(), polls.size(), m_SleepMS);

            std::lock_guard<std::mutex> lock(m_Mutex);
            if (polls[0].revents & POLLIN)
            {
                sockaddr_in remote{};
                socklen_t length = sizeof(remote);
                const int socket = accept(m_Listener, reinterpret_cast<sockaddr*>(&remote), &length);
                if (socket >= 0)
                {
                    // Over the limit, the remote is accepted just long enough to be told why. Its
                    // own TCP connect has succeeded by then, so a peer running this code reports
                    // an accepted connection first.
                    if (m_Connections.size() >= m_MaxConnections)
                    {
                        const unsigned char full = ID_NO_FREE_INCOMING_CONNECTIONS;
                        SendFrame(socket, &full, 1);
                        close(socket);
                    }
                    else
                    {
                        Connection connection;
                        connection.socket = socket;
                        connection.address = AddressOf(remote);
                        connection.connected = true;
                        m_Connections.push_back(connection);
                        Queue(ID_NEW_INCOMING_CONNECTION, connection.address);
                    }
                }
            }
            const int64_t now = NowMS();
            // The index moves on only when the entry is kept, as erase shifts the next one into
            // its place.
            for (size_t i = 0; i < m_Connections.size();)
            {
                Connection& connection = m_Connections[i];
                bool keep = true;
                if (!connection.connected)
                {
                    StepConnecting(connection, now);
                    if (!connection.connected && connection.socket < 0 && connection.attemptsLeft == 0)
                    {
                        Queue(ID_CONNECTION_ATTEMPT_FAILED, connection.address);
                        keep = false;
                    }
                }
                else
                {
                    bool readable = false;
                    // Matched by socket, not by position: the list may have changed while the
                    // mutex was free, and a connection accepted in this pass has no poll entry
                    // yet.
                    for (const pollfd& poll : polls)
                        if (poll.fd == connection.socket && (poll.revents & (POLLIN | POLLHUP | POLLERR)))
                            readable = true;
                    if (readable && !ReadFrom(connection))
                    {
                        close(connection.socket);
                        keep = false;
                    }
                }
                if (keep)
                    ++i;
                else
                    m_Connections.erase(m_Connections.begin() + static_cast<long>(i));
            }
        }
    }
}
