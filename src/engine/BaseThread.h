// The thread interface behind Thread; each platform supplies one.
#pragma once

class BaseThread {
public:
	virtual ~BaseThread() = default;
	// Started and not yet joined.
	virtual bool isReady() const = 0;
};
