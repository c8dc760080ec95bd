// Console variables: every setting and every console command of the engine and the game.
//
// A ConVar is a named value (bool, int, float or string) with a typed default, flags, a help text
// and up to three callbacks. Each source file defines its own ConVars as file-level objects; their
// constructors register them by name during static initialisation, before main() runs. Code that
// needs another file's setting keeps a `ConVarRef` to it, which looks it up once.
//
// Two game-wide rules live here: a "cheat" ConVar reads as its default (and refuses values and
// runs) unless `sv_cheats` is on, and a "nonvanilla" ConVar reads as its default while the player
// is in a multiplayer room.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "EngineString.h"

enum FCVAR_FLAGS : int {
	FCVAR_NONE = 0,
	FCVAR_UNREGISTERED = 1,     // not entered in the registry
	FCVAR_DEVELOPMENTONLY = 2,  // left out of listings and suggestions
	FCVAR_HARDCODED = 4,        // setValue and the default setters change nothing
	FCVAR_HIDDEN = 8,           // left out of listings and suggestions
	FCVAR_CHEAT = 16,           // default unless sv_cheats
	FCVAR_NONVANILLA = 32,      // default while in a multiplayer room
	FCVAR_SECRET = 64,          // a password or key: its text is never shown or logged
};

// Callbacks. Arguments reach the callee as copies; an empty callback is skipped. Objects bind a
// member function with a lambda or std::bind_front.
using ConVarCallback = std::function<void()>;
using ConVarArgsCallback = std::function<void(EngineString args)>;
using ConVarChangeCallback = std::function<void(EngineString oldValue, EngineString newValue)>;

class ConVar {
public:
	enum CONVAR_TYPE : int {
		CONVAR_TYPE_BOOL = 0,
		CONVAR_TYPE_INT = 1,
		CONVAR_TYPE_FLOAT = 2,
		CONVAR_TYPE_STRING = 3,
	};

	// What every echo, listing and suggestion shows in place of a secret value.
	static constexpr const char *SECRET_MASK = "********";

	static EngineString typeToString(int type);
	static EngineString flagsToString(int flags);

	// Commands.
	explicit ConVar(const EngineString &name);
	ConVar(const EngineString &name, int flags, ConVarCallback callback);
	ConVar(const EngineString &name, int flags, const char *helpString, ConVarCallback callback);
	ConVar(const EngineString &name, int flags, ConVarArgsCallback callback);
	ConVar(const EngineString &name, int flags, const char *helpString, ConVarArgsCallback callback);

	// Float variables.
	ConVar(const EngineString &name, float defaultValue, int flags);
	ConVar(const EngineString &name, float defaultValue, int flags, ConVarChangeCallback callback);
	ConVar(const EngineString &name, float defaultValue, int flags, const char *helpString);
	ConVar(const EngineString &name, float defaultValue, int flags, const char *helpString, ConVarChangeCallback callback);

	// Int variables (stored as float).
	ConVar(const EngineString &name, int defaultValue, int flags);
	ConVar(const EngineString &name, int defaultValue, int flags, ConVarChangeCallback callback);
	ConVar(const EngineString &name, int defaultValue, int flags, const char *helpString);
	ConVar(const EngineString &name, int defaultValue, int flags, const char *helpString, ConVarChangeCallback callback);

	// Bool variables (stored as 1 or 0).
	ConVar(const EngineString &name, bool defaultValue, int flags);
	ConVar(const EngineString &name, bool defaultValue, int flags, ConVarChangeCallback callback);
	ConVar(const EngineString &name, bool defaultValue, int flags, const char *helpString);
	ConVar(const EngineString &name, bool defaultValue, int flags, const char *helpString, ConVarChangeCallback callback);

	// String variables (the float value follows the text).
	ConVar(const EngineString &name, const char *defaultValue, int flags);
	ConVar(const EngineString &name, const char *defaultValue, int flags, ConVarChangeCallback callback);
	ConVar(const EngineString &name, const char *defaultValue, int flags, const char *helpString);
	ConVar(const EngineString &name, const char *defaultValue, int flags, const char *helpString, ConVarChangeCallback callback);

	// ConVars live for the whole process and the registry points at them.
	ConVar(const ConVar &) = delete;
	ConVar &operator=(const ConVar &) = delete;

	// Runs the command callback (after re-evaluating the vanilla state while the game exists).
	void exec();
	// Runs the argument callback with a copy of args.
	void execArgs(EngineString args);

	// Gated by "hardcoded" and by the cheat rule, then the value paths below.
	void setValue(float value);
	void setValue(EngineString value);

	// Store the value, then run the command, change and argument callbacks in that order.
	void setValueInternal(float value);
	void setValueInternal(EngineString value);

