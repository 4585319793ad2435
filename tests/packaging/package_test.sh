#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it: it holds
# exactly the tree that the install rules put under /usr, its one program is
# the game (no tests, no benchmarks), it depends on the packages of the
# libraries the game links and on nothing else, and lintian finds no error.
# Usage: package_test.sh build-folder
set -u
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/package" >"$out/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$out/cpack.log")"
debs=("$out/package"/vizidev_*_"$(dpkg --print-architecture)".deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package: $(ls "$out/package")"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vizidev ] || fail "package is named '$(field Package)'"
[ "$(field Section)" = games ] || fail "section is '$(field Section)'"

# The same paths, and the same bytes for everything but the stripped program.
DESTDIR=$out/installed cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$out/install.log")"
dpkg-deb -x "$deb" "$out/unpacked"
list() { (cd "$1" && find . -mindepth 1 -printf '%y %m %p\n' | sort); }
list "$out/installed" >"$out/installed.list"
list "$out/unpacked" >"$out/unpacked.list"
diff "$out/installed.list" "$out/unpacked.list" >"$out/diff" ||
    fail "package and install rules differ (< installed, > package): $(cat "$out/diff")"
elves=()
while read -r _ _ path; do
    if [ "$(head -c 4 "$out/unpacked/$path" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        elves+=("$path")
    else
        cmp -s "$out/installed/$path" "$out/unpacked/$path" || fail "$path differs"
    fi
done < <(grep '^f ' "$out/unpacked.list")
[ "${elves[*]}" = ./usr/libexec/vizidev/vizidev ] || fail "programs in the package: ${elves[*]}"
if grep -Ei 'test|bench' "$out/unpacked.list"; then
    fail "the package holds tests or benchmarks"
fi

# Every dependency is the package of a library that the game links, and every
# such library's package is a dependency.
depends=$(field Depends)
echo "Depends: $depends"
# Package names, one a line. Usage: names "a (>= 1), b | c"
names() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*)//; s/:.*//; s/ //g' | grep -v '^$'; }
owners=$out/owners
: >"$owners"
sonames=$(readelf -d "$out/unpacked/usr/libexec/vizidev/vizidev" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$sonames" ] || fail "the packaged program links no library"
for soname in $sonames; do
    owner=$(dpkg -S "*/$soname" 2>/dev/null | grep -v '^diversion' | sed 's/[:,].*//' | sort -u)
    [ -n "$owner" ] || fail "no installed package holds $soname"
    echo "$owner" >>"$owners"
    grep -qxF -f <(echo "$owner") <(names "$depends") ||
        fail "the game links $soname from ${owner//$'\n'/ }, which is no dependency"
done
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
    grep -qxF -f <(names "$clause") "$owners" ||
        fail "dependency '$clause' holds no library the game links"
done

# Errors fail; warnings and notes are shown.
lintian --fail-on error --display-info "$deb" 2>&1 | grep -v 'root privileges' | tee "$out/lintian"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors"
echo "$(basename "$deb"): $(grep -c '^f ' "$out/unpacked.list") files, as installed"
