// The shader base's setting: back ends look it up by name and log uniforms a program lacks.
#include "renderer/Shader.h"

#include "ConVar.h"

namespace {

ConVar debug_shaders("debug_shaders", false, FCVAR_NONE);

}  // namespace
