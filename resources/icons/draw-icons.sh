#!/bin/bash
# cursor-link.png hotspot: 2,2
#
# Regenerates the program's artwork in this directory with ImageMagick 6.
# Each picture is described in its own small coordinate grid (16, 32, 128 or
# 256 units), drawn at eight times the output size and box-filtered down, so
# edges placed on the grid stay sharp and curves get even anti-aliasing.
# The small sizes have their own simpler drawings rather than shrunk copies
# of the large ones, which would turn to mush at 16 pixels.
set -euo pipefail

cd "$(dirname "$0")"

# The stand-in at /usr/local/bin cannot draw; prefer the real program.
CONVERT=convert
[ -x /usr/bin/convert ] && CONVERT=/usr/bin/convert

# Night palette.
INK='#14163d'      # outlines
NAVY='#1f2258'     # book spine, badges
INDIGO='#2e3280'   # book cover
INDIGO_L='#3f449c' # calendar header
VIOLET='#9d8fe6'   # soft violet
VIOLET_D='#6a5bc4' # deeper violet
VIOLET_P='#d6cff5' # pale violet (paper fold)
GOLD='#f5d98b'     # moon
GOLD_D='#e2b64f'   # moon on light ground
GOLD_INK='#8a6518' # moon outline on light ground
PAPER='#f7f5fd'
CREAM='#efe6cf'
LINE='#8d90c4'

# crescent CX CY R DX DY r: the part of circle (CX,CY,R) outside the circle of
# radius r whose centre is offset by (DX,DY); opens towards the offset.
crescent() {
    awk -v cx="$1" -v cy="$2" -v R="$3" -v dx="$4" -v dy="$5" -v r="$6" 'BEGIN {
        d = sqrt(dx * dx + dy * dy); ux = dx / d; uy = dy / d
        a = (R * R - r * r + d * d) / (2 * d); h = sqrt(R * R - a * a)
        x1 = cx + a * ux - h * uy; y1 = cy + a * uy + h * ux
        x2 = cx + a * ux + h * uy; y2 = cy + a * uy - h * ux
        printf "path \x27M %.3f,%.3f A %g,%g 0 %d,1 %.3f,%.3f A %g,%g 0 %d,0 %.3f,%.3f Z\x27\n",
            x1, y1, R, R, (a > 0), x2, y2, r, r, (a > d), x1, y1
    }'
}

# star CX CY N RO RI: an N-pointed star, one point straight up.
star() {
    awk -v cx="$1" -v cy="$2" -v n="$3" -v ro="$4" -v ri="$5" 'BEGIN {
        pi = atan2(0, -1); s = "polygon"
        for (i = 0; i < 2 * n; i++) {
            rad = (i % 2) ? ri : ro; t = -pi / 2 + i * pi / n
            s = s sprintf(" %.3f,%.3f", cx + rad * cos(t), cy + rad * sin(t))
        }
        print s
    }'
}

# render UNITS SIZE OUT MVG: draws MVG (in a UNITS-wide grid) into a
# SIZE-pixel square PNG with a transparent background.
render() {
    local units=$1 size=$2 out=$3 mvg=$4
    local big=$((size * 8))
    local scale
    scale=$(awk -v b="$big" -v u="$units" 'BEGIN { printf "%.6f", b / u }')
    "$CONVERT" -size "${big}x${big}" xc:none \
        -draw "push graphic-context scale $scale,$scale stroke-linejoin round stroke-linecap round
$mvg
pop graphic-context" \
        -filter Box -resize "${size}x${size}" \
        -strip -define png:exclude-chunks=date,time -depth 8 "PNG32:$out"
}

# ---------------------------------------------------------------------------
# Program icon: a closed indigo journal with a crescent moon and a star on its
# cover and a violet ribbon marker.

