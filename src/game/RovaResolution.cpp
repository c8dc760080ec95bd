// The internal resolution: the game can draw at a size of its own that is then letterboxed,
// aspect-scaled or stretched into the window, with the mouse offset and scaled to match. The
// internal resolution is also every screen's layout size, and the UI and image scale helpers here
// size every screen.
#include <algorithm>
#include <cmath>

#include "ConVar.h"
#include "Engine.h"
#include "Environment.h"
#include "Graphics.h"
#include "Mouse.h"
#include "Rova.h"
#include "renderer/Image.h"
#include "renderer/RenderTarget.h"
#include "screens/RovaScreen.h"

extern ConVar rova_resolution_enabled;
extern ConVar rova_resolution_keep_aspect_ratio;
extern ConVar rova_letterboxing;
extern ConVar rova_letterboxing_offset_x;
extern ConVar rova_letterboxing_offset_y;
extern ConVar rova_ui_scale;
extern ConVar rova_ui_scale_to_dpi;
extern ConVar rova_ui_scale_to_dpi_minimum_width;
extern ConVar rova_ui_scale_to_dpi_minimum_height;

Vector2 Rova::s_internalResolution(1280.0f, 720.0f);

namespace {

// The unit of base pixels: lengths given for a 640 x 480 screen.
constexpr float BASE_WIDTH = 640.0f;
constexpr float BASE_HEIGHT = 480.0f;

}  // namespace

Vector2 Rova::getScreenSize() const { return s_internalResolution; }
Vector2 Rova::getInternalResolution() { return s_internalResolution; }
int Rova::getScreenWidth() { return static_cast<int>(s_internalResolution.x); }
int Rova::getScreenHeight() { return static_cast<int>(s_internalResolution.y); }

// ---- resolution changes ------------------------------------------------------------------------------

void Rova::onResolutionChanged(Vector2 newResolution) {
	engine->debugLog("Rova::onResolutionChanged(%i, %i), minimized = %i\n", static_cast<int>(newResolution.x),
	                 static_cast<int>(newResolution.y), engine->isMinimized() ? 1 : 0);
	if (engine->isMinimized()) return;

	const float prevUIScale = getUIScale(this);

	if (m_iInstanceID < 1) {
		if (rova_resolution_enabled.getBool()) {
			// The internal size shrinks with a smaller window and grows back up to the request.
			s_internalResolution.x = std::min(newResolution.x, std::max(s_internalResolution.x, static_cast<float>(m_iInternalResolutionX)));
			s_internalResolution.y = std::min(newResolution.y, std::max(s_internalResolution.y, static_cast<float>(m_iInternalResolutionY)));

			// Our fullscreen is borderless: at the monitor's own height resampling is not worth it.
			Environment *env = engine->getEnvironment();
			const bool fullscreen = env->isFullscreen();
			const bool borderlessAtMonitorHeight =
			    fullscreen && static_cast<int>(s_internalResolution.y) == static_cast<int>(env->getNativeScreenSize().y);
			const Vector2 engineResolution = engine->getScreenSize();
			const bool equal = static_cast<int>(s_internalResolution.x) == engine->getScreenWidth() &&
			                   static_cast<int>(s_internalResolution.y) == engine->getScreenHeight();
			if (equal || !fullscreen || borderlessAtMonitorHeight) {
				engine->debugLog("Internal resolution == Engine resolution || !Fullscreen, disabling resampler (%i, %i)\n", equal ? 1 : 0,
				                 fullscreen ? 0 : 1);
				rova_resolution_enabled.setValue(0.0f);
				s_internalResolution = engineResolution;
			}
		} else {
			s_internalResolution = newResolution;
		}
	}

	if (m_ui_scrollview_scrollbarwidth_ref != nullptr) m_ui_scrollview_scrollbarwidth_ref->setValue(getUIScale(this) * 15.0f);

	for (RovaScreen *screen : m_screens) screen->onResolutionChange(s_internalResolution);

	rebuildRenderTargets();
	updateMouseSettings();
	if (m_iInstanceID < 1) updateConfineCursor();

	if (std::abs(getUIScale(this) - prevUIScale) >= 0.00001f) m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled = true;
}

