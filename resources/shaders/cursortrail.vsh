// The smooth cursor trail: one textured quad per trail point, all in one vertex array. A vertex's
// z carries its point's alpha; the quads themselves lie flat at their screen positions.
#version 110

varying vec2 texCoord;
varying float pointAlpha;

void main() {
	pointAlpha = gl_Vertex.z;
	gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xy, 0.0, 1.0);
	gl_FrontColor = gl_Color;
	texCoord = gl_MultiTexCoord0.xy;
}
