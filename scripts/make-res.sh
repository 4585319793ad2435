#!/usr/bin/env bash
# Makes the game's images, its icon and its music from nothing, with
# ImageMagick, sox, lame and the DejaVu fonts. Run twice, it makes the same
# bytes. The files it makes are committed, so the game needs none of these
# tools to run.
#
# Usage:
#   scripts/make-res.sh                    every file, into res/ and packaging/icons/
#   scripts/make-res.sh images|icons|snip  only those
#   scripts/make-res.sh music FILE [BARS]  the music, or only its first BARS bars
#                                          looped the same way, as one MP3
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here=$(dirname "$0")

fonts=/usr/share/fonts/truetype/dejavu
serif_bold=$fonts/DejaVuSerif-Bold.ttf
sans=$fonts/DejaVuSans.ttf
sans_bold=$fonts/DejaVuSans-Bold.ttf

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || {
            echo "make-res.sh needs $tool: run scripts/install-deps.sh" >&2
            exit 1
        }
    done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---------------------------------------------------------------- images ---

# Colours shared by the pages, the backdrop and the icon: a pale sky over
# light soil, so that the black plant reads well everywhere.
sky_top='#a3cde6'
sky_low='#eef5e2'
hill_far='#d6e6c6'
hill_near='#c4dbb0'
soil_top='#d9c49c'
soil_low='#cdb287'
ink='#1c3526'  # dark green for text

# Writes a TGA that our own reader shows upright, run-length encoded unless
# that would be larger (as on noise, where runs are rare): the web build
# downloads every byte, and the reader decodes both alike. ImageMagick 6
# stores rows top first whatever the header says, so a bottom-up file is
# flipped first.
# Usage: write_tga in.png out.tga 24|32 top-down|bottom-up
write_tga() {
    local in=$1 out=$2 bits=$3 order=$4
    local args=(-depth 8)
    if [ "$bits" = 24 ]; then
        args+=(-alpha off -type TrueColor)
    else
        args+=(-alpha on -type TrueColorAlpha)
    fi
    if [ "$order" = top-down ]; then
        args+=(-orient TopLeft)
    else
        args+=(-flip -orient BottomLeft)
    fi
    convert "$in" "${args[@]}" -compress RLE "TGA:$work/packed.tga"
    convert "$in" "${args[@]}" -compress None "TGA:$work/raw.tga"
    if [ "$(stat -c %s "$work/packed.tga")" -le "$(stat -c %s "$work/raw.tga")" ]; then
        mv "$work/packed.tga" "$out"
    else
        mv "$work/raw.tga" "$out"
    fi
}

# The plant motif: straight stalks that bud two or three shoots at 0.8 of
# their length and thin towards the tips, like the game's own stems.
# Usage: plant_mvg x y length width generations seed
plant_mvg() {
    awk -v x="$1" -v y="$2" -v len="$3" -v w="$4" -v depth="$5" -v seed="$6" '
        function rnd() {  # a fixed generator: the same plant on every run
            seed = (seed * 1103515245 + 12345) % 2147483648
            return seed / 2147483648
        }
        function stalk(x0, y0, a, l, wd, d,    r, x1, y1, n, i, spread) {
            r = a * 3.14159265358979 / 180
            x1 = x0 + cos(r) * l
            y1 = y0 - sin(r) * l
            printf "stroke-width %.2f line %.2f,%.2f %.2f,%.2f\n", wd, x0, y0, x1, y1
            if (d <= 0) {
                tips = tips sprintf("circle %.2f,%.2f %.2f,%.2f\n", x1, y1, x1 + wd * 1.6, y1)
                return
            }
            n = (d >= depth - 1) ? 2 : 1 + int(rnd() * 2.6)
            for (i = 0; i < n; i++) {
                spread = (n == 1) ? 0 : (i / (n - 1) - 0.5) * 36
                stalk(x0 + (x1 - x0) * 0.8, y0 + (y1 - y0) * 0.8,
                      a + spread + rnd() * 30 - 15, l * (0.74 + rnd() * 0.16), wd * 0.7, d - 1)
            }
        }
        BEGIN {
            print "stroke-linecap round"
            stalk(x, y, 90, len, w, depth)
            # Buds at the tips, drawn last so they sit on the stalks.
            print "stroke none fill #5f9a48"
            printf "%s", tips
        }'
}

