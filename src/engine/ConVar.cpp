// Console variables, their registry, and the listing commands find, help and listcommands.
#include "ConVar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ConVarGameLink.h"
#include "SaturatingCast.h"
#include "Engine.h"

// Holds named settings and commands in one process-wide registry and runs their callbacks. A
// constructor sets the default value, if there is one, and then registers the object by name. A
// later write passes the hardcoded and cheat gates, stores number and text, and then runs the
// plain, change and argument callbacks in that order. The handler keeps no data of its own and
// only queries the registry, while ConVarRef caches a lookup by name. The definition order of the
// statics matters, since it is their construction order.
ConVarGameLink *convarGameLink = nullptr;
// Set by the handler's constructor and cleared by its destructor, so it is null during early
// static initialisation and late shutdown.
ConVarHandler *convar = nullptr;

namespace {

// The registry. Both containers are created on first use, because ConVars of other source files
// may register before this file's static initialisers have run, and are never cleared: every
// ConVar lives until process exit.

struct NameHash {
	using is_transparent = void;
	// Together with is_transparent and std::equal_to<> this lets the map be searched with a
	// string_view, without building a std::string for each lookup.
	size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
};

using ConVarMap = std::unordered_map<std::string, ConVar *, NameHash, std::equal_to<>>;

// Keeps the ConVars in registration order, which the map cannot give. The object is never deleted,
// so the reference stays valid while other statics are destroyed.
std::vector<ConVar *> &conVarList() {
	static auto *list = new std::vector<ConVar *>();
	return *list;
}

ConVarMap &conVarMap() {
	static auto *map = new ConVarMap();
	return *map;
}

// Decides what find, help, listcommands and the prefix search show. getConVarByName() does not ask
// it, so an unlisted ConVar can still be reached by its full name.
bool isListed(const ConVar *cv) { return !cv->isFlagSet(FCVAR_DEVELOPMENTONLY) && !cv->isFlagSet(FCVAR_HIDDEN); }

// The length test comes first so that the comparison cannot read past the end of the shorter text.
// The match is case-sensitive, and an empty prefix would match everything.
bool startsWith(const EngineString &text, const EngineString &prefix) {
	if (prefix.length() > text.length()) return false;
	return std::char_traits<char16_t>::compare(text.wc_str(), prefix.wc_str(), static_cast<size_t>(prefix.length())) == 0;
}

// Declared early because ConVar::exec() needs it ahead of its definition.
bool isVanillaVerdict();

}  // namespace

// The cheat gate. Defined before every other ConVar of this file so that it is constructed first;
// ConVars of other files that read it earlier see it zero-initialised, that is, off.
static ConVar sv_cheats("sv_cheats", true, FCVAR_NONE);

// ---------------------------------------------------------------------------------------------
// ConVar: construction
// ---------------------------------------------------------------------------------------------

EngineString ConVar::typeToString(int type) {
	switch (type) {
		case CONVAR_TYPE_BOOL: return "bool";
		case CONVAR_TYPE_INT: return "int";
		case CONVAR_TYPE_FLOAT: return "float";
		case CONVAR_TYPE_STRING: return "string";
		default: return "";
	}
}

// Names appear in table order, separated by spaces: FCVAR_CHEAT | FCVAR_HIDDEN gives "hidden
// cheat". Bits without a table entry are left out.
EngineString ConVar::flagsToString(int flags) {
	if (flags == FCVAR_NONE) return "no flags";

	static constexpr struct {
		int flag;
		const char *name;
	} names[] = {
		{FCVAR_UNREGISTERED, "unregistered"}, {FCVAR_DEVELOPMENTONLY, "developmentonly"},
		{FCVAR_HARDCODED, "hardcoded"},       {FCVAR_HIDDEN, "hidden"},
		{FCVAR_CHEAT, "cheat"},               {FCVAR_NONVANILLA, "nonvanilla"},
		{FCVAR_SECRET, "secret"},
	};

	EngineString result;
	for (const auto &entry : names) {
		if ((flags & entry.flag) == 0) continue;
		if (result.length() > 0) result.append(u' ');
		result.append(EngineString(entry.name));
	}
	return result;
}

