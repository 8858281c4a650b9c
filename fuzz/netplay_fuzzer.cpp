// libFuzzer target for the netplay session's packet reader: two sessions play
// over a simulated link, and every datagram that reaches the first one is
// passed, dropped, cut short, has a byte changed, or is followed by raw bytes
// of the input, as the input decides. The first session must never crash,
// read out of bounds or leave its states, whatever arrives.
#include <zelvans/netplay.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tests/engine/netplay/netplay_fixture.h"

namespace {

// The input, read one byte at a time; zeros once it runs out.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size, next = 0;
    std::uint8_t Take() { return next < size ? data[next++] : 0; }
};

class Mangler : public IZelvansTransport {
public:
    Mangler(IZelvansTransport& inner, Bytes& bytes) : inner_(inner), bytes_(bytes) {}
    void Send(const void* data, std::size_t size, double nowMs) override { inner_.Send(data, size, nowMs); }
    std::size_t Receive(void* buffer, std::size_t capacity, double nowMs) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        if (!pending_.empty()) {
            const std::size_t n = pending_.size() < capacity ? pending_.size() : capacity;
            std::copy(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n), out);
            pending_.clear();
            return n;
        }
        std::size_t size = inner_.Receive(buffer, capacity, nowMs);
        if (size == 0) return 0;
        const std::uint8_t op = bytes_.Take();
        switch (op % 8) {
            case 0:
                return Receive(buffer, capacity, nowMs);  // dropped
            case 1:
                out[bytes_.Take() % size] ^= bytes_.Take();
                break;
            case 2:
                size = bytes_.Take() % size;
                if (size == 0) return Receive(buffer, capacity, nowMs);
                break;
            case 3: {
                // Raw bytes of the input follow as a datagram of their own.
                const std::size_t n = bytes_.Take() % 64 + 1;
                for (std::size_t i = 0; i < n; ++i) pending_.push_back(bytes_.Take());
                break;
            }
            default:
                break;
        }
        return size;
    }

private:
    IZelvansTransport& inner_;
    Bytes& bytes_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes{data, size};
    nettest::Side sides[2];
    CZelvansSimulatedLink link(ZelvansLinkSettings{20, 10, 0.02, 0.01, 0.01, 30, 7});
    Mangler mangled(*link.Side(0), bytes);
    CZelvansNetplay sessions[2];
    IZelvansTransport* transports[2] = {&mangled, link.Side(1)};
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansNetplaySettings s;
        s.localPlayer = static_cast<std::uint8_t>(p);
        if (sessions[p].Start(&sides[p].match, transports[p], s, 0) != 0) std::abort();
    }
    nettest::Controller controllers[2] = {nettest::Controller(1), nettest::Controller(2)};
    double now = 0;
    for (int tick = 0; tick < 150; ++tick) {
        now += nettest::kTickMs;
        for (unsigned p = 0; p < 2; ++p) {
            const std::uint8_t state = sessions[p].Advance(controllers[p].Input(), now);
            if (state > NETPLAY_DESYNC) std::abort();
        }
        if (sessions[0].ConfirmedFrame() > sessions[0].Frame()) std::abort();
    }
    return 0;
}
