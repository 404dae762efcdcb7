// kit_web.cpp — what the kit does differently on a web page: the player's files are kept in the
// browser's storage, and a frame hands the page its thread until the next animation frame. On the
// desktop these do nothing.
#include "platform/kit_internal.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page (web/page.js) copies the player's folder to the browser's storage; writes that come
// while a copy is on its way are taken by one more copy after it.
EM_JS(void, lw_page_sync_user_files, (), {
    if (Module.lwSyncUserFiles) Module.lwSyncUserFiles();
});

// Nothing reaches the screen, and no input or sound arrives, until the program gives the browser
// back its thread; the frame counter is the page's own, for its benchmark and tests.
EM_ASYNC_JS(void, lw_page_next_animation_frame, (int shown), {
    if (shown) Module.lwFramesShown = (Module.lwFramesShown || 0) + 1;
    await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});
#endif

namespace kit {

void syncUserFiles() {
#ifdef __EMSCRIPTEN__
    lw_page_sync_user_files();
#endif
}

void waitForPageFrame(bool shown) {
#ifdef __EMSCRIPTEN__
    lw_page_next_animation_frame(shown ? 1 : 0);
#else
    (void)shown;
#endif
}

}  // namespace kit
