// The settings screen's slider preview: a short slider sagging in the middle, with its start and
// end circles and a numbered hit circle over its middle, drawn with the current skin.
#pragma once

#include <memory>
#include <vector>

#include "Vectors.h"
#include "gui/CBaseUIElement.h"

class Rova;
class VertexArrayObject;

class RovaOptionsMenuSliderPreviewElement : public CBaseUIElement {
public:
	RovaOptionsMenuSliderPreviewElement(Rova *app, float xPos, float yPos, float xSize, float ySize, EngineString name);
	~RovaOptionsMenuSliderPreviewElement() override;

	void draw(Graphics *g) override;

	// The settings screen draws the body only while it stands still and shown.
	void setDrawSliderHack(bool drawSliderHack) { m_bDrawSliderHack = drawSliderHack; }
	bool getDrawSliderHack() const { return m_bDrawSliderHack; }

	// The curve for a preview w pixels wide with circles of diameter d, relative to the element:
	// one point per pixel of its length w - d. Empty when that leaves fewer than two points (a
	// zero-width or narrow row), in which case the preview draws nothing.
	static std::vector<Vector2> curvePoints(float w, float d);

	const VertexArrayObject *getVAO() const { return m_vao.get(); }

private:
	Rova *m_rova;
	bool m_bDrawSliderHack = true;
	std::unique_ptr<VertexArrayObject> m_vao;
	float m_fPrevLength = 0.0f;
};
