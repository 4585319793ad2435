#!/usr/bin/env bash
# Installs what the web build needs and is missing, builds the game for the
# browser into build-web/ and serves it on 127.0.0.1, printing the address.
#
# Usage: scripts/web.sh [--build-only] [PORT]
#   --build-only  install and build, but do not serve (the test command uses it)
#   PORT          where to serve (default 8000; 0 picks a free port)
#
# What it installs: Debian's emscripten (which compiles C++ to WebAssembly
# with no download of its own); the three browser engines the browser tests
# drive: chromium, firefox-esr and webkit2gtk-driver (WebKitGTK's WebDriver
# and its MiniBrowser), with pulseaudio, which gives Firefox a sound output
# there; Debian's nodejs and npm when there is no node or npm; and the npm
# packages pinned in web/package-lock.json (npm ci) into web/node_modules.
# build-web/web/ is then a folder of static files any web server can serve.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=1
port=8000
for arg in "$@"; do
    case $arg in
        --build-only) serve=0 ;;
        [0-9]*) port=$arg ;;
        *) echo "usage: $0 [--build-only] [PORT]" >&2; exit 2 ;;
    esac
done

# A node from elsewhere (such as NodeSource's, which brings its own npm) will
# do; Debian's is installed only when there is none.
packages=(emscripten node-acorn chromium firefox-esr webkit2gtk-driver pulseaudio)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$root/scripts/install-deps.sh" "${packages[@]}"

# The exact versions in the lock file, again whenever it changes.
web=$root/web
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
    [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Debian's Emscripten runs its JavaScript tools on the system's node, which
# finds Debian's node modules (acorn among them) only when told where they are.
acorn=$(dpkg -L node-acorn | grep -m 1 '/acorn/package.json$' || true)
NODE_PATH=$(dirname "$(dirname "${acorn:-/usr/share/nodejs/acorn/package.json}")")
export NODE_PATH
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-web" -j "$(nproc)"

[ "$serve" = 1 ] || exit 0
echo "The Vizidev is served from build-web/web; open the address below in a browser (Ctrl+C stops it)."
exec node "$root/web/serve.mjs" "$root/build-web/web" "$port"
