#!/usr/bin/env bash
# Writes the seed corpora of the engine's and the beatmap readers' fuzz targets (packet, beatmap_*,
# slider_curve, engine_string, console, image, audio) into fuzz/corpus/<target>/: small inputs of
# every kind each target reads, all made here (text by hand, sounds with sox, lame and oggenc,
# images with LodePNG and libjpeg), plus the beatmap fixtures of the tests. The seeds are
# committed; run this again only to change them. The other targets' seeds (the databases,
# skin.ini, background names, name order, server replies, the version file) were written by the
# game's own file writers, its tests or by hand and are committed as they are; this script leaves
# them alone.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
fixtures=$here/../tests/game/data/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seed() {  # seed TARGET NAME: stdin becomes fuzz/corpus/TARGET/NAME
  mkdir -p "$corpus/$1"
  cat >"$corpus/$1/$2"
}

# ---- packet: the first byte sets how many reads follow (4 bits each), then the packet bytes ----
# u8 u16 u32 u64 | a string "rova" | ULEB128 300 | f32 1.5, f64 -2.25 | bytes with a length byte
printf '\x03\x10\x32\x01\x02\x00\x03\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00' | seed packet fixed-widths
printf '\x01\x07\x0b\x04rova' | seed packet string
printf '\x02\x86\x00\xac\x02\x0b\x02hi' | seed packet uleb128-and-string
printf '\x01\x54\x00\x00\xc0\x3f\x00\x00\x00\x00\x00\x00\x02\xc0' | seed packet floats
printf '\x00\x0a\x05abcde' | seed packet bytes
printf '\x1f\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x0b\x80\x80\x80\x80\x80\x01' | seed packet overrun

