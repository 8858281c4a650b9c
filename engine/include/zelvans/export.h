/// @file
/// One export macro for the Zelvans library.
///
/// ZELVANS_API marks exported classes and functions; ZELVANS_CALL is the calling
/// convention of the C entry points (stdcall on 32-bit Windows, the default
/// elsewhere). A translation unit must say whether it sees the shared or the
/// static library: the build defines ZELVANS_SHARED or ZELVANS_STATIC, and
/// ZELVANS_BUILDING while compiling the library itself.
#pragma once

#if defined(ZELVANS_SHARED) && defined(ZELVANS_STATIC)
#error "Define only one of ZELVANS_SHARED and ZELVANS_STATIC"
#endif
#if !defined(ZELVANS_SHARED) && !defined(ZELVANS_STATIC)
#error "Define ZELVANS_SHARED (shared library) or ZELVANS_STATIC (static library)"
#endif

/// @def ZELVANS_API
/// Marks what the library exports (empty for the static library).
#if defined(ZELVANS_STATIC)
#define ZELVANS_API
#elif defined(_WIN32)
#if defined(ZELVANS_BUILDING)
#define ZELVANS_API __declspec(dllexport)
#else
#define ZELVANS_API __declspec(dllimport)
#endif
#else
#define ZELVANS_API __attribute__((visibility("default")))
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define ZELVANS_CALL __stdcall
#else
/// Calling convention of the C entry points (stdcall on 32-bit Windows).
#define ZELVANS_CALL
#endif
