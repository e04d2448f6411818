# Sourced by the scripts that drive windows (the end-to-end runs, the
# screen reader tests, the benchmark): an Xvfb of their own, a wait for a
# condition, windows found by their names, a screenshot for a failure's
# report and the program's end. The caller has $work (a temporary folder),
# fail(), and xvfb_pid, which its clean-up kills; app_pid, where it starts
# the program.

# Starts the X server and sets DISPLAY. For Wine (with "wine"), restarts the
# prefix's wineserver: a prefix made without a display leaves Wine's desktop
# without one, and started again it takes this one.
start_display() {
    # -noreset: a server that resets when its last client leaves turns the
    # next program away for a moment.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 60 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY WINEQT_QPA_PLATFORM
    if [ "${1:-}" = wine ]; then
        wineserver -k 2>/dev/null
        wineserver -w
    fi
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    limit=$1
    shift
    tries=$((limit * 20))
    while [ "$tries" -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# Every window shown, as "id name", by the name a user sees in its title.
windows_shown() {
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null)
        # The root window has no name.
        [ -n "$name" ] && echo "$id $name"
    done
}

# The id of the window shown with exactly this name.
window_named() {
    windows_shown | while read -r id name; do
        [ "$name" = "$1" ] && echo "$id" && break
    done
}

shown() {
    [ -n "$(window_named "$1")" ]
}

gone() {
    ! shown "$1"
}

# The whole screen, for a failure's report, into the file $1.
screenshot() {
    [ -n "${DISPLAY:-}" ] || return 0
    import -window root "$1" 2>/dev/null && echo "screenshot: $1"
}

# Waits up to $1 seconds for the program $app_pid to end; its exit status
# is then in $status.
wait_for_exit() {
    wait_for "$1" sh -c "! kill -0 $app_pid" || return 1
    wait "$app_pid"
    status=$?
    app_pid=""
    return 0
}

# The program ends within $1 seconds, with exit status 0, once its window
# has been closed.
ends_cleanly() {
    wait_for_exit "$1" || fail "the program did not end after its window closed"
    [ "$status" -eq 0 ] || fail "exit status $status"
}