// Registration stores the address of this object, so a registered ConVar must stay where it is and
// live until the process exits.
ConVar::ConVar(const EngineString &name) : m_sName(name) { registerConVar(); }

ConVar::ConVar(const EngineString &name, int flags, ConVarCallback callback)
    : m_iFlags(flags), m_sName(name), m_callback(std::move(callback)) {
	registerConVar();
}

ConVar::ConVar(const EngineString &name, int flags, const char *helpString, ConVarCallback callback)
    : m_iFlags(flags), m_sName(name), m_sHelpString(helpString), m_callback(std::move(callback)) {
	registerConVar();
}

// Differs from the plain command only in the callback it fills: exec() runs m_callback, execArgs()
// runs m_callbackArgs.
ConVar::ConVar(const EngineString &name, int flags, ConVarArgsCallback callback)
    : m_iFlags(flags), m_sName(name), m_callbackArgs(std::move(callback)) {
	registerConVar();
}

ConVar::ConVar(const EngineString &name, int flags, const char *helpString, ConVarArgsCallback callback)
    : m_iFlags(flags), m_sName(name), m_sHelpString(helpString), m_callbackArgs(std::move(callback)) {
	registerConVar();
}

// Variables set their value before the change callback is attached, so construction runs nothing.
#define CONVAR_VARIABLE_CONSTRUCTORS(TYPE, INIT)                                                        \
	ConVar::ConVar(const EngineString &name, TYPE defaultValue, int flags) : m_iFlags(flags), m_sName(name) { \
		INIT;                                                                                          \
		registerConVar();                                                                              \
	}                                                                                                  \
	ConVar::ConVar(const EngineString &name, TYPE defaultValue, int flags, ConVarChangeCallback callback) \
	    : m_iFlags(flags), m_sName(name) {                                                             \
		INIT;                                                                                          \
		m_changeCallback = std::move(callback);                                                        \
		registerConVar();                                                                              \
	}                                                                                                  \
	ConVar::ConVar(const EngineString &name, TYPE defaultValue, int flags, const char *helpString)      \
	    : m_iFlags(flags), m_sName(name), m_sHelpString(helpString) {                                  \
		INIT;                                                                                          \
		registerConVar();                                                                              \
	}                                                                                                  \
	ConVar::ConVar(const EngineString &name, TYPE defaultValue, int flags, const char *helpString,      \
	               ConVarChangeCallback callback)                                                      \
	    : m_iFlags(flags), m_sName(name), m_sHelpString(helpString) {                                  \
		INIT;                                                                                          \
		m_changeCallback = std::move(callback);                                                        \
		registerConVar();                                                                              \
	}

// Numbers and booleans share the float storage. An int beyond 2^24 may therefore be rounded:
// 16777217 becomes 16777216.
CONVAR_VARIABLE_CONSTRUCTORS(float, initFloatVariable(CONVAR_TYPE_FLOAT, defaultValue))
CONVAR_VARIABLE_CONSTRUCTORS(int, initFloatVariable(CONVAR_TYPE_INT, static_cast<float>(defaultValue)))
CONVAR_VARIABLE_CONSTRUCTORS(bool, initFloatVariable(CONVAR_TYPE_BOOL, defaultValue ? 1.0f : 0.0f))
CONVAR_VARIABLE_CONSTRUCTORS(const char *, initStringVariable(defaultValue))

#undef CONVAR_VARIABLE_CONSTRUCTORS

void ConVar::initFloatVariable(int type, float defaultValue) {
	m_bHasValue = true;
	m_iType = type;
	m_fDefaultValue.store(defaultValue);
	// The default text uses the same "%g" format as the value text, so an untouched variable
	// compares equal in isVanillaVerdict(), which compares texts. The format keeps six significant
	// digits: 1234567 becomes "1.23457e+06".
	m_sDefaultValue = EngineString::format("%g", defaultValue);
	// Goes past setValue(), whose gates would keep a hardcoded or cheat-blocked variable from
	// receiving even its default.
	setValueInternal(defaultValue);
}