# Sky, two soft rows of hills and a strip of soil whose top passes through
# (512, soil) at the centre. Usage: landscape out.png soil_row
landscape() {
    local out=$1 soil=$2
    local far=$((soil - 150)) near=$((soil - 70))
    convert -size 1024x1024 "gradient:$sky_top-$sky_low" \
        \( -size 1024x1024 xc:none -fill 'rgba(255,255,255,0.55)' \
        -draw "ellipse 230,210 150,34 0,360 ellipse 330,190 110,40 0,360" \
        -draw "ellipse 760,300 170,30 0,360 ellipse 690,285 90,34 0,360" \
        -draw "ellipse 880,130 90,20 0,360" -blur 0x18 \) -composite \
        \( -size 1024x1024 xc:none -fill "$hill_far" \
        -draw "path 'M -10,$((far + 40)) C 180,$((far - 70)) 330,$((far - 40)) 520,$((far + 10)) S 860,$((far - 90)) 1034,$((far + 20)) L 1034,1034 L -10,1034 Z'" \
        -blur 0x3 \) -composite \
        \( -size 1024x1024 xc:none -fill "$hill_near" \
        -draw "path 'M -10,$((near + 10)) C 200,$((near - 60)) 380,$((near + 40)) 600,$((near)) S 900,$((near - 50)) 1034,$((near - 10)) L 1034,1034 L -10,1034 Z'" \
        -blur 0x3 \) -composite \
        \( -size 1024x1024 "gradient:$soil_top-$soil_low" \
        \( -size 1024x1024 xc:black -fill white \
        -draw "path 'M -10,$((soil + 6)) C 250,$((soil - 8)) 400,$((soil + 2)) 512,$soil S 800,$((soil - 10)) 1034,$((soil + 4)) L 1034,1034 L -10,1034 Z'" \
        -blur 0x1.5 \) -alpha off -compose CopyOpacity -composite \) \
        -compose Over -composite \
        "$out"
}