void Rova::onInternalResolutionChange(const EngineString &oldValue, const EngineString &newValue) {
	(void)oldValue;
	if (newValue.length() < 7) return;

	const float prevUIScale = getUIScale(this);

	const std::vector<EngineString> parts = newValue.split("x");
	if (parts.size() == 2) {
		int width = static_cast<int>(parts[0].toFloat());
		int height = static_cast<int>(parts[1].toFloat());
		if (width < 300 || height < 240) {
			engine->debugLog("Error: Invalid values for resolution for command 'rova_resolution'!\n");
		} else {
			// A fullscreen window smaller than the monitor may render above its own size.
			Environment *env = engine->getEnvironment();
			const Vector2 monitor = env->getNativeScreenSize();
			const Vector2 renderer = engine->getGraphics()->getResolution();
			if (!(env->isFullscreen() && (monitor.x > renderer.x || monitor.y > renderer.y))) {
				width = std::min(width, static_cast<int>(renderer.x));
				height = std::min(height, static_cast<int>(renderer.y));
			}
			rova_resolution_enabled.setValue(1.0f);
			s_internalResolution = Vector2(static_cast<float>(width), static_cast<float>(height));
			m_iInternalResolutionX = width;
			m_iInternalResolutionY = height;
			onResolutionChanged(s_internalResolution);
		}
	} else {
		engine->debugLog("Error: Invalid parameter count for command 'rova_resolution'! (Usage: e.g. \"rova_resolution 1280x720\")\n");
	}

	if (std::abs(getUIScale(this) - prevUIScale) >= 0.00001f) m_bFireDelayedFontReloadAndResolutionChangeToFixDesyncedUIScaleScheduled = true;
}

// ---- the internal image in the window ---------------------------------------------------------------------

void Rova::drawInternalBufferToWindow(Graphics *g) {
	const Vector2 window = g->getResolution();
	const float w = s_internalResolution.x;
	const float h = s_internalResolution.y;
	float offX = static_cast<float>(static_cast<int>(window.x / 2.0f - w / 2.0f));
	float offY = static_cast<float>(static_cast<int>(window.y / 2.0f - h / 2.0f));
	const float ox = rova_letterboxing_offset_x.getFloat();
	const float oy = rova_letterboxing_offset_y.getFloat();

	// Further instances share the window, each in a quarter of it.
	if (m_iInstanceID > 0 && m_iInstanceID < 7) {
		offX = (window.x - 2.0f * w) / 4.0f + (m_iInstanceID > 2 ? window.x / 2.0f : 0.0f);
		offY = (window.y - h) / 2.0f + ((m_iInstanceID == 2 || m_iInstanceID > 3) ? window.y / 2.0f : 0.0f);
	}

	if (rova_letterboxing.getBool()) {
		m_internalBuffer->draw(g, static_cast<int>((1.0f + ox) * offX), static_cast<int>((1.0f + oy) * offY), static_cast<int>(w),
		                       static_cast<int>(h));
	} else if (rova_resolution_keep_aspect_ratio.getBool()) {
		const float factor = std::min(window.x / w, window.y / h);
		const float width = w * factor;
		const float height = h * factor;
		const float x = std::max(0.0f, window.x / 2.0f - width / 2.0f);
		const float y = std::max(0.0f, window.y / 2.0f - height / 2.0f);
		m_internalBuffer->draw(g, static_cast<int>(x * (1.0f + ox)), static_cast<int>(y * (1.0f + oy)), static_cast<int>(width),
		                       static_cast<int>(height));
	} else {
		m_internalBuffer->draw(g, 0, 0, static_cast<int>(window.x), static_cast<int>(window.y));
	}
}

