// Compiling, linking and feeding the legacy renderer's GLSL programs (ARB shader objects).
#include "renderer/OpenGLShader.h"

#include <GL/glew.h>

#include <fstream>
#include <vector>

#include "ConVar.h"
#include "Engine.h"

namespace {

// Turns two GLSL texts into a linked program, makes it current on request and passes values to its
// uniforms by name. `init` runs the whole build and stores its result as the ready flag, which
// `enable`, `disable`, the lookups and the setters test before touching GL. Setters find the
// location through a cache that lives as long as the program and is emptied by `destroy`. They
// write to whichever program is current, so they belong between `enable` and `disable`.
const ConVarRef debug_shaders("debug_shaders");

bool debugShaders() { return debug_shaders.getBool(false); }

void shaderError(const EngineString &message) { Engine::showMessageError("OpenGLShader Error", message); }

}  // namespace

OpenGLShader::OpenGLShader(std::string vertexShader, std::string fragmentShader, bool source)
    : m_sVsh(std::move(vertexShader)), m_sFsh(std::move(fragmentShader)), m_bSource(source) {}

OpenGLShader::~OpenGLShader() { destroy(); }

// After a failed build the flag is false and the shader stays inert, while handles already stored
// in the fields wait for `destroy`.
void OpenGLShader::init() { m_bReady = compile(m_sVsh, m_sFsh, m_bSource); }

void OpenGLShader::initAsync() { m_bAsyncReady = true; }

// GL keeps a deleted shader object alive while it is attached, and deleting the program detaches
// both. The location cache must go too, because locations are valid only for the program they were
// asked of.
void OpenGLShader::destroy() {
	if (m_iProgram != 0) glDeleteObjectARB(m_iProgram);
	if (m_iFragmentShader != 0) glDeleteObjectARB(m_iFragmentShader);
	if (m_iVertexShader != 0) glDeleteObjectARB(m_iVertexShader);

	m_iProgram = 0;
	m_iFragmentShader = 0;
	m_iVertexShader = 0;
	m_iProgramBackup = 0;

	m_uniformLocationCache.clear();
}

void OpenGLShader::enable() {
	if (!m_bReady) return;

	// Saving the current program lets different shaders nest when they are disabled in reverse
	// order. The single slot does not cover enabling the same shader twice.
	glGetIntegerv(GL_CURRENT_PROGRAM, &m_iProgramBackup);
	glUseProgramObjectARB(m_iProgram);
}

void OpenGLShader::disable() {
	if (!m_bReady) return;

	glUseProgramObjectARB(static_cast<GLhandleARB>(m_iProgramBackup));
}

// ---- compiling ------------------------------------------------------------------------------------

bool OpenGLShader::compile(const std::string &vertexShader, const std::string &fragmentShader, bool source) {
	if (source) {
		Engine::debugLog("OpenGLShader: Compiling %s ...\n", "vertex source");
		m_iVertexShader = createShaderFromString(vertexShader, GL_VERTEX_SHADER_ARB);
		Engine::debugLog("OpenGLShader: Compiling %s ...\n", "fragment source");
		m_iFragmentShader = createShaderFromString(fragmentShader, GL_FRAGMENT_SHADER_ARB);
	} else {
		Engine::debugLog("OpenGLShader: Compiling %s ...\n", vertexShader.c_str());
		m_iVertexShader = createShaderFromFile(vertexShader, GL_VERTEX_SHADER_ARB);
		Engine::debugLog("OpenGLShader: Compiling %s ...\n", fragmentShader.c_str());
		m_iFragmentShader = createShaderFromFile(fragmentShader, GL_FRAGMENT_SHADER_ARB);
	}

	// Both shaders are compiled before this test, so errors in both are reported in one run.
	if (m_iVertexShader == 0 || m_iFragmentShader == 0) {
		shaderError("Couldn't createShader()");
		return false;
	}

	m_iProgram = glCreateProgramObjectARB();
	if (m_iProgram == 0) {
		shaderError("Couldn't glCreateProgramObjectARB()");
		return false;
	}

	glAttachObjectARB(m_iProgram, m_iVertexShader);
	glAttachObjectARB(m_iProgram, m_iFragmentShader);
	glLinkProgramARB(m_iProgram);

	GLint status = 1;
	glGetObjectParameterivARB(m_iProgram, GL_OBJECT_LINK_STATUS_ARB, &status);
	if (status == 0) {
		shaderError("Couldn't glLinkProgramARB()");
		return false;
	}

	// Validation judges the program against the GL state of this moment, so its result can depend
	// on what is set when `init` runs, not on the sources alone.
	glValidateProgramARB(m_iProgram);
	status = 1;
	glGetObjectParameterivARB(m_iProgram, GL_OBJECT_VALIDATE_STATUS_ARB, &status);
	if (status == 0) {
		shaderError("Couldn't glValidateProgramARB()");
		return false;
	}

	return true;
}

