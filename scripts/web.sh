#!/usr/bin/env bash
# The game as a static web site: `bash scripts/web.sh` builds it into
# build-web/site and serves it at http://127.0.0.1:8000; `bash scripts/web.sh
# build` only builds it. Any web server can host the folder as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-web"
site="$out/site"
jobs="${JOBS:-$(nproc)}"
mode="${1:-serve}"
case "$mode" in
  build | serve) ;;
  *)
    echo "usage: bash scripts/web.sh [build]" >&2
    exit 2
    ;;
esac
bash scripts/deps.sh >&2
werror=OFF
[ "${CI:-}" = true ] && werror=ON

# The music and the long sounds, synthesised by the desktop's own tool; the
# long sounds at a plainer quality than the desktop's, to keep the site small.
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DMURKVALE_BENCH=OFF >/dev/null
cmake --build "$out/native" -j"$jobs" --target mkmusic >/dev/null
stamp="$out/music/.made"
if [ ! -f "$stamp" ] || [ -n "$(find assets/sound "$out/native/mkmusic" -newer "$stamp" -print -quit)" ]; then
  rm -rf "$out/music"
  mkdir -p "$out/music"
  "$out/native/mkmusic" assets/sound "$out/music" 0.5
  touch "$stamp"
fi

# emscripten's JavaScript optimiser needs Debian's acorn, which a node not
# from Debian does not find by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S web -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DMURKVALE_WERROR="$werror" >/dev/null
cmake --build "$out/wasm" -j"$jobs"

rm -rf "$site.new"
mkdir -p "$site.new/fonts" "$site.new/music" "$site.new/sound"
cp web/index.html web/page.css web/*.js "$site.new/"
cp "$out/wasm/murkvale.js" "$out/wasm/murkvale.wasm" "$out/wasm/murkvale.data" "$site.new/"
cp "$out/music"/*.swf "$site.new/music/"
cp "$out/music"/sound/*.ogg "$site.new/sound/"
fonts=(
  "DejaVu Sans|400|/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "DejaVu Sans|700|/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "DejaVu Serif|400|/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
  "DejaVu Serif|700|/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
  "Noto Sans Arabic|400|/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"
  "Noto Sans Arabic|700|/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf"
)
font_json=""
for f in "${fonts[@]}"; do
  IFS='|' read -r family weight file <<<"$f"
  cp "$file" "$site.new/fonts/"
  font_json+="${font_json:+,}{\"family\":\"$family\",\"weight\":\"$weight\",\"file\":\"$(basename "$file")\"}"
done
music_json=""
for m in "$site.new"/music/*; do music_json+="${music_json:+,}\"$(basename "$m")\""; done
printf '{"music":[%s],"fonts":[%s]}\n' "$music_json" "$font_json" >"$site.new/site.json"
rm -rf "$site"
mv "$site.new" "$site"
echo "built $site" >&2

if [ "$mode" = serve ]; then
  echo "serving at http://127.0.0.1:8000 (Ctrl-C stops)" >&2
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
fi
