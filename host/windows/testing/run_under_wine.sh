#!/usr/bin/env bash
# Runs one scenario of the Windows host's tests under Wine on a virtual display, and checks what the
# stand-in engine and the window manager spy wrote. Usage: run_under_wine.sh SCENARIO
# Needs ZELVORA_TEST_BIN (the folder with the program, the stand-in engine and the spy) and WINEPREFIX.
set -euo pipefail
scenario=${1:?usage: run_under_wine.sh SCENARIO}
: "${ZELVORA_TEST_BIN:?}" "${WINEPREFIX:?}"
export WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n" WINEDEBUG=-all WINEARCH=win64 LANG=C.UTF-8

if [ -z "${ZELVORA_ON_DISPLAY:-}" ]; then
  # Room for a 1920 x 1080 window at (15, 15).
  exec env ZELVORA_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 2560x1600x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvora-wine.XXXXXX")
# Every Wine process of this prefix goes with the test: the next one starts on its own display.
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export ZELVORA_STANDIN_REPORT=$work/report.txt
report=$ZELVORA_STANDIN_REPORT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_line() { grep -Fxq -- "$1" "$report" || fail "no line '$1'"; }
expect_no_line() { ! grep -Fxq -- "$1" "$report" || fail "unexpected line '$1'"; }
# The number of the first line equal to $1, or starting with it when it ends with "*".
line_of() {
  case $1 in
  *"*") grep -Fn -- "${1%"*"}" "$report" | grep -E "^[0-9]+:${1%"*"}" | head -1 | cut -d: -f1 ;;
  *) grep -Fxn -- "$1" "$report" | head -1 | cut -d: -f1 ;;
  esac
}
# Each given line is present, after the one before it.
expect_order() {
  local previous=0 current
  for line in "$@"; do
    current=$(line_of "$line")
    if [ -z "$current" ] || [ "$current" -le "$previous" ]; then
      fail "'$line' missing or out of order"
      return
    fi
    previous=$current
  done
}
# The line that follows the first line equal to $1.
line_after() { awk -v marker="$1" 'found { print; exit } $0 == marker { found = 1 }' "$report"; }

run_program() {
  local status=0
  (cd "$ZELVORA_TEST_BIN" && timeout 60 wine "$@" >&2) || status=$?
  echo "$status"
}

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
set_theme() {
  if [ "$1" = absent ]; then
    wine reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
  else
    wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null
  fi
}

expect_started_and_closed() {
  expect_line "project data"
  local plugins
  plugins=$(grep '^plugin ' "$report" | cut -d' ' -f2 | tr '\n' ' ')
  [ "$plugins" = "AudioPlaybackPlugin NetworkConnectivityPlugin FileSaverPlugin FileSelectorPlugin FirebaseCorePlugin SecureStoragePlugin ThermalPrinterPlugin TextToSpeechPlugin PermissionsPlugin PdfPrintingPlugin SharePlugin SqliteLibraryPlugin BluetoothLowEnergyPlugin UrlLauncherPlugin " ] \
    || fail "plugins: $plugins"
  # Hidden while the first frame is drawn, shown by the callback that follows it.
  expect_order "next-frame-callback" "force-redraw" "top-level-shown" "after-callback top-visible 1"
  [ "$(grep -c '^top-level-shown$' "$report")" = 1 ] || fail "shown more than once"
  [ "$(tail -1 "$report")" = "destroy-controller top-level-alive 1" ] || fail "controller not destroyed last, while the window still existed"
}

case $scenario in
prefix)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # A first boot fails now and then in a fresh clone on a busy machine: its words are kept, and it is tried
    # once more after ending any server left, before the test says why it failed.
    if ! wineboot -i >"$work/wineboot.log" 2>&1; then
      wineserver -k 2>/dev/null || true
      # What the failed boot left of the prefix fails the next boot the same way (its system DLLs missing):
      # the second boot starts from no prefix.
      rm -rf "${WINEPREFIX:?}"
      wineboot -i >>"$work/wineboot.log" 2>&1 || { tail -20 "$work/wineboot.log"; fail "wineboot"; }
    fi
  fi
  wineserver -w || true
  [ -f "$WINEPREFIX/system.reg" ] || fail "no Wine prefix in $WINEPREFIX"
  ;;