void ConVar::initStringVariable(const char *defaultValue) {
	m_bHasValue = true;
	m_iType = CONVAR_TYPE_STRING;
	m_sDefaultValue = EngineString(defaultValue);
	// The value float follows the text (toFloat of the default) while the default float stays 0.
	setValueInternal(m_sDefaultValue);
}

void ConVar::registerConVar() {
	// An unregistered ConVar works through its object but cannot be found by name, is not listed
	// and does not count in the vanilla check.
	if (isFlagSet(FCVAR_UNREGISTERED)) return;

	ConVarMap &map = conVarMap();
	// The view borrows the bytes of m_sName for the search; the map receives its own std::string
	// copy below.
	const std::string_view key(m_sName.toUtf8(), static_cast<size_t>(m_sName.lengthUtf8()));
	if (map.find(key) != map.end()) {
		// Two settings of one name is a programming error that must not survive the first start.
		std::printf("FATAL: Duplicate ConVar name (\"%s\")\n", m_sName.toUtf8());
		std::exit(100);
	}

	std::vector<ConVar *> &list = conVarList();
	// Reserves once, at the first registration, so that the many registrations at startup do not
	// regrow the list.
	if (list.empty() && list.capacity() < 1024) list.reserve(1024);
	// List and map must receive the same objects: the listings and the vanilla check walk the
	// list, lookups by name use the map.
	list.push_back(this);
	map.emplace(std::string(key), this);
}

// ---------------------------------------------------------------------------------------------
// ConVar: reading and writing
// ---------------------------------------------------------------------------------------------

bool ConVar::isCheatBlocked() const { return isFlagSet(FCVAR_CHEAT) && !sv_cheats.getBool(); }

// Two rules apply: a cheat variable while sv_cheats is off, and a nonvanilla one while the room
// has occupied slots. With no game link the second rule cannot hold.
bool ConVar::isDefaultForcedByRule() const {
	if (isCheatBlocked()) return true;
	return isFlagSet(FCVAR_NONVANILLA) && convarGameLink != nullptr && convarGameLink->getRoomOccupiedSlots() != 0;
}

// A plain cast is undefined for a float outside the range of int, such as 3e9.
int ConVar::truncateToInt(float value) { return saturatingCast<int>(value); }

EngineString ConVar::getDisplayString() const {
	const EngineString &text = getString();
	// Only a non-empty secret is masked, so an unset one still shows as empty.
	if (isFlagSet(FCVAR_SECRET) && text.length() > 0) return SECRET_MASK;
	return text;
}

EngineString ConVar::getDefaultDisplayString() const {
	// The default needs its own mask, because the listings print it beside the value.
	if (isFlagSet(FCVAR_SECRET) && m_sDefaultValue.length() > 0) return SECRET_MASK;
	return m_sDefaultValue;
}

void ConVar::setValue(float value) {
	// A refused write is silent: nothing is stored and no callback runs. Constructors avoid this
	// gate by calling setValueInternal() directly.
	if (isFlagSet(FCVAR_HARDCODED) || isCheatBlocked()) return;
	setValueInternal(value);
}

void ConVar::setValue(EngineString value) {
	if (isFlagSet(FCVAR_HARDCODED) || isCheatBlocked()) return;
	setValueInternal(std::move(value));
}

// Every callback receives its own copies of the texts, so a change callback that sets this
// ConVar again does not alter what the outer change hands to the argument callback.
void ConVar::setValueInternal(float value) {
	// The old number must be read before the store below, as the change callback is given both.
	// There is no test for equality, so writing the same value again still runs the callbacks.
	const float oldValue = m_fValue.load();
	const EngineString newText = EngineString::format("%g", value);
	m_fValue.store(value);
	m_sValue = newText;

	// Number and text are both stored by now, so callbacks that read this ConVar see the new
	// state.
	exec();
	if (m_changeCallback) m_changeCallback(EngineString::format("%g", oldValue), newText);
	execArgs(newText);
}

