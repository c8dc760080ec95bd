// The placeholder application the engine shows while it prepares the real one: "Loading ..."
// centred in a white frame, scaled with the display's DPI. It accepts every shut-down request.
#pragma once

#include "App.h"

class EngineLoadingScreenApp : public App {
public:
	~EngineLoadingScreenApp() override = default;

	void draw(Graphics *g) override;
};
