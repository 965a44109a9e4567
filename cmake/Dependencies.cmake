# Imported targets for the Debian libraries the engine calls.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)

pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)

# Mono: the Boehm runtime has no pkg-config file.
find_path(MONO_INCLUDE_DIR mono/jit/jit.h PATHS /usr/include/mono-2.0 REQUIRED)
find_library(MONO_LIBRARY NAMES monoboehm-2.0 mono-2.0 REQUIRED)
add_library(nerra_mono_runtime INTERFACE)
target_include_directories(nerra_mono_runtime SYSTEM INTERFACE ${MONO_INCLUDE_DIR})
target_link_libraries(nerra_mono_runtime INTERFACE ${MONO_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})

find_program(MCS_PROGRAM mcs REQUIRED)
find_program(MONO_PROGRAM mono REQUIRED)
find_file(NUNIT_CONSOLE nunit-console.exe PATHS /usr/lib/nunit REQUIRED)
find_file(NUNIT_FRAMEWORK nunit.framework.dll
  PATHS /usr/lib/cli/nunit.framework-2.6.3 /usr/lib/cli/nunit.framework-2.6 /usr/lib/nunit REQUIRED)

# SDL2: windows, input and game controllers.
find_package(SDL2 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Xlib: the window tests read back what reached a window.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# libcurl: the URL connections of web requests.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# ICU: currency formatting with CLDR's locale data.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# The sound kit's decoders: MPEG, Ogg Vorbis and tracker modules.
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
# FFmpeg: the media kits' demuxing, decoding, picture conversion and resampling, and the data tool's encoding.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