# An instructions page over the landscape in $work/help-bg.png: a title,
# then a row for each "label|what it does", and the bottom line.
# Usage: instructions_page OUT BOTTOM_LINE ROW...
instructions_page() {
    local out=$1 bottom=$2
    shift 2
    local y=212 i=0 row label text h1 h2 lines=()
    for row in "$@"; do
        label=${row%%|*}
        text=${row#*|}
        convert -background none -size 290x -font "$sans_bold" -pointsize 28 -fill "$ink" \
            "caption:$label" "$work/label-$i.png"
        convert -background none -size 570x -font "$sans" -pointsize 28 -fill '#1b1b1b' \
            "caption:$text" "$work/text-$i.png"
        lines+=("$work/label-$i.png" -geometry +96+$y -composite
            "$work/text-$i.png" -geometry +396+$y -composite)
        h1=$(convert "$work/label-$i.png" -format %h info:)
        h2=$(convert "$work/text-$i.png" -format %h info:)
        y=$((y + (h1 > h2 ? h1 : h2) + 15))
        i=$((i + 1))
    done
    convert "$work/help-bg.png" \
        -fill 'rgba(255,255,255,0.72)' -draw "roundrectangle 56,50 968,$((y + 10)) 36,36" \
        -font "$serif_bold" -pointsize 76 -fill "$ink" -gravity north -annotate +0+80 'How to play' \
        -gravity northwest "${lines[@]}" \
        -gravity south -font "$sans_bold" -pointsize 40 -fill '#3b2f1e' \
        -annotate +0+36 "$bottom" "$work/help.png"
    write_tga "$work/help.png" "$out" 24 bottom-up
}

make_images() {
    need convert awk
    local images=$root/res/images
    mkdir -p "$images"

    # The backdrop: the world is 32 units square and the root stands 3.75
    # units above its bottom edge, on the centre line, so the soil's top
    # meets the centre line at row 1024 - 3.75 * 32 = 904.
    landscape "$work/backdrop.png" 904
    write_tga "$work/backdrop.png" "$images/background2.tga" 32 top-down

    # The title page: the name, a small plant and how to go on: a click for a
    # new plant, c for the last garden.
    landscape "$work/title-bg.png" 880
    convert "$work/title-bg.png" \
        -fill none -stroke '#141c16' -draw "$(plant_mvg 512 882 118 17 6 5)" \
        -stroke none -font "$serif_bold" -pointsize 132 -gravity north \
        -fill 'rgba(255,255,255,0.6)' -annotate +3+133 'The Vizidev' \
        -fill "$ink" -annotate +0+130 'The Vizidev' \
        -font "$sans" -pointsize 40 -fill "$ink" -annotate +0+300 'Tend a growing plant' \
        -pointsize 32 -annotate +0+392 'Press c to continue your last garden' \
        -gravity south -font "$sans_bold" -pointsize 40 -fill '#3b2f1e' \
        -annotate +0+48 'Click to continue' \
        "$work/title.png"
    write_tga "$work/title.png" "$images/titlescreen.tga" 24 top-down

    # The instructions page: each control in plain words, for a mouse and
    # keys, and for a finger on a touch screen (the game shows that one once
    # a finger has touched it).
    landscape "$work/help-bg.png" 930
    instructions_page "$images/instructions.tga" 'Click to start' \
        'Left click or drag|The stem nearest the pointer buds: new shoots grow from its tip.' \
        'Right drag|Cuts away everything that grew from the nearest stem.' \
        'Key u, or Ctrl+Z|Puts back what the last cut took.' \
        'The black ring|Marks the stem nearest the pointer.' \
        'Arrow keys, Home|Move the ring to the nearest stem that way; Home: to the root.' \
        'Enter or b, Delete or x|Bud the ringed stem; cut away what grew from it.' \
        'Pointer at an edge|Scrolls the view that way.' \
        'Keys w and s|w zooms out, s zooms in.' \
        'Keys m and p|m mutes or unmutes; p saves a photo of the view.' \
        'Key c, on the title page|Continues your last garden as you left it.'
    instructions_page "$images/instructions_touch.tga" 'Tap to start' \
        'Tap|The stem nearest your finger buds: new shoots grow from its tip.' \
        'Drag|Keeps the nearest stem budding.' \
        'Touch and hold, then drag|Cuts away everything that grew from the nearest stem.' \
        'Undo button|Puts back what the last cut took.' \
        'The black ring|Marks the stem nearest your finger.' \
        'Finger held at an edge|Scrolls the view that way.' \
        'Pinch|Zooms out and in.' \
        'Two fingers, moving|Move the view.' \
        'Mute and Photo buttons|Mute or unmute; save a photo of the view.' \
        'Continue, on the title page|Continues your last garden as you left it.'

    # The stalk: drawn black through its alpha and stretched to the stem's
    # width and length, so only the alpha counts. Opaque across the middle,
    # soft at the sides, 0 on the outer columns; the bottom row is the base,
    # and the top end, which reaches past the stem's shoots, fades out.
    convert -size 64x128 xc:black -alpha set -channel A -fx \
        'across = abs(i + 0.5 - w / 2) / (w / 2 - 1); side = across >= 1 ? 0 : (across <= 0.86 ? 1 : 0.5 + 0.5 * cos(pi * (across - 0.86) / 0.14)); tip = (j + 0.5) / 6; side * (tip >= 1 ? 1 : tip)' \
        +channel "$work/stalk.png"
    write_tga "$work/stalk.png" "$images/vizidevStalk_green.tga" 32 bottom-up

    # The joint: a black disc drawn in its own colours, with an anti-aliased
    # rim and black behind its transparent texels, so filtering leaves no pale
    # fringe.
    convert -size 64x64 xc:black -alpha set -channel A -fx \
        'radius = hypot(i + 0.5 - w / 2, j + 0.5 - h / 2); cover = 29.5 - radius; cover <= 0 ? 0 : (cover >= 1 ? 1 : cover)' \
        +channel "$work/joint.png"
    write_tga "$work/joint.png" "$images/circle_black.tga" 32 bottom-up

    # The selector ring: drawn black through its alpha, two stem widths
    # across, so on a thin stem it is a few pixels wide: a thick band.
    convert -size 64x64 xc:black -alpha set -channel A -fx \
        'radius = hypot(i + 0.5 - w / 2, j + 0.5 - h / 2); cover = min(29.5 - radius, radius - 14.5); cover <= 0 ? 0 : (cover >= 1 ? 1 : cover)' \
        +channel "$work/ring.png"
    write_tga "$work/ring.png" "$images/selector.tga" 32 top-down
}

make_icons() {
    need convert awk
    # A black plant on a rounded square of sky and soil, drawn large and
    # scaled down to the sizes menus ask for.
    convert -size 512x512 "gradient:$sky_top-$sky_low" \
        -fill "$soil_top" -draw "rectangle 0,420 512,512" \
        \( -size 512x512 xc:black -fill white -draw "roundrectangle 8,8 503,503 90,90" \) \
        -alpha off -compose CopyOpacity -composite -compose Over \
        -fill none -stroke '#141c16' -draw "$(plant_mvg 256 430 100 26 5 23)" \
        "$work/icon.png"
    local size dir
    # 192 and 512 are the web app's, for a phone's home screen.
    for size in 16 22 24 32 48 64 128 192 256 512; do
        dir=$root/packaging/icons/hicolor/${size}x${size}/apps
        mkdir -p "$dir"
        convert "$work/icon.png" -filter Lanczos -resize "${size}x${size}" -strip \
            -define png:exclude-chunks=date,time "PNG32:$dir/vizidev.png"
    done
    # An iPhone's home screen rounds the corners itself and shows
    # transparency as black: its icon is the whole square, opaque, at 180.
    convert -size 512x512 "gradient:$sky_top-$sky_low" \
        -fill "$soil_top" -draw "rectangle 0,420 512,512" \
        -fill none -stroke '#141c16' -draw "$(plant_mvg 256 430 100 26 5 23)" \
        -filter Lanczos -resize 180x180 -alpha off -strip \
        -define png:exclude-chunks=date,time "PNG24:$root/web/apple-touch-icon.png"
}

# ----------------------------------------------------------------- music ---

# Writes the music, or its first bars, as one looping MP3.
# Usage: make_music out.mp3 [bars]
make_music() {
    need sox lame awk
    "$here/compose-music.sh" "$work/music.wav" "${2:-0}"
    # lame's header tells the decoder how much padding to drop, which is
    # what lets the end run straight into the start.
    # 96 kb/s: against the composed sound, 21.4 dB of signal to coding noise
    # (23.0 at 128, 18.1 at 64) and the soft highs above 15 kHz kept, in 0.86
    # MB where 160 kb/s took 1.44.
    lame --quiet --cbr -b 96 -q 2 --resample 44.1 "$work/music.wav" "$1"
}

# A cut's snip, under a fifth of a second: the blades' short scrape, then
# their sharp click as they close, with a faint metallic ring after it.
make_snip() {
    need sox lame
    local synth=(sox -R -n -r 44100 -c 1 -b 16)
    "${synth[@]}" "$work/open.wav" synth 0.006 whitenoise gain -14 highpass 2500 \
        fade q 0 0.006 0.005
    "${synth[@]}" "$work/scrape.wav" synth 0.05 whitenoise gain -20 highpass 3500 lowpass 10000 \
        fade l 0.004 0.05 0.04 pad 0.004
    "${synth[@]}" "$work/close.wav" synth 0.012 whitenoise gain -6 highpass 1800 \
        fade l 0 0.012 0.011 pad 0.052
    "${synth[@]}" "$work/ring.wav" synth 0.13 sine 4100 gain -24 fade l 0 0.13 0.13 pad 0.054
    sox -R -m "$work/open.wav" "$work/scrape.wav" "$work/close.wav" "$work/ring.wav" -b 16 \
        "$work/snip.wav" norm -6 channels 2
    lame --quiet --cbr -b 128 --resample 44.1 "$work/snip.wav" "$1"
}

case ${1:-all} in
    all)
        make_images
        make_icons
        mkdir -p "$root/res/audio"
        make_music "$root/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
        make_snip "$root/res/audio/batsqueak01.mp3"
        ;;
    images) make_images ;;
    icons) make_icons ;;
    snip) make_snip "$root/res/audio/batsqueak01.mp3" ;;
    music) make_music "${2:?music needs an output file}" "${3:-0}" ;;
    *)
        echo "usage: $0 [images|icons|snip|music FILE [BARS]]" >&2
        exit 2
        ;;
esac
