#!/usr/bin/env bash
# Draws RAVLO's own pictures (banners, dashboard background, logo) with ImageMagick.
# The results are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/../resources/images"
FONT=DejaVu-Sans-Bold
FONT_R=DejaVu-Sans

# Login banner, 420 x 76
convert -size 76x420 gradient:'#0b2545'-'#13607c' -rotate 90 \
  -fill '#ffffff22' -draw 'circle 372,38 372,-30' -fill '#ffffff14' -draw 'circle 330,80 330,20' \
  -fill '#f4b942' -draw 'circle 40,38 40,16' -fill '#0b2545' -font "$FONT" -pointsize 26 \
  -gravity NorthWest -annotate +31+20 'R' \
  -fill white -font "$FONT" -pointsize 26 -annotate +76+12 'RAVLO' \
  -fill '#cfe3ee' -font "$FONT_R" -pointsize 12 -annotate +78+46 'Coin wallet and back office' \
  banner_login.png

# Dashboard background, 1208 x 623 (18120 x 9345 twips at 96 dpi): navigation
# column on the left, header band, light work area.
convert -size 1208x623 xc:'#eef2f6' \
  \( -size 623x200 gradient:'#0b2545'-'#123a5e' -rotate 90 \) -geometry +0+0 -composite \
  -fill '#ffffff' -draw 'rectangle 200,0 1208,88' \
  -fill '#dde5ee' -draw 'rectangle 200,88 1208,89' \
  -fill '#f4b942' -draw 'circle 38,36 38,18' -fill '#0b2545' -font "$FONT" -pointsize 20 \
  -gravity NorthWest -annotate +31+23 'R' \
  -fill white -font "$FONT" -pointsize 20 -annotate +66+22 'RAVLO' \
  dashboard_bg.png

# Logo, 64 x 64
convert -size 64x64 xc:none -fill '#0b2545' -draw 'circle 32,32 32,1' \
  -fill '#f4b942' -draw 'circle 32,32 32,8' -fill '#0b2545' -font "$FONT" -pointsize 32 \
  -gravity center -annotate +0+1 'R' logo.png
