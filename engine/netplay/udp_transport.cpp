// The session's datagrams between machines, over ENet: one peer, one channel,
// unsequenced and unreliable, since the session resends what matters itself.
#include <enet/enet.h>
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxQueued = 256;

}  // namespace

struct CZelvansUdpTransport::Impl {
    bool started = false;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    std::string error;
    std::deque<std::vector<std::uint8_t>> received;

    ~Impl() {
        if (peer != nullptr && connected) enet_peer_disconnect_now(peer, 0);
        if (host != nullptr) enet_host_destroy(host);
        if (started) enet_deinitialize();
    }

    bool Begin(const ENetAddress* address) {
        if (host != nullptr) {
            error = "already open";
            return false;
        }
        if (!started && enet_initialize() != 0) {
            error = "the network cannot be started";
            return false;
        }
        started = true;
        host = enet_host_create(address, 1, 1, 0, 0);
        if (host == nullptr) {
            error = address ? "cannot listen on port " + std::to_string(address->port) + " (in use?)"
                            : "cannot open a UDP socket";
            return false;
        }
        return true;
    }

    // Takes every waiting ENet event; datagrams queue up for Receive.
    void Pump() {
        if (host == nullptr) return;
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    peer = event.peer;
                    connected = true;
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    if (event.peer == peer) connected = false;
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    if (received.size() < kMaxQueued)
                        received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    break;
                default:
                    break;
            }
        }
    }
};

CZelvansUdpTransport::CZelvansUdpTransport() : impl(new Impl) {}
CZelvansUdpTransport::~CZelvansUdpTransport() { delete impl; }

unsigned long CZelvansUdpTransport::Host(std::uint16_t port) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    return impl->Begin(&address) ? ZELVANS_OK : ZELVANS_FAIL;
}

unsigned long CZelvansUdpTransport::Join(const char* hostName, std::uint16_t port) {
    ENetAddress address{};
    if (hostName == nullptr || !impl->Begin(nullptr)) return ZELVANS_FAIL;
    if (enet_address_set_host(&address, hostName) != 0) {
        impl->error = std::string("cannot find the host ") + hostName;
        return ZELVANS_FAIL;
    }
    address.port = port;
    impl->peer = enet_host_connect(impl->host, &address, 1, 0);
    if (impl->peer == nullptr) {
        impl->error = "cannot start a connection";
        return ZELVANS_FAIL;
    }
    return ZELVANS_OK;
}

const char* CZelvansUdpTransport::Error() const { return impl->error.c_str(); }
bool CZelvansUdpTransport::Connected() const { return impl->connected; }

void CZelvansUdpTransport::Send(const void* data, std::size_t size, double) {
    impl->Pump();
    if (!impl->connected || impl->peer == nullptr) return;
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet != nullptr && enet_peer_send(impl->peer, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(impl->host);
}

std::size_t CZelvansUdpTransport::Receive(void* buffer, std::size_t capacity, double) {
    impl->Pump();
    while (!impl->received.empty()) {
        const std::vector<std::uint8_t> d = std::move(impl->received.front());
        impl->received.pop_front();
        if (d.empty() || d.size() > capacity) continue;
        std::memcpy(buffer, d.data(), d.size());
        return d.size();
    }
    return 0;
}
