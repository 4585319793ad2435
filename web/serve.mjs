// Serves a folder of static files on 127.0.0.1, as any web server would serve
// the web build, and prints the address once it listens.
// Usage: node web/serve.mjs FOLDER [PORT]   (PORT 0, the default, picks a free one)
import { createServer } from 'node:http';
import { createReadStream, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 0);
const types = {
    '.html': 'text/html; charset=utf-8',
    // The page's modules and the service worker are refused as anything else.
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
    // Browsers compile WebAssembly while it downloads only when served as such.
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.mp3': 'audio/mpeg',
};

// Compressed as most static hosts do: the script, the WebAssembly and the data
// (run-length images still halve) to a third; the music and icons are
// compressed already. Kept by the file's size and time, so a rebuilt file is
// compressed afresh.
const compressible = new Set(['.html', '.js', '.mjs', '.webmanifest', '.wasm', '.data', '.json']);
const compressed = new Map();
function gzipped(file, info) {
    const key = `${file} ${info.size} ${info.mtimeMs}`;
    if (!compressed.has(key)) {
        compressed.set(key, gzipSync(readFileSync(file)));
    }
    return compressed.get(key);
}

const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
        response.writeHead(403).end();
        return;
    }
    try {
        if (statSync(file).isDirectory()) {
            file = join(file, 'index.html');
        }
        const info = statSync(file);
        const headers = {
            'Content-Type': types[extname(file)] || 'application/octet-stream',
            'Content-Length': info.size,
            'Cache-Control': 'no-cache',
            Vary: 'Accept-Encoding',
        };
        const gzip = compressible.has(extname(file)) &&
            /\bgzip\b/.test(request.headers['accept-encoding'] || '');
        const body = gzip ? gzipped(file, info) : null;
        if (body) {
            headers['Content-Encoding'] = 'gzip';
            headers['Content-Length'] = body.length;
        }
        response.writeHead(200, headers);
        if (request.method === 'HEAD') {
            response.end();
        } else if (body) {
            response.end(body);
        } else {
            createReadStream(file).pipe(response);
        }
    } catch {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
});

server.listen(port, '127.0.0.1', () => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
    process.on(signal, () => server.close(() => process.exit(0)));
}
