# The browser edition's libraries, built to WebAssembly from Debian's source packages by
# scripts/web-deps.sh into LW_WEB_PREFIX. They get the target names the desktop build has from
# pkg-config, so the game's own lists are the same for both. Fonts come from a table in the kit, not
# fontconfig, and the drawing runs on the page's one thread.
if(NOT LW_WEB_PREFIX OR NOT EXISTS "${LW_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "LW_WEB_PREFIX must name the folder scripts/web-deps.sh printed "
                      "(got '${LW_WEB_PREFIX}'); 'make web' runs the script and passes it")
endif()

# NAME, then its archives in link order (a library before the ones it needs).
function(lw_web_library name)
  set(files)
  foreach(lib ${ARGN})
    set(file "${LW_WEB_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: scripts/web-deps.sh did not build ${lib}; "
                          "remove ${LW_WEB_PREFIX} and run 'make web' again")
    endif()
    list(APPEND files "${file}")
  endforeach()
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
    INTERFACE_INCLUDE_DIRECTORIES "${LW_WEB_PREFIX}/include;${LW_WEB_PREFIX}/include/SDL2;${LW_WEB_PREFIX}/include/freetype2")
endfunction()

lw_web_library(PkgConfig::SDL2 SDL2)
lw_web_library(PkgConfig::PNG png16 z)
lw_web_library(PkgConfig::VORBISFILE vorbisfile vorbis ogg)
lw_web_library(PkgConfig::MPG123 mpg123)
lw_web_library(PkgConfig::FREETYPE freetype)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# The JSON library is headers only: Debian's copy, seen through a folder that holds nothing else, so
# the host's other headers stay out of the WebAssembly build.
find_path(LW_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_view ${CMAKE_BINARY_DIR}/web-json)
file(MAKE_DIRECTORY ${json_view})
file(CREATE_LINK ${LW_JSON_HEADERS}/nlohmann ${json_view}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${json_view})

# SIMD in every file: the drawing is twice as fast with it. The desktop's per-CPU clones of the
# drawing kernels have no meaning here; the attribute is read as a harmless one.
add_compile_options(-msimd128 "-Dtarget_clones(...)=unused")
