// One pass of the separable Gaussian blur: hands the texture coordinate and the colour on.
#version 110

varying vec2 texCoord;

void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	gl_FrontColor = gl_Color;
	texCoord = gl_MultiTexCoord0.xy;
}
