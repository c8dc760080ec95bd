// The flashlight's darkness: a full-screen fill whose fragments know their window position.
#version 110

void main() {
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
	gl_FrontColor = gl_Color;
}
