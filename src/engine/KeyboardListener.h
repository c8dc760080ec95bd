// Whatever wants keyboard events: the engine GUI, every widget, the application.
#pragma once

class KeyboardEvent;

class KeyboardListener {
public:
	virtual ~KeyboardListener() = default;

	virtual void onKeyDown(KeyboardEvent &e) = 0;
	virtual void onKeyUp(KeyboardEvent &e) = 0;
	virtual void onChar(KeyboardEvent &e) = 0;
};
