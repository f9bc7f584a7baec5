# Cross build for 64-bit ARM (Debian's arm64) on an x86-64 Debian machine, as
# scripts/build --arch arm64 runs it. The compilers are Debian's cross GCC
# (crossbuild-essential-arm64); the libraries are the arm64 twins of the build
# dependencies, installed side by side with the amd64 ones (multiarch), so they
# live in the usual folders under /usr/lib/aarch64-linux-gnu and need no
# sysroot. juceaide, a tool of the build itself, stays an x86-64 program: JUCE
# configures it for the build machine on its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Programs come from the build machine; headers and libraries from the arm64 ones.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Debian's liblo-dev cannot be installed for arm64 beside the amd64 one (it is
# not Multi-Arch: same): scripts/setup unpacks its arm64 files into a folder of
# the build, whose pkg-config file then points into that folder.
if(GLINTCRAFT_ARM64_DEV_ROOT)
    set(ENV{PKG_CONFIG_PATH} "${GLINTCRAFT_ARM64_DEV_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig")
endif()
# That folder serves the link alone: on a board, and under qemu here, the
# installed liblo7 is found as every other library is, and no path of the
# build may end up in a shipped program's RUNPATH.
set(CMAKE_SKIP_BUILD_RPATH ON)

# What the build runs of its own making (JUCE's LV2 manifest generator, the
# icon drawer) runs under qemu's user-mode emulator, called by name since the
# machine may have no binfmt registration. Its arm64 libraries are the
# multiarch ones, which the arm64 loader finds from the root folder.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