void ConVar::setValueInternal(EngineString value) {
	// Unlike the float overload, this one keeps the text as given: "0.50" stays "0.50" and is not
	// rewritten to "0.5".
	const EngineString oldText = m_sValue;
	m_sValue = value;
	// An empty text keeps the number as it was.
	if (value.length() > 0) m_fValue.store(value.toFloat());

	exec();
	if (m_changeCallback) m_changeCallback(oldText, value);
	execArgs(value);
}

// Moves only the default; the current value stays and no callback runs. The cheat gate does not
// apply here, only the hardcoded one.
void ConVar::setDefaultFloat(float defaultValue) {
	if (isFlagSet(FCVAR_HARDCODED)) return;
	setDefaultFloatInternal(defaultValue);
}

void ConVar::setDefaultFloatInternal(float defaultValue) {
	m_fDefaultValue.store(defaultValue);
	m_sDefaultValue = EngineString::format("%g", defaultValue);
}

void ConVar::setDefaultString(EngineString defaultString) {
	if (isFlagSet(FCVAR_HARDCODED)) return;
	setDefaultStringInternal(std::move(defaultString));
}

// Changes the text alone and leaves the default float as it was.
void ConVar::setDefaultStringInternal(EngineString defaultString) { m_sDefaultValue = std::move(defaultString); }

// ---------------------------------------------------------------------------------------------
// ConVar: running
// ---------------------------------------------------------------------------------------------

void ConVar::exec() {
	// A blocked cheat command does nothing at all, not even the vanilla report below.
	if (isCheatBlocked()) return;

	// Any callback may have changed a setting that decides whether the play is vanilla: tell the
	// play being prepared and the mod selector's warning.
	if (convarGameLink != nullptr && convarGameLink->isGamePresent()) {
		// Walks the whole registry, so while a game is present every run of a ConVar that is not
		// blocked costs one pass over all of them.
		const bool vanilla = isVanillaVerdict();
		convarGameLink->andSelectedBeatmapVanilla(vanilla);
		if (convarGameLink->hasScoreSubmissionWarningLabel())
			convarGameLink->setScoreSubmissionWarningVisible(!vanilla && convarGameLink->canSubmitScores());
	}

	// Runs after the report. If the callback sets another ConVar, that write goes through exec()
	// itself and reports again.
	if (m_callback) m_callback();
}

void ConVar::execArgs(EngineString args) {
	// Checked again because execArgs() is a separate entry, and because the callbacks run before
	// it may have changed sv_cheats.
	if (isCheatBlocked()) return;
	if (m_callbackArgs) m_callbackArgs(std::move(args));
}

// ---------------------------------------------------------------------------------------------
// ConVarHandler
// ---------------------------------------------------------------------------------------------

namespace {

// Works on the registry directly and needs no ConVarHandler. One nonvanilla setting whose text
// differs from its default is enough for false.
bool isVanillaVerdict() {
	for (const ConVar *cv : conVarList()) {
		if (cv->isFlagSet(FCVAR_NONVANILLA) && cv->getString() != cv->getDefaultString()) return false;
	}

	if (convarGameLink != nullptr && convarGameLink->isGamePresent()) {
		const ConVarGameLink::ModFlags mods = convarGameLink->getModFlags();
		if (mods.targetPractice || mods.nightmare) return false;
		// Each of these mods alone leaves the verdict true; only opposing pairs fail it. DT with
		// HT is not vanilla, DT with NC still is.
		if (mods.ez && mods.hr) return false;
		if ((mods.dt || mods.nc) && (mods.ht || mods.dc)) return false;
	}
	return true;
}

}  // namespace

ConVarHandler::ConVarHandler() { convar = this; }

// After this, a ConVarRef that has not yet looked up its name answers with the fallback, while one
// that has keeps its cached pointer.
ConVarHandler::~ConVarHandler() { convar = nullptr; }

const std::vector<ConVar *> &ConVarHandler::getConVarArray() const { return conVarList(); }

int ConVarHandler::getNumConVars() const { return static_cast<int>(conVarList().size()); }

bool ConVarHandler::isVanilla() const { return isVanillaVerdict(); }

