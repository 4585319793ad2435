#!/usr/bin/env bash
# Figures for docs/PERFORMANCE.md, all from one run: the web build's sizes
# (raw and gzipped), the time from its address to the title page in headless
# Chromium (and in each engine the browser tests drive, with plant_fps's
# frame rates there), and frames a second on plants of 1,000 and 10,000 stems seen
# whole and on two big plants at the closest zoom, in the browser beside the
# desktop build on the same plants (bench/plant_fps.cpp, built for both);
# in the browser also at about 1,000 and 10,000 stems with the page's CPU
# slowed four times between two runs at full speed (the game's frame and
# its floor, the same quads from one buffer, as the game runs), with the CPU
# that the page and the GPU process used, under the DevTools Profiler, and
# against the floor with each frame waited for; and the page's renderer CPU a
# frame at about 1,000, 10,000 and 100,000 stems; Lighthouse's scores on its
# mobile and desktop settings. Installs and builds what is
# missing first. Both draw with software renderers: Chromium's SwiftShader,
# the desktop's Mesa llvmpipe on a private Xvfb display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/web.sh" --build-only >/dev/null
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null

echo "Machine: $(nproc) cores, $(grep -m 1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "Load before: $(uptime | sed 's/.*load average: //')"
echo "Chromium: $(chromium --version 2>/dev/null | head -n 1); Emscripten: $(cat /usr/share/emscripten/emscripten-version.txt)"

echo "Sizes of build-web/web (bytes, raw and gzip -9):"
total_raw=0 total_gz=0
while IFS= read -r f; do
    raw=$(stat -c %s "$f")
    gz=$(gzip -9 -c "$f" | wc -c)
    total_raw=$((total_raw + raw))
    total_gz=$((total_gz + gz))
    echo "  ${f#"$root"/build-web/web/}: $raw, $gz"
done < <(find "$root/build-web/web" -type f | sort)
echo "  total: $total_raw, $total_gz"

server=
xvfb=
trap '[ -n "$server" ] && kill $server 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null' EXIT
# Both folders under one server: the game and the frame-rate page.
serve_root=$(mktemp -d)
ln -s "$root/build-web/web" "$serve_root/web"
ln -s "$root/build-web/bench" "$serve_root/bench"
address_file=$(mktemp)
node "$root/web/serve.mjs" "$serve_root" 0 >"$address_file" &
server=$!
for _ in $(seq 100); do
    grep -q http "$address_file" && break
    sleep 0.05
done
address=$(head -n 1 "$address_file")

node "$root/bench/web_bench.mjs" "${address}web/" "${address}bench/plant_fps.html" "$root"
# The page's renderer CPU a frame at about 1,000, 10,000 and 100,000 stems,
# with no profiler running.
node "$root/bench/web_plant_cpu_bench.mjs" "${address}bench/plant_fps.html"
# Lighthouse's scores, from a package folder of its own, installed here.
[ -d "$root/bench/lighthouse/node_modules" ] ||
    (cd "$root/bench/lighthouse" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node "$root/bench/lighthouse_scores.mjs" "${address}web/"
# The same two figures in each engine the browser tests drive.
echo "Firefox: $(firefox-esr --version 2>/dev/null); WebKitGTK: $(dpkg-query -W -f='${Version}' libwebkit2gtk-4.1-0 2>/dev/null)"
mkdir "$serve_root/garden"
"$root/build/tests/vizidev_garden_tool" grow "$serve_root/garden/big.garden" 100000 7 >/dev/null
node "$root/bench/web_engines_bench.mjs" "${address}web/" "${address}bench/plant_fps.html" \
    "${address}garden/big.garden" 5

. "$root/scripts/private-display.sh"
start_private_display
(cd "$root" && SDL_AUDIODRIVER=dummy "$root/build/bench/plant_fps") | sed -n 's/^stems/desktop stems/p'
echo "Load after: $(uptime | sed 's/.*load average: //')"
