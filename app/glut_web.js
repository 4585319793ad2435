// What Emscripten's GLUT lacks or gets wrong, supplied to the web build as a
// JavaScript library (--js-library): key auto-repeat that can be ignored, and
// one pointer path for mouse, pen and touch, with gestures for a finger.
//
// PLATFORM: a web browser, through Emscripten 3.1's GLUT (library_glut.js),
//   with Pointer Events.
// LIMITATIONS: the pointer is read from the page's own Pointer Events, not
//   from GLUT's mouse handlers or its touch-to-mouse emulation, which are
//   taken off. A mouse or a pen reaches the game as GLUT would report it:
//   presses on the canvas, drags anywhere while a button is held, plain
//   movement over the canvas. A finger is turned into what a mouse does:
//     - down, moving, up: the left button pressed where it landed, held
//       while moving, and released (a tap turns a page);
//     - held still for half a second, then moving: the right button held,
//       which cuts (the page is told, to show it); held and lifted without
//       moving: the right button's click;
//     - two fingers: pinching zooms a step each time their distance changes
//       by a sixth, as w and s do, and moving them together pans the view;
//       nothing buds or cuts until every finger is lifted;
//     - once a finger lifts, the game is told that the pointer is gone, so
//       nothing scrolls on and no ring is left where the finger was.
//   A finger's press waits until it moves or lifts, so that neither a hold
//   nor the first finger of a pinch buds anything; meanwhile it is a pointer
//   at rest. Whether it was held is told by the events' own times, so that a
//   busy page tells taps, drags and holds apart as a quiet one does. Positions are in the canvas's pixels, rounded down, whatever
//   size the page shows the canvas at.
// DEPENDENCIES: Emscripten's GLUT: its key handler (GLUT.onKeydown), which
//   glutIgnoreKeyRepeat wraps, and its mouse and touch handlers, which are
//   removed; the game's exported vizidevPressKey, vizidevPan and
//   vizidevPointerGone (app/main_web.cpp).

