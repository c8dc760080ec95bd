// The slider body renderer: the shared cone meshes, mesh generation and the two ways of drawing.
#include "play/RovaSliderRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "RovaGameServices.h"
#include "play/skin/RovaSkin.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "renderer/Shader.h"
#include "renderer/VertexArrayObject.h"
#include "resources/ResourceManager.h"

// Draws a slider body as a row of overlapping cones, one per curve point, into an offscreen target
// and then copies that target to the screen with the slider's alpha. Depth testing settles the
// overlaps and blending stays off meanwhile, so the cones merge into one even shape. One route
// draws a mesh generated beforehand, the other places a shared cone at each point on every draw.
// Both call prepareMeshes first, then set colours and shader with beginBody and close with
// endBody. The cones, the shader and the drawn bounds live in one shared object.
ConVar rova_slider_body_unit_circle_subdivisions("rova_slider_body_unit_circle_subdivisions", 42, FCVAR_NONE);
ConVar rova_slider_alpha_multiplier("rova_slider_alpha_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_body_alpha_multiplier("rova_slider_body_alpha_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_body_color_saturation("rova_slider_body_color_saturation", 1.0f, FCVAR_NONE);
ConVar rova_slider_border_size_multiplier("rova_slider_border_size_multiplier", 1.0f, FCVAR_NONE);
ConVar rova_slider_border_feather("rova_slider_border_feather", 0.0f, FCVAR_NONE);
ConVar rova_slider_border_tint_combo_color("rova_slider_border_tint_combo_color", false, FCVAR_NONE);
ConVar rova_slider_rova_next_style("rova_slider_rova_next_style", false, FCVAR_NONE);
ConVar rova_slider_rainbow("rova_slider_rainbow", false, FCVAR_NONE);
ConVar rova_slider_use_gradient_image("rova_slider_use_gradient_image", false, FCVAR_NONE);
ConVar rova_slider_legacy_use_baked_vao("rova_slider_legacy_use_baked_vao", false, FCVAR_NONE,
                                        "use baked cone mesh instead of raw mesh for legacy slider renderer (disabled by default because "
                                        "usually slower on very old gpus even though it should not be)");
ConVar rova_slider_debug_draw("rova_slider_debug_draw", false, FCVAR_NONE,
                              "draw hitcircle at every curve point and nothing else (no vao, no rt, no shader, nothing) (requires enabling "
                              "legacy slider renderer)");
// Squares have 6 vertices per point instead of a whole disc, so a mesh generated with one value of
// this setting has to be drawn with the same value.
ConVar rova_slider_debug_draw_square_vao("rova_slider_debug_draw_square_vao", false, FCVAR_NONE,
                                         "generate square vaos and nothing else (no rt, no shader) (requires disabling legacy slider renderer)");
ConVar rova_slider_debug_wireframe("rova_slider_debug_wireframe", false, FCVAR_NONE, "unused");

namespace {

// The meshes and the shader every slider shares. They belong to the resource manager as one
// resource, so they go when it goes (with the renderer they were made for still alive) and a new
// engine in the same process starts from nothing.
class SliderMeshes final : public Resource {
public:
	// Set by the constructor and cleared by the destructor; it does not own the object.
	static SliderMeshes *instance;

	SliderMeshes() {
		setName("_RovaSliderRendererMeshes");
		instance = this;
	}
	~SliderMeshes() override {
		destroy();
		// The comparison protects a newer instance from being cleared when an older one is
		// destroyed after it.
		if (instance == this) instance = nullptr;
	}

	// A vertex of a cone with radius 1. u runs from 1 at the centre to 0 at the rim and picks the
	// place in the gradient; z is the height that the depth test compares.
	struct UnitVertex {
		float u, v, x, y, z;
	};

	Shader *shader = nullptr;
	std::vector<UnitVertex> unitCircle;
	int unitCircleSubdivisions = 0;
	// The size the cones were last built for. prepareMeshes compares against it to decide whether
	// they must be rebuilt.
	float diameter = 0.0f;
	// Holds the same vertices as bakedCone but is never uploaded, and can therefore be cleared and
	// refilled in place.
	std::unique_ptr<VertexArrayObject> rawCone;
	std::unique_ptr<VertexArrayObject> bakedCone;
	std::unique_ptr<VertexArrayObject> discTriangles;
	// The screen area covered by drawn cones, in pixels. It starts with the minimum above the
	// maximum, which marks it as empty.
	RovaSliderRenderer::Bounds bounds{FLT_MAX, FLT_MAX, 0.0f, 0.0f};

protected:
	void init() override { m_bReady = true; }
	void initAsync() override { m_bAsyncReady = true; }
	// The three meshes are owned here and released; the shader is only forgotten, so that a later
	// prepareMeshes loads it again.
	void destroy() override {
		bakedCone.reset();
		rawCone.reset();
		discTriangles.reset();
		shader = nullptr;  // the resource manager's
	}
};

SliderMeshes *SliderMeshes::instance = nullptr;

SliderMeshes &meshes() {
	if (SliderMeshes::instance == nullptr) {
		// The constructor stores the new object in instance, which is why the return below finds
		// it even when there is no resource manager to hand it to.
		auto *created = new SliderMeshes();
		if (ResourceManager *rm = engine != nullptr ? engine->getResourceManager() : nullptr) rm->loadResource(created);
	}
	return *SliderMeshes::instance;
}

// The internal resolution truncated to whole pixels.
Vector2 screenSize() {
	const Vector2 s = rovaGetScreenSize();
	return Vector2(static_cast<float>(static_cast<int>(s.x)), static_cast<float>(static_cast<int>(s.y)));
}

RovaSkin *skinOf(Rova *app) { return app != nullptr ? app->getSkin() : nullptr; }

RenderTarget *sliderTargetOf(Rova *app) { return app != nullptr ? app->getSliderFrameBuffer() : nullptr; }

// An unmanaged vertex array through the resource manager (the caller owns it).
VertexArrayObject *createUnmanagedVAO(Graphics::PRIMITIVE primitive) {
	ResourceManager *rm = engine->getResourceManager();
	rm->requestNextLoadUnmanaged();
	return rm->createVertexArrayObject(primitive, Graphics::USAGE_STATIC, false);
}

void uploadUnmanaged(VertexArrayObject *vao) {
	ResourceManager *rm = engine->getResourceManager();
	rm->requestNextLoadUnmanaged();
	rm->loadResource(vao);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// One triangle per subdivision, so 42 gives 126 vertices. generateSliderVAO writes this many per
// point, and both the draw range and the vertex budget depend on the same number.
size_t RovaSliderRenderer::getVerticesPerPoint() {
	return 3 * static_cast<size_t>(std::max(0, rova_slider_body_unit_circle_subdivisions.getInt()));
}

// Holds the area of the last legacy draw, widened by any cones drawn since then; the next legacy
// draw resets it.
RovaSliderRenderer::Bounds RovaSliderRenderer::getLegacyBounds() { return meshes().bounds; }

// Brings the shared meshes in line with the given diameter and does little when nothing has
// changed. It must run before the cones or the shader are used.
void RovaSliderRenderer::prepareMeshes(float hitcircleDiameter) {
	SliderMeshes &m = meshes();
	if (m.shader == nullptr && engine->getResourceManager() != nullptr)
		m.shader = engine->getResourceManager()->loadShader("slider.vsh", "slider.fsh", "slider");

	const int subdivisions = std::max(0, rova_slider_body_unit_circle_subdivisions.getInt());
	if (subdivisions != m.unitCircleSubdivisions || m.unitCircle.empty()) {
		m.unitCircleSubdivisions = subdivisions;
		m.unitCircle.clear();
		// The centre comes first because a triangle fan turns around its first vertex. It is
		// raised to 0.5 while the rim lies at 0, which gives the cone its slope.
		m.unitCircle.push_back({1.0f, 0.0f, 0.0f, 0.0f, 0.5f});
		for (int j = 0; j < subdivisions; j++) {
			const float phi = static_cast<float>(j) * 3.1415927f * 2.0f / static_cast<float>(subdivisions);
			m.unitCircle.push_back({0.0f, 0.0f, std::sin(phi), std::cos(phi), 0.0f});
		}
		// Repeats the rim vertex at angle 0 to close the fan. With 4 subdivisions the list has 6
		// entries: the centre, 4 on the rim and this one.
		m.unitCircle.push_back({0.0f, 0.0f, 0.0f, 1.0f, 0.0f});
	}

	if (!m.rawCone) m.rawCone = std::make_unique<VertexArrayObject>(Graphics::PRIMITIVE_TRIANGLE_FAN);
	if (!m.bakedCone) m.bakedCone.reset(createUnmanagedVAO(Graphics::PRIMITIVE_TRIANGLE_FAN));
	if (!m.discTriangles) m.discTriangles = std::make_unique<VertexArrayObject>(Graphics::PRIMITIVE_TRIANGLES);

	// Compares exactly, so two alternating diameters rebuild the cones at every change. Generating
	// a mesh with the raw diameter and then drawing it at the screen diameter is such a change.
	if (hitcircleDiameter == m.diameter) return;
	// The baked cone is already uploaded, so a new object replaces it and the old one is freed.
	m.bakedCone.reset(createUnmanagedVAO(Graphics::PRIMITIVE_TRIANGLE_FAN));
	m.diameter = hitcircleDiameter;
	m.rawCone->clear();
	const float radius = hitcircleDiameter / 2.0f;
	for (const SliderMeshes::UnitVertex &v : m.unitCircle) {
		m.rawCone->addVertex(v.x * radius, v.y * radius, v.z);
		m.rawCone->addTexcoord(v.u, v.v);
		m.bakedCone->addVertex(v.x * radius, v.y * radius, v.z);
		m.bakedCone->addTexcoord(v.u, v.v);
	}
	uploadUnmanaged(m.bakedCone.get());

	m.discTriangles->clear();
	// Breaks the fan into separate triangles, because many discs have to fit into one vertex array
	// and a fan could hold only one. 44 fan vertices become 42 triangles.
	for (size_t i = 1; i + 1 < m.unitCircle.size(); i++) {
		for (const SliderMeshes::UnitVertex *v : {&m.unitCircle[0], &m.unitCircle[i], &m.unitCircle[i + 1]}) {
			m.discTriangles->addVertex(v->x * radius, v->y * radius, v->z);
			m.discTriangles->addTexcoord(v->u, v->v);
		}
	}
}

// Copies the disc to every point and returns one array for the whole slider. The caller owns the
// result, which is not null even if no point was kept.
VertexArrayObject *RovaSliderRenderer::generateSliderVAO(Rova *app, const std::vector<Vector2> &points, float hitcircleDiameter,
                                                         Vector3 translation, bool skipOOBPoints) {
	(void)app;
	VertexArrayObject *vao = createUnmanagedVAO(Graphics::PRIMITIVE_TRIANGLES);
	prepareMeshes(hitcircleDiameter);
	const SliderMeshes &m = meshes();

	const Vector2 screen = screenSize();
	const bool squares = rova_slider_debug_draw_square_vao.getBool();
	const std::vector<Vector3> &discVertices = m.discTriangles->getVertices();
	const std::vector<Vector2> *discTexcoords = m.discTriangles->getTexcoords().empty() ? nullptr : &m.discTriangles->getTexcoords()[0];
	for (const Vector2 &p : points) {
		// Drops points far outside the screen. With a diameter of 100 and a screen 1920 wide, x is
		// kept from -1124 to 3044. The test looks at the point before translation is added.
		if (skipOOBPoints && (p.x < -hitcircleDiameter - 1024.0f || p.x > hitcircleDiameter + screen.x + 1024.0f ||
		                      p.y < -hitcircleDiameter - 768.0f || p.y > hitcircleDiameter + screen.y + 768.0f))
			continue;
		if (squares) {
			const Vector2 corner = Vector2(translation.x, translation.y) + p - Vector2(hitcircleDiameter / 2.0f, hitcircleDiameter / 2.0f);
			const Vector2 uv[6] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
			for (const Vector2 &t : uv) {
				vao->addVertex(corner.x + t.x * hitcircleDiameter, corner.y + t.y * hitcircleDiameter, translation.z);
				vao->addTexcoord(t);
			}
			continue;
		}
		for (size_t i = 0; i < discVertices.size(); i++) {
			const Vector3 &v = discVertices[i];
			vao->addVertex(v.x + translation.x + p.x, v.y + translation.y + p.y, v.z + translation.z);
			if (discTexcoords != nullptr && i < discTexcoords->size()) vao->addTexcoord((*discTexcoords)[i]);
		}
	}

	// An array without vertices is not uploaded, only logged, and is still returned to the caller.
	if (vao->getNumVertices() > 0)
		uploadUnmanaged(vao);
	else
		engine->debugLog("RovaSliderRenderer::generateSliderVAO() ERROR: Zero triangles!\n");
	return vao;
}

// Chooses the colours and prepares shader and gradient for the cones that follow. The return value
// says whether the shader was enabled and must be handed to endBody.
bool RovaSliderRenderer::beginBody(Graphics *g, Rova *app, Color color, float colorRGBMultiplier, long sliderTimeForRainbow) {
	RovaSkin *skin = skinOf(app);
	// The combo colour serves as the border when tinting is on and also when there is no skin to
	// ask.
	Color border = rova_slider_border_tint_combo_color.getBool() || skin == nullptr ? color : skin->sliderBorderColor;
	Color body = (skin != nullptr && skin->sliderTrackOverrideSet) ? skin->sliderTrackOverride : color;
	if (rova_slider_rainbow.getBool()) {
		const float t = static_cast<float>(engine->getTime()) * 20.0f * 0.3f;
		const float s = static_cast<float>(sliderTimeForRainbow);
		// Maps a sine from -1 to 1 onto 1 to 255, so it needs no clamp. The channels are 2 radians
		// apart, and the slider's time shifts the phase so that sliders differ from each other.
		const auto byte = [](float v) { return static_cast<int>(v * 127.0f + 128.0f); };
		border = COLOR(255, byte(std::sin(s + t)), byte(std::sin(s + t + 2.0f)), byte(std::sin(s + t + 4.0f)));
		body = COLOR(255, byte(std::sin(s + 1.5f * t)), byte(std::sin(s + 1.5f * t + 2.0f)), byte(std::sin(s + 1.5f * t + 4.0f)));
	} else {
		const auto scaled = [colorRGBMultiplier](Color c) {
			// A multiplier above 1 could overflow a channel: 200 * 1.5 = 300 is held at 255.
			const auto ch = [colorRGBMultiplier](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * colorRGBMultiplier), 0, 255); };
			return COLOR(255, ch(COLOR_GET_Ri(c)), ch(COLOR_GET_Gi(c)), ch(COLOR_GET_Bi(c)));
		};
		border = scaled(border);
		body = scaled(body);
	}

	SliderMeshes &m = meshes();
	// Without the shader, the cones are coloured by the bound gradient image and the grey set
	// below.
	const bool useShader = !rova_slider_use_gradient_image.getBool() && m.shader != nullptr;
	if (useShader) {
		const auto channel = [](int v) { return static_cast<float>(v) / 255.0f; };
		// The uniforms are set after enabling because they go to the active shader.
		m.shader->enable();
		m.shader->setUniform1i("style", rova_slider_rova_next_style.getBool() ? 1 : 0);
		m.shader->setUniform1f("bodyAlphaMultiplier", rova_slider_body_alpha_multiplier.getFloat());
		m.shader->setUniform1f("bodyColorSaturation", rova_slider_body_color_saturation.getFloat());
		m.shader->setUniform1f("borderSizeMultiplier", rova_slider_border_size_multiplier.getFloat());
		m.shader->setUniform1f("borderFeather", rova_slider_border_feather.getFloat());
		m.shader->setUniform3f("colBorder", channel(COLOR_GET_Ri(border)), channel(COLOR_GET_Gi(border)), channel(COLOR_GET_Bi(border)));
		m.shader->setUniform3f("colBody", channel(COLOR_GET_Ri(body)), channel(COLOR_GET_Gi(body)), channel(COLOR_GET_Bi(body)));
	}

	const int grey = static_cast<int>(clamp01(colorRGBMultiplier) * 255.0f);
	g->setColor(COLOR(255, grey, grey, grey));
	// The gradient is bound on both routes. endBody does not undo this, so the draw methods unbind
	// it themselves before calling it.
	if (skin != nullptr && skin->sliderGradient != nullptr) skin->sliderGradient->bind();
	return useShader;
}

void RovaSliderRenderer::endBody(bool shaderEnabled) {
	if (shaderEnabled && meshes().shader != nullptr) meshes().shader->disable();
}

// The plain debug colour of both paths: the colour scaled, opaque, and the alpha setting applied.
static void setDebugColor(Graphics *g, Color color, float colorRGBMultiplier, float alpha) {
	const auto ch = [colorRGBMultiplier](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * colorRGBMultiplier), 0, 255); };
	g->setColor(COLOR(255, ch(COLOR_GET_Ri(color)), ch(COLOR_GET_Gi(color)), ch(COLOR_GET_Bi(color))));
	g->setAlpha(alpha * rova_slider_alpha_multiplier.getFloat());
}

