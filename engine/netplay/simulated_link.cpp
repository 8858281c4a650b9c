// A link between two transports in one process with seeded delay, jitter,
// loss, duplicates and reordering: sessions are tested against the network's
// faults without a network, and the same seed gives the same faults.
#include <zelvans/netplay.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using Datagram = std::vector<std::uint8_t>;
// Ordered by arrival time, then by sending order.
using Queue = std::map<std::pair<double, std::uint64_t>, Datagram>;

// One end of the link, handed out by Side(); it only forwards to the shared Impl with its own side
// index, which picks the queue each call uses.
class LinkEnd : public IZelvansTransport {
public:
    LinkEnd(CZelvansSimulatedLink::Impl& link, unsigned side) : link_(link), side_(side) {}
    void Send(const void* data, std::size_t size, double nowMs) override;
    std::size_t Receive(void* buffer, std::size_t capacity, double nowMs) override;

private:
    CZelvansSimulatedLink::Impl& link_;
    unsigned side_;
};

}  // namespace

// Holds both directions of the link, one generator shared by both ends, and the counters; a
// datagram sent from side s is queued in toSide[1 - s] and read back by side 1 - s.
struct CZelvansSimulatedLink::Impl {
    ZelvansLinkSettings settings;
    std::uint64_t rng;
    Queue toSide[2];
    // Each end keeps a reference to this Impl, so the Impl must stay at one address and never be
    // copied or moved, or the ends would point at the old one.
    LinkEnd ends[2] = {LinkEnd(*this, 0), LinkEnd(*this, 1)};
    // sequence grows with every queued copy; it keeps the map keys unique and makes datagrams due
    // at the same time leave in sending order.
    std::uint64_t sequence = 0, sent = 0, dropped = 0;
    bool cut = false;

    // The +1 keeps the starting state from being zero when the seed is 0 (0 * k + 1 = 1).
    explicit Impl(const ZelvansLinkSettings& s) : settings(s), rng(s.seed * 0x9E3779B97F4A7C15ull + 1) {}

    // splitmix64 mapped to [0, 1): the same on every machine.
    double Uniform() {
        std::uint64_t z = (rng += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits of z, divided by 2^53, fill a double exactly, so the result is below 1.
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }

    void Post(unsigned to, const Datagram& d, double nowMs) {
        // Example: delayMs 20, jitterMs 10 and a draw of 0.5 give at = nowMs + 25; adding
        // reorderMs lets a datagram sent later overtake this one.
        double at = nowMs + settings.delayMs + settings.jitterMs * Uniform();
        if (Uniform() < settings.reorder) at += settings.reorderMs;
        toSide[to].emplace(std::make_pair(at, sequence++), d);
    }

    void Send(unsigned from, const void* data, std::size_t size, double nowMs) {
        ++sent;
        // The number and order of draws per send fix which faults a seed produces; a cut link
        // draws nothing. Changing this sequence changes the faults replayed for the same seed.
        if (cut || Uniform() < settings.loss) {
            ++dropped;
            return;
        }
        const auto* p = static_cast<const std::uint8_t*>(data);
        const Datagram d(p, p + size);
        Post(1 - from, d, nowMs);
        // The duplicate gets its own delay and reorder draws, so the two copies can arrive apart
        // or swap places.
        if (Uniform() < settings.duplicate) Post(1 - from, d, nowMs);
    }

    std::size_t Receive(unsigned side, void* buffer, std::size_t capacity, double nowMs) {
        Queue& q = toSide[side];
        // Hands over at most one datagram per call, the earliest one already due.
        while (!q.empty() && q.begin()->first.first <= nowMs) {
            const Datagram d = std::move(q.begin()->second);
            q.erase(q.begin());
            // Datagrams that do not fit, or are empty (a 0 return would read as "nothing
            // waiting"), are dropped rather than kept; after Cut, every due datagram is thrown
            // away.
            if (cut || d.size() > capacity || d.empty()) continue;
            std::copy(d.begin(), d.end(), static_cast<std::uint8_t*>(buffer));
            return d.size();
        }
        return 0;
    }
};

void LinkEnd::Send(const void* data, std::size_t size, double nowMs) {
    link_.Send(side_, data, size, nowMs);
}
std::size_t LinkEnd::Receive(void* buffer, std::size_t capacity, double nowMs) {
    return link_.Receive(side_, buffer, capacity, nowMs);
}

CZelvansSimulatedLink::CZelvansSimulatedLink(const ZelvansLinkSettings& settings)
    : impl(new Impl(settings)) {}
CZelvansSimulatedLink::~CZelvansSimulatedLink() {
    delete impl;
}
IZelvansTransport* CZelvansSimulatedLink::Side(unsigned side) {
    // Only sides 0 and 1 exist; any other index gives nullptr.
    return side < 2 ? &impl->ends[side] : nullptr;
}
// Nothing here clears the cut. From now on sends count as dropped, and datagrams still queued are
// discarded as they come due.
void CZelvansSimulatedLink::Cut() {
    impl->cut = true;
}
// Counts every Send call, dropped ones included; a duplicate copy does not add to it.
std::uint64_t CZelvansSimulatedLink::Sent() const {
    return impl->sent;
}
std::uint64_t CZelvansSimulatedLink::Dropped() const {
    return impl->dropped;
}
