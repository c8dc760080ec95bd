// A vertex-plus-fragment program with uniforms set by name.
//
// Back ends compile and link in `init`; `enable` makes the program current (remembering the one
// before), `disable` restores that one, and the setters act on a ready shader only.
#pragma once

#include "EngineString.h"
#include "Matrices.h"
#include "resources/Resource.h"

class Shader : public Resource {
public:
	Shader() = default;
	~Shader() override = default;

	virtual void enable() = 0;
	virtual void disable() = 0;

	virtual void setUniform1f(const EngineString &name, float value) = 0;
	virtual void setUniform1fv(const EngineString &name, int count, float *values) = 0;
	virtual void setUniform1i(const EngineString &name, int value) = 0;
	virtual void setUniform2f(const EngineString &name, float x, float y) = 0;
	virtual void setUniform2fv(const EngineString &name, int count, float *vectors) = 0;
	virtual void setUniform3f(const EngineString &name, float x, float y, float z) = 0;
	virtual void setUniform3fv(const EngineString &name, int count, float *vectors) = 0;
	virtual void setUniform4f(const EngineString &name, float x, float y, float z, float w) = 0;
	virtual void setUniformMatrix4fv(const EngineString &name, float *values) = 0;
	virtual void setUniformMatrix4fv(const EngineString &name, Matrix4 &matrix) = 0;
};
