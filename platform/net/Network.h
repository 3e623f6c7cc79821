#pragma once
// The network library the session's transport calls: whole messages, in order, over one
// reliable channel per connection (ENet beneath), and a UDP broadcast that finds hosted games
// on the local network. Every call returns 1 on success unless said otherwise; all calls of one
// handle come from one thread (the transport's worker).
#include <cstdint>

constexpr uint32_t NET_OK = 1;
constexpr uint32_t NET_LOST = 800;        // the connection is gone
constexpr uint32_t NET_SEND_FAILED = 999; // the connection cannot take the message any more
constexpr uint32_t NET_NOTHING = 0;       // no message now, no client waiting
constexpr uint32_t NET_INIT_FAILED = 200;
constexpr uint32_t NET_MAX_MESSAGE = 1056;
constexpr uint32_t NET_INFO_SIZE = 100;
constexpr uint32_t NET_INFO_BLOCK = 120;
constexpr uint32_t NET_MAX_PEERS = 8;
constexpr uint16_t NET_GAME_PORT = 18576;
constexpr uint16_t NET_SEARCH_PORT = 18579;

// A connection record: the library's part (an id into the handle's peers) and the five fields
// the transport keeps per connection.
struct Network_Connect {
    uint32_t library[4] = {};
    uint32_t peerAddress = 0; // not 0 while a peer is connected to this record
    uint32_t packetNumber = 0;
    uint32_t state = 1;
    uint32_t transferOffset = 0;
    uint32_t transferCredit = 0;
};

struct NetworkHandle;

uint32_t Network_Initialize();
uint32_t Network_InitializeCom(uint32_t a, uint32_t b, uint32_t c, NetworkHandle** handle);
// Hosts a game on `gamePort` and answers searches on `searchPort` (while listening) with the
// published info and the game port.
uint32_t Network_StartGame(NetworkHandle* handle, const uint8_t* info, uint32_t size, uint32_t gamePort,
                           uint32_t searchPort);
uint32_t Network_UpdateInfoBlock(NetworkHandle* handle, const uint8_t* info, uint32_t size);
uint32_t Network_StartRequestListening(NetworkHandle* handle);
uint32_t Network_StopRequestListening(NetworkHandle* handle);
// Where searches are broadcast: a comma-separated list of IPv4 broadcast addresses; empty
// means the broadcast address of every IPv4 interface.
void Network_SetSearchTargets(NetworkHandle* handle, const char* targets);
// Broadcasts a search and collects the answers (about a quarter second) as info blocks of
// NET_INFO_BLOCK bytes in the buffer; the host's port is the u16 at offset 10 and its
// address the u32 at offset 12.
uint32_t Network_SearchForLanGames(NetworkHandle* handle, uint8_t* buffer, uint32_t size, int32_t* count,
                                   uint32_t searchPort);
uint32_t Network_GetInfoBlock(NetworkHandle* handle, int32_t index, uint8_t** block);
uint32_t Network_InitConnect(NetworkHandle* handle, Network_Connect* connect);
// Connects to a host (address with the first number in the lowest byte) and waits for it.
uint32_t Network_JoinServer(NetworkHandle* handle, Network_Connect* connect, uint32_t address, uint32_t port);
uint32_t Network_CheckForNewClients(NetworkHandle* handle, Network_Connect* connect, uint32_t* address);
uint32_t Network_ConnectSettings(NetworkHandle* handle, Network_Connect* connect, uint32_t a, uint32_t b,
                                 uint32_t c);
uint32_t Network_SendMessage(NetworkHandle* handle, const void* data, uint32_t length,
                             Network_Connect* connect, uint32_t* sent);
uint32_t Network_ReceiveMessage(NetworkHandle* handle, void* buffer, uint32_t size, Network_Connect* connect,
                                uint32_t* length);
uint32_t Network_CloseConnect(NetworkHandle* handle, Network_Connect* connect);
// This machine's IPv4 address (first number in the lowest byte): the first interface that is
// not a loopback one, else 127.0.0.1.
uint32_t Network_GetIPAddress(NetworkHandle* handle);
uint32_t Network_ShutdownCom(NetworkHandle* handle);
uint32_t Network_Shutdown();
