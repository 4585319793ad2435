// What Emscripten's GLUT lacks or gets wrong, supplied to the web build as a
// JavaScript library (--js-library): key auto-repeat that can be ignored, and
// one pointer path for mouse, pen and touch.
//
// PLATFORM: a web browser, through Emscripten 3.1's GLUT (library_glut.js),
//   with Pointer Events.
// LIMITATIONS: the pointer is read from the page's own Pointer Events, not
//   from GLUT's mouse handlers or its touch-to-mouse emulation, which are
//   taken off. Every event goes to the game as it is, in the canvas's
//   pixels, whatever size the page shows the canvas at; the game's gestures
//   (view/Gestures.h) decide what it means. Only what the browser alone can
//   do stays here: keeping the browser's own handling from an event, as the
//   game says, and capturing a pressed pointer, so that drags beyond the
//   canvas keep coming to it.
// DEPENDENCIES: Emscripten's GLUT: its key handler (GLUT.onKeydown), which
//   glutIgnoreKeyRepeat wraps, and its mouse and touch handlers, which are
//   removed; the game's exported vizidevPointer (app/main_web.cpp).

mergeInto(LibraryManager.library, {
  $GlutPointer__deps: ['$GLUT'],
  $GlutPointer: {
    listening: false,

    listen: function() {
      if (GlutPointer.listening) return;
      GlutPointer.listening = true;
      // GLUT's own handlers would report every press twice, and a finger as
      // a mouse that never holds a button while it moves.
      window.removeEventListener('mousedown', GLUT.onMouseButtonDown, true);
      window.removeEventListener('mouseup', GLUT.onMouseButtonUp, true);
      window.removeEventListener('touchstart', GLUT.touchHandler, true);
      window.removeEventListener('touchmove', GLUT.touchHandler, true);
      window.removeEventListener('touchend', GLUT.touchHandler, true);
      var canvas = Module['canvas'];
      canvas.addEventListener('pointerdown', GlutPointer.onPointerdown, true);
      window.addEventListener('pointermove', GlutPointer.onPointermove, true);
      window.addEventListener('pointerup', GlutPointer.onPointerup, true);
      window.addEventListener('pointercancel', GlutPointer.onPointercancel, true);
    },

    // Hands the event to the game (type: 0 down, 1 move, 2 up, 3 cancel).
    // Returns whether the game took it, to be kept from the browser.
    forward: function(event, type) {
      var send = Module['_vizidevPointer'];
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      if (!send || rect.width <= 0 || rect.height <= 0) return false;
      var kind = {mouse: 0, pen: 1, touch: 2}[event.pointerType];
      return send(event.pointerId, kind === undefined ? 0 : kind, type, event.button,
                  event.buttons, (event.clientX - rect.left) * canvas.width / rect.width,
                  (event.clientY - rect.top) * canvas.height / rect.height,
                  canvas.width / rect.width, event.timeStamp,
                  event.target == canvas ? 1 : 0) != 0;
    },

    onPointerdown: function(event) {
      if (!GlutPointer.forward(event, 0)) return;
      try {
        Module['canvas'].setPointerCapture(event.pointerId);
      } catch (e) {}
      // The page's touch-action keeps the browser's own gestures off the
      // canvas; a finger's press is not cancelled, as Firefox then sends no
      // pointer events for a second finger, and a pinch would be lost.
      if (event.pointerType != 'touch') event.preventDefault();
    },

    onPointermove: function(event) {
      if (GlutPointer.forward(event, 1)) event.preventDefault();
    },

    onPointerup: function(event) {
      if (GlutPointer.forward(event, 2)) event.preventDefault();
    },

    onPointercancel: function(event) {
      if (GlutPointer.forward(event, 3)) event.preventDefault();
    },
  },

  glutMouseFunc__deps: ['$GLUT', '$GlutPointer'],
  glutMouseFunc__sig: 'vi',
  glutMouseFunc: function(func) {
    // GLUT's wheel handler still reports wheel steps, as buttons 3 and 4.
    GLUT.mouseFunc = func;
    GlutPointer.listen();
  },

  // The game's gestures hand it its drags and movement: GLUT's own mousemove
  // handler is given no function to call.
  glutMotionFunc__deps: ['$GlutPointer'],
  glutMotionFunc__sig: 'vi',
  glutMotionFunc: function(func) {
    GlutPointer.listen();
  },

  glutPassiveMotionFunc__deps: ['$GlutPointer'],
  glutPassiveMotionFunc__sig: 'vi',
  glutPassiveMotionFunc: function(func) {
    GlutPointer.listen();
  },

  // Emscripten's GLUT has no glutIgnoreKeyRepeat. A held key repeats its
  // keydown events with event.repeat set; while repeats are ignored they do
  // not reach GLUT, and keep the page from scrolling for a key GLUT takes.
  // GLUT would also take Tab, Enter and Space from the page's buttons.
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
      // The page's controls are reached and pressed from the keyboard: Tab
      // moves between them, and Enter or Space presses the one in focus.
      if (event.key == 'Tab') return;
      var target = event.target;
      if ((event.key == 'Enter' || event.key == ' ') && target && target.closest &&
          target.closest('button, input, a')) {
        return;
      }
      // GLUT gives no key for Ctrl with a letter: Ctrl+Z (Cmd+Z on a Mac)
      // reaches the game as the ASCII control code 26, as the desktop's does.
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey &&
          (event.key == 'z' || event.key == 'Z')) {
        event.preventDefault();
        if (!event.repeat && Module['_vizidevPressKey']) Module['_vizidevPressKey'](26);
        return;
      }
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