	void setDefaultFloat(float defaultValue);
	void setDefaultFloatInternal(float defaultValue);
	void setDefaultString(EngineString defaultString);
	void setDefaultStringInternal(EngineString defaultString);

	void setCallback(ConVarCallback callback) { m_callback = std::move(callback); }
	void setCallback(ConVarArgsCallback callback) { m_callbackArgs = std::move(callback); }
	void setCallback(ConVarChangeCallback callback) { m_changeCallback = std::move(callback); }

	void setHelpString(EngineString helpString) { m_sHelpString = std::move(helpString); }

	// Effective values: the default while the cheat or the forced-vanilla rule holds.
	float getFloat() const { return isDefaultForced() ? m_fDefaultValue.load() : m_fValue.load(); }
	int getInt() const { return truncateToInt(getFloat()); }
	bool getBool() const { return getFloat() > 0.0f; }
	const EngineString &getString() const { return isDefaultForced() ? m_sDefaultValue : m_sValue; }

	// The effective text and the default as they may be shown: the mask for secret ones that are
	// not empty. Every echo, listing and suggestion goes through these.
	EngineString getDisplayString() const;
	EngineString getDefaultDisplayString() const;

	const EngineString &getName() const { return m_sName; }
	const EngineString &getHelpstring() const { return m_sHelpString; }
	float getDefaultFloat() const { return m_fDefaultValue.load(); }
	const EngineString &getDefaultString() const { return m_sDefaultValue; }
	int getType() const { return m_iType; }
	int getFlags() const { return m_iFlags; }
	bool hasValue() const { return m_bHasValue; }
	// A command that takes an argument, or a variable someone listens to.
	bool hasArgsCallback() const { return static_cast<bool>(m_callbackArgs); }
	bool hasChangeCallback() const { return static_cast<bool>(m_changeCallback); }
	bool isFlagSet(int flag) const { return (m_iFlags & flag) != 0; }

private:
	// A variable's value fields from its default, without any callback attached yet.
	void initFloatVariable(int type, float defaultValue);
	void initStringVariable(const char *defaultValue);
	void registerConVar();

	bool isCheatBlocked() const;
	// The flag test stays inline: only flagged ConVars pay for the rule itself.
	bool isDefaultForced() const { return (m_iFlags & (FCVAR_CHEAT | FCVAR_NONVANILLA)) != 0 && isDefaultForcedByRule(); }
	bool isDefaultForcedByRule() const;
	// Toward zero, saturating at the int range; NaN gives 0.
	static int truncateToInt(float value);

	bool m_bHasValue = false;
	int m_iType = CONVAR_TYPE_STRING;
	int m_iFlags = FCVAR_NONE;
	EngineString m_sName;
	EngineString m_sHelpString;

	std::atomic<float> m_fValue{0.0f};
	std::atomic<float> m_fDefaultValue{0.0f};
	EngineString m_sValue;
	EngineString m_sDefaultValue;

	ConVarCallback m_callback;
	ConVarArgsCallback m_callbackArgs;
	ConVarChangeCallback m_changeCallback;
};

// Front end of the process-wide registry of ConVars (the registry itself is created on first
// use, so registration works in whatever order the static initialisers run).
class ConVarHandler {
public:
	ConVarHandler();
	~ConVarHandler();

	// The ConVar of that exact name. When none exists and the warning is on, logs and shows a
	// warning and returns the placeholder `emptyDummyConVar` (reading 42); otherwise null.
	ConVar *getConVarByName(const EngineString &name, bool warnIfNotFound = true) const;

	const std::vector<ConVar *> &getConVarArray() const;
	int getNumConVars() const;

	// Console suggestions: names starting with text first, then (for two or more units) names
	// containing it elsewhere; registration order, development-only and hidden ones left out.
	std::vector<ConVar *> getConVarsStartingWith(const EngineString &text) const;

	// False when any "nonvanilla" setting differs from its default, or when the game's mods
	// make the play non-vanilla.
	bool isVanilla() const;
};

extern ConVarHandler *convar;

// Another file's setting, looked up by name on first use and kept: the game's settings are not
// there while the engine runs without the game, so get() may be null, and the typed reads take the
// value to use then. Safe on every thread (loader threads read settings too); meant for constants
// at file scope, whose constant initialisation needs no particular order.
class ConVarRef {
public:
	explicit constexpr ConVarRef(const char *name) : m_name(name) {}
	ConVarRef(const ConVarRef &) = delete;
	ConVarRef &operator=(const ConVarRef &) = delete;

	ConVar *get() const;
	float getFloat(float fallback) const;
	int getInt(int fallback) const;
	bool getBool(bool fallback) const;

private:
	const char *m_name;
	mutable std::atomic<ConVar *> m_var{nullptr};
	mutable std::atomic<bool> m_lookedUp{false};
};
