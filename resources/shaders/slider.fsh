// Slider body: turns the distance from the curve (u: 1 on the curve, 0 at the band's edge) into an
// outer border band and the body inside it. The colours arrive already dimmed; the render target
// this draws into is faded as a whole afterwards, so the alpha written here is the body's own.
//
// style 0: the body darkens toward the border; style 1: a flat, half-transparent body behind a
// thinner border.
#version 110

uniform int style;
uniform float bodyAlphaMultiplier;
uniform float bodyColorSaturation;
uniform float borderSizeMultiplier;
uniform float borderFeather;
uniform vec3 colBorder;
uniform vec3 colBody;

varying vec2 texCoord;

void main() {
	float u = clamp(texCoord.x, 0.0, 1.0);
	float borderWidth = clamp((style == 1 ? 0.08 : 0.128) * borderSizeMultiplier, 0.0, 1.0);
	float feather = 0.005 + 0.1 * clamp(borderFeather, 0.0, 1.0);

	float grey = dot(colBody, vec3(0.299, 0.587, 0.114));
	vec3 body = mix(vec3(grey), colBody, bodyColorSaturation);
	vec4 bodyColor;
	if (style == 1) {
		bodyColor = vec4(body, 0.5 * bodyAlphaMultiplier);
	} else {
		float t = clamp((u - borderWidth) / max(1.0 - borderWidth, 0.0001), 0.0, 1.0);
		bodyColor = vec4(mix(body * 0.6, body, sqrt(t)), bodyAlphaMultiplier);
	}

	float inBody = borderWidth <= 0.0 ? 1.0 : smoothstep(borderWidth - feather, borderWidth + feather, u);
	vec4 color = mix(vec4(colBorder, 1.0), bodyColor, inBody);
	// A soft outer edge.
	color.a *= smoothstep(0.0, 0.04, u);
	gl_FragColor = clamp(color, 0.0, 1.0);
}