# ---- beatmaps: the tests' fixtures and a few hand-made edge cases ------------------------------
for target in beatmap_metadata beatmap_load; do
  for f in "$fixtures"/*.rova; do seed "$target" "$(basename "$f")" <"$f"; done
done
printf 'rova file format v14\n[General]\nMode: 0\n[Difficulty]\nSliderMultiplier:1.4\n[TimingPoints]\n0,500,4,2,0,100,1,0\n1000,-50,4,2,0,80,0,1\n[HitObjects]\n256,192,0,1,0\n100,100,2147483647,1,0\n' | seed beatmap_load huge-span
printf 'rova file format v3\n[TimingPoints]\n-100,1e30\n0,-0\n5,nan\n[HitObjects]\n0,0,10,2,0,B|1000000000:1000000000|-5:7,3,1e9\n0,0,20,12,0,10\n' | seed beatmap_load odd-numbers
printf 'rova file format v14\r\n[TimingPoints]\r\n0,500,4,2,0,100,1,0\r\n[HitObjects]\r\n256,192,1000,1,0,0:0:0:0:\r\n064,0x10,1200,1,0\r\n9,9,12345678,5,0\r\n9,9,1234567890,1,00\r\n-64, 192,1400,1,0\r\n64.5,192,1600,1,2\r\n0,0,1800,2,0,B|40:40,1,70\n70,70,2000,1,0x8\n1,2,2200,1,0' | seed beatmap_load object-shapes
printf 'rova file format v14\r\n[TimingPoints]\r\n15250,333.333333333333,4,2,1,60,1,0\r\n-250,-75,4,2,1,100,0,8\r\n12345678,1.06985741853714,4,2,1,60,1,0\r\n0,500,4,2,1,060,1,0x1F\r\n5.,500,4,2,1,999999999,1,0 // x\r\n0,500, 4,2,1,60,1\r\n1234567890123456,500,4,2,1,60,1,0\n0,500,4,2,1,60,1,0' | seed beatmap_metadata timing-shapes
printf '\xef\xbb\xbfrova file format v14\r\n[Metadata]\r\nTitle:\xe6\x97\xa5\xe6\x9c\xac\r\nTitleUnicode:x\r\n[Events]\r\n0,0,"a b.jpg",0,0\r\n[TimingPoints]\r\n0,333.33,4,1,0,60,1,1\r\n' | seed beatmap_metadata bom-crlf-unicode

# ---- slider curves: mode byte (type in the low 2 bits: B L C P), length, points as int16 pairs ----
python3 - "$corpus/slider_curve" <<'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
def curve(name, mode, length, points, raw=False):
    data = bytes([mode]) + struct.pack('<f', 0.0) + struct.pack('<H', length)
    for x, y in points:
        data += struct.pack('<ff', x, y) if raw else struct.pack('<hh', x, y)
    open(os.path.join(out, name), 'wb').write(data)
curve('bezier', 0, 200, [(0, 0), (100, 200), (200, 0)])
curve('bezier-split', 0, 300, [(0, 0), (50, 50), (50, 50), (100, 0), (150, 80)])
curve('linear', 1, 150, [(10, 10), (60, 10), (60, 90)])
curve('catmull', 2, 120, [(0, 0), (40, 60), (80, 0), (120, 60)])
curve('arc', 3, 157, [(0, 0), (50, 50), (100, 0)])
curve('arc-collinear', 3, 100, [(0, 0), (50, 0), (100, 0)])
curve('huge-raw', 0x40, 1000, [(0, 0), (1e9, 1e9), (-1e9, 3)], raw=True)
PY

# ---- EngineString: first byte = lengths of delimiter and needle, then those bytes, then the text ----
printf '\x04,a,b,,c,a' | seed engine_string split
printf '\x20 ab  trim me  \t\n' | seed engine_string trim
printf '\x08xFF0x1F -12.5e3 99999999999' | seed engine_string numbers
printf '\x04\xc3\xa4\xc3\x9cn\xc3\xafc\xc3\xb6d\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5 \xc3\xa4' | seed engine_string unicode
printf '\xe3\xbf\xfb\xfb\xfb\xfb\xfb\x2f\xfb\xff\xff\xff\x24\xff\xff' | seed engine_string lenient-bom
printf '\x00;bad \xc3 \xed\xa0\x80 \xf8\x88\x80\x80\x80 %%s%%n\\\\x\\' | seed engine_string invalid-utf8

# ---- console: lines, then NUL-separated files a.cfg, b.cfg, ... (a.cfg runs last) ----------------
printf 'echo hello\nhelp exec\nfind rova\nfizzbuzz\nmonitor 1\nwindowed 1280x720\necho a; echo b\n' | seed console lines
printf 'exec a\n\0// a comment\nexec b\nexec a\n\0echo from b\nexec c\n\0exec a\nexec b\n' | seed console exec-chain
printf '\0 rova_slider_curve_max_length 40000 // too long\nrova_mod_random 1;rova_mod_random_seed 7\nwindowed 1280x1e10\nmonitor 1e20\n' | seed console numbers

# ---- images: PNG and JPEG, made with LodePNG and libjpeg ----------------------------------------
cat >"$work/images.cpp" <<'CPP'
#include <cstdio>
#include <string>
#include <vector>
#include <jpeglib.h>
#include <lodepng.h>
static void save(const std::string &path, const std::vector<unsigned char> &bytes) {
	FILE *f = std::fopen(path.c_str(), "wb");
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	std::fclose(f);
}
static void jpeg(const std::string &path, int w, int h, int components, J_COLOR_SPACE space) {
	jpeg_compress_struct c;
	jpeg_error_mgr e;
	c.err = jpeg_std_error(&e);
	jpeg_create_compress(&c);
	unsigned char *buffer = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&c, &buffer, &size);
	c.image_width = w;
	c.image_height = h;
	c.input_components = components;
	c.in_color_space = space;
	jpeg_set_defaults(&c);
	jpeg_set_quality(&c, 50, TRUE);
	jpeg_start_compress(&c, TRUE);
	std::vector<unsigned char> row(w * components);
	for (int y = 0; y < h; y++) {
		for (size_t i = 0; i < row.size(); i++) row[i] = static_cast<unsigned char>(i * 37 + y * 11);
		JSAMPROW r = row.data();
		jpeg_write_scanlines(&c, &r, 1);
	}
	jpeg_finish_compress(&c);
	jpeg_destroy_compress(&c);
	save(path, std::vector<unsigned char>(buffer, buffer + size));
	free(buffer);
}
int main(int, char **argv) {
	const std::string dir = argv[1];
	std::vector<unsigned char> out, rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
	lodepng::encode(out, rgba, 2, 2, LCT_RGBA, 8);
	save(dir + "/rgba.png", out);
	out.clear();
	std::vector<unsigned char> grey = {0, 64, 128, 255, 32, 96};
	lodepng::encode(out, grey, 3, 2, LCT_GREY, 8);
	save(dir + "/grey.png", out);
	out.clear();
	std::vector<unsigned char> clear(4 * 4, 0);
	lodepng::encode(out, clear, 2, 2, LCT_RGBA, 8);
	save(dir + "/transparent.png", out);
	jpeg(dir + "/rgb.jpg", 8, 8, 3, JCS_RGB);
	jpeg(dir + "/grey.jpg", 9, 5, 1, JCS_GRAYSCALE);
	jpeg(dir + "/cmyk.jpg", 4, 4, 4, JCS_CMYK);
	return 0;
}
CPP
g++ -std=c++20 -O1 -o "$work/images" "$work/images.cpp" -llodepng -ljpeg
mkdir -p "$corpus/image"
"$work/images" "$corpus/image"

# ---- audio: a tenth of a second of tone as WAV, FLAC, OGG and MP3 ---------------------------------
mkdir -p "$corpus/audio"
sox -n -r 8000 -b 16 -c 1 "$corpus/audio/tone.wav" synth 0.1 sine 440 vol 0.5
sox -n -r 11025 -b 8 -c 2 "$corpus/audio/stereo-8bit.wav" synth 0.05 square 300 vol 0.3
sox -n -r 8000 -b 16 -c 1 "$corpus/audio/tone.flac" synth 0.1 sine 440 vol 0.5
sox -n -r 22050 -b 16 -c 1 "$work/tone22k.wav" synth 0.2 sine 440 vol 0.5
oggenc -Q -q 0 -o "$corpus/audio/tone.ogg" "$work/tone22k.wav"
lame --quiet -b 32 --resample 22.05 "$work/tone22k.wav" "$corpus/audio/tone.mp3"