// Prefix matches come first, in registration order, then names containing the text further in.
// runHelp() relies on this when it takes the front entry.
std::vector<ConVar *> ConVarHandler::getConVarsStartingWith(const EngineString &text) const {
	std::vector<ConVar *> matches;
	// An empty text would be a prefix of every name.
	if (text.length() < 1) return matches;

	for (ConVar *cv : conVarList()) {
		if (isListed(cv) && startsWith(cv->getName(), text)) matches.push_back(cv);
	}

	// A single unit matches too much in the middle of names; longer texts also find names that
	// contain them elsewhere. A name starting with the text is found at 0, so it is listed once.
	if (text.length() > 1) {
		// find() gives 0 for a prefix match and -1 for none, so testing for more than 0 leaves out
		// both.
		for (ConVar *cv : conVarList()) {
			if (isListed(cv) && cv->getName().find(text) > 0) matches.push_back(cv);
		}
	}
	return matches;
}

// ---------------------------------------------------------------------------------------------
// The placeholder, the handler and the listing commands
// ---------------------------------------------------------------------------------------------

static ConVar emptyDummyConVar("emptyDummyConVar", 42.0f, FCVAR_NONE,
                               "this placeholder convar is returned by convar->getConVarByName() if no matching convar is found");

// Created after sv_cheats and the placeholder: registration never needs it.
static ConVarHandler g_conVarHandler;

// What a miss returns depends on the flag: null when no warning is wanted, otherwise the
// placeholder, so a caller that asked for the warning can use the result without a null check. The
// placeholder is one shared object holding 42, and a value written to it is seen by later failed
// lookups.
ConVar *ConVarHandler::getConVarByName(const EngineString &name, bool warnIfNotFound) const {
	const ConVarMap &map = conVarMap();
	const auto it = map.find(std::string_view(name.toUtf8(), static_cast<size_t>(name.lengthUtf8())));
	if (it != map.end()) return it->second;

	if (!warnIfNotFound) return nullptr;

	const EngineString message = EngineString::format("ENGINE: ConVar \"%s\" does not exist...\n", name.toUtf8());
	Engine::debugLog("%s", message.toUtf8());
	Engine::showMessageWarning("Engine Error", message);
	return &emptyDummyConVar;
}

// ---------------------------------------------------------------------------------------------
// ConVarRef
// ---------------------------------------------------------------------------------------------

// Two threads may both look up before either has stored: they find the same ConVar.
ConVar *ConVarRef::get() const {
	// The acquire pairs with the release store below: a thread that sees m_lookedUp set also sees
	// the pointer stored before it, which is why m_var itself can be relaxed.
	if (m_lookedUp.load(std::memory_order_acquire)) return m_var.load(std::memory_order_relaxed);
	// Returns without marking the lookup as done, so a call made before the handler exists is
	// tried again later.
	if (convar == nullptr) return nullptr;
	ConVar *found = convar->getConVarByName(m_name, false);
	// A miss is cached too: once the handler exists, a name not found at the first call stays null
	// for this reference, even if it is registered afterwards.
	m_var.store(found, std::memory_order_relaxed);
	m_lookedUp.store(true, std::memory_order_release);
	return found;
}

// The fallback covers both an unknown name and a call made before the handler exists.
float ConVarRef::getFloat(float fallback) const {
	const ConVar *var = get();
	return var != nullptr ? var->getFloat() : fallback;
}

int ConVarRef::getInt(int fallback) const {
	const ConVar *var = get();
	return var != nullptr ? var->getInt() : fallback;
}

bool ConVarRef::getBool(bool fallback) const {
	const ConVar *var = get();
	return var != nullptr ? var->getBool() : fallback;
}

