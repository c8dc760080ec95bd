// One pass of the separable Gaussian blur: the weighted sum of kernelSize texture samples taken
// along one axis (orientation 1: vertical, offsets in fractions of the height; 0: horizontal, in
// fractions of the width), tinted by the draw colour.
#version 110

// Room for every kernel the engine builds (the box shadow uses 91 taps).
#define MAX_KERNEL_SIZE 128

uniform sampler2D tex;
uniform int kernelSize;
uniform float weights[MAX_KERNEL_SIZE];
uniform float offsets[MAX_KERNEL_SIZE];
uniform int orientation;

varying vec2 texCoord;

void main() {
	vec4 sum = vec4(0.0);
	for (int i = 0; i < MAX_KERNEL_SIZE; i++) {
		if (i >= kernelSize) break;
		vec2 shift = (orientation == 1) ? vec2(0.0, offsets[i]) : vec2(offsets[i], 0.0);
		sum += texture2D(tex, texCoord + shift) * weights[i];
	}
	gl_FragColor = sum * gl_Color;
}
