// The legacy OpenGL renderer's GLSL program: a vertex and a fragment shader from two files or two
// source texts, linked into one program, with uniforms set by name through a location cache.
//
// The game sets uniforms every frame, so locations are cached per name and the lookup key is a
// reused string: a lookup allocates nothing once the key has grown. Names the program lacks are
// not cached and are asked of the driver again each time.
#pragma once

#include <string>
#include <unordered_map>

#include "renderer/Shader.h"

class OpenGLShader : public Shader {
public:
	// With source false the two strings are file paths.
	OpenGLShader(std::string vertexShader, std::string fragmentShader, bool source);
	~OpenGLShader() override;

	void enable() override;
	void disable() override;

	void setUniform1f(const EngineString &name, float value) override;
	void setUniform1fv(const EngineString &name, int count, float *values) override;
	void setUniform1i(const EngineString &name, int value) override;
	void setUniform2f(const EngineString &name, float x, float y) override;
	void setUniform2fv(const EngineString &name, int count, float *vectors) override;
	void setUniform3f(const EngineString &name, float x, float y, float z) override;
	void setUniform3fv(const EngineString &name, int count, float *vectors) override;
	void setUniform4f(const EngineString &name, float x, float y, float z, float w) override;
	void setUniformMatrix4fv(const EngineString &name, float *values) override;
	void setUniformMatrix4fv(const EngineString &name, Matrix4 &matrix) override;

	// -1 while not ready or when the program has no such uniform.
	int getAndCacheUniformLocation(const EngineString &name);
	int getAttribLocation(const EngineString &name);

	unsigned int getProgram() const { return m_iProgram; }

protected:
	void init() override;
	void initAsync() override;
	void destroy() override;

private:
	bool compile(const std::string &vertexShader, const std::string &fragmentShader, bool source);
	// 0 on failure, after the error box.
	unsigned int createShaderFromString(const std::string &shaderSource, unsigned int shaderType);
	unsigned int createShaderFromFile(const std::string &fileName, unsigned int shaderType);
	// The location for a setter, or -1 after the missing-uniform log line.
	int uniformLocationForSetter(const EngineString &name);

	std::string m_sVsh;
	std::string m_sFsh;
	bool m_bSource;

	unsigned int m_iVertexShader = 0;
	unsigned int m_iFragmentShader = 0;
	unsigned int m_iProgram = 0;

	int m_iProgramBackup = 0;

	std::unordered_map<std::string, int> m_uniformLocationCache;
	std::string m_sCacheKey;
};