unsigned int OpenGLShader::createShaderFromString(const std::string &shaderSource, unsigned int shaderType) {
	const GLhandleARB shader = glCreateShaderObjectARB(shaderType);
	if (shader == 0) {
		shaderError("Couldn't glCreateShaderObjectARB()");
		return 0;
	}

	const GLcharARB *text = shaderSource.c_str();
	// The null length array tells GL that the text ends at its first zero character.
	glShaderSourceARB(shader, 1, &text, nullptr);
	glCompileShaderARB(shader);

	GLint status = 1;
	glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
	if (status != 0) return shader;

	Engine::debugLog("------------------OpenGLShader Compile Error------------------\n");
	GLint length = 0;
	glGetObjectParameterivARB(shader, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
	if (length > 0) {
		// The reported length already counts the terminator. The extra zeroed element keeps the
		// text terminated in any case: a length of 120 gives a buffer of 121.
		std::vector<GLcharARB> infoLog(static_cast<size_t>(length) + 1, 0);
		glGetInfoLogARB(shader, length, nullptr, infoLog.data());
		Engine::debugLog("%s", infoLog.data());
	}
	Engine::debugLog("--------------------------------------------------------------\n");

	shaderError("Couldn't glShaderSourceARB() or glCompileShaderARB()");
	return 0;
}

unsigned int OpenGLShader::createShaderFromFile(const std::string &fileName, unsigned int shaderType) {
	std::ifstream file(fileName);
	if (!file.is_open()) {
		// The box shows only the path, and `compile` then adds its own message because of the
		// returned 0.
		shaderError(fileName.c_str());
		return 0;
	}

	std::string source;
	std::string line;
	// getline strips the line ends, so each is put back to keep the compiler's line numbers
	// matching the file. A last line without a newline gains one, and one more follows the loop:
	// "a\nb" becomes "a\nb\n\n", and an empty file becomes "\n".
	while (std::getline(file, line)) {
		source += line;
		source += '\n';
	}
	source += '\n';
	file.close();

	return createShaderFromString(source, shaderType);
}

// ---- uniforms -------------------------------------------------------------------------------------

int OpenGLShader::getAndCacheUniformLocation(const EngineString &name) {
	if (!m_bReady) return -1;

	// Assigning into the member reuses its storage. The key is needed again below, as the map owns
	// its own copy of each name.
	m_sCacheKey.assign(name.toUtf8());
	const auto cached = m_uniformLocationCache.find(m_sCacheKey);
	if (cached != m_uniformLocationCache.end()) return cached->second;

	const int location = glGetUniformLocationARB(m_iProgram, name.toUtf8());
	if (location != -1) m_uniformLocationCache[m_sCacheKey] = location;
	return location;
}

// Nothing is cached here, so each call asks the driver; callers that need the location often
// should keep it.
int OpenGLShader::getAttribLocation(const EngineString &name) {
	if (!m_bReady) return -1;
	return glGetAttribLocation(m_iProgram, name.toUtf8());
}

int OpenGLShader::uniformLocationForSetter(const EngineString &name) {
	const int location = getAndCacheUniformLocation(name);
	// Missing names are not cached, so with the setting on this line is logged at each call, not
	// once per name.
	if (location == -1 && debugShaders()) Engine::debugLog("OpenGLShader Warning: Can't find uniform %s\n", name.toUtf8());
	return location;
}

// glUniform acts on the current program, not on `m_iProgram`. Called while another program is
// current, this would use a location that means something else there.
void OpenGLShader::setUniform1f(const EngineString &name, float value) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform1fARB(location, value);
}

void OpenGLShader::setUniform1fv(const EngineString &name, int count, float *values) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform1fvARB(location, count, values);
}

// Sampler uniforms are set this way too: the value is the texture unit number, not the texture's
// name.
void OpenGLShader::setUniform1i(const EngineString &name, int value) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform1iARB(location, value);
}

void OpenGLShader::setUniform2f(const EngineString &name, float x, float y) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform2fARB(location, x, y);
}

// `count` is the number of vectors, not floats: 3 means that six floats are read from the array.
void OpenGLShader::setUniform2fv(const EngineString &name, int count, float *vectors) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform2fv(location, count, vectors);
}

void OpenGLShader::setUniform3f(const EngineString &name, float x, float y, float z) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform3fARB(location, x, y, z);
}

// Here a `count` of 3 reads nine floats.
void OpenGLShader::setUniform3fv(const EngineString &name, int count, float *vectors) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform3fv(location, count, vectors);
}

void OpenGLShader::setUniform4f(const EngineString &name, float x, float y, float z, float w) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniform4fARB(location, x, y, z, w);
}

// Reads 16 floats as one matrix. GL_FALSE means no transposing, so they must be in column-major
// order.
void OpenGLShader::setUniformMatrix4fv(const EngineString &name, float *values) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

// The matrix's own array is sent untransposed as well, so both overloads expect the same element
// order.
void OpenGLShader::setUniformMatrix4fv(const EngineString &name, Matrix4 &matrix) {
	if (!m_bReady) return;
	const int location = uniformLocationForSetter(name);
	if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, matrix.get());
}
