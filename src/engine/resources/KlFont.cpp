// The placeholder font's metrics.
#include "resources/KlFont.h"

KlFont::KlFont(std::string filepath, int fontSize, bool antialiasing, int fontDPI)
    : Resource(std::move(filepath)), m_iFontSize(fontSize), m_bAntialiasing(antialiasing), m_iFontDPI(fontDPI) {}

float KlFont::getStringWidth(EngineString text) const {
	if (!isReady()) return 1.0f;
	return static_cast<float>(text.length()) * pixelSize() * 0.5f;
}

float KlFont::getHeight() const { return pixelSize(); }
