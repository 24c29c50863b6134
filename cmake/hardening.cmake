# SPDX-License-Identifier: GPL-2.0-or-later
# The hardening Debian's own packages are built with (dpkg-buildflags'
# defaults): fortified libc calls, the strong stack protector, a read-only
# relocation table bound at start-up, and a position-independent program.
# The optimisation stays the build type's (-O3 in a release build: the
# drill's drawing runs at less than half the speed at Debian's -O2, and
# fortification needs only some optimisation). For the native builds that
# ship or are measured; the sanitizer and fuzz builds instrument the same
# calls their own way and keep their flags.
if(EMSCRIPTEN OR GEODRILL_SANITIZE OR GEODRILL_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# -fPIE on every C++ object, the static libraries' too, rather than the -fPIC
# CMake gives those, under which any function may be interposed and is not inlined.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-fPIE;-fstack-protector-strong;-Wformat;-Werror=format-security>")
# Fortify needs the optimiser; a build without it would only be warned.
add_compile_definitions("$<$<AND:$<COMPILE_LANGUAGE:CXX>,${optimised}>:_FORTIFY_SOURCE=2>")
# C++ only, as above: the benchmarks' bare C programs stay the plain yardsticks.
add_link_options("$<$<LINK_LANGUAGE:CXX>:-Wl,-z,relro;-Wl,-z,now>"
                 "$<$<AND:$<LINK_LANGUAGE:CXX>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")
