// The floor in a web browser: the quads in one WebGL buffer, rewritten every
// frame as the game's are, drawn by the smallest shader that textures,
// colours and alpha-tests them, with the blend and the depth test on:
// what WebGL and SwiftShader take for the picture, with no emulation and
// none of the game's work.
#include <emscripten.h>

#include "render/ClipTransform.h"
#include "support/FrameFloor.h"

namespace {

// clang-format off
EM_JS(void, floorDraw, (const float* corners, int quads, const int* runs, int runCount,
                        const float* colours, const double* clip), {
    var gl = GLctx;
    var f = Module.frameFloor;
    if (!f) {
        var compile = function(type, source) {
            var shader = gl.createShader(type);
            gl.shaderSource(shader, source);
            gl.compileShader(shader);
            return shader;
        };
        var program = gl.createProgram();
        gl.attachShader(program, compile(gl.VERTEX_SHADER,
            'uniform mat4 m; attribute vec4 c; varying vec2 st;' +
            'void main() { st = c.zw; gl_Position = m * vec4(c.xy, 0.0, 1.0); }'));
        gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
            'precision mediump float; uniform sampler2D t; uniform vec4 k; varying vec2 st;' +
            'void main() { vec4 c = k * texture2D(t, st); if (c.a <= 0.0) discard; gl_FragColor = c; }'));
        gl.bindAttribLocation(program, 0, 'c');
        gl.linkProgram(program);
        f = Module.frameFloor = { program: program, vertices: gl.createBuffer(), indices: gl.createBuffer(),
                                  quads: 0, m: gl.getUniformLocation(program, 'm'),
                                  k: gl.getUniformLocation(program, 'k') };
    }
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.useProgram(f.program);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, f.indices);
    if (f.quads < quads) {
        // Corner numbers in unsigned ints where a draw passes 65,536 corners.
        gl.getExtension('OES_element_index_uint');
        var indices = new Uint32Array(quads * 6);
        for (var q = 0; q < quads; ++q) indices.set([4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3], 6 * q);
        gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
        f.quads = quads;
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, f.vertices);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(corners >> 2, (corners >> 2) + quads * 16), gl.STREAM_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 16, 0);
    gl.uniformMatrix4fv(f.m, false, Float32Array.from(HEAPF64.subarray(clip >> 3, (clip >> 3) + 16)));
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    for (var r = 0; r < runCount; ++r) {
        var run = (runs >> 2) + r * 3;
        gl.bindTexture(gl.TEXTURE_2D, GL.textures[HEAP32[run]] || null);
        gl.uniform4fv(f.k, HEAPF32.subarray((colours >> 2) + r * 4, (colours >> 2) + r * 4 + 4));
        if (HEAP32[run + 2] > 0) gl.drawElements(gl.TRIANGLES, HEAP32[run + 2] * 6, gl.UNSIGNED_INT, HEAP32[run + 1] * 24);
    }
    gl.disable(gl.BLEND);
    gl.disableVertexAttribArray(0);
    gl.useProgram(null);
    gl.bindBuffer(gl.ARRAY_BUFFER, null);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, null);
});
// clang-format on

}  // namespace

void drawFloor(const FloorQuads& quads) {
    std::vector<int> runs;
    std::vector<float> colours;
    for (const FloorRun& run : quads.runs) {
        runs.insert(runs.end(), {run.texture, run.firstQuad, run.quads});
        colours.insert(colours.end(), run.colour, run.colour + 4);
    }
    double clip[16];
    currentClipTransform(clip);
    floorDraw(quads.corners.data(), static_cast<int>(quads.corners.size() / 16), runs.data(),
              static_cast<int>(quads.runs.size()), colours.data(), clip);
}
