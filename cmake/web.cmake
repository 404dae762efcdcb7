# The browser edition: the game linked for a web page, its data packed beside it, and the page.
# LW_WEB_OUT ends up holding all a static web host needs: index.html, page.js, page.css,
# lanternward.js and .wasm, lanternward.data and its loader lanternward-data.js.
set(LW_WEB_DATA "" CACHE PATH "the desktop tree's data/ folder, made by its content tools")
set(LW_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH "where the page and its files are written")
if(NOT IS_DIRECTORY "${LW_WEB_DATA}/lang")
  message(FATAL_ERROR "LW_WEB_DATA must name a built data/ folder (got '${LW_WEB_DATA}'); "
                      "'make web' builds the desktop tree first and passes its data/")
endif()
file(MAKE_DIRECTORY ${LW_WEB_OUT})
set(lw_node /usr/bin/node --no-experimental-fetch)

# The build's own tool runs under node, reading and writing the build's files as they are.
target_link_options(lw_record_values PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(lw_record_values PROPERTIES CROSSCOMPILING_EMULATOR "${lw_node}")

# The fonts the game's catalogues name (the kit finds them in /fonts by a table of its own).
find_file(LW_FONT_JA ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
find_file(LW_FONT_EN LinBiolinum_R.otf PATHS /usr/share/fonts/opentype/linux-libertine NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)

# The data, packed once per change of any data file; the page fetches it with a progress bar.
find_file(LW_FILE_PACKAGER file_packager.py PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(GLOB_RECURSE lw_web_data_files CONFIGURE_DEPENDS ${LW_WEB_DATA}/*)
# The packager passes over hidden files in a folder; the data's hash counts them, so they are named
# one by one (a recording carries the hash, and the page's must be the desktop's).
set(lw_web_hidden)
foreach(file ${lw_web_data_files})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "^\\.")
    file(RELATIVE_PATH rel ${LW_WEB_DATA} ${file})
    list(APPEND lw_web_hidden ${file}@/game/data/${rel})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${LW_WEB_OUT}/lanternward.data ${LW_WEB_OUT}/lanternward-data.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          python3 ${LW_FILE_PACKAGER} lanternward.data --js-output=lanternward-data.js
          --preload ${LW_WEB_DATA}@/game/data ${lw_web_hidden} ${LW_FONT_JA}@/fonts/ipag.ttf ${LW_FONT_EN}@/fonts/LinBiolinum_R.otf
  WORKING_DIRECTORY ${LW_WEB_OUT}
  DEPENDS ${lw_web_data_files} ${LW_FONT_JA} ${LW_FONT_EN}
  COMMENT "Packing the game data and its fonts for the page")
add_custom_target(web_data ALL DEPENDS ${LW_WEB_OUT}/lanternward.data)

# The page itself, copied as it is.
foreach(page_file index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page_file} ${LW_WEB_OUT}/${page_file} COPYONLY)
endforeach()

# The game. Asyncify lets the game's own loop hand the page its thread at every frame; the file
# system is the packed data plus the player's folder in IndexedDB (mounted by page.js).
# Its start is the page's own (web/page_hooks.cpp), which tells the page how the game ended.
set_property(TARGET lanternward PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/web/page_hooks.cpp)
set_target_properties(lanternward PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LW_WEB_OUT} SUFFIX .js)
target_link_options(lanternward PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','HEAPU8','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_lw_page_dump_state','_lw_page_scene','_lw_page_open_stages','_lw_page_frame','_lw_page_pointer','_lw_page_pad_count','_lw_page_pad_buttons','_lw_page_request_close']"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['lw_page_sdl_needs']" --js-library ${CMAKE_SOURCE_DIR}/web/page_library.js)
set_property(TARGET lanternward APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/page_library.js)
add_dependencies(lanternward web_data)