app_large() { # 256 units
    cat <<EOF
stroke $INK stroke-width 5
fill $CREAM roundrectangle 60,30 226,236 12,12
stroke $INK stroke-width 2.5
line 218,44 218,222
line 74,228 212,228
stroke $INK stroke-width 5
fill $VIOLET polygon 168,200 190,200 190,250 179,240 168,250
fill $NAVY roundrectangle 34,18 210,224 16,16
fill $INDIGO stroke none path 'M 72,20.5 H 192 A 15.5,15.5 0 0 1 207.5,36 V 206 A 15.5,15.5 0 0 1 192,221.5 H 72 Z'
fill none stroke $INK stroke-width 5 roundrectangle 34,18 210,224 16,16
stroke-width 3 line 72,20 72,222
stroke none fill '#9d8fe624' circle 136,114 136,194
fill '#9d8fe633' circle 136,114 136,176
fill $GOLD $(crescent 134 118 54 26 -22 46)
$(star 178 72 4 20 6)
$(star 104 182 4 9 3)
circle 176,166 176,170.5
circle 96,66 96,69.5
EOF
}

app_medium() { # 32 units
    cat <<EOF
stroke $INK stroke-width 1
fill $CREAM roundrectangle 7.5,3.5 28.5,29.5 1.5,1.5
fill $VIOLET polygon 20,25 24,25 24,31.5 22,30.2 20,31.5
fill $NAVY roundrectangle 3.5,1.5 25.5,27.5 2,2
fill $INDIGO stroke none rectangle 9,2 24.5,27
fill none stroke $INK roundrectangle 3.5,1.5 25.5,27.5 2,2
line 8.5,2 8.5,27
stroke none fill $GOLD $(crescent 16.5 15 7 3.4 -3 6)
$(star 22 7.5 4 3.2 1)
EOF
}

app_small() { # 16 units
    cat <<EOF
stroke $INK stroke-width 1
fill $CREAM rectangle 3.5,2.5 14.5,15.5
fill $NAVY roundrectangle 1.5,0.5 13.5,13.5 1,1
fill $INDIGO stroke none rectangle 4,1 13,13
stroke none fill $GOLD $(crescent 7.8 8 4.2 2.2 -1.8 3.6)
$(star 11 3.5 4 1.8 0.6)
EOF
}

for s in 256 128 64; do render 256 "$s" "velloran-$s.png" "$(app_large)"; done
for s in 48 32; do render 32 "$s" "velloran-$s.png" "$(app_medium)"; done
render 16 16 velloran-16.png "$(app_small)"

# ---------------------------------------------------------------------------
# Update file: a page with a folded corner, a moon badge and a violet
# download arrow.

udj_large() { # 128 units
    cat <<EOF
stroke $INK stroke-width 4
fill $PAPER path 'M 28,8 H 80 L 106,34 V 116 A 4,4 0 0 1 102,120 H 28 A 4,4 0 0 1 24,116 V 12 A 4,4 0 0 1 28,8 Z'
fill $VIOLET_P path 'M 80,8 V 30 A 4,4 0 0 0 84,34 H 106 Z'
stroke $LINE stroke-width 4
line 36,84 62,84
line 36,96 62,96
line 36,108 58,108
stroke none fill $NAVY circle 54,50 54,72
fill $GOLD $(crescent 52 52 15 7 -6 12.5)
$(star 63 39 4 6 2)
fill $VIOLET_D stroke $INK stroke-width 4 circle 91,97 91,123
fill white stroke none polygon 86,80 96,80 96,96 104,96 91,111 78,96 86,96
EOF
}

udj_medium() { # 32 units
    cat <<EOF
stroke $INK stroke-width 1
fill $PAPER path 'M 6.5,1.5 H 20 L 26.5,8 V 30.5 H 6.5 Z'
fill $VIOLET_P path 'M 20,1.5 V 8 H 26.5 Z'
stroke $LINE stroke-width 1
line 9.5,21.5 15.5,21.5
line 9.5,24.5 15.5,24.5
line 9.5,27.5 14,27.5
stroke none fill $NAVY circle 13.5,12 13.5,17.5
fill $GOLD $(crescent 13 12.5 3.9 1.8 -1.5 3.2)
$(star 15.9 9.6 4 1.6 0.55)
fill $VIOLET_D stroke $INK stroke-width 1 circle 23,24 23,30.5
fill white stroke none polygon 21.8,19.5 24.2,19.5 24.2,23.5 26.3,23.5 23,27.5 19.7,23.5 21.8,23.5
EOF
}

