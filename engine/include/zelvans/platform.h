/// @file
/// The platform layer: the few operating-system services the engine uses
/// (clocks, keyboard and cursor, debugger output, message box), behind one
/// interface so that the engine stays portable and tests can replace them.
///
/// The engine calls zelvans::platform::Current() for every service. A test or a
/// host installs its own implementation with SetCurrent() and restores the
/// built-in one with SetCurrent(nullptr).
#pragma once

#include <cstdint>

#include <zelvans/export.h>

namespace zelvans::platform {

/// The services the engine asks of the operating system; derive from it to
/// replace them (a fixed-step clock for replays, keys from a test).
class ZELVANS_API Platform {
public:
    /// Nothing to free.
    virtual ~Platform();

    /// High-resolution counter: false when there is none. Ticks per second.
    virtual bool CounterFrequency(std::int64_t* ticksPerSecond) = 0;
    /// The high-resolution counter's reading, in ticks.
    virtual std::int64_t CounterNow() = 0;
    /// Milliseconds since an arbitrary moment, wrapping at 2^32.
    virtual std::uint32_t MillisecondClock() = 0;
    /// Milliseconds since the system started, wrapping at 2^32.
    virtual std::uint32_t TickCount() = 0;
    /// 256 entries indexed by virtual-key code; the high bit (0x80) means down.
    virtual void KeyboardState(std::uint8_t keys[256]) = 0;
    /// The cursor in screen pixels.
    virtual void CursorPosition(int* x, int* y) = 0;
    /// Moves the cursor to screen pixel (x, y).
    virtual void SetCursorPosition(int x, int y) = 0;
    /// Writes text to the debugger's output (or standard error).
    virtual void DebugOutput(const char* text) = 0;
    /// Blocks until the user dismisses it where there is a user interface.
    virtual void MessageBox(const char* text, const char* caption) = 0;
};

/// The implementation in use; never null.
ZELVANS_API Platform& Current();
/// Installs p (not owned); nullptr restores the built-in implementation.
ZELVANS_API void SetCurrent(Platform* p);

/// Input for the built-in implementation on systems where the engine cannot
/// read the keyboard and cursor itself: the host forwards its window events.
ZELVANS_API void SetHostKey(std::uint8_t virtualKey, bool down);
/// The cursor position the built-in implementation reports, screen pixels.
ZELVANS_API void SetHostCursor(int x, int y);

/// Virtual-key codes the engine reads (the Windows values).
constexpr std::uint8_t kKeyShift = 0x10;
constexpr std::uint8_t kKeyControl = 0x11;  ///< Ctrl
constexpr std::uint8_t kKeyLeft = 0x25;     ///< arrow left
constexpr std::uint8_t kKeyUp = 0x26;       ///< arrow up
constexpr std::uint8_t kKeyRight = 0x27;    ///< arrow right
constexpr std::uint8_t kKeyDown = 0x28;     ///< arrow down

}  // namespace zelvans::platform