// Draws a finished mesh. The three flags let a caller leave out opening, closing or showing the
// target, so that several bodies can share one.
void RovaSliderRenderer::draw(Graphics *g, Rova *app, VertexArrayObject *vao, const std::vector<Vector2> &alwaysPoints, Vector2 translation,
                              float scale, float hitcircleDiameter, float from, float to, Color color, float colorRGBMultiplier, float alpha,
                              long sliderTimeForRainbow, bool doEnableRenderTarget, bool doDisableRenderTarget,
                              bool doDrawSliderFrameBufferToScreen) {
	if (vao == nullptr) return;
	// Invisible bodies are skipped only when this call also shows the target. Otherwise the alpha
	// is not used for the cones, and the target still has to be filled.
	if (doDrawSliderFrameBufferToScreen && (rova_slider_alpha_multiplier.getFloat() <= 0.0f || alpha <= 0.0f)) return;
	prepareMeshes(hitcircleDiameter);
	SliderMeshes &m = meshes();
	RovaSkin *skin = skinOf(app);

	if (rova_slider_debug_draw_square_vao.getBool()) {
		setDebugColor(g, color, colorRGBMultiplier, alpha);
		if (skin != nullptr && skin->hitCircle != nullptr) skin->hitCircle->bind();
		// The step of 6 matches the two triangles of a square, so the range is cut between
		// squares.
		vao->setDrawPercent(from, to, 6);
		g->pushTransform();
		g->scale(scale, scale);
		g->translate(translation.x, translation.y);
		g->drawVAO(vao);
		g->popTransform();
		if (skin != nullptr && skin->hitCircle != nullptr) skin->hitCircle->unbind();
		return;
	}

	RenderTarget *target = sliderTargetOf(app);
	g->setDepthBuffer(true);
	// With blending on, overlapping cones would add up to darker or brighter spots. Transparency
	// is applied once, when the finished target is drawn.
	g->setBlending(false);
	if (doEnableRenderTarget && target != nullptr) target->enable();

	const bool shader = beginBody(g, app, color, colorRGBMultiplier, sliderTimeForRainbow);
	// The vertices per point are passed as the step, so a snaking body ends after a whole disc and
	// not in the middle of one.
	vao->setDrawPercent(from, to, static_cast<int>(getVerticesPerPoint()));
	g->pushTransform();
	g->scale(scale, scale);
	g->translate(translation.x, translation.y);
	g->drawVAO(vao);
	g->popTransform();
	// Comes after popTransform because these points are already screen pixels and the diameter is
	// the one on screen; the mesh's scale and translation would misplace them.
	if (!alwaysPoints.empty()) drawCones(g, app, alwaysPoints, m.bakedCone.get(), hitcircleDiameter / 2.0f, 0, -1);
	if (skin != nullptr && skin->sliderGradient != nullptr) skin->sliderGradient->unbind();
	endBody(shader);

	if (doDisableRenderTarget && target != nullptr) target->disable();
	// Puts blending and depth back, since the copy below and whatever is drawn later rely on
	// normal blending.
	g->setBlending(true);
	g->setDepthBuffer(false);

	if (doDrawSliderFrameBufferToScreen && target != nullptr) {
		// An alpha of 0.5 with a multiplier of 1 gives 127 of 255. The clamp keeps larger products
		// from overflowing the byte.
		target->setColor(COLOR(static_cast<int>(clamp01(alpha * rova_slider_alpha_multiplier.getFloat()) * 255.0f), 255, 255, 255));
		target->draw(g, 0, 0);
	}
}

