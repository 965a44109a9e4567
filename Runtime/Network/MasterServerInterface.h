#pragma once
// The client of a master server: hosts register under a game type, players fetch the hosts of a game
// type. Queries go over the client's own peer; registration over the peer of the hosting connection,
// which its owner hands in (there is no network manager in the player, so nothing starts either).

#include "External/raknet/LightweightDatabase.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <string>
#include <vector>

// What the master-server client needs of the game's hosting connection.
class MasterServerNetworkHost
{
public:
    // Debug levels of its log: 1 informational, 2 full.
    enum { kInformational = 1, kFullDebug = 2 };

    virtual ~MasterServerNetworkHost() = default;
    virtual RakNet::RakPeerInterface* GetPeer() = 0;
    virtual bool GetUseNat() = 0;
    virtual int GetConnectionCount() = 0;
    virtual int GetMaxConnections() = 0;
    virtual bool IsServer() = 0;
    virtual int GetDebugLevel() = 0;
    virtual void SetFacilitatorAddress(const RakNet::SystemAddress& address) = 0;
};

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::MasterServerInterface;
    static constexpr int kDefaultPort = 23466;
    static constexpr int kRegistrationCellCount = 8;
    static constexpr int kMaxAddresses = 10;
    static constexpr int kAddressSlotSize = 16;

    explicit MasterServerInterface(MemoryLabel label);
    ~MasterServerInterface() override;

    int GetClassID() const override { return kClassID; }

    // The per-frame update and the reset at quit.
    void NetworkUpdateHook() override;
    void NetworkShutdownHook() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void SendHostUpdate();
    // Handles one packet from the master server, whichever peer received it.
    void ProcessPacket(RakNet::Packet* packet);

    // The host must outlive its use here or be replaced first.
    void SetNetworkHost(MasterServerNetworkHost* host);
    // The default master server, resolved on first use; empty by default.
    static void SetDefaultMasterServerHostName(const std::string& name);
    void SetMasterServerAddress(const RakNet::SystemAddress& address) { m_MasterServerAddress = address; }
    const RakNet::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool IsDedicatedServer() const { return m_DedicatedServer; }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    int GetIdentifier() const { return m_Identifier; }
    bool IsRegistered() const { return m_Registered; }
    RakNet::RakPeerInterface* GetPeer() const { return m_Peer; }

    // The clock in seconds (the platform's time by default).
    typedef int (*Clock)();
    static void SetClock(Clock clock);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GlobalGameManager::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    enum ConnectResult { kAlreadyConnected, kConnecting, kConnectFailed };

    bool ResolveMasterServer();
    ConnectResult ConnectHostPeer();
    // True when a cell changed (the cells are rebuilt); false when all are as last sent or on failure.
    bool BuildRegistrationCells(bool& failed);
    void SendRow();
    void HandleHostList(RakNet::BitStream& stream);
    void ResetPendingFlags();
    void NetworkLog(int level, const std::string& text);

    RakNet::RakPeerInterface* m_Peer = nullptr;
    RakNet::LightweightDatabaseClient* m_QueryClient = nullptr;
    RakNet::LightweightDatabaseClient* m_RegistrationClient = nullptr;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    bool m_PendingHostUpdate = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_Identifier = -1;
    bool m_Registered = false;
    int m_LastUpdateTime = 0;
    RakNet::SystemAddress m_MasterServerAddress;
    int m_UpdateRate = 10;
    RakNet::DatabaseCellUpdate m_Cells[kRegistrationCellCount];
    bool m_DedicatedServer = false;
    int m_LastQueryTime = 0;
    MasterServerNetworkHost* m_Host = nullptr;
};

// The host's IPv4 addresses from the interface list, in order (an empty list when it cannot be read).
std::vector<std::string> GetLocalIPv4Addresses();
// Packs up to ten addresses other than "127.0.0.1" into 16-byte NUL-padded slots; answers the count.
int PackRegistrationAddresses(const std::vector<std::string>& addresses, char out[160]);
