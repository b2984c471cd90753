#!/usr/bin/env bash
# Times how long the program takes to end after SIGTERM (its Quit), in five states:
# idle, crawling, mid-rescan, mid-content pass, and with a crawl stuck on a hung mount
# (bq_hung_mount preloaded). Median of the runs per state, in milliseconds.
#   quit-bench.sh <brindlequay> <bq_hung_mount.so> <bq_gen_tree> [work dir] [runs]
# Runs off-screen with settings, data and cache folders of its own under the work dir.
set -uo pipefail
program=$1 shim=$2 gen_tree=$3 work=${4:-/tmp/bq-quit} runs=${5:-5}
mkdir -p "$work"
[[ -d $work/names ]] || "$gen_tree" names "$work/names" 300000 >/dev/null
[[ -d $work/texts ]] || "$gen_tree" texts "$work/texts" 10000 >/dev/null
if [[ ! -d $work/flat ]]; then
    mkdir -p "$work/flat"
    (cd "$work/flat" && seq -f 'entry %g.txt' 1 100000 | xargs -d '\n' touch)
fi
export QT_QPA_PLATFORM=offscreen

# Fresh settings (onboarding done), data and cache for one run of `home`; the cache from
# `template` when given.
prepare() {
    local run=$work/run template=${1:-}
    rm -rf "$run" && mkdir -p "$run/config/Brindlequay" "$run/data" "$run/cache" "$run/runtime"
    chmod 700 "$run/runtime"
    printf '[General]\nappSettings="{\\"showMenuBarIcon\\":true,\\"onboarding\\":5,\\"selectedSettingsTab\\":0}"\n' \
        >"$run/config/Brindlequay/defaults.ini"
    [[ -n $template ]] && cp -r "$template/." "$run/cache/"
    export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_CACHE_HOME=$run/cache \
        XDG_RUNTIME_DIR=$run/runtime
    return 0
}

pid=""
start() { # home [preload]
    HOME=$1 LD_PRELOAD=${2:-} "$program" >>"$work/program.log" 2>&1 &
    pid=$!
}
# Sets `elapsed` to the milliseconds from SIGTERM to the end of the process (10000 when
# it had not ended 10 s after, and was killed then). Not in a command substitution: a
# subshell cannot wait for the program.
elapsed=0
quit_ms() {
    local t0 t1 watchdog
    (sleep 10 && kill -KILL "$pid") >/dev/null 2>&1 &
    watchdog=$!
    t0=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid"
    t1=$(date +%s%N)
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    elapsed=$(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# An index of each tree, built once and copied into each run's cache.
build_template() { # tree name
    [[ -d $work/template-$2 ]] && return
    prepare
    start "$1"
    local size=-1 now
    while true; do # nothing is written until the crawl is over; its content pass after
        sleep 3
        now=$(stat -c %s "$XDG_CACHE_HOME/Brindlequay/index.sqlite" 2>/dev/null || echo 0)
        ((now > 1000000 && now == size)) && break
        size=$now
    done
    kill -TERM "$pid"
    wait "$pid"
    cp -r "$XDG_CACHE_HOME" "$work/template-$2"
}
build_template "$work/names" names

state() { # name
    local name=$1 times=() i
    for ((i = 0; i < runs; i++)); do
        case $name in
        idle)
            prepare "$work/template-names"; start "$work/names"; sleep 15 ;;
        crawling)
            prepare; start "$work/names"; sleep 1.5 ;;
        mid-rescan) # a folder of 100,000 entries moved into the tree
            prepare "$work/template-names"; start "$work/names"; sleep 15
            mv "$work/flat" "$work/names/flat"; sleep 0.3 ;;
        mid-content)
            prepare; start "$work/texts"; sleep 2 ;;
        hung-mount) # the index's check of the tree reaches a folder that never opens
            mkdir -p "$work/names/hung"
            prepare "$work/template-names"; start "$work/names" "$shim"
            until grep -qs pause /proc/"$pid"/task/*/wchan; do sleep 0.2; done; sleep 0.5 ;;
        esac
        quit_ms
        times+=("$elapsed")
        [[ -d $work/names/flat ]] && mv "$work/names/flat" "$work/flat"
        rm -rf "$work/names/hung"
    done
    printf '%-12s median %5s ms   (runs: %s)\n' "$name" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

for s in idle crawling mid-rescan mid-content hung-mount; do
    state "$s"
done
