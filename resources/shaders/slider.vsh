// Slider body: hands the cone's texture coordinate on (u is 1 on the curve, 0 at the band's edge).
#version 110

varying vec2 texCoord;

void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	gl_FrontColor = gl_Color;
	texCoord = gl_MultiTexCoord0.xy;
}
