// JavaScript the game links in. SDL2's audio calls these two helpers of
// emscripten's own library, which only come in when something asks for them.
mergeInto(LibraryManager.library, {
  pellix_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  pellix_link_sdl_helpers: function () {},
});
