// The browser's side of the web build's audio layer (AudioOutput_web.cpp),
// on the Web Audio API, given to the build as a JavaScript library.
//
// PLATFORM: a web browser with the Web Audio API.
// LIMITATIONS: see AudioOutput_web.cpp. Everything plays through one master
//   gain and an AnalyserNode, the tap, on its way to the speakers; the page
//   publishes both as Module.audioOutput for whoever wants to look. A sound
//   file the page names in Module.lateSounds is not in the preloaded data: the
//   page fetches it once the title page shows and hands it over with
//   Module.audioOutput.arrive; a stream of it plays from then on.
// DEPENDENCIES: AudioContext, OfflineAudioContext and decodeAudioData;
//   Emscripten's preload plugins (--use-preload-plugins) and PATH_FS.

mergeInto(LibraryManager.library, {
  $WebAudio__deps: ['$PATH_FS'],
  $WebAudio__postset: 'WebAudio.addPreloadPlugin(); Module["audioOutput"] = WebAudio;',
  $WebAudio: {
    // Decoded sound files by absolute path, filled while the page loads.
    decoded: {},
    frequency: 44100,
    opened: false,
    // Made at the player's first click or key, when the browser lets sound out.
    context: null,
    master: null,
    tap: null,
    samples: [],  // {buffer, maxPlaying, playing: [{node, ended}], the earliest first}
    streams: [],
    sounding: 0,  // the stream that holds the output, or 0
    // Kept in the page's local storage, so that a reload stays silent.
    muted: false,
    mutedKey: 'vizidev-muted',

    // Handles carry their kind in the top byte, as on the desktop: the rest
    // is the table index plus one.
    SAMPLE: 0x01000000,
    STREAM: 0x02000000,

    contextClass: function() {
      if (typeof AudioContext != 'undefined') return AudioContext;
      if (typeof webkitAudioContext != 'undefined') return webkitAudioContext;
      return null;
    },

    // Calls done once with the sound in bytes decoded, or with null when it
    // cannot be. Decoding takes its buffer away, so it works on a copy.
    decode: function(bytes, done) {
      if (typeof OfflineAudioContext == 'undefined') {
        done(null);
        return;
      }
      var called = false;
      function finish(buffer) {
        if (called) return;
        called = true;
        done(buffer || null);
      }
      try {
        var decoder = new OfflineAudioContext(2, 1, WebAudio.frequency);
        var promise = decoder.decodeAudioData(bytes.slice().buffer, finish, function() { finish(null); });
        if (promise && promise.catch) promise.catch(function() { finish(null); });
      } catch (e) {
        finish(null);
      }
    },

    // Decodes each sound file as it arrives, before the game starts, so that
    // the game's synchronous calls find it ready, or know it is bad.
    addPreloadPlugin: function() {
      var plugin = {
        'canHandle': function(name) {
          return typeof OfflineAudioContext != 'undefined' && /\.(mp3|ogg|wav)$/i.test(name);
        },
        'handle': function(byteArray, name, onload, onerror) {
          WebAudio.decode(byteArray, function(buffer) {
            if (buffer) WebAudio.decoded[name] = buffer;
            onload(byteArray);
          });
        },
      };
      var plugins = Module['preloadPlugins'] || (Module['preloadPlugins'] = []);
      plugins.unshift(plugin);
    },

    pathOf: function(pathPtr) {
      return PATH_FS.resolve(UTF8ToString(pathPtr));
    },

    bufferFor: function(pathPtr) {
      return WebAudio.decoded[WebAudio.pathOf(pathPtr)] || null;
    },

    isLate: function(path) {
      return (Module['lateSounds'] || []).indexOf(path) >= 0;
    },

    // A late sound file's bytes: decoded, then its streams play, the one that
    // holds the output at once if the first click has come. Resolves false
    // when they cannot be decoded: its streams stay silent, as a bad file's
    // stream does on the desktop.
    arrive: function(path, bytes) {
      return new Promise(function(resolve) {
        WebAudio.decode(bytes, function(buffer) {
          if (buffer) {
            WebAudio.decoded[path] = buffer;
            WebAudio.streams.forEach(function(s) {
              if (s.path != path || s.buffer) return;
              s.buffer = buffer;
              if (s.playing) WebAudio.start(s);
            });
          }
          resolve(!!buffer);
        });
      });
    },

    // The entry of list that a handle of kind names, or null.
    find: function(list, kind, handle) {
      if ((handle & 0xff000000) != kind) return null;
      var index = (handle & 0x00ffffff) - 1;
      return index >= 0 && index < list.length ? list[index] : null;
    },

    sample: function(handle) {
      return WebAudio.find(WebAudio.samples, WebAudio.SAMPLE, handle);
    },

    stream: function(handle) {
      return WebAudio.find(WebAudio.streams, WebAudio.STREAM, handle);
    },

    // How long the output may take to start after the first click or key
    // before the page says it has none.
    NO_OUTPUT_AFTER: 4000,  // ms
    saidNoOutput: false,
    outputCheck: 0,

    // The first click or key opens the output; the stream that sounds by then
    // starts there. Later ones start it again where the browser held it back
    // (iOS lets it start only in a touchend or click handler).
    onFirstInput: function() {
      if (WebAudio.context) {
        if (WebAudio.context.state == 'suspended' && !document.hidden) WebAudio.context.resume();
        return;
      }
      var Context = WebAudio.contextClass();
      try {
        WebAudio.context = new Context({sampleRate: WebAudio.frequency});
      } catch (e) {
        WebAudio.context = new Context();
      }
      var context = WebAudio.context;
      WebAudio.master = context.createGain();
      WebAudio.master.gain.value = WebAudio.muted ? 0 : 1;
      WebAudio.tap = context.createAnalyser();
      WebAudio.tap.fftSize = 2048;
      WebAudio.master.connect(WebAudio.tap);
      WebAudio.tap.connect(context.destination);
      if (context.state != 'running' && !document.hidden) context.resume();
      var sounding = WebAudio.stream(WebAudio.sounding);
      if (sounding && sounding.playing) WebAudio.start(sounding);
      WebAudio.checkOutput();
    },

    // A browser with no way to play sound (Firefox without a sound server)
    // keeps the output suspended for ever and says nothing: once a visible
    // page's output has not started in a while, the page is told, once
    // (a "vizidevnosound" event on the canvas), and the game plays on.
    checkOutput: function() {
      clearTimeout(WebAudio.outputCheck);
      WebAudio.outputCheck = setTimeout(function() {
        var context = WebAudio.context;
        if (!context || context.state == 'running' || context.state == 'closed' || WebAudio.saidNoOutput) return;
        if (document.hidden) {
          WebAudio.checkOutput();
          return;
        }
        WebAudio.saidNoOutput = true;
        out('No sound: the browser has not started its sound output. The game plays on without it.');
        Module['canvas'].dispatchEvent(new CustomEvent('vizidevnosound'));
      }, WebAudio.NO_OUTPUT_AFTER);
    },

    // A hidden page (another tab, a locked phone) holds the music where it
    // is; shown again, it goes on from there.
    onVisibilityChange: function() {
      var context = WebAudio.context;
      if (!context || context.state == 'closed') return;
      if (document.hidden) {
        context.suspend();
      } else {
        context.resume();
      }
    },

    setMuted: function(muted) {
      WebAudio.muted = muted;
      try {
        if (muted) {
          localStorage.setItem(WebAudio.mutedKey, '1');
        } else {
          localStorage.removeItem(WebAudio.mutedKey);
        }
      } catch (e) {
        // Storage may be turned off: the choice then lasts as long as the page.
      }
      if (WebAudio.master) WebAudio.master.gain.value = muted ? 0 : 1;
    },

    // Seconds into the stream's buffer.
    position: function(s) {
      if (!s.playing || !s.node) return s.offset;
      var elapsed = s.offset + WebAudio.context.currentTime - s.startedAt;
      var duration = s.buffer.duration;
      if (s.loop) return duration > 0 ? elapsed % duration : 0;
      return Math.min(elapsed, duration);
    },

    start: function(s) {
      s.playing = true;
      // It starts with the output, or once its file has arrived.
      if (!WebAudio.context || !s.buffer || s.node) return;
      var node = WebAudio.context.createBufferSource();
      node.buffer = s.buffer;
      node.loop = s.loop;
      node.connect(WebAudio.master);
      node.onended = function() {
        // A one-shot stream that ran to its end starts afresh when played
        // again; a node stopped by a pause is no longer the stream's.
        if (s.node === node) {
          s.node = null;
          s.playing = false;
          s.offset = 0;
        }
      };
      s.node = node;
      s.startedAt = WebAudio.context.currentTime;
      node.start(0, s.offset);
    },

    stop: function(s) {
      s.offset = WebAudio.position(s);
      s.playing = false;
      if (s.node) {
        var node = s.node;
        s.node = null;
        node.stop();
        node.disconnect();
      }
    },
  },

  webAudioOpen__deps: ['$WebAudio'],
  webAudioOpen__sig: 'ii',
  webAudioOpen: function(frequency) {
    if (!WebAudio.contextClass()) return 0;
    if (!WebAudio.opened) {
      WebAudio.opened = true;
      WebAudio.frequency = frequency;
      try {
        WebAudio.muted = localStorage.getItem(WebAudio.mutedKey) == '1';
      } catch (e) {
        WebAudio.muted = false;
      }
      // Each event that lets a page make sound: a mouse press, a finger
      // lifted, a key, a click.
      ['pointerdown', 'pointerup', 'mousedown', 'keydown', 'touchend', 'click'].forEach(function(type) {
        window.addEventListener(type, WebAudio.onFirstInput, true);
      });
      document.addEventListener('visibilitychange', WebAudio.onVisibilityChange);
    }
    return 1;
  },

  webAudioLoadSample__deps: ['$WebAudio'],
  webAudioLoadSample__sig: 'iii',
  webAudioLoadSample: function(pathPtr, maxPlaying) {
    if (!WebAudio.opened) return 0;
    var buffer = WebAudio.bufferFor(pathPtr);
    if (!buffer) return 0;
    WebAudio.samples.push({buffer: buffer, maxPlaying: Math.max(1, maxPlaying), playing: []});
    return WebAudio.SAMPLE | WebAudio.samples.length;
  },

  // Only while the output runs: a node started on a suspended output would
  // sound later, with every other one started meanwhile.
  webAudioPlaySample__deps: ['$WebAudio'],
  webAudioPlaySample__sig: 'ii',
  webAudioPlaySample: function(handle) {
    var sample = WebAudio.sample(handle);
    var context = WebAudio.context;
    if (!sample || !context || context.state != 'running') return 0;
    sample.playing = sample.playing.filter(function(p) { return !p.ended; });
    if (sample.playing.length >= sample.maxPlaying) {
      var earliest = sample.playing.shift();
      earliest.ended = true;
      earliest.node.stop();
    }
    var node = context.createBufferSource();
    node.buffer = sample.buffer;
    node.connect(WebAudio.master);
    var playing = {node: node, ended: false};
    node.onended = function() {
      playing.ended = true;
      node.disconnect();
    };
    sample.playing.push(playing);
    node.start(0);
    // For whoever looks (the browser tests): how many sample sounds began.
    WebAudio.samplesStarted = (WebAudio.samplesStarted || 0) + 1;
    return 1;
  },

  webAudioCreateStream__deps: ['$WebAudio'],
  webAudioCreateStream__sig: 'iii',
  webAudioCreateStream: function(pathPtr, loop) {
    if (!WebAudio.opened) return 0;
    var path = WebAudio.pathOf(pathPtr);
    var buffer = WebAudio.decoded[path] || null;
    if (!buffer && !WebAudio.isLate(path)) return 0;
    WebAudio.streams.push({path: path, buffer: buffer, loop: loop != 0, playing: false, offset: 0,
                           node: null, startedAt: 0});
    return WebAudio.STREAM | WebAudio.streams.length;
  },

  webAudioPause__deps: ['$WebAudio'],
  webAudioPause__sig: 'ii',
  webAudioPause: function(handle) {
    var s = WebAudio.stream(handle);
    if (!s || handle != WebAudio.sounding || !s.playing) return 0;
    WebAudio.stop(s);
    return 1;
  },

  webAudioPlay__deps: ['$WebAudio'],
  webAudioPlay__sig: 'ii',
  webAudioPlay: function(handle) {
    var s = WebAudio.stream(handle);
    if (!s) return 0;
    if (handle == WebAudio.sounding && s.playing) return 1;
    var previous = handle == WebAudio.sounding ? null : WebAudio.stream(WebAudio.sounding);
    // One stream sounds at a time: the one that held the output gives it up
    // and keeps its place.
    if (previous && previous.playing) WebAudio.stop(previous);
    WebAudio.sounding = handle;
    WebAudio.start(s);
    return 1;
  },

  webAudioSetMuted__deps: ['$WebAudio'],
  webAudioSetMuted__sig: 'vi',
  webAudioSetMuted: function(muted) {
    WebAudio.setMuted(muted != 0);
  },

  webAudioMuted__deps: ['$WebAudio'],
  webAudioMuted__sig: 'i',
  webAudioMuted: function() {
    return WebAudio.muted ? 1 : 0;
  },
});