// What the player sees of the internal image is where the mouse points.
void Rova::updateMouseSettings() {
	Mouse *mouse = engine->getMouse();
	if (mouse == nullptr) return;
	if (rova_resolution_enabled.getBool() && rova_letterboxing.getBool()) {
		const Vector2 window = engine->getGraphics()->getResolution();
		const int windowWidth = static_cast<int>(window.x);
		const int windowHeight = static_cast<int>(window.y);
		const float w = s_internalResolution.x;
		const float h = s_internalResolution.y;
		const bool absolute = m_mouse_raw_input_absolute_to_window_ref != nullptr && m_mouse_raw_input_absolute_to_window_ref->getBool();
		const float fx = absolute ? 1.0f : 1.0f + rova_letterboxing_offset_x.getFloat();
		const float fy = absolute ? 1.0f : 1.0f + rova_letterboxing_offset_y.getFloat();
		mouse->setScale(Vector2(w / static_cast<float>(windowWidth), h / static_cast<float>(windowHeight)));
		mouse->setOffset(Vector2(-(fx * (static_cast<float>(windowWidth / 2) - w / 2.0f)), -(fy * (static_cast<float>(windowHeight / 2) - h / 2.0f))));
	} else {
		mouse->setOffset(Vector2(0.0f, 0.0f));
		mouse->setScale(Vector2(1.0f, 1.0f));
	}
}

// ---- scale helpers -------------------------------------------------------------------------------------

float Rova::getUIScale(const Rova *app) {
	// Without an engine (tools, early static code) there is neither a resolution nor a DPI.
	if (app == nullptr && engine == nullptr) return rova_ui_scale.getFloat();
	const Vector2 resolution = app != nullptr ? s_internalResolution : engine->getScreenSize();
	if (static_cast<int>(resolution.x) < rova_ui_scale_to_dpi_minimum_width.getInt() ||
	    static_cast<int>(resolution.y) < rova_ui_scale_to_dpi_minimum_height.getInt())
		return rova_ui_scale.getFloat();
	return rova_ui_scale.getFloat() * (rova_ui_scale_to_dpi.getBool() ? engine->getEnvironment()->getDPIScale() : 1.0f);
}

float Rova::getUIScale() { return getUIScale(rova); }

float Rova::getImageScaleToFitResolution(Vector2 size, Vector2 resolution) {
	return std::min(resolution.x / size.x, resolution.y / size.y);
}

float Rova::getImageScaleToFitResolution(Image *img, Vector2 resolution) {
	return getImageScaleToFitResolution(Vector2(static_cast<float>(img->getWidth()), static_cast<float>(img->getHeight())), resolution);
}

float Rova::getImageScaleToFillResolution(Vector2 size, Vector2 resolution) {
	return std::max(resolution.x / size.x, resolution.y / size.y);
}

float Rova::getImageScaleToFillResolution(Image *img, Vector2 resolution) {
	return getImageScaleToFillResolution(Vector2(static_cast<float>(img->getWidth()), static_cast<float>(img->getHeight())), resolution);
}

Vector2 Rova::getBaseArea() {
	const int width = static_cast<int>(s_internalResolution.x);
	const int height = static_cast<int>(s_internalResolution.y);
	if (4 * height < 3 * width) return Vector2(static_cast<float>(4 * height / 3), static_cast<float>(height));
	return Vector2(static_cast<float>(width), static_cast<float>(3 * width / 4));
}

float Rova::getResolutionScaledLength(const Rova *app, float baseLength) {
	(void)app;
	const Vector2 area = getBaseArea();
	return std::max(baseLength * area.x / BASE_WIDTH, baseLength * area.y / BASE_HEIGHT);
}

float Rova::getImageScale(const Rova *app, Vector2 size, float baseLength) {
	(void)app;
	const Vector2 area = getBaseArea();
	return std::max(baseLength * (area.x / BASE_WIDTH) / size.x, baseLength * (area.y / BASE_HEIGHT) / size.y);
}

float Rova::getImageScale(const Rova *app, Image *img, float baseLength) {
	return getImageScale(app, Vector2(static_cast<float>(img->getWidth()), static_cast<float>(img->getHeight())), baseLength);
}
