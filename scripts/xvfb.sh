# shellcheck shell=bash
# Sourced by the scripts that need a private X server.

# start_xvfb FOLDER SCREEN: starts Xvfb with SCREEN (WxHxDEPTH) on a display number the
# server picks itself. It takes the first number free of both lock file and socket and
# reports it once it accepts clients, so the display we then talk to is always this
# server, never somebody else's. It never resets: one that resets when its last client
# leaves (a window manager a test stops) refuses the next program while it does. Sets
# DISPLAY and xvfb_pid; FOLDER keeps the number and the server's log. On failure the log
# goes to stderr and nothing is left running.
start_xvfb() {
    local folder=$1 screen=$2 i
    : >"$folder/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 200; i++)); do
        (($(wc -l <"$folder/display"))) && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if (($(wc -l <"$folder/display") == 0)); then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        echo "Xvfb did not start: $(cat "$folder/xvfb.log")" >&2
        return 1
    fi
    DISPLAY=:$(head -n1 "$folder/display")
    export DISPLAY
}
