// The flashlight's darkness: the fill colour is let through only outside a disc around the light,
// fading in over a soft edge, and never more opaque than max_opacity. Centre and radius are in
// pixels of the target, y counted from the bottom as gl_FragCoord counts it.
#version 110

uniform float max_opacity;
uniform float flashlight_radius;
uniform vec2 flashlight_center;

void main() {
	float dist = distance(flashlight_center, gl_FragCoord.xy);
	float darkness = smoothstep(flashlight_radius, flashlight_radius * 1.4, dist);
	gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * darkness * max_opacity);
}
