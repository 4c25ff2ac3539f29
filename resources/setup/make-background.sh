#!/usr/bin/env bash
# Draws the launcher's background picture (503 x 401) with ImageMagick.
# Run from this folder; the result, background.png, is committed and embedded by setup.qrc.
# The About window of StockDesk shows the same picture with its own subtitle:
#     bash make-background.sh 仓库管理系统 316 ../about/about.png
set -euo pipefail
cd "$(dirname "$0")"
SUBTITLE=${1:-安装光盘}
SUBTITLE_X=${2:-330}
OUTPUT=${3:-background.png}

W=503 H=401
shelf() { # x of the rack's left post
  local x=$1
  echo "-fill '#c9d6e3' -draw 'rectangle $x,120 $((x+6)),330'"
  echo "-fill '#c9d6e3' -draw 'rectangle $((x+84)),120 $((x+90)),330'"
  for y in 170 235 300; do
    echo "-fill '#9fb3c8' -draw 'rectangle $x,$y $((x+90)),$((y+6))'"
  done
}
box() { # x y w h colour
  echo "-fill '$5' -stroke '#5b3a12' -strokewidth 1 -draw 'rectangle $1,$2 $(($1+$3)),$(($2+$4))' -stroke none"
  echo "-fill '#00000030' -draw 'rectangle $(($1+$3/2-2)),$2 $(($1+$3/2+2)),$(($2+$4))'"
}

cmd="convert -size ${W}x${H} gradient:'#0d2f57'-'#3f86c6'"
# soft light circles in the sky
cmd+=" -fill '#ffffff10' -draw 'circle 440,70 500,70' -draw 'circle 300,-40 370,-40'"
# title bar band and bottom band
cmd+=" -fill '#ffffff22' -draw 'rectangle 0,28 503,92'"
cmd+=" -fill '#0a2442cc' -draw 'rectangle 0,346 503,401'"
cmd+=" -fill '#f2a93b' -draw 'rectangle 0,344 503,347'"
# floor
cmd+=" -fill '#ffffff30' -draw 'rectangle 18,330 250,336'"
for x in 30 140; do cmd+=" $(shelf $x | tr '\n' ' ')"; done
for b in "40 140 34 30 #d9954a" "78 148 26 22 #e6b36e" "150 146 40 24 #d9954a" \
            "38 204 48 31 #e6b36e" "152 210 30 25 #c98236" "188 214 26 21 #e6b36e" \
            "46 270 30 30 #c98236" "82 278 24 22 #d9954a" "150 268 58 32 #e6b36e" \
            "40 304 40 26 #d9954a" "158 306 30 24 #c98236"; do
  cmd+=" $(box $b | tr '\n' ' ')"
done
# a small forklift silhouette
cmd+=" -fill '#f2a93b' -draw 'roundrectangle 200,296 236,322 4,4' -fill '#0d2f57' -draw 'rectangle 206,300 222,312'"
cmd+=" -fill '#c9d6e3' -draw 'rectangle 236,270 240,326' -draw 'rectangle 240,320 252,324'"
cmd+=" -fill '#222222' -draw 'circle 208,326 208,332' -draw 'circle 230,326 230,332'"
# product title in the band at the top
cmd+=" -font Noto-Sans-CJK-SC-Bold -pointsize 26 -fill '#ffffff' -annotate +24+72 '恒川库衡星 6400 货位版'"
cmd+=" -font Noto-Sans-CJK-SC -pointsize 13 -fill '#d6e6f5' -annotate +${SUBTITLE_X}+72 '${SUBTITLE}'"
cmd+=" -depth 8 -strip '${OUTPUT}'"
eval "$cmd"
