// Internal: a non-blocking IPv4 UDP socket, the one network service the
// engine needs (the netplay transport). Berkeley sockets on POSIX systems,
// Winsock on Windows; the two differ only in these few calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvans::platform {

struct UdpAddress {
    std::uint32_t ip = 0;    // IPv4, network byte order
    std::uint16_t port = 0;  // host byte order
    bool operator==(const UdpAddress& o) const { return ip == o.ip && port == o.port; }
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to `port` on every local address (0: one the system picks).
    bool Open(std::uint16_t port, std::string& error);
    std::uint16_t LocalPort() const;
    bool SendTo(const UdpAddress& to, const void* data, std::size_t size);
    // The next datagram's size (0: none waiting), at most `capacity` bytes.
    std::size_t ReceiveFrom(void* buffer, std::size_t capacity, UdpAddress& from);

    // A host name or dotted address to an IPv4 address.
    static bool Resolve(const char* host, std::uint16_t port, UdpAddress& out, std::string& error);

private:
    std::intptr_t handle_ = -1;
    bool started_ = false;  // Winsock started by this socket
};

}  // namespace zelvans::platform
