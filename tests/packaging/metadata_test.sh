#!/usr/bin/env bash
# The menu entry and the software centre's metadata pass their validators,
# and the metadata names the menu entry by its file name.
# Usage: metadata_test.sh path/to/id.desktop path/to/id.metainfo.xml
set -u
desktop=$1
metainfo=$2
fail() {
    echo "FAIL: $*"
    exit 1
}

# Both validators pass files with hints and pedantic notes; take none of those
# either. No network here: the screenshot and home page are not fetched.
report=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$report" ] ||
    fail "desktop-file-validate $desktop: $report"
report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) &&
    ! grep -q '^[EWIP]: ' <<<"$report" || fail "appstreamcli validate $metainfo: $report"

launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$desktop")" ] ||
    fail "the metadata launches '$launchable', the menu entry is $(basename "$desktop")"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
[ "$id.metainfo.xml" = "$(basename "$metainfo")" ] || fail "metadata id '$id' is not its file's name"
echo "menu entry and metadata valid, id $id"
