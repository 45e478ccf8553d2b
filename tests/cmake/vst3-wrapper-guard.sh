#!/usr/bin/env bash
# The configure's guard on JUCE's VST3 wrapper (cmake/QuillmontVst3WrapperCheck.cmake) takes JUCE
# 7.0.5's file and refuses copies that differ only by a line changed inside a block that
# cmake/QuillmontVst3Client.cmake replaces, or by one of those blocks' first lines moved into another
# function (the start line still occurs once).
#
#   vst3-wrapper-guard.sh SOURCE_DIR WRAPPER WORK_DIR
set -uo pipefail
source_dir="$1" wrapper="$2" work="$3"
check="$source_dir/cmake/QuillmontVst3WrapperCheck.cmake"
mkdir -p "$work"
failures=0

# expect NAME accepted|refused FILE
expect() {
    local name="$1" outcome="$2" file="$3" errors
    if errors=$(cmake "-DQUILLMONT_VST3_WRAPPER=$file" -P "$check" 2>&1 >/dev/null); then
        [ "$outcome" = accepted ] && return
        echo "$name: the guard took an edited wrapper"
    elif [ "$outcome" = refused ]; then
        grep -q "is not the JUCE 7.0.5 file" <<< "$errors" && return
        printf '%s: the guard failed without naming the wrapper:\n%s\n' "$name" "$errors"
    else
        printf '%s: the guard refused the wrapper:\n%s\n' "$name" "$errors"
    fi
    failures=$((failures + 1))
}

# edit NAME SED_SCRIPT: a copy of the wrapper with one edit, which must change exactly one line.
edit() {
    local copy="$work/$1.cpp"
    sed "$2" "$wrapper" > "$copy"
    local changed
    changed=$(diff "$wrapper" "$copy" | grep -c '^>')
    [ "$changed" -eq 1 ] || { echo "$1: the test's edit changed $changed lines, not one" >&2; exit 1; }
    echo "$copy"
}

expect unchanged accepted "$wrapper"

# A changed line inside the size check's replaced block, which the replacement would drop.
expect changed-line-in-a-replaced-block refused \
    "$(edit changed-line 's|auto editorBounds = editor->getLocalArea (component.get(),|& /* changed */|')"

# The scale change's start line moved to the front of childBoundsChanged, another function.
moved="$work/moved-block-start.cpp"
sed -e 's|^\( *\)auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds);|\1// moved|' \
    -e 's|void childBoundsChanged (Component\*) override|& { auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds); }|' \
    "$wrapper" > "$moved"
[ "$(grep -c 'auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds);' "$moved")" -eq 1 ] \
    || { echo "moved-block-start: the test's edit did not move the line" >&2; exit 1; }
expect moved-block-start refused "$moved"

# A byte anywhere else.
expect trailing-newline refused "$(cp "$wrapper" "$work/trailing.cpp"; echo >> "$work/trailing.cpp"; echo "$work/trailing.cpp")"

exit $((failures > 0))
