# Sourced by the scripts that drive windows (the end-to-end runs, the
# screen reader tests, the benchmark): a display of their own, a wait for a
# condition, windows found by their names, keys, the clipboard, a
# screenshot for a failure's report and the program's end. The caller has
# $work (a temporary folder), fail(), and display_pid, which its clean-up
# kills; app_pid, where it starts the program.
#
# The display is an Xvfb, or with "wayland" a headless sway, a wlroots
# compositor as the Raspberry Pi's desktop is, with Qt's Wayland platform.
display_kind=x11

# Starts the display and sets what its clients need. For Wine (with "wine"),
# restarts the prefix's wineserver: a prefix made without a display leaves
# Wine's desktop without one, and started again it takes this one.
start_display() {
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY WINEQT_QPA_PLATFORM DISPLAY
    if [ "${1:-}" = wayland ]; then
        start_wayland
        return
    fi
    # -noreset: a server that resets when its last client leaves turns the
    # next program away for a moment.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" \
        2>"$work/xvfb.log" &
    display_pid=$!
    wait_for 60 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    if [ "${1:-}" = wine ]; then
        wineserver -k 2>/dev/null
        wineserver -w
    fi
}

# sway will not run as root, so there it runs as nobody, in a folder of its
# own; its clients reach it by the full path of its socket.
start_wayland() {
    display_kind=wayland
    runtime=$work/wayland
    mkdir -m 700 "$runtime"
    printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$runtime/config"
    as_user=""
    if [ "$(id -u)" -eq 0 ]; then
        chmod 711 "$work"
        chown nobody "$runtime"
        as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    fi
    # shellcheck disable=SC2086
    env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman $as_user sway -c "$runtime/config" \
        >"$work/sway.log" 2>&1 &
    display_pid=$!
    wait_for 60 sway_ready || fail "sway did not start: $(cat "$work/sway.log")"
    WAYLAND_DISPLAY=$runtime/$(ls "$runtime" | grep -x 'wayland-[0-9]*' | head -n 1)
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -n 1)
    QT_QPA_PLATFORM=wayland
    export WAYLAND_DISPLAY SWAYSOCK QT_QPA_PLATFORM
}

sway_ready() {
    ls "$runtime" | grep -qx 'wayland-[0-9]*' && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1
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

# The windows sway shows, as "id focused name", focused being 1 or 0.
sway_windows() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and node.get("visible") and node.get("name"):
        print(node["id"], int(node.get("focused", False)), node["name"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# Every window shown, as "id name", by the name a user sees in its title.
windows_shown() {
    if [ "$display_kind" = wayland ]; then
        sway_windows | cut -d' ' -f1,3-
        return
    fi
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

# Gives the window the keyboard, as a window manager would.
focus_window() {
    if [ "$display_kind" = wayland ]; then
        swaymsg "[con_id=$1] focus" >/dev/null 2>&1
    else
        xdotool windowfocus --sync "$1" 2>/dev/null
    fi
}

has_focus() {
    if [ "$display_kind" = wayland ]; then
        sway_windows | grep -q "^$1 1 "
    else
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
    fi
}

# Presses keys, named as xdotool names them (Tab, shift+Tab, ctrl+c), in
# the window that has the keyboard. A Wayland keyboard of wtype's is new at
# each call: the program is given a moment to take it before the first key.
keys() {
    if [ "$display_kind" != wayland ]; then
        xdotool key --delay 80 "$@"
        return
    fi
    set -- $(for key in "$@"; do
        modifiers=""
        while [ "${key#*+}" != "$key" ]; do
            modifiers="$modifiers ${key%%+*}"
            key=${key#*+}
        done
        for modifier in $modifiers; do printf ' -M %s' "$modifier"; done
        printf ' -k %s' "$key"
        for modifier in $modifiers; do printf ' -m %s' "$modifier"; done
    done)
    wtype -s 300 -d 80 "$@"
}

# Types a text where the keyboard is.
type_text() {
    if [ "$display_kind" = wayland ]; then
        wtype -s 300 -d 30 -- "$1"
    else
        xdotool type --delay 30 "$1"
    fi
}

clipboard() {
    if [ "$display_kind" = wayland ]; then
        wl-paste --no-newline 2>/dev/null
    else
        xclip -o -selection clipboard 2>/dev/null
    fi
}

# The whole screen, into the file $1.
capture() {
    if [ "$display_kind" = wayland ]; then
        grim "$1" 2>/dev/null
    else
        import -window root "$1" 2>/dev/null
    fi
}

# The same, for a failure's report.
screenshot() {
    [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return 0
    capture "$1" && echo "screenshot: $1"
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