udj_small() { # 16 units
    cat <<EOF
stroke $INK stroke-width 1
fill $PAPER path 'M 2.5,0.5 H 9.5 L 13.5,4.5 V 15.5 H 2.5 Z'
fill $VIOLET_P path 'M 9.5,0.5 V 4.5 H 13.5 Z'
stroke none fill $INDIGO $(crescent 6.5 5.8 3.1 2 -1.6 2.3)
fill $VIOLET_D stroke $INK stroke-width 1 circle 11.5,11.5 11.5,15.5
fill white stroke none rectangle 11,8 12,11
rectangle 9,11 14,12
rectangle 10,12 13,13
rectangle 11,13 12,14
EOF
}

for s in 128 64; do render 128 "$s" "udj-$s.png" "$(udj_large)"; done
for s in 48 32; do render 32 "$s" "udj-$s.png" "$(udj_medium)"; done
render 16 16 udj-16.png "$(udj_small)"

# ---------------------------------------------------------------------------
# Tree pictures, drawn on a 16-unit grid; the @2x copies use the same drawing
# with lines three quarters as thick, i.e. 1.5 pixels instead of 2.

# $1 is the line width in units.
tree_root() { # a crescent moon with a star: "My Dreams"
    cat <<EOF
stroke $GOLD_INK stroke-width $1
fill $GOLD_D $(crescent 7 9 6 3.6 -3 5.2)
fill '#7b6be0' stroke none $(star 12.5 3.5 4 3.2 1)
EOF
}

tree_year() { # a closed folder
    cat <<EOF
stroke '#2a2466' stroke-width $1
fill $VIOLET_D path 'M 1.5,2.5 H 6 L 7.5,4.5 H 14.5 V 13.5 H 1.5 Z'
fill $VIOLET path 'M 1.5,6.5 H 14.5 V 13.5 H 1.5 Z'
EOF
}

tree_month() { # a calendar page
    cat <<EOF
stroke $INK stroke-width $1
fill $PAPER rectangle 1.5,2.5 14.5,14.5
fill $INDIGO_L stroke none rectangle 2,3 14,6
fill $VIOLET rectangle 4,8 6,10
rectangle 7,8 9,10
rectangle 10,8 12,10
rectangle 4,11 6,13
rectangle 7,11 9,13
fill $GOLD_D rectangle 10,11 12,13
stroke $INK line 5,1.5 5,4
line 11,1.5 11,4
EOF
}

tree_entry() { # a note page with lines
    cat <<EOF
stroke $INK stroke-width $1
fill $PAPER path 'M 2.5,0.5 H 9.5 L 13.5,4.5 V 15.5 H 2.5 Z'
fill $VIOLET_P path 'M 9.5,0.5 V 4.5 H 13.5 Z'
stroke $LINE line 5,7.5 11,7.5
line 5,9.5 11,9.5
line 5,11.5 11,11.5
line 5,13.5 9,13.5
EOF
}

for t in root year month entry; do
    render 16 16 "tree-$t.png" "$("tree_$t" 1)"
    render 16 32 "tree-$t@2x.png" "$("tree_$t" 0.75)"
done

# ---------------------------------------------------------------------------
# Link cursor: a white arrow with a dark rim (visible on any background) and a
# small moon. The arrow tip is the hot spot noted at the top of this file.

render 32 32 cursor-link.png "$(cat <<EOF
fill white stroke $INK stroke-width 1.5
polygon 2.5,2.5 2.5,22 7,17.6 10.6,25.4 14,23.9 10.5,16.3 16.6,16.3
fill $GOLD stroke $INK stroke-width 1.2 $(crescent 23 23 6.5 3.4 -2.8 5.4)
EOF
)"
