// page_library.js — JavaScript the link adds to the game. SDL2's own script calls these library
// functions, but SDL2 comes in as a built archive, so the linker cannot see that it needs them:
// this entry names them.
mergeInto(LibraryManager.library, {
  lw_page_sdl_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  lw_page_sdl_needs: function () {},
});
