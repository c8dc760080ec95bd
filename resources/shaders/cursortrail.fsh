// The smooth cursor trail: the trail image's texel, its alpha scaled by the point's alpha, tinted
// by the draw colour. "time" is the engine time in seconds, there for trails that animate.
#version 110

uniform sampler2D tex;
uniform float time;

varying vec2 texCoord;
varying float pointAlpha;

void main() {
	vec4 texel = texture2D(tex, texCoord);
	gl_FragColor = vec4(texel.rgb, texel.a * pointAlpha) * gl_Color;
}
