// The sprite batches drawn straight through WebGL, for
// render/BatchDraw_web.cpp: one vertex buffer rewritten for each draw, a
// static index buffer of quads, and a small shader that gives the picture
// of the fixed pipeline's sprite state. Given to the web build as a
// JavaScript library (--js-library).
//
// PLATFORM: WebGL 1 beside Emscripten 3.1's emulation of the fixed pipeline
//   (-sLEGACY_GL_EMULATION, -sGL_UNSAFE_OPTS=0).
// LIMITATIONS: reads the emulation's state for the colour (glColor), the
//   alpha test (glEnable, glAlphaFunc) and whether unit 0 textures; blending,
//   the depth test, culling and the bound texture are WebGL's own state and
//   apply as they are. Lighting, fog, texture matrices and clip planes are
//   not honoured. Between vizidevBatchBegin and vizidevBatchEnd nothing else
//   may draw; vizidevBatchEnd leaves WebGL's program, buffer bindings and
//   vertex attribute arrays as the emulation keeps them between its draws.
// DEPENDENCIES: Emscripten's WebGL context (GLctx, GL) and its emulation's
//   state (GLEmulation, GLImmediate).

mergeInto(LibraryManager.library, {
  $BatchDraw__deps: ['$GL', '$GLEmulation', '$GLImmediate'],
  $BatchDraw: {
    program: null,
    vertexBuffer: null,
    indexBuffer: null,
    indexQuads: 0,      // quads the index buffer holds
    clip: null,         // Float32Array(16), made on first use: a library's fields are written out as source
    clipLocation: null,
    colourLocation: null,
    texturedLocation: null,
    alphaFuncLocation: null,
    alphaRefLocation: null,
    drawing: false,     // set up since vizidevBatchBegin

    compile: function(type, source) {
      var shader = GLctx.createShader(type);
      GLctx.shaderSource(shader, source);
      GLctx.compileShader(shader);
      if (!GLctx.getShaderParameter(shader, GLctx.COMPILE_STATUS)) {
        err('The sprite shader does not compile: ' + GLctx.getShaderInfoLog(shader));
      }
      return shader;
    },

    make: function() {
      var vertex = BatchDraw.compile(GLctx.VERTEX_SHADER, [
        'uniform mat4 u_clip;',
        'attribute vec4 a_corner;',  // x, y, s, t
        'varying vec2 v_st;',
        'void main() {',
        '  v_st = a_corner.zw;',
        '  gl_Position = u_clip * vec4(a_corner.xy, 0.0, 1.0);',
        '}'].join('\n'));
      // OpenGL's alpha test: the functions GL_NEVER to GL_ALWAYS as 0 to 7.
      var fragment = BatchDraw.compile(GLctx.FRAGMENT_SHADER, [
        'precision mediump float;',
        'uniform sampler2D u_texture;',
        'uniform vec4 u_colour;',
        'uniform float u_textured;',
        'uniform int u_alphaFunc;',
        'uniform float u_alphaRef;',
        'varying vec2 v_st;',
        'void main() {',
        '  vec4 colour = u_colour;',
        '  if (u_textured > 0.5) colour *= texture2D(u_texture, v_st);',
        '  float a = colour.a;',
        '  bool pass = u_alphaFunc == 7 ||',
        '      (u_alphaFunc == 1 && a < u_alphaRef) || (u_alphaFunc == 2 && a == u_alphaRef) ||',
        '      (u_alphaFunc == 3 && a <= u_alphaRef) || (u_alphaFunc == 4 && a > u_alphaRef) ||',
        '      (u_alphaFunc == 5 && a != u_alphaRef) || (u_alphaFunc == 6 && a >= u_alphaRef);',
        '  if (!pass) discard;',
        '  gl_FragColor = colour;',
        '}'].join('\n'));
      var program = GLctx.createProgram();
      GLctx.attachShader(program, vertex);
      GLctx.attachShader(program, fragment);
      GLctx.bindAttribLocation(program, 0, 'a_corner');
      GLctx.linkProgram(program);
      if (!GLctx.getProgramParameter(program, GLctx.LINK_STATUS)) {
        err('The sprite shader does not link: ' + GLctx.getProgramInfoLog(program));
      }
      BatchDraw.program = program;
      BatchDraw.clipLocation = GLctx.getUniformLocation(program, 'u_clip');
      BatchDraw.colourLocation = GLctx.getUniformLocation(program, 'u_colour');
      BatchDraw.texturedLocation = GLctx.getUniformLocation(program, 'u_textured');
      BatchDraw.alphaFuncLocation = GLctx.getUniformLocation(program, 'u_alphaFunc');
      BatchDraw.alphaRefLocation = GLctx.getUniformLocation(program, 'u_alphaRef');
      GLctx.useProgram(program);
      GLctx.uniform1i(GLctx.getUniformLocation(program, 'u_texture'), 0);
      BatchDraw.vertexBuffer = GLctx.createBuffer();
      BatchDraw.indexBuffer = GLctx.createBuffer();
    },

    // Two triangles a quad, corners 0 1 2 and 0 2 3: counter-clockwise as the
    // quad is, so culling keeps the same faces.
    holdQuads: function(quads) {
      if (quads <= BatchDraw.indexQuads) return;
      var count = Math.max(quads, 1024);
      var indices = new Uint16Array(count * 6);
      for (var q = 0; q < count; ++q) {
        var v = q * 4;
        indices.set([v, v + 1, v + 2, v, v + 2, v + 3], q * 6);
      }
      GLctx.bufferData(GLctx.ELEMENT_ARRAY_BUFFER, indices, GLctx.STATIC_DRAW);
      BatchDraw.indexQuads = count;
    },
  },

  vizidevBatchBegin__deps: ['$BatchDraw'],
  vizidevBatchBegin__sig: 'vi',
  vizidevBatchBegin: function(clip) {
    if (!BatchDraw.clip) BatchDraw.clip = new Float32Array(16);
    BatchDraw.clip.set(HEAPF64.subarray(clip >> 3, (clip >> 3) + 16));
    BatchDraw.drawing = false;
  },

  vizidevBatchDraw__deps: ['$BatchDraw'],
  vizidevBatchDraw__sig: 'vii',
  vizidevBatchDraw: function(vertices, quads) {
    if (quads <= 0) return;
    if (quads > 16384) {
      // The unsigned short indices reach 65,536 corners, as many as the
      // game's chunks (kBatchDrawQuads) hold.
      err('A sprite batch of ' + quads + ' quads is cut to 16384.');
      quads = 16384;
    }
    if (!BatchDraw.drawing) {
      if (!BatchDraw.program) BatchDraw.make();
      GLctx.useProgram(BatchDraw.program);
      GLctx.uniformMatrix4fv(BatchDraw.clipLocation, false, BatchDraw.clip);
      GLctx.uniform4fv(BatchDraw.colourLocation, GLImmediate.clientColor);
      GLctx.uniform1f(BatchDraw.texturedLocation,
                      GLImmediate.TexEnvJIT.getTexUnitType(0) == 0x0DE1 /* GL_TEXTURE_2D */ ? 1 : 0);
      GLctx.uniform1i(BatchDraw.alphaFuncLocation,
                      GLEmulation.alphaTestEnabled ? GLEmulation.alphaTestFunc - 0x200 : 7);
      GLctx.uniform1f(BatchDraw.alphaRefLocation, GLEmulation.alphaTestRef);
      GLctx.bindBuffer(GLctx.ELEMENT_ARRAY_BUFFER, BatchDraw.indexBuffer);
      GLctx.bindBuffer(GLctx.ARRAY_BUFFER, BatchDraw.vertexBuffer);
      GLctx.enableVertexAttribArray(0);
      GLctx.vertexAttribPointer(0, 4, GLctx.FLOAT, false, 16, 0);
      BatchDraw.drawing = true;
    }
    BatchDraw.holdQuads(quads);
    // A new store each draw, so that WebGL need not wait for the draws
    // still reading the last one.
    GLctx.bufferData(GLctx.ARRAY_BUFFER, HEAPF32.subarray(vertices >> 2, (vertices >> 2) + quads * 16),
                     GLctx.STREAM_DRAW);
    GLctx.drawElements(GLctx.TRIANGLES, quads * 6, GLctx.UNSIGNED_SHORT, 0);
  },

  vizidevBatchEnd__deps: ['$BatchDraw'],
  vizidevBatchEnd__sig: 'v',
  vizidevBatchEnd: function() {
    if (!BatchDraw.drawing) return;
    BatchDraw.drawing = false;
    // As the emulation leaves WebGL after each of its draws.
    GLctx.disableVertexAttribArray(0);
    GLctx.useProgram(GL.currProgram ? GL.programs[GL.currProgram] : null);
    GLctx.bindBuffer(GLctx.ARRAY_BUFFER, GL.buffers[GLctx.currentArrayBufferBinding] || null);
    GLctx.bindBuffer(GLctx.ELEMENT_ARRAY_BUFFER, GL.buffers[GLctx.currentElementArrayBufferBinding] || null);
  },
});
