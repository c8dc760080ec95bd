// The slider body: a band of the circle diameter around a slider's curve, with a border and a body
// colour, drawn whole or between two points of its path (snaking, shrinking).
//
// Every curve point contributes one cone: rim at z = 0, centre raised to z = 0.5, texture u 1 at
// the centre and 0 at the rim. Drawn with the depth test on, the nearest curve point's cone wins
// each pixel, so u tells how far a pixel lies from the curve; the "slider" shader turns u into the
// border and the body. The cones go into the application's slider render target, which is then
// drawn with the slider's alpha, so the body fades as one opaque shape.
//
// Two paths: a prebuilt mesh per slider drawn with a draw range (generateSliderVAO + the first
// draw), or the legacy path that draws the cones one by one every frame (the second draw). The
// functions share static meshes and the shader; they live as long as the resource manager.
#pragma once

#include <cstddef>
#include <vector>

#include "Color.h"
#include "Vectors.h"

class Graphics;
class Rova;
class VertexArrayObject;

class RovaSliderRenderer {
public:
	// A mesh of one disc per point (points outside the screen with their margin skipped when asked);
	// owned by the caller. Never null; an empty mesh logs a line.
	static VertexArrayObject *generateSliderVAO(Rova *app, const std::vector<Vector2> &points, float hitcircleDiameter,
	                                            Vector3 translation = Vector3(0.0f, 0.0f, 0.0f), bool skipOOBPoints = true);

	// The mesh path: the mesh is scaled by scale and moved by translation; alwaysPoints are extra
	// discs in screen pixels (the smooth snaking end).
	static void draw(Graphics *g, Rova *app, VertexArrayObject *vao, const std::vector<Vector2> &alwaysPoints, Vector2 translation,
	                 float scale, float hitcircleDiameter, float from, float to, Color color, float colorRGBMultiplier, float alpha,
	                 long sliderTimeForRainbow, bool doEnableRenderTarget = true, bool doDisableRenderTarget = true,
	                 bool doDrawSliderFrameBufferToScreen = true);

	// The legacy path: points in screen pixels, one cone each from round(N * from) to round(N * to).
	static void draw(Graphics *g, Rova *app, const std::vector<Vector2> &points, const std::vector<Vector2> &alwaysPoints,
	                 float hitcircleDiameter, float from = 0.0f, float to = 1.0f, Color color = 0xffffffff, float colorRGBMultiplier = 1.0f,
	                 float alpha = 1.0f, long sliderTimeForRainbow = 0);

	// Vertices one curve point adds to a generated mesh (3 per rim vertex of the unit circle).
	static size_t getVerticesPerPoint();
	// Bytes one vertex of a generated mesh takes on the device (position and texture coordinate).
	static constexpr size_t BYTES_PER_VERTEX = 5 * sizeof(float);

	// The bounding box of the cones the last legacy draw drew (screen pixels).
	struct Bounds {
		float minX, minY, maxX, maxY;
	};
	static Bounds getLegacyBounds();

private:
	static void prepareMeshes(float hitcircleDiameter);
	static void drawCones(Graphics *g, Rova *app, const std::vector<Vector2> &points, VertexArrayObject *cone, float radius, int fromIndex,
	                      int toIndex);
	// Colours, shader and gradient image, shared by both paths; true when the shader was enabled.
	static bool beginBody(Graphics *g, Rova *app, Color color, float colorRGBMultiplier, long sliderTimeForRainbow);
	static void endBody(bool shaderEnabled);
};
