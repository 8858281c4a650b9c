// The session's datagrams between machines: plain UDP, since the session
// resends everything that matters itself. A host takes the first address
// that writes to it as its peer and ignores every other.
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <string>

#include "platform/udp_socket.h"

// peer is fixed by Join, or on a host by the first datagram that arrives; until then hasPeer is
// false.
struct CZelvansUdpTransport::Impl {
    zelvans::platform::UdpSocket socket;
    zelvans::platform::UdpAddress peer;
    bool hasPeer = false;
    bool open = false;
    std::string error;
};

CZelvansUdpTransport::CZelvansUdpTransport() : impl(new Impl) {}
CZelvansUdpTransport::~CZelvansUdpTransport() {
    delete impl;
}

unsigned long CZelvansUdpTransport::Host(std::uint16_t port) {
    // Each transport opens once, with either Host or Join; a second call fails. Port 0 lets the
    // system pick a port, which Port() then reports.
    if (impl->open || !impl->socket.Open(port, impl->error)) return ZELVANS_FAIL;
    impl->open = true;
    return ZELVANS_OK;
}

unsigned long CZelvansUdpTransport::Join(const char* host, std::uint16_t port) {
    zelvans::platform::UdpAddress peer;
    // The host is resolved before the socket opens, so a failed lookup leaves no socket open; a
    // join to port 0 is refused.
    if (impl->open || port == 0 || !zelvans::platform::UdpSocket::Resolve(host, port, peer, impl->error) ||
        !impl->socket.Open(0, impl->error))
        return ZELVANS_FAIL;
    impl->open = true;
    impl->peer = peer;
    impl->hasPeer = true;
    return ZELVANS_OK;
}

const char* CZelvansUdpTransport::Error() const {
    return impl->error.c_str();
}
std::uint16_t CZelvansUdpTransport::Port() const {
    return impl->socket.LocalPort();
}

// A host that has heard nothing yet has no peer, so its sends are silently dropped. The time
// argument is unused.
void CZelvansUdpTransport::Send(const void* data, std::size_t size, double) {
    if (impl->hasPeer) impl->socket.SendTo(impl->peer, data, size);
}

std::size_t CZelvansUdpTransport::Receive(void* buffer, std::size_t capacity, double) {
    // Reads until a datagram from the peer arrives or none is waiting; datagrams from any other
    // address are discarded, but they still overwrite the buffer.
    for (;;) {
        zelvans::platform::UdpAddress from;
        const std::size_t size = impl->socket.ReceiveFrom(buffer, capacity, from);
        if (size == 0) return 0;
        if (!impl->hasPeer) {
            impl->peer = from;
            impl->hasPeer = true;
        }
        if (from == impl->peer) return size;
    }
}