mergeInto(LibraryManager.library, {
  $GlutPointer__deps: ['$GLUT'],
  $GlutPointer: {
    motionFunc: 0,
    passiveMotionFunc: 0,
    listening: false,

    // Touch gestures, in CSS pixels and milliseconds.
    HOLD_TIME: 500,
    STILL_RADIUS: 10,
    PINCH_STEP: 7 / 6,
    PARTNER_WAIT: 100,

    fingers: {},     // pointerId -> {x, y, time, fresh}: client position, when it
                     // last moved, and whether a pinch has not yet seen that
    // none: no finger; waiting: one finger down, not yet pressed; pressing:
    // the left button held; cutting: held still long enough to cut, and the
    // right button held once it moves; pinching: two fingers; lifting: a
    // gesture ended, waiting for the last finger to lift.
    mode: 'none',
    primary: -1,     // the finger that acts as the mouse
    downAt: null,    // where it landed (client position)
    still: false,    // it has not left the still radius since landing
    rightHeld: false,
    holdTimer: 0,
    pinchFrom: 0,    // the fingers' distance at the last zoom step
    panFrom: null,   // their midpoint at the last pan
    pinchFrame: 0,   // the frame that will act on the fingers' moves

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
      window.addEventListener('pointercancel', GlutPointer.onPointerup, true);
    },

    // A client position in the canvas's own pixels.
    canvasPoint: function(clientX, clientY) {
      var canvas = Module['canvas'];
      var rect = canvas.getBoundingClientRect();
      if (rect.width <= 0 || rect.height <= 0) return null;
      return {
        x: Math.floor((clientX - rect.left) * canvas.width / rect.width),
        y: Math.floor((clientY - rect.top) * canvas.height / rect.height),
      };
    },

    mouse: function(button, state, clientX, clientY) {
      var p = GlutPointer.canvasPoint(clientX, clientY);
      if (!p || !GLUT.mouseFunc) return;
      {{{ makeDynCall('viiii', 'GLUT.mouseFunc') }}}(button, state, p.x, p.y);
    },

    motion: function(held, clientX, clientY) {
      var p = GlutPointer.canvasPoint(clientX, clientY);
      var func = held ? GlutPointer.motionFunc : GlutPointer.passiveMotionFunc;
      if (!p || !func) return;
      {{{ makeDynCall('vii', 'func') }}}(p.x, p.y);
    },

    tellPage: function(name, detail) {
      Module['canvas'].dispatchEvent(new CustomEvent(name, {detail: detail}));
    },

    // --- mouse and pen: as GLUT reports a mouse -----------------------------

    // The buttons mask of Pointer Events per GLUT button (left, middle, right).
    MASKS: [1, 4, 2],

    onPointerdown: function(event) {
      if (event.pointerType == 'touch') {
        GlutPointer.fingerDown(event);
        return;
      }
      if (event.button < 0 || event.button > 2) return;
      // Drags beyond the canvas keep coming to it, as GLUT's do.
      try {
        Module['canvas'].setPointerCapture(event.pointerId);
      } catch (e) {}
      event.preventDefault();
      GlutPointer.mouse(event.button, 0 /* GLUT_DOWN */, event.clientX, event.clientY);
    },

    onPointermove: function(event) {
      if (event.pointerType == 'touch') {
        GlutPointer.fingerMove(event);
        return;
      }
      // A second button pressed or released during a drag comes as a move.
      if (event.button >= 0 && event.button <= 2) {
        var down = (event.buttons & GlutPointer.MASKS[event.button]) != 0;
        if (down && event.target != Module['canvas']) return;
        GlutPointer.mouse(event.button, down ? 0 : 1, event.clientX, event.clientY);
        return;
      }
      if (event.buttons != 0) {
        if (GlutPointer.motionFunc) event.preventDefault();
        GlutPointer.motion(true, event.clientX, event.clientY);
      } else if (event.target == Module['canvas']) {
        if (GlutPointer.passiveMotionFunc) event.preventDefault();
        GlutPointer.motion(false, event.clientX, event.clientY);
      }
    },

    onPointerup: function(event) {
      if (event.pointerType == 'touch') {
        GlutPointer.fingerUp(event);
        return;
      }
      if (event.button < 0 || event.button > 2) return;
      if (GLUT.mouseFunc) event.preventDefault();
      GlutPointer.mouse(event.button, 1 /* GLUT_UP */, event.clientX, event.clientY);
    },

    // --- a finger: the gestures ---------------------------------------------

    // The page's touch-action keeps the browser's own gestures off the
    // canvas; the press is not cancelled, as Firefox then sends no pointer
    // events for a second finger, and a pinch would be lost.
    fingerDown: function(event) {
      try {
        Module['canvas'].setPointerCapture(event.pointerId);
      } catch (e) {}
      GlutPointer.fingers[event.pointerId] =
          {x: event.clientX, y: event.clientY, time: event.timeStamp, fresh: false};
      if (GlutPointer.countFingers() == 1 && GlutPointer.mode == 'none') {
        GlutPointer.mode = 'waiting';
        GlutPointer.primary = event.pointerId;
        GlutPointer.downAt = {x: event.clientX, y: event.clientY, time: event.timeStamp};
        GlutPointer.still = true;
        GlutPointer.rightHeld = false;
        // Where the finger is, as a pointer at rest: the ring, and the edge
        // scrolling while it stays in a band.
        GlutPointer.motion(false, event.clientX, event.clientY);
        GlutPointer.holdTimer = setTimeout(GlutPointer.holdFinger, GlutPointer.HOLD_TIME);
      } else if (GlutPointer.countFingers() == 2 && GlutPointer.mode != 'pinching') {
        GlutPointer.startPinch();
      }
    },

    fingerMove: function(event) {
      var finger = GlutPointer.fingers[event.pointerId];
      if (!finger) return;
      event.preventDefault();
      finger.x = event.clientX;
      finger.y = event.clientY;
      finger.time = event.timeStamp;
      finger.fresh = true;
      if (GlutPointer.mode == 'pinching') {
        // Once a frame, when every finger has moved: one finger's move alone
        // would read as a pinch.
        if (!GlutPointer.pinchFrame) {
          GlutPointer.pinchFrame = requestAnimationFrame(GlutPointer.onPinchFrame);
        }
        return;
      }
      if (event.pointerId != GlutPointer.primary) return;
      if (GlutPointer.still) {
        var dx = finger.x - GlutPointer.downAt.x;
        var dy = finger.y - GlutPointer.downAt.y;
        // Small tremors of a finger held still are not a drag.
        if (dx * dx + dy * dy <= GlutPointer.STILL_RADIUS * GlutPointer.STILL_RADIUS) return;
        clearTimeout(GlutPointer.holdTimer);
        GlutPointer.firstPress(event, finger.x, finger.y);
        GlutPointer.still = false;
      }
      if (GlutPointer.mode == 'pressing' || GlutPointer.mode == 'cutting') {
        GlutPointer.motion(true, finger.x, finger.y);
      }
    },

    // The first finger's press, once it moves or lifts: the right button
    // where it was held, else the left. Held or not is told by the events'
    // own times: a busy page may run the hold's timer late, or after a move
    // that came before it.
    firstPress: function(event, clientX, clientY) {
      if (GlutPointer.heldAt(event)) {
        GlutPointer.holdFinger();
        GlutPointer.pressRight(clientX, clientY);
      } else {
        if (GlutPointer.mode == 'cutting') GlutPointer.tellPage('vizidevcutting', false);
        GlutPointer.pressFinger();
      }
    },

    fingerUp: function(event) {
      if (!(event.pointerId in GlutPointer.fingers)) return;
      event.preventDefault();
      if (GlutPointer.pinchFrame) GlutPointer.movePinch();
      delete GlutPointer.fingers[event.pointerId];
      var mode = GlutPointer.mode;
      if (event.pointerId == GlutPointer.primary) {
        // A finger that never moved is a tap (the left button's click), or,
        // held, the right button's click, which turns a page as any button
        // does and changes nothing on the plant.
        if (GlutPointer.still && (mode == 'waiting' || mode == 'cutting')) {
          GlutPointer.firstPress(event, event.clientX, event.clientY);
        }
        GlutPointer.release(event.clientX, event.clientY);
        GlutPointer.mode = 'lifting';
      } else if (mode == 'pinching') {
        GlutPointer.mode = 'lifting';
      }
      if (GlutPointer.countFingers() == 0) {
        clearTimeout(GlutPointer.holdTimer);
        GlutPointer.primary = -1;
        GlutPointer.mode = 'none';
      }
    },

    // The finger acts as the left button, pressed where it landed.
    pressFinger: function() {
      GlutPointer.mode = 'pressing';
      var at = GlutPointer.downAt;
      GlutPointer.mouse(0, 0 /* GLUT_DOWN */, at.x, at.y);
    },

    // Held still: the finger cuts once it moves, as the right button held
    // does; it presses that button then, so a hold alone changes nothing.
    holdFinger: function() {
      if (!GlutPointer.still || GlutPointer.mode != 'waiting') return;
      GlutPointer.mode = 'cutting';
      GlutPointer.tellPage('vizidevcutting', true);
    },

    // Whether the finger had been down for a hold by the time of this event.
    heldAt: function(event) {
      return event.timeStamp - GlutPointer.downAt.time >= GlutPointer.HOLD_TIME;
    },

    pressRight: function(clientX, clientY) {
      GlutPointer.rightHeld = true;
      GlutPointer.mouse(2, 0 /* GLUT_DOWN */, clientX, clientY);
    },

    // Lets go of whichever button the finger held, and tells the game that
    // the pointer is gone.
    release: function(clientX, clientY) {
      if (GlutPointer.mode == 'pressing') {
        GlutPointer.mouse(0, 1 /* GLUT_UP */, clientX, clientY);
      } else if (GlutPointer.mode == 'cutting') {
        if (GlutPointer.rightHeld) GlutPointer.mouse(2, 1 /* GLUT_UP */, clientX, clientY);
        GlutPointer.rightHeld = false;
        GlutPointer.tellPage('vizidevcutting', false);
      }
      clearTimeout(GlutPointer.holdTimer);
      if (Module['_vizidevPointerGone']) Module['_vizidevPointerGone']();
    },

    countFingers: function() {
      return Object.keys(GlutPointer.fingers).length;
    },

    twoFingers: function() {
      var ids = Object.keys(GlutPointer.fingers);
      return [GlutPointer.fingers[ids[0]], GlutPointer.fingers[ids[1]]];
    },

    startPinch: function() {
      var primary = GlutPointer.fingers[GlutPointer.primary] || GlutPointer.downAt;
      GlutPointer.release(primary.x, primary.y);
      GlutPointer.mode = 'pinching';
      var f = GlutPointer.twoFingers();
      f[0].fresh = false;
      f[1].fresh = false;
      GlutPointer.pinchFrom = Math.hypot(f[1].x - f[0].x, f[1].y - f[0].y);
      GlutPointer.panFrom = {x: (f[0].x + f[1].x) / 2, y: (f[0].y + f[1].y) / 2};
    },

    // A frame's worth of moves. A busy page may see one finger's move a
    // frame before the other's, which alone would read as a pinch: a finger
    // that moved waits for its partner unless the partner stands still.
    onPinchFrame: function() {
      GlutPointer.pinchFrame = 0;
      var f = GlutPointer.twoFingers();
      if (GlutPointer.mode == 'pinching' && f[0].fresh != f[1].fresh) {
        var other = f[0].fresh ? f[1] : f[0];
        if (performance.now() - other.time < GlutPointer.PARTNER_WAIT) {
          GlutPointer.pinchFrame = requestAnimationFrame(GlutPointer.onPinchFrame);
          return;
        }
      }
      GlutPointer.movePinch();
    },

    movePinch: function() {
      cancelAnimationFrame(GlutPointer.pinchFrame);
      GlutPointer.pinchFrame = 0;
      if (GlutPointer.mode != 'pinching') return;
      var f = GlutPointer.twoFingers();
      f[0].fresh = false;
      f[1].fresh = false;
      var distance = Math.hypot(f[1].x - f[0].x, f[1].y - f[0].y);
      var step = GlutPointer.PINCH_STEP;
      var press = Module['_vizidevPressKey'];
      // Apart: closer to the scene, as s; together: away from it, as w.
      while (GlutPointer.pinchFrom > 0 && distance >= GlutPointer.pinchFrom * step) {
        GlutPointer.pinchFrom *= step;
        if (press) press(115 /* s */);
      }
      while (distance > 0 && distance <= GlutPointer.pinchFrom / step) {
        GlutPointer.pinchFrom /= step;
        if (press) press(119 /* w */);
      }
      var middle = {x: (f[0].x + f[1].x) / 2, y: (f[0].y + f[1].y) / 2};
      var from = GlutPointer.panFrom;
      GlutPointer.panFrom = middle;
      // In canvas pixels, unrounded, so that slow moves add up.
      var canvas = Module['canvas'];
      var width = canvas.getBoundingClientRect().width;
      if (width > 0 && Module['_vizidevPan']) {
        var scale = canvas.width / width;
        Module['_vizidevPan']((middle.x - from.x) * scale, (middle.y - from.y) * scale);
      }
    },
  },

  glutMouseFunc__deps: ['$GLUT', '$GlutPointer'],
  glutMouseFunc__sig: 'vi',
  glutMouseFunc: function(func) {
    // GLUT's wheel handler still reports wheel steps, as buttons 3 and 4.
    GLUT.mouseFunc = func;
    GlutPointer.listen();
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