namespace {

const char *const SEPARATOR = "----------------------------------------------\n";

// Takes the list by value, so sorting never disturbs the registration order. Registered names are
// unique, so no two entries tie.
std::vector<ConVar *> sortedByName(std::vector<ConVar *> list) {
	std::sort(list.begin(), list.end(), [](const ConVar *a, const ConVar *b) { return a->getName() < b->getName(); });
	return list;
}

// " = <value> ( def. "<default>" , <type>, <flags> )" for variables, nothing for commands.
EngineString valueDescription(const ConVar *cv) {
	if (!cv->hasValue()) return EngineString();
	// The temporary strings live until the end of the full expression, so the pointers from
	// toUtf8() remain valid while format() reads them. For sv_cheats at its default the result is
	// " = 1 ( def. "1" , bool, no flags )".
	return EngineString::format(" = %s ( def. \"%s\" , %s, %s )", cv->getDisplayString().toUtf8(),
	                            cv->getDefaultDisplayString().toUtf8(), ConVar::typeToString(cv->getType()).toUtf8(),
	                            ConVar::flagsToString(cv->getFlags()).toUtf8());
}

void runListCommands() {
	Engine::debugLog("%s", SEPARATOR);

	std::vector<ConVar *> listed;
	for (ConVar *cv : conVarList()) {
		if (isListed(cv)) listed.push_back(cv);
	}

	for (const ConVar *cv : sortedByName(std::move(listed))) {
		// A copy, so the appends below do not touch the ConVar's own name.
		EngineString line = cv->getName();
		line.append(valueDescription(cv));
		if (cv->getHelpstring().length() > 0) {
			line.append(EngineString(" - "));
			line.append(cv->getHelpstring());
		}
		line.append(u'\n');
		// The line goes in as an argument and not as the format, so a percent sign in a help text
		// or value is printed as it is.
		Engine::debugLog("%s", line.toUtf8());
	}

	Engine::debugLog("%s", SEPARATOR);
}

void runFind(EngineString args) {
	if (args.length() < 1) {
		Engine::debugLog("Usage:  find <string>");
		return;
	}

	std::vector<ConVar *> matches;
	for (ConVar *cv : conVarList()) {
		// A match at 0 counts as well, hence the comparison with -1. Unlike runHelp(), the
		// argument is not trimmed, so surrounding spaces are part of the search.
		if (isListed(cv) && cv->getName().find(args) != -1) matches.push_back(cv);
	}

	if (matches.empty()) {
		Engine::debugLog("No commands found containing \"%s\".\n", args.toUtf8());
		return;
	}

	Engine::debugLog("%s", SEPARATOR);
	Engine::debugLog("[ find : %s ]\n", args.toUtf8());
	for (const ConVar *cv : sortedByName(std::move(matches))) Engine::debugLog("%s\n", cv->getName().toUtf8());
	Engine::debugLog("%s", SEPARATOR);
}

void runHelp(EngineString args) {
	const EngineString name = args.trim();
	if (name.length() < 1) {
		Engine::debugLog("Usage:  help <cvarname>\nTo get a list of all available commands, type \"listcommands\".\n");
		return;
	}

	const std::vector<ConVar *> candidates = g_conVarHandler.getConVarsStartingWith(name);
	if (candidates.empty()) {
		Engine::debugLog("ConVar \"%s\" does not exist.\n", name.toUtf8());
		return;
	}

	// The fallback for a partial name: the first prefix match, or the first name containing the
	// text when none starts with it.
	const ConVar *match = candidates.front();
	for (const ConVar *cv : candidates) {
		// An exact name wins over the order of candidates, since a longer name with the same
		// beginning may have been registered earlier.
		if (cv->getName() == name) {
			match = cv;
			break;
		}
	}

	// Without a help text neither value nor flags are shown, only this notice.
	if (match->getHelpstring().length() < 1) {
		Engine::debugLog("ConVar \"%s\" does not have a helpstring.\n", match->getName().toUtf8());
		return;
	}

	EngineString line = match->getName();
	line.append(valueDescription(match));
	line.append(EngineString(" - "));
	line.append(match->getHelpstring());
	Engine::debugLog("%s", line.toUtf8());
}

}  // namespace

// The explicit callback types pick the constructor that takes arguments or the one that does not.
// Being defined last, these commands are constructed after g_conVarHandler, which runHelp() uses.
static ConVar find_cmd("find", FCVAR_NONE, ConVarArgsCallback(runFind));
static ConVar help_cmd("help", FCVAR_NONE, ConVarArgsCallback(runHelp));
static ConVar listcommands_cmd("listcommands", FCVAR_NONE, ConVarCallback(runListCommands));