void RovaSliderRenderer::draw(Graphics *g, Rova *app, const std::vector<Vector2> &points, const std::vector<Vector2> &alwaysPoints,
                              float hitcircleDiameter, float from, float to, Color color, float colorRGBMultiplier, float alpha,
                              long sliderTimeForRainbow) {
	if (rova_slider_alpha_multiplier.getFloat() <= 0.0f || alpha <= 0.0f) return;
	prepareMeshes(hitcircleDiameter);
	SliderMeshes &m = meshes();
	RovaSkin *skin = skinOf(app);

	const int n = static_cast<int>(points.size());
	// Turns the range into whole points. With 10 points, 0.25 to 0.75 rounds to 3 and 8 and draws
	// points 3 to 7. The clamp makes a negative end, as before snaking begins, draw no curve
	// point.
	const int fromIndex = std::clamp(static_cast<int>(std::round(static_cast<float>(n) * from)), 0, n);
	const int toIndex = std::clamp(static_cast<int>(std::round(static_cast<float>(n) * to)), 0, n);

	if (rova_slider_debug_draw.getBool()) {
		Image *circle = skin != nullptr ? skin->hitCircle : nullptr;
		if (circle == nullptr || circle->getWidth() <= 0) return;
		g->pushTransform();
		const float s = hitcircleDiameter / static_cast<float>(circle->getWidth());
		g->scale(s, s);
		setDebugColor(g, color, colorRGBMultiplier, alpha);
		circle->bind();
		VertexArrayObject quad(Graphics::PRIMITIVE_QUADS);
		const float w = static_cast<float>(circle->getWidth()), h = static_cast<float>(circle->getHeight());
		for (int i = fromIndex; i < toIndex; i++) {
			// The scale also acts on positions, so the point is divided by it first: with s at
			// 0.5, a point at 300 is stored as 600 and lands on 300 again.
			const Vector2 p = points[static_cast<size_t>(i)] / s;
			quad.clear();
			quad.addTexcoord(0, 0);
			quad.addVertex(p.x - w / 2, p.y - h / 2);
			quad.addTexcoord(0, 1);
			quad.addVertex(p.x - w / 2, p.y + h / 2);
			quad.addTexcoord(1, 1);
			quad.addVertex(p.x + w / 2, p.y + h / 2);
			quad.addTexcoord(1, 0);
			quad.addVertex(p.x + w / 2, p.y - h / 2);
			g->drawVAO(&quad);
		}
		circle->unbind();
		g->popTransform();
		return;
	}

	// Must be emptied before the cones are drawn, or the area of the previous slider would be
	// copied along with this one.
	m.bounds = {FLT_MAX, FLT_MAX, 0.0f, 0.0f};
	RenderTarget *target = sliderTargetOf(app);
	g->setDepthBuffer(true);
	g->setBlending(false);
	if (target != nullptr) target->enable();

	const bool shader = beginBody(g, app, color, colorRGBMultiplier, sliderTimeForRainbow);
	VertexArrayObject *cone = rova_slider_legacy_use_baked_vao.getBool() ? m.bakedCone.get() : m.rawCone.get();
	drawCones(g, app, points, cone, hitcircleDiameter / 2.0f, fromIndex, toIndex);
	// 0 and -1 select the whole list, so the extra cones appear regardless of from and to.
	drawCones(g, app, alwaysPoints, m.bakedCone.get(), hitcircleDiameter / 2.0f, 0, -1);
	if (skin != nullptr && skin->sliderGradient != nullptr) skin->sliderGradient->unbind();
	endBody(shader);

	if (target != nullptr) target->disable();
	g->setBlending(true);
	g->setDepthBuffer(false);

	// If no cone was on screen, the bounds are still reversed and nothing is copied.
	if (target != nullptr && m.bounds.maxX >= m.bounds.minX && m.bounds.maxY >= m.bounds.minY) {
		// Copies only the touched area with 2 pixels of margin on each side: bounds from 100 to
		// 200 give x = 98 and a width of 104. This keeps the copy small compared with the full
		// target.
		const int x = static_cast<int>(m.bounds.minX - 2.0f), y = static_cast<int>(m.bounds.minY - 2.0f);
		const int w = static_cast<int>(m.bounds.maxX - m.bounds.minX + 4.0f), h = static_cast<int>(m.bounds.maxY - m.bounds.minY + 4.0f);
		target->setColor(COLOR(static_cast<int>(clamp01(alpha * rova_slider_alpha_multiplier.getFloat()) * 255.0f), 255, 255, 255));
		target->drawRect(g, x, y, w, h);
	}
}

