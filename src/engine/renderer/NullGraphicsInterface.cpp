// The null renderer's resource factories.
#include "renderer/NullGraphicsInterface.h"

#include "renderer/VertexArrayObject.h"

// Creates the null renderer's resources with new and returns them without keeping a pointer, so
// releasing them is up to the receiver. Images, render targets and shaders get their do-nothing
// classes, while vertex arrays use the ordinary class.
Image *NullGraphicsInterface::createImage(std::string filePath, bool mipmapped, bool keepInSystemMemory) {
	return new NullImage(std::move(filePath), mipmapped, keepInSystemMemory);
}

Image *NullGraphicsInterface::createImage(int width, int height, bool mipmapped, bool keepInSystemMemory) {
	return new NullImage(width, height, mipmapped, keepInSystemMemory);
}

RenderTarget *NullGraphicsInterface::createRenderTarget(int x, int y, int width, int height,
                                                        Graphics::MULTISAMPLE_TYPE multiSampleType) {
	return new NullRenderTarget(x, y, width, height, multiSampleType);
}

// Both shader factories ignore their arguments, so missing files or source that would not compile
// still give a shader that becomes ready.
Shader *NullGraphicsInterface::createShaderFromFile(std::string, std::string) { return new NullShader(); }

Shader *NullGraphicsInterface::createShaderFromSource(std::string, std::string) { return new NullShader(); }

// A plain vertex array: its empty init never marks it ready.
VertexArrayObject *NullGraphicsInterface::createVertexArrayObject(Graphics::PRIMITIVE primitive, Graphics::USAGE_TYPE usage,
                                                                  bool keepInSystemMemory) {
	return new VertexArrayObject(primitive, usage, keepInSystemMemory);
}
