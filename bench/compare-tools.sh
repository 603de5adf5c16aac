#!/usr/bin/env bash
# Times `peltactl export` (400 x 240 monochrome panel, Atkinson dithering)
# against the tools people use to make such pictures, as whole processes,
# paired in one hyperfine run per picture: ImageMagick (`convert -resize
# 400x240 -dither FloydSteinberg -monochrome`), netpbm (`pngtopnm` or
# `jpegtopnm`, `pamscale -xyfit 400 240`, `pamditherbw -atkinson`) and Pillow
# (`thumbnail((400, 240))`, `convert('1')`, Debian's python3-pil). Pictures:
# the four sample photos, a 12-megapixel JPEG made from one of them, and the
# same JPEG with an orientation tag as a phone writes it for a portrait photo
# (written with exiftool). For the tagged photo every tool applies the tag the
# way that costs it least: after scaling. Prints the medians and ranges of the
# wall time, the ratio peltactl / tool of the medians, the CPU time (user and
# system: on a busy machine a pipeline of three processes gets three shares
# of it) and the peak memory of each (/usr/bin/time; for netpbm its largest
# process).
#
#   bench/compare-tools.sh [--runs N] [--cpus LIST] [PHOTOS]
#
# PHOTOS is a folder with astronaut.png, chelsea.png, coffee.png and
# rocket.jpg (default: the copies in docs/photos and bench/data). --runs sets
# hyperfine's runs per command (default 15, after 3 warm-up runs); --cpus
# pins everything with taskset (default: cores 0 and 1). peltactl is built
# as a Release build in build-bench/ (PELTA_BENCH_BUILD_DIR moves it). Run as
# root, it installs the tools when they are missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BENCH_BUILD_DIR:-$ROOT/build-bench}"
source "$ROOT/tools/ensure-packages.sh"

RUNS=15
CPUS="0,1"
PHOTOS=""
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) RUNS="$2"; shift 2 ;;
        --cpus) CPUS="$2"; shift 2 ;;
        -h|--help) print_usage "${BASH_SOURCE[0]}"; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 1 ;;
        *) PHOTOS="$1"; shift ;;
    esac
done
[ "$(nproc)" -ge 2 ] || CPUS="0"

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev hyperfine time imagemagick netpbm python3-pil \
    libimage-exiftool-perl

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELTA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD" --parallel 2 --target peltactl >/dev/null
PELTACTL="$BUILD/cli/peltactl"

photo() {
    local name=$1
    if [ -n "$PHOTOS" ]; then
        echo "$PHOTOS/$name"
    elif [ -e "$ROOT/docs/photos/$name" ]; then
        echo "$ROOT/docs/photos/$name"
    else
        echo "$ROOT/bench/data/$name"
    fi
}

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
OUT="$WORK/out"
mkdir -p "$OUT"

# The 12-megapixel photo, and the same pixels tagged "turn a quarter
# clockwise to show": a portrait photo as a phone stores it.
/usr/bin/convert "$(photo rocket.jpg)" -resize '4000x3000!' -quality 90 "$WORK/photo-12mp.jpg"
cp "$WORK/photo-12mp.jpg" "$WORK/photo-12mp-tagged.jpg"
exiftool -q -overwrite_original -n -Orientation=6 "$WORK/photo-12mp-tagged.jpg"

PICTURES=("$(photo astronaut.png)" "$(photo chelsea.png)" "$(photo coffee.png)" "$(photo rocket.jpg)"
          "$WORK/photo-12mp.jpg" "$WORK/photo-12mp-tagged.jpg")
for picture in "${PICTURES[@]}"; do
    [ -r "$picture" ] || { echo "cannot read $picture" >&2; exit 1; }
done

PILLOW="$WORK/pillow.py"
cat >"$PILLOW" <<'EOF'
import sys
from PIL import Image, ImageOps
box, tagged = (int(sys.argv[3]), int(sys.argv[4])), sys.argv[5] == "1"
image = Image.open(sys.argv[1])
image.thumbnail(box)
if tagged:
    image = ImageOps.exif_transpose(image)
image.convert("1").save(sys.argv[2])
EOF

