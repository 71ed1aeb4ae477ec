#!/usr/bin/env bash
# Runs the LV2 plug-in in jalv, the reference LV2 host, on a JACK server of its own (the dummy
# driver: no sound card) and an X server of its own (Xvfb), lets it play for a few seconds and
# prints the last value the plug-in told the host for each parameter, one "id = value" line each,
# from jalv's dump of what passes between plug-in and host. jalv's console front end never takes
# in what a plug-in sends, so its own control list would read zeros for any plug-in with parameters.
#
# Usage: jalv-controls.sh URI LV2_FOLDER [STATE_FOLDER]   (a state folder is restored at start)
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

uri=$1 folder=$(realpath "$2") state=${3:+$(realpath "$3")}
scratch=$(mktemp -d)
server="deepline-$$"
jack=""
cleanup() { [ -n "$jack" ] && kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT

jackd -n "$server" -d dummy -r 48000 -p 512 >"$scratch/jackd.log" 2>&1 &
jack=$!
export JACK_DEFAULT_SERVER="$server"
for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done

HOME="$scratch" LV2_PATH="$folder" timeout -s INT 8 stdbuf -oL jalv.gtk3 --generic-ui --dump ${state:+--load "$state"} "$uri" \
    >"$scratch/dump.txt" 2>&1 || true

# A value the plug-in sends reads: patch:property <URI:id> ; then patch:value "value"^^xsd:float .
awk -v prefix="<$uri:" '
    $1 == "patch:property" && index ($2, prefix) == 1 { id = substr ($2, length (prefix) + 1); sub (/>$/, "", id) }
    $1 == "patch:value" && id != "" { split ($2, quoted, "\""); value[id] = quoted[2]; id = "" }
    END { for (id in value) print id " = " value[id] }' "$scratch/dump.txt" | sort
