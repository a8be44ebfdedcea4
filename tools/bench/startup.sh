#!/bin/bash
# Start-up benchmark: milliseconds from start to the main window mapped,
# Vantrelo against another Qt desktop program (Debian's mkvtoolnix-gui unless
# OTHER names one), both in one Xvfb, run in turn, medians of RUNS.
# Cold: each program's cache folder emptied before every start (for Vantrelo
# the adapter's codec report); warm: the caches kept.
# Usage: tools/bench/startup.sh [bin folder (build/bin)] [runs (10)]
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
runs=${2:-10}
other=${OTHER:-mkvtoolnix-gui}
here=$(dirname "$(realpath "$0")")
command -v "$other" >/dev/null || { echo "no $other installed" >&2; exit 1; }
[ -x "$bin/Vantrelo" ] || { echo "no $bin/Vantrelo (build first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/mapwait" "$here/mapwait.c" -lX11

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cat > "$work/run.sh" <<INNER
#!/bin/bash
median() { sort -n | awk '{a[NR]=\$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# A first start of each, not counted: settings files made, libraries read once.
"$work/mapwait" "$bin/Vantrelo" >/dev/null 2>&1
"$work/mapwait" "$other" >/dev/null 2>&1
for mode in cold warm; do
    : > "$work/ours.\$mode"; : > "$work/other.\$mode"
    for ((i = 0; i < $runs; i++)); do
        [ \$mode = cold ] && rm -rf "\$XDG_CACHE_HOME"
        "$work/mapwait" "$bin/Vantrelo" 2>/dev/null >> "$work/ours.\$mode"
        [ \$mode = cold ] && rm -rf "\$XDG_CACHE_HOME"
        "$work/mapwait" "$other" 2>/dev/null >> "$work/other.\$mode"
    done
    ours=\$(median < "$work/ours.\$mode"); theirs=\$(median < "$work/other.\$mode")
    awk -v m=\$mode -v a=\$ours -v b=\$theirs -v o="$other" \
        'BEGIN { printf "%s: Vantrelo %7.1f ms   %s %7.1f ms   ratio %.2f\\n", m, a, o, b, a / b }'
done
INNER
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1600x1000x24" "$work/run.sh" 2>/dev/null
