// A setting changed for the length of a scope and put back afterwards.
//
// A setting that does not exist (its owner is not part of this build) is left alone; exists()
// tells the test.
#pragma once

#include "ConVar.h"

class ScopedConVar {
public:
	ScopedConVar(const char *name, float value)
	    : cv(convar->getConVarByName(name, false)), old(cv != nullptr ? cv->getFloat() : 0.0f) {
		if (cv != nullptr) cv->setValue(value);
	}
	~ScopedConVar() {
		if (cv != nullptr) cv->setValue(old);
	}
	ScopedConVar(const ScopedConVar &) = delete;
	ScopedConVar &operator=(const ScopedConVar &) = delete;

	bool exists() const { return cv != nullptr; }

private:
	ConVar *cv;
	float old;
};
