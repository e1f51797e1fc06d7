#!/bin/sh
# Runs the extractor: Vellora's own copy when the user keeps one in the tools folder, otherwise
# yt-dlp from PATH. Only the tools' runtime folder goes first on PATH, so the extractor finds a
# managed JavaScript runtime by itself and ffmpeg and python3 as before. Links and files of other
# users are never run; a tools folder that is a link or someone else's counts as absent.
case $XDG_DATA_HOME in
/*) tools=$XDG_DATA_HOME/Quenfield/Vellora/tools ;;
*) tools=$HOME/.local/share/Quenfield/Vellora/tools ;;
esac
own() { [ ! -L "$1" ] && [ -O "$1" ]; }
usable() { [ -f "$1" ] && [ -x "$1" ] && own "$1"; }
if [ -d "$tools" ] && own "$tools"; then
    if [ -d "$tools/runtime" ] && own "$tools/runtime" && usable "$tools/runtime/deno"; then
        PATH=$tools/runtime:$PATH
        export PATH
    fi
    if usable "$tools/yt-dlp"; then
        exec "$tools/yt-dlp" "$@"
    fi
fi
exec yt-dlp "$@"
