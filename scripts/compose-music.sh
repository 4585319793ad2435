#!/usr/bin/env bash
# "Aquarium", the game's music: a calm loop in D major at 80 beats a minute,
# 24 bars of 4 beats (72 s): a soft pad of chords, a plucked melody over it, a
# round bass and a few bubbles, synthesised note by note with sox. The
# sound that rings on past the last bar is laid over the first, so the loop
# runs on with no click and no gap. Run twice, it makes the same bytes.
#
# Usage: compose-music.sh out.wav [bars]
#   bars: only the first bars of the score, looped the same way (0: all)
set -euo pipefail
out=$1
bars=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/voices"

rate=44100
beat=0.75  # s
bar=3      # s
tail=5     # s of ringing and reverb past the last bar, laid over the start

# One bar a line: the pad's four notes | the bass's two half notes | the
# melody, as note:beats (r is a rest).
score='
D3 A3 C#4 F#4 | D2 A2  | F#5:1.5 E5:0.5 D5:1 A4:1
D3 A3 B3 F#4  | B1 F#2 | B4:1.5 C#5:0.5 D5:2
D3 G3 B3 F#4  | G2 D2  | E5:1 D5:1 B4:1 D5:1
E3 A3 D4 E4   | A2 E2  | E5:3 r:1
D3 A3 C#4 F#4 | D2 A2  | F#5:1.5 A5:0.5 F#5:1 E5:1
D3 A3 B3 F#4  | B1 F#2 | D5:1.5 E5:0.5 F#5:2
D3 G3 B3 F#4  | G2 D2  | B5:1 A5:1 F#5:1 D5:1
E3 A3 D4 E4   | A2 E2  | E5:4
D3 G3 B3 F#4  | G2 D2  | D5:1 G5:1 F#5:1 D5:1
E3 A3 C#4 F#4 | F#2 C#2 | C#5:1.5 E5:0.5 A5:2
E3 G3 B3 D4   | E2 B1  | G5:1 F#5:1 E5:1 B4:1
E3 G3 A3 D4   | A2 E2  | D5:2 E5:2
D3 G3 B3 F#4  | G2 D2  | B5:1.5 A5:0.5 G5:1 F#5:1
E3 A3 C#4 F#4 | F#2 C#2 | E5:1.5 C#5:0.5 A4:2
E3 G3 B3 D4   | E2 B1  | B4:1 D5:1 E5:1 G5:1
E3 G3 A3 D4   | A2 E2  | F#5:3 E5:1
D3 A3 C#4 F#4 | D2 A2  | A5:2 F#5:1 E5:1
D3 A3 B3 F#4  | B1 F#2 | D5:1.5 B4:0.5 D5:2
D3 G3 B3 F#4  | G2 D2  | E5:1 F#5:1 G5:1 B5:1
E3 A3 D4 E4   | A2 E2  | A5:4
D3 G3 B3 F#4  | G2 D2  | B5:1 A5:1 G5:1 D5:1
E3 A3 C#4 F#4 | F#2 C#2 | E5:1.5 F#5:0.5 C#5:2
E3 G3 B3 D4   | E2 B1  | B4:1 D5:1 E5:1 G5:1
E3 G3 A3 D4   | A2 E2  | E5:2 r:1 A4:1
'

# Every note as "voice start length frequency gain pan" (s, s, Hz, dB,
# -1 left to 1 right), from the score, plus the bubbles from a fixed
# generator. Notes that may ring into the next are dealt to two voices in
# turn, so each voice is a plain row of sounds and rests.
printf '%s\n' "$score" | awk -v beat=$beat -v bar=$bar -v bars="$bars" '
    function freq(name,    letter, semis, octave) {
        letter = substr(name, 1, 1)
        semis = index("C D EF G A B", letter) - 1
        name = substr(name, 2)
        if (substr(name, 1, 1) == "#") { semis++; name = substr(name, 2) }
        octave = name + 0
        return 440 * 2 ^ ((semis + 12 * (octave + 1) - 69) / 12)
    }
    function rnd() {  # a fixed generator: the same bubbles on every run
        seed = (seed * 1103515245 + 12345) % 2147483648
        return seed / 2147483648
    }
    BEGIN { seed = 20261212 }
    NF == 0 { next }
    {
        if (bars > 0 && n >= bars) next
        start = n * bar
        split($0, part, "|")
        count = split(part[1], pad, " ")
        for (i = 1; i <= count; i++)  # a chord rings over two bars, a voice a note
            printf "pad%d%d %.4f %.4f %.4f -3 %.2f\n", n % 2, i, start, 2 * bar, freq(pad[i]), (i - 2.5) * 0.35
        split(part[2], bass, " ")
        for (i = 1; i <= 2; i++)
            printf "bass %.4f %.4f %.4f 0 0\n", start + (i - 1) * 2 * beat, 2 * beat, freq(bass[i])
        count = split(part[3], tune, " ")
        at = start
        for (i = 1; i <= count; i++) {
            split(tune[i], step, ":")
            if (step[1] != "r")
                printf "tune%d %.4f %.4f %.4f 0 0.15\n", m++ % 2, at, step[2] * beat + 1.5, freq(step[1])
            at += step[2] * beat
        }
        # Now and then a few bubbles rise.
        if (rnd() < 0.6) {
            at = start + rnd() * (bar - 0.6)
            pan = rnd() * 1.6 - 0.8
            for (i = int(2 + rnd() * 3); i > 0; i--) {
                printf "bubble %.4f 0.08 %.1f 0 %.2f\n", at, 500 + rnd() * 500, pan
                at += 0.1 + rnd() * 0.12
            }
        }
        n++
    }
    END { printf "length %.4f\n", n * bar }
