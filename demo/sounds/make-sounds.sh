#!/usr/bin/env bash
# Regenerates the demo sounds of this folder. Each sound is written as a
# small MIDI score below; the WAV and MP3 sounds are that score played by
# the General MIDI sound font and recorded. Needs gstreamer1.0-tools,
# gstreamer1.0-plugins-good/-bad and timgm6mb-soundfont.
set -euo pipefail
cd "$(dirname "$0")"

soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes bytes given as hexadecimal pairs (blanks between them are ignored).
bytes() {
    local hex=${*// /} out=""
    for ((i = 0; i < ${#hex}; i += 2)); do out+="\\x${hex:i:2}"; done
    printf "%b" "$out"
}

# Big-endian 32-bit number, for the chunk lengths.
u32() { printf "%08x" "$1"; }

# midi FILE EVENTS...: a format-0 file at 480 ticks to the quarter note
# (120 beats a minute, so 240 ticks is a quarter of a second). Each event is
# "delta-ticks-as-hex bytes...", delta times in MIDI's variable-length form.
midi() {
    local file=$1
    shift
    local body="$work/track"
    : >"$body"
    for event in "$@"; do bytes "$event" >>"$body"; done
    bytes "00 FF 2F 00" >>"$body" # end of track
    {
        bytes "4D546864 $(u32 6) 0000 0001 01E0" # MThd, format 0, one track
        bytes "4D54726B $(u32 "$(stat -c %s "$body")")"
        cat "$body"
    } >"$file"
}

# render MIDI OUT.wav|OUT.mp3: plays the score through the sound font, raised
# to a level that is heard beside the speech.
render() {
    local in=$1 out=$2 tail
    case "$out" in
    *.wav) tail=(wavenc) ;;
    *.mp3) tail=(lamemp3enc target=bitrate bitrate=48 cbr=true) ;;
    esac
    gst-launch-1.0 -q filesrc location="$in" ! midiparse ! fluiddec soundfont="$soundfont" \
        ! volume volume=4 ! audioconvert ! audioresample \
        ! audio/x-raw,rate=22050,channels=1,format=S16LE \
        ! "${tail[@]}" ! filesink location="$out"
}

# Programs (0-based): 9 glockenspiel, 11 vibraphone, 14 tubular bells.
# Notes: 72 C5, 76 E5, 79 G5, 84 C6.

# Route setting: two falling vibraphone notes.
midi "$work/route.mid" \
    "00 C0 0B" "00 90 4C 64" "81 10 80 4C 00" "00 90 48 64" "82 20 80 48 00" "81 40 B0 7B 00"
render "$work/route.mid" route.wav

# Key: one short wood block on the percussion channel.
midi "$work/key.mid" "00 99 4C 70" "30 89 4C 00" "30 B9 7B 00"
render "$work/key.mid" key.wav

# Step: one glockenspiel note, kept as MIDI.
midi step.mid "00 C0 09" "00 90 4F 7F" "81 70 80 4F 00" "81 00 B0 7B 00"

# Pre-announcement chimes: rising four, falling three, falling two.
midi "$work/announce1.mid" "00 C0 0B" \
    "00 90 48 60" "81 70 80 48 00" "00 90 4C 60" "81 70 80 4C 00" \
    "00 90 4F 60" "81 70 80 4F 00" "00 90 54 60" "83 60 80 54 00" "81 40 B0 7B 00"
render "$work/announce1.mid" announce1.mp3

midi "$work/announce2.mid" "00 C0 0E" \
    "00 90 54 60" "82 20 80 54 00" "00 90 4F 60" "82 20 80 4F 00" \
    "00 90 48 60" "84 40 80 48 00" "81 40 B0 7B 00"
render "$work/announce2.mid" announce2.mp3

midi "$work/announce3.mid" "00 C0 0B" \
    "00 90 4F 60" "82 20 80 4F 00" "00 90 48 60" "84 00 80 48 00" "81 40 B0 7B 00"
render "$work/announce3.mid" announce3.mp3

ls -l route.wav key.wav step.mid announce1.mp3 announce2.mp3 announce3.mp3