resources)
  (cd "$ZELVORA_TEST_BIN" && timeout 60 wine resource_check.exe ../bin/quarnet_mobile.exe) || fail "resource check"
  ;;
unit)
  (cd "$ZELVORA_TEST_BIN" && timeout 60 wine host_unit_tests.exe unit "é x") || fail "unit tests"
  ;;
dpi96)
  set_theme 0
  status=$(ZELVORA_STANDIN_STEPS=rect,dpi-change,resize,activate,font,theme-1,close run_program quarnet_mobile.exe)
  [ "$status" = 0 ] || fail "exit code $status"
  expect_started_and_closed
  expect_line "console no"
  expect_line "arguments 0"
  expect_order "monitor-dpi 96" "dwm-set-attribute 20 1" "create-controller 1272 693"
  [ "$(line_after "step rect")" = "top-level-rect 10 10 1280 720" ] || fail "window at 96 DPI"
  [ "$(line_after "step dpi-change")" = "top-level-rect 200 100 1500 850" ] || fail "suggested rectangle not taken"
  grep -Eq '^client 0 0 ([0-9]+) ([0-9]+) view 0 0 \1 \2$' "$report" || fail "view does not fill the client area: $(line_after "step resize")"
  expect_order "focus-before other" "focus-after view"
  expect_order "step font" "top-level-message font-change" "reload-system-fonts"
  [ "$(line_after "step theme-1")" = "dwm-set-attribute 20 0" ] || fail "light theme after the change"
  ;;
dpi120)
  set_theme 1
  status=$(ZELVORA_STANDIN_DPI=120 run_program quarnet_mobile.exe)
  [ "$status" = 0 ] || fail "exit code $status"
  expect_started_and_closed
  expect_order "monitor-dpi 120" "dwm-set-attribute 20 0" "create-controller *"
  [ "$(line_after "step rect")" = "top-level-rect 12 12 1600 900" ] || fail "window at 120 DPI"
  ;;
dpi144)
  set_theme absent
  status=$(ZELVORA_STANDIN_DPI=144 ZELVORA_STANDIN_STEPS=rect,theme-0,theme-absent,close run_program quarnet_mobile.exe)
  [ "$status" = 0 ] || fail "exit code $status"
  expect_started_and_closed
  [ "$(line_after "step rect")" = "top-level-rect 15 15 1920 1080" ] || fail "window at 144 DPI"
  [ "$(grep -c '^dwm-set-attribute' "$report")" = 1 ] || fail "title bar set without a theme value"
  [ "$(line_after "step theme-0")" = "dwm-set-attribute 20 1" ] || fail "dark theme after the change"
  ;;
early_frame)
  status=$(ZELVORA_STANDIN_EARLY_FRAME=1 run_program quarnet_mobile.exe)
  [ "$status" = 0 ] || fail "exit code $status"
  expect_started_and_closed
  expect_order "frame 1 top-visible 0" "next-frame-callback" "force-redraw" "frame 2 top-visible 0" "top-level-shown" \
    "after-callback top-visible 1"
  ;;
arguments)
  # A command prompt with a console of its own starts the program.
  (cd "$ZELVORA_TEST_BIN" && timeout 60 wine wineconsole cmd /c quarnet_mobile.exe a "b c" é) || fail "command prompt"
  expect_started_and_closed
  expect_line "console yes"
  expect_order "arguments 3" "argument [a]" "argument [b c]" "argument [é]"
  ;;
no_engine | no_view)
  status=$(ZELVORA_STANDIN_FAIL=${scenario#no_} run_program quarnet_mobile.exe)
  [ "$status" = 1 ] || fail "exit code $status"
  expect_order "create-controller 1272 693" "destroy-controller *"
  grep -Eq '^(plugin |frame |top-level-shown)' "$report" && fail "went on after the engine failed"
  ;;
*)
  echo "unknown scenario $scenario" >&2
  exit 2
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "--- report of the stand-in engine ---"
  cat "$report" 2>/dev/null || true
  exit 1
fi
echo "PASS: $scenario"
