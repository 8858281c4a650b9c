# Warning and sanitizer settings shared by every target of the project.
add_library(zelvans_compile_options INTERFACE)
if(MSVC)
  target_compile_options(zelvans_compile_options INTERFACE /W4)
  if(ZELVANS_WERROR)
    target_compile_options(zelvans_compile_options INTERFACE /WX)
  endif()
else()
  # clang spells gcc's -Wshadow=local differently (it builds the fuzzers).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_zelvans_shadow -Wshadow-uncaptured-local)
  else()
    set(_zelvans_shadow -Wshadow=local)
  endif()
  target_compile_options(zelvans_compile_options INTERFACE
    -Wall -Wextra ${_zelvans_shadow} -Wnon-virtual-dtor -Wno-unused-parameter)
  # GCC fuses a product and a sum into one multiply-add wherever the target
  # has the instruction (clang within one expression): poses, hit boxes and
  # skinned vertices would then differ in the last bit from machine to
  # machine. Every float operation rounds on its own.
  target_compile_options(zelvans_compile_options INTERFACE -ffp-contract=off)
  if(ZELVANS_WERROR)
    # GCC's optimiser-driven string and bounds diagnostics change with the
    # optimisation level and report bounded copies; keep them visible, not fatal.
    # (clang has no such warnings and rejects their names).
    target_compile_options(zelvans_compile_options INTERFACE -Werror)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(zelvans_compile_options INTERFACE
        -Wno-error=stringop-truncation -Wno-error=stringop-overflow -Wno-error=array-bounds
        -Wno-error=maybe-uninitialized -Wno-error=format-truncation
        -Wno-error=free-nonheap-object)
    endif()
  endif()
endif()

# The portable posing paths alone, so that they can be tested on a processor
# that has the vector ones.
option(ZELVANS_NO_SIMD "Build only the portable posing code" OFF)
if(ZELVANS_NO_SIMD)
  target_compile_definitions(zelvans_compile_options INTERFACE ZELVANS_NO_SIMD)
endif()

if(ZELVANS_SANITIZE)
  set(_zelvans_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_zelvans_san})
  add_link_options(-fsanitize=address,undefined)
endif()
