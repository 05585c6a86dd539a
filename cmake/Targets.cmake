# System libraries, each behind one imported target.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xfixes xtst xrender)
pkg_check_modules(AUDIO REQUIRED IMPORTED_TARGET libmpg123 sndfile sdl2)
pkg_check_modules(PULSE REQUIRED libpulse)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
if(SX_TESTS OR SX_BENCH)
  # Tests only: the TLS servers of the audio tests and the local site, with a certificate
  # made at test time.
  pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
  # Tests only: an ID3 reader of its own that reads back the tags the program writes.
  pkg_check_modules(ID3TAG REQUIRED IMPORTED_TARGET id3tag)
endif()

# The platform layer: our Win32/GDI+ stand-in. Kernel services know nothing of
# windows; drawing knows nothing of windows; the window system draws through GDI, and
# its browser control fetches through the HTTP client.
# ICU is not linked but loaded with the first locale comparison (src/platform/kernel/collate.cpp):
# only its headers are used here.
sx_module(sx_kernel DIRS src/platform src/platform/kernel src/platform/shell
  DEPS Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(sx_kernel PUBLIC ${ICU_INCLUDE_DIRS})
# gdk-pixbuf is not linked but loaded with the first picture it decodes or encodes
# (src/platform/gdiplus/PixbufLibrary.h): only its headers are used here.
sx_module(sx_gdi DIRS src/platform/gdi src/platform/gdiplus
  DEPS sx_kernel PkgConfig::CAIRO PkgConfig::PANGO PkgConfig::PIXMAN PkgConfig::PNG)
target_include_directories(sx_gdi PUBLIC ${PIXBUF_INCLUDE_DIRS})
# Where the assets are when neither SX_ASSETS nor a folder beside the program names them:
# an absolute path, since the program changes its directory at start and a compiler cache
# may make the source's own path relative.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/gdiplus/fonts.cpp
  PROPERTIES COMPILE_DEFINITIONS SX_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets")
sx_module(sx_win DIRS src/platform/win src/platform/backend/headless src/platform/backend/x11
  DEPS sx_gdi sx_kernel sx_net PkgConfig::X11LIBS)
# SDL, libpulse, libmpg123 and libsndfile are not linked but loaded at their first use
# (src/platform/audio/AudioLibraries.h): only their headers are used here.
sx_module(sx_audio DIRS src/platform/audio
  DEPS sx_win sx_kernel sx_net)
target_include_directories(sx_audio PUBLIC ${AUDIO_INCLUDE_DIRS} ${PULSE_INCLUDE_DIRS})
# libcurl is not linked but loaded with the first transfer (src/platform/net/CurlLibrary.h):
# only its headers are used here.
sx_module(sx_net DIRS src/platform/net
  DEPS sx_kernel PkgConfig::PCRE2 ${CMAKE_DL_LIBS})
target_include_directories(sx_net PUBLIC ${CURL_INCLUDE_DIRS})
sx_module(sx_platform DEPS sx_kernel sx_gdi sx_win sx_audio sx_net)

# Services above the platform that the component library and the application share:
# threads and waits, the byte buffer, text and file utilities.
sx_module(sx_base DIRS src/base DEPS sx_platform)

# The component library and the application.
sx_module(sx_ui_draw DIRS src/ui/draw DEPS sx_base sx_platform)
sx_module(sx_ui DIRS src/ui/core src/ui/window src/ui/controls src/ui/listview
  src/ui/grouplist src/ui/containers DEPS sx_ui_draw sx_base sx_platform)
sx_module(sx_app_core DIRS src/app/core DEPS sx_base sx_platform)
sx_module(sx_app DIRS src/app/start src/app/main src/app/settings src/app/windows src/app/skin src/app/board
  src/app/online src/app/frame src/app/globals DEPS sx_ui sx_ui_draw sx_app_core sx_base sx_platform)

# The local sound site the online tests and benchmarks run against.
if(SX_TESTS OR SX_BENCH)
  add_library(sx_sound_site STATIC ${PROJECT_SOURCE_DIR}/tests/support/SoundSite.cpp)
  target_include_directories(sx_sound_site PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(sx_sound_site PUBLIC Threads::Threads PkgConfig::OPENSSL PkgConfig::CAIRO)
endif()

# Tests, one executable per module, with about the seconds one of its tests takes.
sx_tests(test_kernel DIRS tests/platform tests/platform/kernel tests/platform/shell DEPS sx_kernel SCALAR "^Avx2$")
# The pixel routines with a wide form (blends, the transparent-pixel note, PNG decoding, the
# composition's row comparison) are tested in both forms: the suites named by SCALAR again
# with SX_NO_AVX2=1.
sx_tests(test_gdi DIRS tests/platform/gdi tests/platform/gdiplus DEPS sx_gdi SCALAR ".")
sx_tests(test_win DIRS tests/platform/win tests/platform/backend/headless DEPS sx_win sx_sound_site)
sx_tests(test_x11 DIRS tests/platform/backend/x11 DEPS sx_win COST 5)
# The MP3 length test decodes with libmpg123 itself, to compare.
sx_tests(test_audio DIRS tests/platform/audio DEPS sx_audio PkgConfig::OPENSSL PkgConfig::AUDIO COST 2)
sx_tests(test_net DIRS tests/platform/net DEPS sx_net sx_sound_site)
sx_tests(test_base DIRS tests/base DEPS sx_base)
sx_tests(test_app_core DIRS tests/app/core DEPS sx_app_core PkgConfig::ID3TAG COST 2)
sx_tests(test_ui_draw DIRS tests/ui/draw DEPS sx_ui_draw)
sx_tests(test_ui DIRS tests/ui/core tests/ui/window tests/ui/controls tests/ui/listview
  tests/ui/grouplist tests/ui/containers DEPS sx_ui
  SCALAR "^(ChangedArea|OneColourElements|FirstFade|FirstPaint|HostPaint|HostPresent|HostFade)$")
sx_tests(test_app DIRS tests/app/start tests/app/main tests/app/settings tests/app/windows tests/app/skin tests/app/board
  tests/app/online tests/app/frame tests/app/globals DEPS sx_app sx_sound_site COST 3)
# The built program started on a private X server, driven from outside like a user: tests of
# 15 to 70 s each, three times that under the sanitizers on a loaded machine, so each is a
# CTest test of its own, named after it.
sx_tests(test_app_launch DIRS tests/app/launch DEPS sx_win sx_app_core sx_sound_site COST 15
  PER_PROCESS 1 BY_PARAMETER)
# The include layout of src/: the checker over small trees of its own and over src/ itself.
sx_tests(test_layout DIRS tests/layout)
if(TARGET test_layout)
  target_sources(test_layout PRIVATE ${PROJECT_SOURCE_DIR}/tests/layout/IncludeCheck.cpp)
endif()

# Benchmarks: one executable per file under bench/, named after it.
file(GLOB bench_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
foreach(source IN LISTS bench_sources)
  get_filename_component(bench_name ${source} NAME_WE)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
  sx_bench(bench_${bench_name} ${rel} DEPS sx_app)
  # Each benchmark once, as a test of the plain build: a run that did not do the work it
  # names reports an error instead of a time, and the test fails on it. SX_BENCH_ONCE cuts
  # the benchmarks of a fixed count of rounds to one.
  if(TARGET bench_${bench_name})
    add_test(NAME bench_once.${bench_name}
             COMMAND bench_${bench_name} --benchmark_min_time=0.000001 --benchmark_format=console
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(bench_once.${bench_name} PROPERTIES
                         FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" ENVIRONMENT "SX_BENCH_ONCE=1;SX_IDLE_SECONDS=1;SX_IDLE_SETTLE_MS=500" LABELS bench)
    # A press the sound server does not hear within 3 s fails the hotkey benchmark: it runs
    # alone, not beside eight X servers and their programs of the other tests.
    if(bench_name STREQUAL "hotkey_first_press")
      set_tests_properties(bench_once.${bench_name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endif()
endforeach()

# The start on a real X server: the built program beside a bare Xlib + Cairo + Pango board,
# which links nothing else.
if(TARGET bench_start_x11)
  pkg_check_modules(XLIB REQUIRED IMPORTED_TARGET x11)
  add_executable(bare_board bench/support/bare_board.cpp)
  target_compile_options(bare_board PRIVATE -fexec-charset=UTF-8)
  target_link_libraries(bare_board PRIVATE PkgConfig::XLIB PkgConfig::PANGO PkgConfig::CAIRO m)
  set_target_properties(bare_board PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench_start_x11 bare_board sonivex)
  target_compile_definitions(bench_start_x11 PRIVATE SX_PROGRAM_PATH="$<TARGET_FILE:sonivex>" SX_BARE_BOARD="$<TARGET_FILE:bare_board>")
endif()

# The HTTP fetch benchmark serves its pages from the tests' scripted server.
if(TARGET bench_http_client)
  target_link_libraries(bench_http_client PRIVATE sx_sound_site)
endif()
# The tag write's answer benchmark downloads from the local sound site.
if(TARGET bench_tag_write_answer)
  target_link_libraries(bench_tag_write_answer PRIVATE sx_sound_site)
endif()
