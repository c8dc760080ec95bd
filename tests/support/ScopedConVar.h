// A setting changed for the length of a scope and put back afterwards.
//
// A setting that does not exist (its owner is not part of this build) is left alone; exists()
// tells the test.
#pragma once

#include <string>

#include "ConVar.h"

class ScopedConVar {
public:
	ScopedConVar(const char *name, float value)
	    : cv(convar->getConVarByName(name, false)), old(cv != nullptr ? cv->getFloat() : 0.0f) {
		if (cv != nullptr) cv->setValue(value);
	}
	// A text setting; put back as the text it had.
	ScopedConVar(const char *name, const std::string &value)
	    : cv(convar->getConVarByName(name, false)), old(cv != nullptr ? cv->getFloat() : 0.0f), isText(true),
	      oldText(cv != nullptr ? cv->getString() : EngineString()) {
		if (cv != nullptr) cv->setValue(EngineString(value.c_str()));
	}
	~ScopedConVar() {
		if (cv == nullptr) return;
		if (isText)
			cv->setValue(oldText);
		else
			cv->setValue(old);
	}
	ScopedConVar(const ScopedConVar &) = delete;
	ScopedConVar &operator=(const ScopedConVar &) = delete;

	bool exists() const { return cv != nullptr; }

private:
	ConVar *cv;
	float old;
	bool isText = false;
	EngineString oldText;
};