// Draws the cone at each point of the half-open range and widens the shared bounds. A negative
// toIndex means up to the end of the list, and indices outside it are cut off.
void RovaSliderRenderer::drawCones(Graphics *g, Rova *app, const std::vector<Vector2> &points, VertexArrayObject *cone, float radius,
                                   int fromIndex, int toIndex) {
	(void)app;
	if (cone == nullptr || points.empty()) return;
	if (toIndex < 0) toIndex = static_cast<int>(points.size());
	fromIndex = std::max(fromIndex, 0);
	toIndex = std::min(toIndex, static_cast<int>(points.size()));

	SliderMeshes &m = meshes();
	const Vector2 screen = screenSize();
	Vector2 at;
	g->pushTransform();
	for (int i = fromIndex; i < toIndex; i++) {
		const Vector2 p = points[static_cast<size_t>(i)];
		// Skips centres more than a full diameter outside the screen, which cannot show; they do
		// not widen the bounds either.
		if (p.x < -2.0f * radius || p.x > 2.0f * radius + screen.x || p.y < -2.0f * radius || p.y > 2.0f * radius + screen.y) continue;
		// The translation builds up inside one pushed transform, so only the step from the last
		// drawn point is added: 100 followed by 130 moves by 30. A skipped point leaves at
		// unchanged, which keeps the next step correct.
		g->translate(p.x - at.x, p.y - at.y);
		at = p;
		g->drawVAO(cone);
		m.bounds.minX = std::min(m.bounds.minX, p.x - radius);
		m.bounds.minY = std::min(m.bounds.minY, p.y - radius);
		m.bounds.maxX = std::max(m.bounds.maxX, p.x + radius);
		m.bounds.maxY = std::max(m.bounds.maxY, p.y + radius);
	}
	g->popTransform();
}
