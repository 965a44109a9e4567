/*
 * Lists hosted games with a master server and fetches the list of hosts for a game type. Queries
 * go over the interface's own peer, registrations over the network host's peer. A request made
 * while unconnected starts connecting and sets a pending flag; when ProcessPacket sees the
 * connection accepted, it clears the flags and calls the request again, which then finds the
 * connection. NetworkUpdateHook checks a registered host's row for changes on a timer and drains
 * the query peer. NetworkShutdownHook returns the state to unregistered and unresolved.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <netdb.h>

using DataStructures::Table;
using namespace RakNet;

namespace
{
    // Messages of the master-server protocol beyond the database ones.
    enum
    {
        ID_MASTERSERVER_ID = 200,
        ID_MASTERSERVER_REDIRECT = 201,
        ID_MASTERSERVER_MSG = 202,
    };

    // Columns of a host row in the master server's table.
    enum
    {
        // A registration cell's index plus 4 is its column here: the game name is cell 1 and
        // column 5.
        kColumnNat = 4,
        kColumnGameName = 5,
        kColumnConnectedPlayers = 6,
        kColumnPlayerLimit = 7,
        kColumnPasswordProtected = 8,
        kColumnIP = 9,
        kColumnPort = 10,
        kColumnComment = 11,
        kColumnGuid = 12,
        kHostColumnCount = 13,
    };

    // The order is fixed by BuildRegistrationCells, which fills the values by index, and must
    // match the types below.
    const char* const kCellNames[MasterServerInterface::kRegistrationCellCount] = {
        "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
    const Table::ColumnType kCellTypes[MasterServerInterface::kRegistrationCellCount] = {
        Table::NUMERIC, Table::STRING, Table::NUMERIC, Table::NUMERIC,
        Table::NUMERIC, Table::BINARY, Table::NUMERIC, Table::STRING};

    std::string s_DefaultHostName;

    int PlatformTime() { return static_cast<int>(time(nullptr)); }
    // Counts whole seconds; the intervals in this class are measured with it.
    MasterServerInterface::Clock s_Clock = &PlatformTime;

    void SendEvent(const MessageIdentifier& message, int value)
    {
        SendMessageToAllActiveGameObjects(message, MessageIdentifier::kIntParameter, value);
    }

    bool ReadAddress(BitStream& stream, SystemAddress& address)
    {
        uint32_t complemented;
        uint16_t port;
        if (!stream.Read(complemented) || !stream.Read(port))
            return false;
        // The address travels with its bits inverted, so that routers which rewrite addresses in
        // packets leave it alone: 0x7F000001 arrives as 0x80FFFFFE. Once inverted back it is put
        // in network byte order, while the port is kept as read.
        address.binaryAddress = htonl(~complemented);
        address.port = port;
        return true;
    }

    bool SameCell(const Table::Cell& a, const Table::Cell& b) { return a.isEmpty == b.isEmpty && a.i == b.i && a.c == b.c; }
}

// Takes effect at the next lookup: an address already resolved stays until NetworkShutdownHook
// clears it.
void MasterServerInterface::SetDefaultMasterServerHostName(const std::string& name) { s_DefaultHostName = name; }
// Null restores the system clock.
void MasterServerInterface::SetClock(Clock clock) { s_Clock = clock ? clock : &PlatformTime; }

MasterServerInterface::MasterServerInterface(MemoryLabel label) : GlobalGameManager(label)
{
    m_Peer = RakNetworkFactory::GetRakPeerInterface();
    m_QueryClient = new LightweightDatabaseClient();
    m_RegistrationClient = new LightweightDatabaseClient();
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    // Names and types are set once; later just the cell values change.
    for (int i = 0; i < kRegistrationCellCount; ++i)
    {
        strncpy(m_Cells[i].columnName, kCellNames[i], sizeof(m_Cells[i].columnName) - 1);
        m_Cells[i].columnType = kCellTypes[i];
    }
}

MasterServerInterface::~MasterServerInterface()
{
    // The host's peer is not owned and may live on, so the plugin has to leave it before being
    // deleted. The own peer goes before the query client for the same reason: it may still hold
    // that plugin.
    if (m_Host && m_Host->GetPeer())
        m_Host->GetPeer()->DetachPlugin(m_RegistrationClient);
    delete m_RegistrationClient;
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
    delete m_QueryClient;
}

void MasterServerInterface::SetNetworkHost(MasterServerNetworkHost* host)
{
    // RegisterHost attaches the plugin to the new host's peer when it is needed. The old host must
    // still exist at this call.
    if (m_Host && m_Host->GetPeer())
        m_Host->GetPeer()->DetachPlugin(m_RegistrationClient);
    m_Host = host;
}

void MasterServerInterface::NetworkLog(int level, const std::string& text)
{
    if (m_Host && m_Host->GetDebugLevel() >= level)
        LogString(text);
}

bool MasterServerInterface::ResolveMasterServer()
{
    // Also the case after a redirect, which stores the new server's address directly.
    if (m_MasterServerAddress.binaryAddress != 0)
        return true;
    addrinfo hints{};
    // IPv4 only, as the address is kept in 32 bits; the first result is used, and the call blocks
    // until the lookup ends.
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (!s_DefaultHostName.empty() && getaddrinfo(s_DefaultHostName.c_str(), nullptr, &hints, &result) == 0 && result)
    {
        m_MasterServerAddress.binaryAddress = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(result);
        return true;
    }
    if (result)
        freeaddrinfo(result);
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set "
                "the address to something accessible to you.");
    return false;
}

void MasterServerInterface::NetworkUpdateHook()
{
    if (!m_Peer)
        return;
    const int now = s_Clock();
    // Updates go over the host's peer, so this comes before the check on the query peer. The
    // comparison is strict: with a rate of 10 an update is due once the clock has moved on by 11
    // seconds.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() > 1 &&
        !m_PendingRegistration)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // Closes a query peer left without a query for more than 20 seconds. QueryHostList starts it
    // again.
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > 20)
    {
        m_Peer->Shutdown(50);
        return;
    }
    while (Packet* packet = m_Peer->Receive())
    {
        ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

// Forgets the server, the hosts and the registration. With the identifier back at -1 the next
// update adds a new row instead of changing one.
void MasterServerInterface::NetworkShutdownHook()
{
    m_Peer->Shutdown(100, 0, LOW_PRIORITY);
    m_HostList.clear();
    m_MasterServerAddress.binaryAddress = 0;
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    ResetPendingFlags();
    m_Registered = false;
    m_Identifier = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::ResetPendingFlags()
{
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_PendingHostUpdate = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Set before the pending check, so repeated calls while connecting also keep the peer from
    // being closed as idle.
    m_LastQueryTime = s_Clock();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveMasterServer())
        return;
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        // No flag is set here: the reply arrives as a packet and HandleHostList reads it.
        m_QueryClient->QueryTable(m_GameType.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
                                  m_MasterServerAddress, false);
        return;
    }
    if (!m_Peer->IsActive())
    {
        SocketDescriptor any;
        if (!m_Peer->Startup(1, 30, &any, 1))
        {
            SendEvent(Messages::kOnFailedToConnectToMasterServer, -2);
            return;
        }
    }
    // Attached before connecting, so the query client is in place when ProcessPacket repeats the
    // query.
    m_Peer->AttachPlugin(m_QueryClient);
    const std::string address = m_MasterServerAddress.ToString(false);
    if (!m_Peer->Connect(address.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500))
    {
        // A full peer is reported in the log alone; the other failure also raises an event.
        if (m_Peer->NumberOfConnections() < m_Peer->GetMaximumNumberOfPeers())
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendEvent(Messages::kOnFailedToConnectToMasterServer, -3);
        }
        else
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        return;
    }
    // Set after Connect has begun, so a failure above leaves the next call free to try again.
    // ProcessPacket repeats the query when the connection is accepted.
    m_PendingQuery = true;
}

// Callers check that the host and its peer exist. kConnecting means that nothing can be sent yet
// and that m_PendingRegistration holds back further attempts until ProcessPacket clears it.
MasterServerInterface::ConnectResult MasterServerInterface::ConnectHostPeer()
{
    if (!ResolveMasterServer())
        return kConnectFailed;
    RakPeerInterface* peer = m_Host->GetPeer();
    if (peer->IsConnected(m_MasterServerAddress))
        return kAlreadyConnected;
    const std::string address = m_MasterServerAddress.ToString(false);
    if (!peer->Connect(address.c_str(), m_MasterServerAddress.port, nullptr, 0, 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendEvent(Messages::kOnFailedToConnectToMasterServer, -5);
        return kConnectFailed;
    }
    NetworkLog(MasterServerNetworkHost::kInformational,
               FormatString("Attempting to connect to master server at %s:%d", address.c_str(), m_MasterServerAddress.port));
    m_PendingRegistration = true;
    return kConnecting;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // m_LastUpdateTime is written when a row is sent, not when connecting starts. The repeat from
    // ProcessPacket could otherwise fall within the 2 seconds and be dropped.
    if (m_PendingRegistration || s_Clock() - m_LastUpdateTime < 2)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendEvent(Messages::kOnMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendEvent(Messages::kOnMasterServerEvent, 1);
        return;
    }
    // Port 0 is taken to mean that the host's peer has not been started.
    if (!m_Host || !m_Host->GetPeer() || m_Host->GetPeer()->GetInternalID().port == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendEvent(Messages::kOnMasterServerEvent, 2);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    m_Host->GetPeer()->AttachPlugin(m_RegistrationClient);
    // A connection being made: the registration is sent again once it is accepted.
    if (ConnectHostPeer() != kAlreadyConnected)
        return;
    // The returned change flag is ignored: a registration is sent even when the cells are as
    // before.
    bool failed = false;
    BuildRegistrationCells(failed);
    if (failed)
        return;
    m_LastUpdateTime = s_Clock();
    m_RegistrationClient->UpdateRow(m_GameType.c_str(), nullptr, RUM_ADD_NEW_ROW, false, 0, m_Cells,
                                    kRegistrationCellCount, m_MasterServerAddress, false);
    NetworkLog(MasterServerNetworkHost::kFullDebug,
               FormatString("Sent host registration to master server, registering a %sNAT assisted game as\n"
                            "\"%s\", %d, %d, %s, \"%s\"",
                            m_Cells[0].cellValue.i != 0 ? "" : "non-", m_GameName.c_str(),
                            static_cast<int>(m_Cells[2].cellValue.i), static_cast<int>(m_Cells[3].cellValue.i),
                            m_Cells[4].cellValue.i != 0 ? "password protected" : "not password protected",
                            m_Comment.c_str()));
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (m_PendingRegistration)
    {
        NetworkLog(MasterServerNetworkHost::kInformational,
                   "Still waiting for a master server reponse to another host update, ignoring this update.");
        return;
    }
    if (!m_Host || !m_Host->GetPeer())
        return;
    const ConnectResult connected = ConnectHostPeer();
    // Tells ProcessPacket to resume here and not in RegisterHost, as the connection attempt sets
    // m_PendingRegistration in both cases.
    if (connected == kConnecting)
        m_PendingHostUpdate = true;
    if (connected != kAlreadyConnected)
        return;
    bool failed = false;
    // Unchanged cells send nothing and leave m_LastUpdateTime alone. The timer thus stays expired,
    // the hook compares again on its next call, and a later change goes out without a further
    // wait.
    if (!BuildRegistrationCells(failed) || failed)
        return;
    m_LastUpdateTime = s_Clock();
    // Until the server has sent an identifier there is no row to name, so a row is added;
    // afterwards the identifier selects the row to change.
    if (m_Identifier == -1)
    {
        m_RegistrationClient->UpdateRow(m_GameType.c_str(), nullptr, RUM_ADD_NEW_ROW, false, 0, m_Cells,
                                        kRegistrationCellCount, m_MasterServerAddress, false);
        NetworkLog(MasterServerNetworkHost::kInformational, "Sent new host update to master server");
    }
    else
    {
        m_RegistrationClient->UpdateRow(m_GameType.c_str(), nullptr, RUM_UPDATE_EXISTING_ROW, true,
                                        static_cast<unsigned>(m_Identifier), m_Cells, kRegistrationCellCount,
                                        m_MasterServerAddress, false);
        NetworkLog(MasterServerNetworkHost::kInformational,
                   FormatString("Sent host update to master server with identifier %d", m_Identifier));
    }
    m_Registered = true;
}

// Returns whether a cell differs from the last stored values and stores the new ones if so. failed
// is set when there is no usable address; the return is false then too, so the two results have to
// be told apart by the caller.
bool MasterServerInterface::BuildRegistrationCells(bool& failed)
{
    failed = false;
    char addresses[kMaxAddresses * kAddressSlotSize];
    if (PackRegistrationAddresses(GetLocalIPv4Addresses(), addresses) == 0)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        failed = true;
        return false;
    }
    RakPeerInterface* peer = m_Host->GetPeer();
    char password[256];
    int passwordLength = sizeof(password);
    // Only the presence of a password is published, not its text.
    peer->GetIncomingPassword(password, &passwordLength);
    // A server that is not dedicated counts as a player itself: 3 connections of at most 7 are
    // published as 4 of 8.
    const int extraPlayer = m_DedicatedServer ? 0 : 1;

    Table::Cell cells[kRegistrationCellCount];
    cells[0].Set(m_Host->GetUseNat() ? 1.0 : 0.0);
    cells[1].Set(m_GameName);
    cells[2].Set(static_cast<double>(m_Host->GetConnectionCount() + extraPlayer));
    cells[3].Set(static_cast<double>(m_Host->GetMaxConnections() + extraPlayer));
    cells[4].Set(passwordLength > 0 ? 1.0 : 0.0);
    // The whole buffer is sent; its unused part is zeroed, so equal address lists compare equal.
    cells[5].Set(addresses, sizeof(addresses));
    cells[6].Set(static_cast<double>(peer->GetInternalID().port));
    cells[7].Set(m_Comment);
    bool changed = false;
    for (int i = 0; i < kRegistrationCellCount; ++i)
        changed = changed || !SameCell(cells[i], m_Cells[i].cellValue);
    if (!changed)
        return false;
    for (int i = 0; i < kRegistrationCellCount; ++i)
        m_Cells[i].cellValue = cells[i];
    return true;
}

void MasterServerInterface::ProcessPacket(Packet* packet)
{
    if (!packet || packet->length == 0)
        return;
    const std::string from = packet->systemAddress.ToString();
    BitStream stream(packet->data, packet->length);
    stream.IgnoreBytes(1);
    const bool isServer = m_Host && m_Host->IsServer();
    switch (packet->data[0])
    {
        case ID_CONNECTION_REQUEST_ACCEPTED:
        {
            NetworkLog(MasterServerNetworkHost::kInformational, FormatString("Connected to master server at %s", from.c_str()));
            // Copied before the reset because the calls below return early while a flag of theirs
            // is set, and may set them anew.
            const bool registration = m_PendingRegistration, query = m_PendingQuery, update = m_PendingHostUpdate;
            ResetPendingFlags();
            // An update also sets the registration flag; it is resumed by SendHostUpdate alone.
            if (registration && !update)
                RegisterHost(m_GameType, m_GameName, m_Comment);
            if (query)
                QueryHostList(m_GameType);
            if (update)
                SendHostUpdate();
            break;
        }
        case ID_CONNECTION_ATTEMPT_FAILED:
            ErrorString(FormatString("Failed to connect to master server at %s", from.c_str()));
            SendEvent(Messages::kOnFailedToConnectToMasterServer, 15);
            ResetPendingFlags();
            break;
        case ID_ALREADY_CONNECTED:
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                        "abrupt disconnection.");
            SendEvent(Messages::kOnFailedToConnectToMasterServer, 16);
            m_PendingQuery = false;
            break;
        case ID_DISCONNECTION_NOTIFICATION:
            NetworkLog(MasterServerNetworkHost::kInformational, "Disconnected from master server");
            SendEvent(Messages::kOnDisconnectedFromMasterServer, 19);
            m_PendingQuery = false;
            break;
        case ID_CONNECTION_LOST:
            if (isServer)
            {
                NetworkLog(MasterServerNetworkHost::kInformational,
                           "Lost connection to master server, reconnecting and resending host info");
                // A leftover m_PendingRegistration would make SendHostUpdate return at once.
                ResetPendingFlags();
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                SendEvent(Messages::kOnDisconnectedFromMasterServer, 20);
                m_PendingQuery = false;
            }
            break;
        case ID_CONNECTION_BANNED:
            ErrorString("Temporarily banned from the master server");
            SendEvent(Messages::kOnFailedToConnectToMasterServer, 22);
            break;
        case ID_DATABASE_QUERY_REPLY:
            HandleHostList(stream);
            break;
        case ID_DATABASE_UNKNOWN_TABLE:
            ErrorString("Unkown game type");
            break;
        case ID_DATABASE_INCORRECT_PASSWORD:
            ErrorString("Incorrect master server password");
            break;
        case ID_MASTERSERVER_ID:
        {
            uint32_t identifier;
            if (!stream.Read(identifier))
                break;
            NetworkLog(MasterServerNetworkHost::kInformational,
                       FormatString("Received identifier %u from master server", identifier));
            SendEvent(Messages::kOnMasterServerEvent, 3);
            // From here on SendHostUpdate changes the row with this identifier instead of adding
            // one.
            m_Identifier = static_cast<int>(identifier);
            break;
        }
        case ID_MASTERSERVER_REDIRECT:
        {
            SystemAddress master, facilitator;
            // Both addresses are read before anything changes, so a short packet has no effect.
            if (!ReadAddress(stream, master) || !ReadAddress(stream, facilitator))
                break;
            if (m_Host)
                m_Host->SetFacilitatorAddress(facilitator);
            // Kept because the connection to close is the one to the server being left.
            const SystemAddress old = m_MasterServerAddress;
            m_MasterServerAddress = master;
            if (isServer)
            {
                // The host's peer also carries the host's other connections, so just this one is
                // closed.
                m_Host->GetPeer()->CloseConnection(old, true);
                NetworkLog(MasterServerNetworkHost::kInformational,
                           FormatString("Redirecting master server host updates to %s", master.ToString().c_str()));
                NetworkLog(MasterServerNetworkHost::kInformational,
                           FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
                SendHostUpdate();
            }
            else
            {
                NetworkLog(MasterServerNetworkHost::kInformational,
                           FormatString("Redirecting master server host list queries to %s", master.ToString().c_str()));
                NetworkLog(MasterServerNetworkHost::kInformational,
                           FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
                // The own peer serves queries alone and can be shut down whole. The flag has to be
                // cleared, or QueryHostList would return early; it then starts the peer and
                // attaches the plugin again.
                m_Peer->Shutdown(200);
                m_Peer->DetachPlugin(m_QueryClient);
                m_PendingQuery = false;
                QueryHostList(m_GameType);
            }
            break;
        }
        case ID_MASTERSERVER_MSG:
        {
            std::string text;
            if (stream.ReadString(text))
                LogString(FormatString("Message from master server: %s", text.c_str()));
            break;
        }
        default:
            ErrorString(FormatString("Unknown message from master server (%s) %d", from.c_str(), packet->data[0]));
            break;
    }
}

void MasterServerInterface::HandleHostList(BitStream& stream)
{
    NetworkLog(MasterServerNetworkHost::kInformational, "Incoming host list query response from master server.");
    Table table;
    // Cleared first: a reply that cannot be read leaves an empty list and raises no event.
    m_HostList.clear();
    // The highest column index used below is 12, so at least 13 columns are needed.
    if (!TableSerializer::DeserializeTable(&stream, &table) || table.GetColumns().size() < kHostColumnCount)
    {
        ErrorString("Received malformed data in the host list from the master server\n");
        return;
    }
    for (const Table::Row& row : table.GetRows())
    {
        const std::vector<Table::Cell>& cells = row.cells;
        // A bad row is skipped and the others are kept. An empty comment is allowed and becomes an
        // empty string.
        if (cells[kColumnGameName].isEmpty || cells[kColumnIP].isEmpty || cells[kColumnPort].isEmpty ||
            cells[kColumnGuid].isEmpty)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = static_cast<int>(cells[kColumnNat].i);
        host.gameType = m_GameType;
        host.gameName = cells[kColumnGameName].c;
        host.connectedPlayers = static_cast<int>(cells[kColumnConnectedPlayers].i);
        host.playerLimit = static_cast<int>(cells[kColumnPlayerLimit].i);
        host.passwordProtected = cells[kColumnPasswordProtected].i != 0;
        host.port = static_cast<int>(cells[kColumnPort].i);
        host.comment = cells[kColumnComment].isEmpty ? std::string() : cells[kColumnComment].c;
        const Table::Cell& guid = cells[kColumnGuid];
        // The column may hold a number or text; both end up as text.
        host.guid = table.GetColumns()[kColumnGuid].columnType == Table::NUMERIC
                        ? IntToString(static_cast<int>(guid.i))
                        : guid.c;
        const Table::Cell& ip = cells[kColumnIP];
        const size_t size = ip.c.size();
        // The cell holds equal slots of zero-padded text, as PackRegistrationAddresses writes
        // them. A host with a bad size stays in the list without addresses.
        if (size % kAddressSlotSize != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f", ip.i));
        else
            for (size_t slot = 0; slot < size / kAddressSlotSize; ++slot)
            {
                const char* text = ip.c.data() + slot * kAddressSlotSize;
                // Bounded because a slot from the network need not end in a zero byte. An empty
                // slot ends the list, as slots are filled from the front.
                const size_t length = strnlen(text, kAddressSlotSize);
                if (length == 0)
                    break;
                host.IP.emplace_back(text, length);
            }
        m_HostList.push_back(host);
    }
    // Raised for an empty list as well.
    SendEvent(Messages::kOnMasterServerEvent, 4);
}

std::vector<std::string> GetLocalIPv4Addresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        // The empty result makes BuildRegistrationCells report a failure.
        perror("Error getting interface addresses");
        return addresses;
    }
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        // An interface without an address has a null pointer here. Loopback passes and is dropped
        // by PackRegistrationAddresses.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text)))
        {
            PrintConsole("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        addresses.push_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

int PackRegistrationAddresses(const std::vector<std::string>& addresses, char out[160])
{
    // The zeros serve as terminators and as the mark for unused slots.
    memset(out, 0, MasterServerInterface::kMaxAddresses * MasterServerInterface::kAddressSlotSize);
    int count = 0;
    for (const std::string& address : addresses)
    {
        if (count == MasterServerInterface::kMaxAddresses)
            break;
        // A slot must keep room for one zero byte, hence the >=. A skipped address uses up no
        // slot: loopback followed by one other address puts that one in slot 0 and returns 1.
        if (address == "127.0.0.1" || address.size() >= MasterServerInterface::kAddressSlotSize)
            continue;
        memcpy(out + count * MasterServerInterface::kAddressSlotSize, address.data(), address.size());
        ++count;
    }
    return count;
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MasterServerInterface, "MasterServerInterface")
