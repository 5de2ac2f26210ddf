#!/usr/bin/env bash
# The desktop identity as a software centre and the desktop read it: the desktop entry and the
# metainfo validate, the metainfo names the hardware the udev rule opens (no more, no less), both
# carry English and Chinese texts, and every icon is the size its folder will say.
set -euo pipefail
pkg=$1/packaging
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$pkg/org.orvid.Sync.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$pkg/org.orvid.Sync.metainfo.xml" || fail "metainfo"

# vendor:product pairs, lower case, sorted: from the rule's matches and from the metainfo's modaliases.
rule=$(sed -n 's/.*ID_VENDOR_ID}=="\([0-9a-f]*\)".*ID_MODEL_ID}=="\([0-9a-f]*\)".*/\1:\2/p' \
         "$pkg/70-orvid-sync.rules" | sort -u)
meta=$(sed -n 's|.*<modalias>usb:v\([0-9A-F]\{4\}\)p\([0-9A-F]\{4\}\)d\*</modalias>.*|\1:\2|p' \
         "$pkg/org.orvid.Sync.metainfo.xml" | tr 'A-F' 'a-f' | sort -u)
[ -n "$rule" ] || fail "no device in the udev rule"
[ "$rule" = "$meta" ] || fail "udev rule devices ($(echo $rule)) differ from the metainfo's ($(echo $meta))"

for key in Name GenericName Comment Keywords; do
  grep -q "^$key\[zh_CN\]=" "$pkg/org.orvid.Sync.desktop" || fail "desktop entry: no Chinese $key"
done
for tag in summary p li caption; do
  grep -q "<$tag xml:lang=\"zh-CN\">" "$pkg/org.orvid.Sync.metainfo.xml" || fail "metainfo: no Chinese <$tag>"
done

for png in "$pkg"/icons/org.orvid.Sync-*.png; do
  size=${png##*-}; size=${size%.png}
  file "$png" | grep -q "PNG image data, $size x $size," || fail "$(basename "$png") is not ${size}x$size"
done
[ -s "$pkg/icons/org.orvid.Sync.svg" ] || fail "no scalable icon"
echo "desktop identity ok"