' >"$work/notes"

length=$(awk '$1 == "length" { print $2 }' "$work/notes")
total=$(awk -v l="$length" -v t=$tail 'BEGIN { printf "%.4f", l + t }')

sox_out() { sox -R -r $rate -c 2 -n -e floating-point -b 32 "$@"; }

# One sound of a voice, stereo, ready to be cut or padded to its place.
# Usage: sound voice file length frequency gain pan
sound() {
    local voice=$1 file=$2 len=$3 f=$4 gain=$5 pan=$6
    local left right
    left=$(awk -v p="$pan" 'BEGIN { printf "%.3f", sqrt((1 - p) / 2) }')
    right=$(awk -v p="$pan" 'BEGIN { printf "%.3f", sqrt((1 + p) / 2) }')
    case $voice in
        pad*)  # two sines a few cents apart: a slow, wide shimmer
            sox -R -r $rate -c 2 -n -e floating-point -b 32 "$file" \
                synth "$len" sine "$f" sine "$(awk -v f="$f" 'BEGIN { print f * 1.0035 }')" \
                remix "1v$left" "2v$right" fade q 1.2 "$len" 2.5 gain -24 gain "$gain" ;;
        tune*)  # a plucked string with a glassy sine an octave up
            sox -R -r $rate -c 1 -n -e floating-point -b 32 "$file.a.wav" \
                synth "$len" pluck "$f" fade q 0.004 "$len" 0.3
            sox -R -r $rate -c 1 -n -e floating-point -b 32 "$file.b.wav" \
                synth "$len" sine "$(awk -v f="$f" 'BEGIN { print 2 * f }')" fade l 0.004 "$len" "$len"
            sox -R -m -v 0.8 "$file.a.wav" -v 0.12 "$file.b.wav" "$file" \
                remix "1v$left" "1v$right" gain -3 gain "$gain" ;;
        bass)  # round, with a little of the octave so small speakers carry it
            sox -R -r $rate -c 1 -n -e floating-point -b 32 "$file" \
                synth "$len" sine "$f" sine mix "$(awk -v f="$f" 'BEGIN { print 2 * f }')" \
                fade h 0.05 "$len" 0.6 remix 1 1 gain -23 gain "$gain" ;;
        bubble)  # a short rising blip
            sox -R -r $rate -c 1 -n -e floating-point -b 32 "$file" \
                synth "$len" sine "$f-$(awk -v f="$f" 'BEGIN { print f * 2.2 }')" \
                fade h 0.01 "$len" 0.04 remix "1v$left" "1v$right" gain -21 gain "$gain" ;;
    esac
}

# Lays each voice out as sounds and rests, one after the other, to the full
# length; each sound is cut where the voice's next one starts.
for voice in $(awk '$1 != "length" { print $1 }' "$work/notes" | sort -u); do
    awk -v v="$voice" '$1 == v' "$work/notes" | sort -k2,2n >"$work/$voice.notes"
    pieces=()
    at=0
    k=0
    while read -r _ start len f gain pan; do
        if awk -v a="$at" -v s="$start" 'BEGIN { exit !(s > a + 0.00001) }'; then
            sox_out "$work/$voice.rest$k.wav" trim 0 "$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.4f", s - a }')"
            pieces+=("$work/$voice.rest$k.wav")
        fi
        next=$(awk -v s="$start" -v k=$((k + 1)) -v t="$total" \
            'NR == k + 1 { print $2; found = 1 } END { if (!found) print t }' "$work/$voice.notes")
        slot=$(awk -v s="$start" -v n="$next" 'BEGIN { printf "%.4f", n - s }')
        cut=$(awk -v l="$len" -v s="$slot" 'BEGIN { printf "%.4f", l < s ? l : s }')
        sound "$voice" "$work/$voice.$k.wav" "$cut" "$f" "$gain" "$pan"
        # A sound cut short fades in its last 50 ms, so the cut never clicks.
        sox -R "$work/$voice.$k.wav" "$work/$voice.$k.cut.wav" \
            fade t 0 "$cut" 0.05 pad 0 "$(awk -v c="$cut" -v s="$slot" 'BEGIN { printf "%.4f", s - c }')"
        pieces+=("$work/$voice.$k.cut.wav")
        at=$next
        k=$((k + 1))
    done <"$work/$voice.notes"
    sox -R "${pieces[@]}" "$work/voices/$voice.wav"
done

# The voices together, in a room; then what rang past the end goes over the
# start, so the last bar leads straight back into the first.
voices=()
for file in "$work"/voices/*.wav; do
    voices+=(-v 1 "$file")
done
sox -R -m "${voices[@]}" "$work/dry.wav" trim 0 "$total" gain -4
sox -R "$work/dry.wav" "$work/room.wav" reverb 45 50 90 100 12 trim 0 "$total"
sox -R "$work/room.wav" "$work/head.wav" trim 0 "$length"
sox -R "$work/room.wav" "$work/tail.wav" trim "$length"
sox -R -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "$work/looped.wav"
sox -R "$work/looped.wav" -b 16 "$out" gain -n -3
