// What Emscripten's GLUT lacks or gets wrong, supplied to the web build as a
// JavaScript library (--js-library): keys that leave the browser's own alone,
// key auto-repeat that can be ignored, one pointer path for mouse, pen and
// touch, and an idle function called once a frame rather than every 4 ms.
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
//   canvas keep coming to it. The keys are GLUT's codes for them; which keys
//   the game takes, the game says (vizidevTakesKey). A release of a key
//   while the window had no focus never comes.
// DEPENDENCIES: Emscripten's GLUT: its key codes (GLUT.getSpecialKey,
//   GLUT.getASCIIKey), its key, mouse and touch handlers, which are
//   replaced; the game's exported vizidevTakesKey and vizidevPointer
//   (app/main_web.cpp).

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

  // The keys. Emscripten's GLUT cancels every key it has a code for, F1 to
  // F12, Backspace and Tab among them, and drops Ctrl with a letter. Here
  // the page keeps its own handling from the keys the game takes (asked of
  // the game: vizidevTakesKey), and only while no control has the focus; a
  // focused button keeps Enter, Space and the arrows, and the game's letters
  // still reach the game then, uncancelled. Every other key is the
  // browser's. A held key's repeats go to the game as presses, as the
  // desktop's do; a release is never cancelled (a button is pressed by
  // Space's release).
  $GlutKeys__deps: ['$GLUT', '$Browser'],
  $GlutKeys: {
    listening: false,
    ignoreRepeat: false,

    listen: function() {
      if (GlutKeys.listening) return;
      GlutKeys.listening = true;
      // GLUT listens from glutInit on, so its listeners make way for these.
      window.removeEventListener('keydown', GLUT.onKeydown, true);
      window.removeEventListener('keyup', GLUT.onKeyup, true);
      window.addEventListener('keydown', GlutKeys.onKeydown, true);
      window.addEventListener('keyup', GlutKeys.onKeyup, true);
    },

    // The key as GLUT codes it, [code, special], or null where GLUT has no
    // code. Ctrl+Z (Cmd+Z on a Mac) is the ASCII control code 26, as the
    // desktop's GLUT hands it over; Ctrl or Cmd with any other key, none.
    code: function(event) {
      if (event.ctrlKey || event.metaKey) {
        if (!event.altKey && !event.shiftKey && (event.key == 'z' || event.key == 'Z')) {
          return [26, 0];
        }
        return null;
      }
      var special = GLUT.getSpecialKey(event['keyCode']);
      if (special !== null) return [special, 1];
      var ascii = GLUT.getASCIIKey(event);
      return ascii === null ? null : [ascii, 0];
    },

    // Where the focus is: 0 on the page or the play area, 1 on a button,
    // 2 on another control (a text field, a link, anything else focusable).
    focus: function() {
      var active = document.activeElement;
      if (!active || active == document.body || active == document.documentElement ||
          active == Module['canvas']) {
        return 0;
      }
      return active.tagName == 'BUTTON' ? 1 : 2;
    },

    // Whether the game has the key, and the browser's handling is to be
    // kept from it: [forward, cancel].
    route: function(event, code) {
      var takes = Module['_vizidevTakesKey'];
      if (!code || !takes || !takes(code[0], code[1])) return [false, false];
      var focus = GlutKeys.focus();
      if (focus == 0) return [true, true];
      var letter = !code[1] && code[0] != 13 && code[0] != 32;
      return [focus == 1 && letter, false];
    },

    onKeydown: function(event) {
      var code = GlutKeys.code(event);
      var route = GlutKeys.route(event, code);
      if (!route[0]) return;
      if (route[1]) event.preventDefault();
      if (GlutKeys.ignoreRepeat && event.repeat) return;
      GLUT.saveModifiers(event);
      if (code[1]) {
        if (GLUT.specialFunc) {
          {{{ makeDynCall('viii', 'GLUT.specialFunc') }}}(code[0], Browser.mouseX, Browser.mouseY);
        }
      } else if (GLUT.keyboardFunc) {
        {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code[0], Browser.mouseX, Browser.mouseY);
      }
    },

    // A release reaches the game whatever has the focus, so that it knows
    // the key is up; only the press was the focused control's.
    onKeyup: function(event) {
      var code = GlutKeys.code(event);
      var takes = Module['_vizidevTakesKey'];
      if (!code || !takes || !takes(code[0], code[1])) return;
      GLUT.saveModifiers(event);
      if (code[1]) {
        if (GLUT.specialUpFunc) {
          {{{ makeDynCall('viii', 'GLUT.specialUpFunc') }}}(code[0], Browser.mouseX, Browser.mouseY);
        }
      } else if (GLUT.keyboardUpFunc) {
        {{{ makeDynCall('viii', 'GLUT.keyboardUpFunc') }}}(code[0], Browser.mouseX, Browser.mouseY);
      }
    },
  },

  glutKeyboardFunc__deps: ['$GLUT', '$GlutKeys'],
  glutKeyboardFunc__sig: 'vi',
  glutKeyboardFunc: function(func) {
    GLUT.keyboardFunc = func;
    GlutKeys.listen();
  },

  glutKeyboardUpFunc__deps: ['$GLUT', '$GlutKeys'],
  glutKeyboardUpFunc__sig: 'vi',
  glutKeyboardUpFunc: function(func) {
    GLUT.keyboardUpFunc = func;
    GlutKeys.listen();
  },

  glutSpecialFunc__deps: ['$GLUT', '$GlutKeys'],
  glutSpecialFunc__sig: 'vi',
  glutSpecialFunc: function(func) {
    GLUT.specialFunc = func;
    GlutKeys.listen();
  },

  glutSpecialUpFunc__deps: ['$GLUT', '$GlutKeys'],
  glutSpecialUpFunc__sig: 'vi',
  glutSpecialUpFunc: function(func) {
    GLUT.specialUpFunc = func;
    GlutKeys.listen();
  },

  // Emscripten's GLUT has no glutIgnoreKeyRepeat: a held key's repeats are
  // keydown events with event.repeat set, which are dropped while ignored.
  glutIgnoreKeyRepeat__deps: ['$GlutKeys'],
  glutIgnoreKeyRepeat__sig: 'vi',
  glutIgnoreKeyRepeat: function(ignore) {
    GlutKeys.ignoreRepeat = ignore != 0;
  },

  // Emscripten's GLUT calls the idle function from a timer every 4 ms,
  // however seldom frames come: where the GPU draws a big plant at a few
  // frames a second, that is a hundred calls and more a frame, each a task
  // on the page's main thread, for nothing. The idle function runs once
  // before each frame instead: all the game asks of it is the next frame.
  glutIdleFunc__deps: ['$GLUT', '$Browser'],
  glutIdleFunc__sig: 'vi',
  glutIdleFunc: function(func) {
    function callback() {
      if (!GLUT.idleFunc) return;
      {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      Browser.requestAnimationFrame(callback);
    }
    if (!GLUT.idleFunc && func) Browser.requestAnimationFrame(callback);
    GLUT.idleFunc = func;
  },
});
