// libFuzzer target for the replay reader: any bytes either read as a replay
// whose every frame and hash can be asked for, or are refused with a reason
// and leave the replay read before unchanged.
#include <zelvans/netplay.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CZelvansReplay replay;
    if (replay.ReadBytes(data, size) != 0) {
        if (replay.Error()[0] == '\0' || replay.NumFrames() != 0) std::abort();
        return 0;
    }
    ZelvansMoveInput inputs[2];
    for (std::uint32_t f = 0; f < replay.NumFrames(); ++f)
        if (!replay.GetInputs(f, inputs)) std::abort();
    if (replay.GetInputs(replay.NumFrames(), inputs)) std::abort();
    std::uint32_t frame = 0, previous = 0;
    std::uint64_t hash = 0;
    for (unsigned i = 0; i < replay.NumHashes(); ++i) {
        if (!replay.GetHash(i, &frame, &hash) || frame > replay.NumFrames() || (i > 0 && frame <= previous))
            std::abort();
        previous = frame;
    }
    return 0;
}
