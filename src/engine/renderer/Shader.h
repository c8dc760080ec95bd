// A vertex-plus-fragment program with uniforms set by name.
//
// Placeholder until shaders are built: enable and disable and the uniform setters the back ends
// implement.
#pragma once

#include "Matrices.h"
#include "resources/Resource.h"

class Shader : public Resource {
public:
	Shader() = default;
	~Shader() override = default;

	virtual void enable() = 0;
	virtual void disable() = 0;

	virtual void setUniform1f(const char *name, float value) = 0;
	virtual void setUniform1fv(const char *name, int count, float *values) = 0;
	virtual void setUniform1i(const char *name, int value) = 0;
	virtual void setUniform2f(const char *name, float x, float y) = 0;
	virtual void setUniform2fv(const char *name, int count, float *vectors) = 0;
	virtual void setUniform3f(const char *name, float x, float y, float z) = 0;
	virtual void setUniform3fv(const char *name, int count, float *vectors) = 0;
	virtual void setUniform4f(const char *name, float x, float y, float z, float w) = 0;
	virtual void setUniformMatrix4fv(const char *name, Matrix4 &matrix) = 0;
	virtual void setUniformMatrix4fv(const char *name, float *v) = 0;
};
