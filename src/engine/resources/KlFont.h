// A font resource.
//
// Placeholder until fonts are built: it records its parameters and becomes ready when loaded, with
// metrics derived from its size alone (no glyphs are rasterised). Drawing text is the renderer's.
#pragma once

#include <string>

#include "EngineString.h"
#include "resources/Resource.h"

class KlFont : public Resource {
public:
	KlFont(std::string filepath, int fontSize = 16, bool antialiasing = true, int fontDPI = 96);
	~KlFont() override = default;

	// 1.0 while not ready.
	float getStringWidth(EngineString text) const;
	float getHeight() const;

	int getSize() const { return m_iFontSize; }
	int getDPI() const { return m_iFontDPI; }
	bool isAntialiased() const { return m_bAntialiasing; }

	void init() override { m_bReady = true; }
	void initAsync() override { m_bAsyncReady = true; }
	void destroy() override {}

private:
	// Pixel size at the font's DPI.
	float pixelSize() const { return static_cast<float>(m_iFontSize) * static_cast<float>(m_iFontDPI) / 72.0f; }

	int m_iFontSize;
	bool m_bAntialiasing;
	int m_iFontDPI;
};