# The four commands for a picture, one a line: peltactl, ImageMagick, netpbm, Pillow.
commands() {
    local picture=$1 tagged=$2 decode=pngtopnm
    case "$picture" in *.jpg|*.jpeg) decode=jpegtopnm ;; esac
    printf '%s\n' "$PELTACTL export '$picture' --model LS027B7DH01 -o '$OUT/peltactl.bin'"
    if [ "$tagged" = 1 ]; then
        # Fitted into the stored orientation's box, then turned by the tag.
        printf '%s\n' "/usr/bin/convert '$picture' -resize 240x400 -auto-orient -dither FloydSteinberg -monochrome '$OUT/magick.pbm'"
        printf '%s\n' "$decode -quiet '$picture' | pamscale -xyfit 240 400 | pamflip -cw | pamditherbw -atkinson > '$OUT/netpbm.pam'"
        printf '%s\n' "/usr/bin/python3 '$PILLOW' '$picture' '$OUT/pillow.pbm' 240 400 1"
    else
        printf '%s\n' "/usr/bin/convert '$picture' -resize 400x240 -dither FloydSteinberg -monochrome '$OUT/magick.pbm'"
        printf '%s\n' "$decode -quiet '$picture' | pamscale -xyfit 400 240 | pamditherbw -atkinson > '$OUT/netpbm.pam'"
        printf '%s\n' "/usr/bin/python3 '$PILLOW' '$picture' '$OUT/pillow.pbm' 400 240 0"
    fi
}

TOOLS=("peltactl export" "ImageMagick" "netpbm" "Pillow")
RESULTS="$WORK/results.txt"
: >"$RESULTS"
for picture in "${PICTURES[@]}"; do
    tagged=0
    case "$picture" in *-tagged.jpg) tagged=1 ;; esac
    mapfile -t cmds < <(commands "$picture" "$tagged")
    name="$(basename "$picture")"
    echo "== $name" >&2
    taskset -c "$CPUS" hyperfine --style basic --warmup 3 --runs "$RUNS" \
        --export-json "$WORK/$name.json" "${cmds[@]}" >&2
    # Peak memory: the median of three runs of each command.
    for i in "${!cmds[@]}"; do
        peaks=()
        for _ in 1 2 3; do
            peaks+=("$(taskset -c "$CPUS" /usr/bin/time -f '%M' sh -c "${cmds[i]}" 2>&1 >/dev/null | tail -n 1)")
        done
        printf '%s\t%s\t%s\n' "$name" "$i" "$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p)" >>"$RESULTS"
    done
done

/usr/bin/python3 - "$WORK" "$RESULTS" "${TOOLS[@]}" <<'EOF'
import json, os, sys
work, results, tools = sys.argv[1], sys.argv[2], sys.argv[3:]
peaks = {}
for line in open(results):
    name, index, kib = line.split('\t')
    peaks[(name, int(index))] = int(kib) / 1024
names = [line.split('\t')[0] for line in open(results)]
names = list(dict.fromkeys(names))

def result(name, index):
    return json.load(open(os.path.join(work, name + '.json')))['results'][index]

def timing(name, index):
    r = result(name, index)
    return r['median'] * 1000, r['min'] * 1000, r['max'] * 1000

def cpu(name, index):
    r = result(name, index)
    return (r['user'] + r['system']) * 1000

def ratio(own, theirs):
    value = own / theirs
    return '**%.2f**' % value if value >= 1 else '%.2f' % value

print('\nMilliseconds, median (range); ratio = peltactl export / the tool, of the medians\n')
header = '| picture | ' + ' | '.join([tools[0]] + [t + ' | ratio' for t in tools[1:]]) + ' |'
print(header)
print('|' + '---|' * (header.count('|') - 1))
for name in names:
    own = timing(name, 0)
    cells = ['%.0f (%.0f-%.0f)' % own]
    for index in range(1, len(tools)):
        theirs = timing(name, index)
        cells.append('%.0f (%.0f-%.0f) | %s' % (theirs + (ratio(own[0], theirs[0]),)))
    print('| %s | %s |' % (name, ' | '.join(cells)))

print('\nCPU time (user + system), milliseconds, mean of the runs; ratio = peltactl export / the tool\n')
print(header)
print('|' + '---|' * (header.count('|') - 1))
for name in names:
    own = cpu(name, 0)
    cells = ['%.0f' % own] + ['%.0f | %s' % (cpu(name, i), ratio(own, cpu(name, i))) for i in range(1, len(tools))]
    print('| %s | %s |' % (name, ' | '.join(cells)))

print('\nPeak memory, MiB (netpbm: its largest process)\n')
print('| picture | ' + ' | '.join(tools) + ' |')
print('|' + '---|' * (len(tools) + 1))
for name in names:
    print('| %s | %s |' % (name, ' | '.join('%.0f' % peaks[(name, i)] for i in range(len(tools)))))

plain, tagged = 'photo-12mp.jpg', 'photo-12mp-tagged.jpg'
if plain in names and tagged in names:
    time_ratio = timing(tagged, 0)[0] / timing(plain, 0)[0]
    memory_ratio = peaks[(tagged, 0)] / peaks[(plain, 0)]
    print('\npeltactl export, tagged 12 MP photo / untagged: time %.2f, peak memory %.2f' % (time_ratio, memory_ratio))
EOF
