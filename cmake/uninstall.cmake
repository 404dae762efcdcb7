# uninstall.cmake — removes what `cmake --install BUILD --prefix PREFIX` writes, under $ENV{DESTDIR}.
#   cmake -DBUILD=build/release -DPREFIX=/usr/local -P cmake/uninstall.cmake
# The list comes from a fresh install of the same build into a scratch folder, so it holds exactly
# the files of that build, whatever was installed or packaged since. Folders are removed only when
# they are the game's own (their path names lanternward) and left empty.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "uninstall.cmake: give -DBUILD=<build folder> -DPREFIX=<install prefix>")
endif()
set(destdir "$ENV{DESTDIR}")
set(scratch ${BUILD}/uninstall-list)
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${scratch} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${scratch} ${scratch}/*)
file(GLOB_RECURSE staged_dirs LIST_DIRECTORIES true RELATIVE ${scratch} ${scratch}/*)
file(REMOVE_RECURSE ${scratch})

set(removed 0)
foreach(file ${staged})
  if(EXISTS "${destdir}/${file}" OR IS_SYMLINK "${destdir}/${file}")
    file(REMOVE "${destdir}/${file}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
# Deepest folders first, so a folder's emptied subfolders are gone before it is looked at.
list(SORT staged_dirs ORDER DESCENDING)
foreach(dir ${staged_dirs})
  set(full "${destdir}/${dir}")
  if(IS_DIRECTORY "${full}" AND dir MATCHES "/lanternward(/|$)")
    file(GLOB left "${full}/*" "${full}/.*")
    if(NOT left)
      file(REMOVE_RECURSE "${full}")
    endif()
  endif()
endforeach()
message(STATUS "uninstall: removed ${removed} files from ${destdir}${PREFIX}")
