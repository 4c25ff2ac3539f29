#!/usr/bin/env bash
# Draws the menu icon's PNG with ImageMagick, with the same shapes as stockdesk.svg (a warehouse
# roof over shelves of boxes); run after changing the picture.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/convert -size 256x256 xc:none \
  \( -size 240x240 gradient:'#2f7bc4-#0b3d91' \( -size 240x240 xc:none -fill white -draw "roundrectangle 0,0 239,239 40,40" \) \
     -compose CopyOpacity -composite \) -geometry +8+8 -compose Over -composite \
  -fill '#f2ab45' -draw "polygon 36,92 128,40 220,92 220,104 36,104" \
  -fill '#e8f1fa' -draw "rectangle 52,112 204,216" \
  -fill '#0b3d91' -draw "rectangle 52,146 204,152" -draw "rectangle 52,182 204,188" \
  -fill '#d97a12' -draw "rectangle 62,120 92,146" -draw "rectangle 150,118 192,146" \
                  -draw "rectangle 126,156 154,182" -draw "rectangle 60,192 94,216" \
  -fill '#f2ab45' -draw "rectangle 98,126 122,146" -draw "rectangle 66,158 106,182" \
                  -draw "rectangle 162,162 192,182" -draw "rectangle 110,196 154,216" \
  PNG32:stockdesk.png
