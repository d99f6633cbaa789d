#!/usr/bin/env bash
# Runs the keyring tests of the secret store against a Secret Service of their own: a
# private session bus and an unlocked gnome-keyring-daemon in a fresh home folder.
# Exits 77 (a skip) when either cannot start.
set -uo pipefail
binary="$1"
command -v dbus-daemon >/dev/null && command -v gnome-keyring-daemon >/dev/null || exit 77
home="$(mktemp -d)"
bus_pid=""
keyring_pid=""
cleanup() {
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
bus_info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>/dev/null)" || exit 77
export DBUS_SESSION_BUS_ADDRESS="$(echo "$bus_info" | sed -n 1p)"
bus_pid="$(echo "$bus_info" | sed -n 2p)"
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] || exit 77
keyring_output="$(echo -n "tarvik-test" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || exit 77
keyring_pid="$(echo "$keyring_output" | sed -n 's/^GNOME_KEYRING_PID=//p')"
# The daemon answers once it owns the Secret Service name.
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
  sleep 0.1
done
dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
  string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" || exit 77
TARVIK_KEYRING_BUS="$DBUS_SESSION_BUS_ADDRESS" "$binary" --gtest_filter='SecretStoreKeyring.*'
