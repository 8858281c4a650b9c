// The UDP socket on both systems; the differences sit in the few lines under
// _WIN32 (Winsock start-up, closing, non-blocking mode, the would-block code).
#include "platform/udp_socket.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace zelvans::platform {
namespace {

#if defined(_WIN32)
using Native = SOCKET;
// handle_ stores the socket as intptr_t with -1 meaning "none"; INVALID_SOCKET converts to -1, so
// both systems share that test.
constexpr Native kNoSocket = INVALID_SOCKET;
void CloseNative(Native s) {
    closesocket(s);
}
// A nonzero value with FIONBIO switches the socket to non-blocking mode.
bool MakeNonBlocking(Native s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}
#else
using Native = int;
constexpr Native kNoSocket = -1;
void CloseNative(Native s) {
    close(s);
}
bool MakeNonBlocking(Native s) {
    // Reads the current flags and adds O_NONBLOCK, so the other flags stay as they were.
    const int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

Native NativeOf(std::intptr_t handle) {
    return static_cast<Native>(handle);
}

// The stored ip is already in network byte order and is copied unchanged; only the port needs
// htons.
sockaddr_in SocketAddress(const UdpAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = a.ip;
    s.sin_port = htons(a.port);
    return s;
}

// Winsock counts its start-ups, so every successful StartNetwork must be matched by one
// StopNetwork.
bool StartNetwork() {
#if defined(_WIN32)
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
#else
    return true;
#endif
}

void StopNetwork() {
#if defined(_WIN32)
    WSACleanup();
#endif
}

}  // namespace

// The socket is closed before Winsock is stopped, because closesocket needs Winsock running.
UdpSocket::~UdpSocket() {
    if (handle_ != -1) CloseNative(NativeOf(handle_));
    if (started_) StopNetwork();
}

bool UdpSocket::Open(std::uint16_t port, std::string& error) {
    if (handle_ != -1) {
        error = "the socket is already open";
        return false;
    }
    // started_ makes each socket start Winsock at most once, even when Open is retried after a
    // failure; the destructor makes the matching stop.
    if (!started_ && !StartNetwork()) {
        error = "the network cannot be started";
        return false;
    }
    // Set before any later step can fail, so the destructor still balances the start-up if socket
    // or bind fails.
    started_ = true;
    const Native s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == kNoSocket) {
        error = "cannot open a UDP socket";
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    // On any failure the new socket is closed and handle_ stays -1, so Open can be called again.
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        CloseNative(s);
        error = "cannot use UDP port " + std::to_string(port) + " (in use?)";
        return false;
    }
    if (!MakeNonBlocking(s)) {
        CloseNative(s);
        error = "cannot make the socket non-blocking";
        return false;
    }
    // The handle is stored only after bind and non-blocking mode have both succeeded.
    handle_ = static_cast<std::intptr_t>(s);
    return true;
}

std::uint16_t UdpSocket::LocalPort() const {
    // Returns 0 when the socket is closed or the query fails. After Open(0) it gives the port the
    // system chose.
    if (handle_ == -1) return 0;
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (getsockname(NativeOf(handle_), reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    return ntohs(local.sin_port);
}

bool UdpSocket::SendTo(const UdpAddress& to, const void* data, std::size_t size) {
    if (handle_ == -1) return false;
    const sockaddr_in s = SocketAddress(to);
    // Sends in one call; a short send or an error returns false.
    const auto sent = sendto(NativeOf(handle_), static_cast<const char*>(data), static_cast<int>(size), 0,
                             reinterpret_cast<const sockaddr*>(&s), sizeof s);
    return sent >= 0 && static_cast<std::size_t>(sent) == size;
}

std::size_t UdpSocket::ReceiveFrom(void* buffer, std::size_t capacity, UdpAddress& from) {
    // A zero capacity returns 0 without reading, so nothing waiting is consumed.
    if (handle_ == -1 || capacity == 0) return 0;
    // A datagram larger than the buffer, or an error (such as the other side's
    // port being closed, which Windows reports here), is skipped.
    for (int attempt = 0; attempt < 64; ++attempt) {
        sockaddr_in s{};
        socklen_t size = sizeof s;
        const auto got = recvfrom(NativeOf(handle_), static_cast<char*>(buffer), static_cast<int>(capacity),
                                  0, reinterpret_cast<sockaddr*>(&s), &size);
        // A read counts only with a positive length no larger than the buffer. Each call makes at
        // most 64 reads, so a stream of bad datagrams cannot keep the caller here.
        if (got > 0 && static_cast<std::size_t>(got) <= capacity) {
            from.ip = s.sin_addr.s_addr;
            from.port = ntohs(s.sin_port);
            return static_cast<std::size_t>(got);
        }
#if defined(_WIN32)
        const int code = WSAGetLastError();
        // Would-block means the queue is empty, which is reported as 0.
        if (got < 0 && code == WSAEWOULDBLOCK) return 0;
#else
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
#endif
        // A zero-length datagram also ends the call with 0, which cannot be told apart from "none
        // waiting".
        if (got == 0) return 0;
    }
    return 0;
}

bool UdpSocket::Resolve(const char* host, std::uint16_t port, UdpAddress& out, std::string& error) {
    // A null or empty host is refused before Winsock is started.
    if (host == nullptr || *host == '\0') {
        error = "no host given";
        return false;
    }
    // Starts Winsock only for the lookup and stops it again on every path below, so the start-ups
    // stay balanced.
    if (!StartNetwork()) {
        error = "the network cannot be started";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // The hints limit the lookup to IPv4 datagram addresses, and only the first result is used.
    const bool ok = getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr;
    if (ok) {
        out.ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        // The port is not looked up; the caller's port is stored as given, in host byte order.
        out.port = port;
        freeaddrinfo(found);
    }
    StopNetwork();
    if (!ok) error = std::string("cannot find the host ") + host;
    return ok;
}

}  // namespace zelvans::platform
