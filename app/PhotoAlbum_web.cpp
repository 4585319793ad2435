// PLATFORM: a web browser, through Emscripten.
// LIMITATIONS: a photo is downloaded as vizidev-TIME.png, where the browser
//   puts downloads; the page cannot choose the folder. Where the browser can
//   share files (navigator.canShare, as on phones), it goes to the system's
//   share sheet instead; a player who cancels the sheet keeps no copy. The canvas's toBlob
//   encodes it, off the frame loop, in the browser's own time; the text
//   chunk is added to its bytes here.
// DEPENDENCIES: the canvas 2D context's toBlob, the crc-32 package (the
//   global CRC32, as for the gardens).
#include <emscripten.h>

#include <cstdio>

#include "app/Garden.h"
#include "app/Photo.h"
#include "app/PhotoAlbum.h"

namespace {

constexpr int kMostWaiting = 3;  // photos: 10 MB each until encoded

// Copies the pixels at once (the game frees them on return), then encodes,
// adds the description after the PNG's header chunk and downloads the file.
// Its console line is a whole line of the browser's console.
// clang-format off
EM_JS(void, downloadPhoto, (const uint8_t* rgba, int width, int height, const char* name,
                            const char* description), {
    var fileName = UTF8ToString(name);
    var text = UTF8ToString(description);
    var pixels = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
    Module.vizidevPhotosWaiting = (Module.vizidevPhotosWaiting || 0) + 1;
    function done(line) {
        Module.vizidevPhotosWaiting--;
        out(line);
    }
    canvas.toBlob(function(blob) {
        if (!blob) {
            done('Cannot save the photo: the browser could not encode it.');
            return;
        }
        blob.arrayBuffer().then(function(buffer) {
            var png = new Uint8Array(buffer);
            var headerEnd = 8 + 8 + 13 + 4;
            var body = new TextEncoder().encode('tEXtDescription' + String.fromCharCode(0) + text);
            var chunk = new Uint8Array(body.length + 8);
            var view = new DataView(chunk.buffer);
            view.setUint32(0, body.length - 4);
            chunk.set(body, 4);
            view.setUint32(4 + body.length, CRC32.buf(body) >>> 0);
            var parts = [png.subarray(0, headerEnd), chunk, png.subarray(headerEnd)];
            function download() {
                var url = URL.createObjectURL(new Blob(parts, {type: 'image/png'}));
                var link = document.createElement('a');
                link.href = url;
                link.download = fileName;
                document.body.appendChild(link);
                link.click();
                link.remove();
                // The download has its own reference by the time this runs.
                setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
                done('Saved a photo as ' + fileName);
            }
            // A phone's browser shares files: the photo goes to its share
            // sheet (to the gallery, a message, another app). Where the
            // browser refuses, as when the press that asked is too long
            // ago, it is downloaded.
            var shared = null;
            try {
                shared = new File(parts, fileName, {type: 'image/png'});
                if (!navigator.canShare || !navigator.share || !navigator.canShare({files: [shared]})) {
                    shared = null;
                }
            } catch (e) {
                shared = null;
            }
            if (!shared) {
                download();
                return;
            }
            navigator.share({files: [shared]}).then(function() {
                done('Shared a photo as ' + fileName);
            }, function(error) {
                if (error && error.name == 'AbortError') {
                    done('The photo ' + fileName + ' was not shared.');
                } else {
                    download();
                }
            });
        }, function(error) {
            done('Cannot save the photo: ' + error);
        });
    }, 'image/png');
});

EM_JS(int, photosWaiting, (), {
    return Module.vizidevPhotosWaiting || 0;
});
// clang-format on

}  // namespace

void keepPhoto(PhotoImage photo) {
    const std::string name = "vizidev-" + timeName(photo.takenAt) + ".png";
    const std::string description = photoDescription(photo.stems);
    downloadPhoto(photo.rgba.data(), photo.width, photo.height, name.c_str(), description.c_str());
}

bool photoAlbumHasRoom() {
    return photosWaiting() < kMostWaiting;
}

void waitForPhotos() {}

std::string photoFolder() {
    return "";
}
