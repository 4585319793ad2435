// What Emscripten's GLUT lacks or gets wrong, supplied to the web build as a
// JavaScript library (--js-library): key auto-repeat that can be ignored, and
// motion callbacks that get the position the pointer moved to.
//
// PLATFORM: a web browser, through Emscripten 3.1's GLUT (library_glut.js).
// LIMITATIONS: the pointer is read from the page's own mousemove events, on
//   the whole window while a button is held (as GLUT reports drags beyond
//   its window) and on the canvas alone otherwise; touch input is left to
//   Emscripten's GLUT, which turns it into mouse events. Positions are in the
//   canvas's pixels, rounded down.
// DEPENDENCIES: Emscripten's GLUT: its key handler (GLUT.onKeydown), which
//   glutIgnoreKeyRepeat wraps.

mergeInto(LibraryManager.library, {
  // Emscripten's GLUT hands its motion callbacks the position of the event
  // before the current one, so the game would act one event behind the
  // pointer. These take the position from the event itself.
  $GlutPointer: {
    motionFunc: 0,
    passiveMotionFunc: 0,
    listening: false,

    listen: function() {
      if (!GlutPointer.listening) {
        GlutPointer.listening = true;
        window.addEventListener('mousemove', GlutPointer.onMousemove, true);
      }
    },

    onMousemove: function(event) {
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      if (rect.width <= 0 || rect.height <= 0) return;
      var x = Math.floor((event.clientX - rect.left) * canvas.width / rect.width);
      var y = Math.floor((event.clientY - rect.top) * canvas.height / rect.height);
      if (event.buttons != 0) {
        if (GlutPointer.motionFunc) {
          event.preventDefault();
          {{{ makeDynCall('vii', 'GlutPointer.motionFunc') }}}(x, y);
        }
      } else if (event.target == canvas && GlutPointer.passiveMotionFunc) {
        event.preventDefault();
        {{{ makeDynCall('vii', 'GlutPointer.passiveMotionFunc') }}}(x, y);
      }
    },
  },

  glutMotionFunc__deps: ['$GlutPointer'],
  glutMotionFunc__sig: 'vi',
  glutMotionFunc: function(func) {
    GlutPointer.motionFunc = func;
    GlutPointer.listen();
  },

  glutPassiveMotionFunc__deps: ['$GlutPointer'],
  glutPassiveMotionFunc__sig: 'vi',
  glutPassiveMotionFunc: function(func) {
    GlutPointer.passiveMotionFunc = func;
    GlutPointer.listen();
  },

  // Emscripten's GLUT has no glutIgnoreKeyRepeat. A held key repeats its
  // keydown events with event.repeat set; while repeats are ignored they do
  // not reach GLUT, and keep the page from scrolling for a key GLUT takes.
  $GlutKeyRepeat: {
    ignore: false,
    filter: null,
  },

  glutIgnoreKeyRepeat__deps: ['$GLUT', '$GlutKeyRepeat'],
  glutIgnoreKeyRepeat__sig: 'vi',
  glutIgnoreKeyRepeat: function(ignore) {
    GlutKeyRepeat.ignore = ignore != 0;
    if (GlutKeyRepeat.filter) return;
    var onKeydown = GLUT.onKeydown;
    GlutKeyRepeat.filter = function(event) {
      if (GlutKeyRepeat.ignore && event.repeat) {
        if (GLUT.getSpecialKey(event['keyCode']) !== null || GLUT.getASCIIKey(event) !== null) {
          event.preventDefault();
        }
        return;
      }
      onKeydown(event);
    };
    // GLUT listens from glutInit on, so its listener makes way for the filter.
    window.removeEventListener('keydown', onKeydown, true);
    window.addEventListener('keydown', GlutKeyRepeat.filter, true);
  },
});
