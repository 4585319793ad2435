// Calls the game makes once at start-up that WebGL has no counterpart for,
// handled as the desktop's OpenGL would leave the picture; given to the web
// build as a JavaScript library (--js-library), ahead of Emscripten's OpenGL
// emulation.
//
// PLATFORM: WebGL 1 through Emscripten 3.1's emulation of OpenGL's fixed
//   pipeline (-sLEGACY_GL_EMULATION).
// LIMITATIONS: glShadeModel does nothing: WebGL always interpolates, and
//   every quad the game draws has one colour, so flat and smooth shading
//   look the same. glHint drops GL_PERSPECTIVE_CORRECTION_HINT, which WebGL
//   refuses with GL_INVALID_ENUM: its texturing is always perspective-correct.
// DEPENDENCIES: Emscripten's WebGL context (GLctx).

mergeInto(LibraryManager.library, {
  glShadeModel__sig: 'vi',
  glShadeModel: function(mode) {},

  glHint__sig: 'vii',
  glHint: function(target, mode) {
    if (target == 0x0C50) return;  // GL_PERSPECTIVE_CORRECTION_HINT
    GLctx.hint(target, mode);
  },
});
