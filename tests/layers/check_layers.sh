#!/bin/sh
# The map's rules that a machine can check, run with the suite so that they stay true:
# - which folders may include which (a folder includes only itself and the layers below it);
# - where SDL, libopenmpt, ffmpeg and OpenGL's headers may appear;
# - no conditional compilation in the show's code outside the files with a vectorised form.
# Usage: check_layers.sh SOURCE_ROOT. Names every line out of place and fails if there is one.
set -u
root=$1
cd "$root" || exit 1
failed=0

# The folders a folder's sources may include from (its own included), from the bottom up.
allowed() {
    case $1 in
        platform) echo "platform" ;;
        iems) echo "iems platform" ;;
        vekunit) echo "vekunit iems platform" ;;
        demo33) echo "demo33 vekunit iems platform" ;;
        host) echo "host demo33 vekunit iems platform" ;;
        app | web | fuzz) echo "$1 host demo33 vekunit iems platform" ;;
        tools) echo "tools" ;;  # and demo33/facts.h, checked below
    esac
}

# Every project include of the layered folders: FILE:LINE:FOLDER/REST.
for folder in platform iems vekunit demo33 host app web fuzz tools; do
    [ -d "$folder" ] || continue
    grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z0-9_]+/' "$folder" |
        sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1 \2/' |
        while read -r where included; do
            target=${included%%/*}
            ok=0
            for a in $(allowed "$folder"); do
                if [ "$target" = "$a" ]; then ok=1; fi
            done
            # The data tools share the show's fixed facts and nothing else of it.
            if [ "$folder" = tools ] && [ "$included" = demo33/facts.h ]; then ok=1; fi
            # tools/ includes its own headers by their path inside tools/ ("pictures/archive.h").
            if [ "$folder" = tools ] && [ -f "tools/$included" ]; then ok=1; fi
            if [ $ok = 0 ]; then echo "$where: $folder/ may not include \"$included\""; fi
        done
done >"${TMPDIR:-/tmp}/layers.$$"

# Libraries and programs that stay in their own corner. PATTERN%WHERE IT MAY APPEAR (an ERE over
# the file's path)%what the rule says.
while IFS='%' read -r pattern places rule; do
    grep -rlE --include='*.cpp' --include='*.h' "$pattern" platform iems vekunit demo33 host app web fuzz tools 2>/dev/null |
        grep -vE "$places" | sed "s#\$#: $rule#"
done >>"${TMPDIR:-/tmp}/layers.$$" <<'RULES'
#[[:space:]]*include[[:space:]]*<SDL%^app/(sdl_[a-z_]+|gl_[a-z_]+|keymap|run)\.(cpp|h)$%SDL is included only by the window, audio and key files of app/
#[[:space:]]*include[[:space:]]*<libopenmpt%^(platform/openmpt_music\.cpp|tools/music/render\.cpp)$%libopenmpt is included only by the music player of platform/ and the music tool's renderer
#[[:space:]]*include[[:space:]]*<(libav|libsw)%^$%ffmpeg's libraries are never linked: ffmpeg runs as a child process
"ffmpeg"%^app/record/ffmpeg_[a-z_]+\.cpp$%the ffmpeg program is found and started only by app/record/ffmpeg_*
#[[:space:]]*include[[:space:]]*<((GL|GLES[0-9]*|EGL|KHR|OpenGL)/|SDL_opengl)%^(app/(sdl|gl)_[a-z_]+|web/page_picture)\.(cpp|h)$%OpenGL's own headers only at the edge (the window's app/sdl_* and app/gl_* files, the page's picture): the renderer declares what it uses in host/present/gl_api.h
RULES

# The show's code is the same on every system: conditional compilation only where a loop has a
# vectorised form for the processor at hand.
grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b' demo33 vekunit iems |
    grep -vE '^vekunit/(smooth2|modes)\.cpp:' |
    sed 's/$/  (conditional compilation in the show'"'"'s code)/' >>"${TMPDIR:-/tmp}/layers.$$"

if [ -s "${TMPDIR:-/tmp}/layers.$$" ]; then
    cat "${TMPDIR:-/tmp}/layers.$$"
    failed=1
fi
rm -f "${TMPDIR:-/tmp}/layers.$$"
exit $failed
