// The application's input headless: the real game with a recording play, keys and buttons sent
// through the engine's keyboard and mouse, and a scripted window that records the cursor clip.
// Covered: the game keys and their sources, the in-play keys, escape in and out of a match, the
// hand-over to the screens, focus loss, cursor confinement and the system-key block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConVar.h"
#include "Engine.h"
#include "Keyboard.h"
#include "KeyboardEvent.h"
#include "KeyboardKeys.h"
#include "Mouse.h"
#include "Rova.h"
#include "RovaKeyBindings.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaChat.h"
#include "options/RovaOptionsMenu.h"
#include "play/skin/RovaSkin.h"
#include "screens/RovaModSelector.h"
#include "screens/RovaPauseMenu.h"
#include "support/LogCapture.h"
#include "support/RovaTestSupport.h"
#include "ui/RovaNotificationOverlay.h"

namespace {

// Sends key, button and focus events through the engine into the real application and checks what
// reaches the play, the screens and the window. The fixture puts a recording beatmap into the song
// browser and starts each test inside a play; tests about menus leave it first. What the input
// handling asks of the play is written as short strings to one list, while the base class keeps
// the control calls such as seeking and stopping in another. Tests clear these lists between steps
// so they can compare them exactly. The online session is global, so the fixture's destructor
// resets the fields the tests change.
constexpr int KEY_Z = 'Z';
// Letter keys carry the code of the capital letter, which is how they show up in the recorded
// strings: Z is 90, X is 88 and M is 77.
constexpr int KEY_X = 'X';
constexpr int KEY_M = 'M';
constexpr int KEY_S = 'S';

// A play that also records what the input handling asks of it.
class InputBeatmap : public RecordingBeatmap {
public:
	using RecordingBeatmap::RecordingBeatmap;

	// Records the key without consuming it, so what happens to the event afterwards is the
	// application's own decision.
	void onKeyDown(KeyboardEvent &e) override { input.push_back("key " + std::to_string(e.getKeyCode())); }
	// The argument tells which kind of source caused the press. The tests use it to see that a
	// press names the first source and a release the last one.
	void keyPressed1(bool mouse) override { input.push_back(mouse ? "press1 mouse" : "press1 key"); }
	void keyPressed2(bool mouse) override { input.push_back(mouse ? "press2 mouse" : "press2 key"); }
	void keyReleased1(bool mouse) override { input.push_back(mouse ? "release1 mouse" : "release1 key"); }
	void keyReleased2(bool mouse) override { input.push_back(mouse ? "release2 mouse" : "release2 key"); }
	// Flips the paused state without running a real pause, so a second call resumes. The argument
	// is recorded because the callers differ: escape passes true and a loss of focus passes false.
	void pause(bool quitIfWaiting) override {
		input.push_back(quitIfWaiting ? "pause" : "pause keep waiting");
		paused = !paused;
	}
	// Four characters keep two decimals: 0.75 becomes 0.750000 and then 0.75. The text is rounded
	// to six decimals before it is cut, so a float such as 0.3 still reads 0.30 in spite of its
	// tiny error.
	void seekPercent(double percent) override { input.push_back("seekPercent " + std::to_string(percent).substr(0, 4)); }
	bool watch(const RovaDatabase::Score &score, double startPercent) override {
		input.push_back("watch " + std::to_string(startPercent).substr(0, 4));
		// Kept so that a test can look into the score after the call; returning true reports that
		// the replay started.
		watched = score;
		return true;
	}
	void pausePreviewMusic(bool toggle) override { input.push_back(toggle ? "music toggle" : "music pause"); }
	bool isPreviewMusicPlaying() const override { return musicPlaying; }
	bool isFailed() const override { return failing; }
	bool isRestartScheduled() const override { return restartScheduled; }
	float getPercentFinished() const override { return percentFinished; }
	// Returns a reference to the member below, so a test can fill in frames that the application
	// then finds as the recorded play.
	const std::vector<RovaReplayFile::Frame> &getReplayFrames() const override { return frames; }

	bool failing = false;
	bool restartScheduled = false;
	bool musicPlaying = false;
	// Set by the tests and never moved by a seek, so a test that needs another position has to
	// write it here.
	float percentFinished = 0.5f;
	std::vector<RovaReplayFile::Frame> frames;

	std::vector<std::string> input;
	RovaDatabase::Score watched;
};

// A screen that writes down the keys it gets and takes the ones it is told to.
class KeyScreen : public RovaScreen {
public:
	// The log belongs to the test and is shared by several screens, which is what makes their
	// order visible. It must outlive them.
	KeyScreen(Rova *app, std::string name, std::vector<std::string> *log, bool consumes)
	    : RovaScreen(app), name(std::move(name)), log(log), consumes(consumes) {}
	void onKeyDown(KeyboardEvent &e) override { take(e, "down"); }
	void onKeyUp(KeyboardEvent &e) override { take(e, "up"); }
	void onChar(KeyboardEvent &e) override { take(e, "char"); }

private:
	void take(KeyboardEvent &e, const char *what) {
		// Written before the event is consumed, so a screen that takes a key still appears in the
		// log itself.
		log->push_back(name + " " + what + " " + std::to_string(e.getKeyCode()));
		if (consumes) e.consume();
	}
	std::string name;
	std::vector<std::string> *log;
	bool consumes;
};

// A window that counts its minimisations.
class InputEnvironment : public RovaTestEnvironment {
public:
	void minimize() override { minimized++; }
	int minimized = 0;
};

class RovaInput : public ::testing::Test {
protected:
	// Members are initialised in the order they are declared, so the environment must stay
	// declared before the game that receives it. The beatmap needs the application and can only be
	// made in the body, once the game exists.
	RovaInput() : environment(new InputEnvironment()), game(environment) {
		app = game.app;
		beatmap = std::make_unique<InputBeatmap>(app);
		play(true);
	}
	~RovaInput() override {
		// Runs before the members are destroyed, so the game already shuts down outside the match,
		// and the next test does not inherit one.
		parlo.in_match = false;
		parlo.user_id = 0;
	}

	// A play needs both a selected beatmap and the playing flag. With false the beatmap stays
	// selected, so a test can show that it is left alone.
	void play(bool playing) {
		app->getSongBrowser()->setSelectedBeatmap(beatmap.get());
		app->getSongBrowser()->setHasSelectedAndIsPlaying(playing);
	}

	Keyboard *keyboard() { return game.engine->getKeyboard(); }
	void down(int key) { keyboard()->onKeyDown(key); }
	void up(int key) { keyboard()->onKeyUp(key); }
	// Press and release with no frame in between. Actions that are put off to the next update
	// therefore need a game.frame() after the tap.
	void tap(int key) {
		down(key);
		up(key);
	}
	Mouse *mouse() { return game.engine->getMouse(); }
	std::string notification() { return app->getNotificationOverlay()->getCurrent().text.toUtf8(); }

	// Declared before the game, so it outlives the game's pointer to it.
	std::unique_ptr<InputBeatmap> beatmap;
	InputEnvironment *environment;  // owned by the engine
	RovaHeadless game;
	Rova *app = nullptr;
};

// ---- game keys ---------------------------------------------------------------------------------------------

TEST_F(RovaInput, AGameKeyIsPressedByItsFirstSourceAndReleasedByItsLast) {
	mouse()->onLeftChange(true);  // key 1 from the left button
	down(KEY_Z);                  // the same key from its binding: no second press
	mouse()->onLeftChange(false);  // one source still holds it: no release
	// Z reaches the play as a plain key but causes no second press, because the mouse already
	// holds game key 1.
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"press1 mouse", "key 90"}));
	up(KEY_Z);
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"press1 mouse", "key 90", "release1 key"}));

	beatmap->input.clear();
	down(KEY_X);
	mouse()->onRightChange(true);
	up(KEY_X);
	mouse()->onRightChange(false);
	// The same rule with the sources swapped: the keyboard presses and the mouse, let go last,
	// releases.
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 88", "press2 key", "release2 mouse"}));
}

TEST_F(RovaInput, EqualBindingsOfOneKeyActAsOneSource) {
	// Z is now bound to game key 1 twice. Counted as two sources, one release might leave the key
	// stuck or one press might be reported twice.
	RovaKeyBindings::LEFT_CLICK_2.setValue(static_cast<float>(KEY_Z));
	down(KEY_Z);
	down(KEY_Z);  // key repeat
	up(KEY_Z);
	// The repeat passes on the plain key a second time, but the game key is already down and is
	// not pressed again.
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 90", "press1 key", "key 90", "release1 key"}));
}

// The play gets the press in both rows; the difference is whether the event then travels on to the
// screens. A failing play lets it through, so that menus shown at that moment can be worked by
// keys that are also game keys.
TEST_F(RovaInput, AGameKeyIsConsumedExceptWhileThePlayFails) {
	struct Case {
		bool failing;
		bool screensSeeIt;
	};
	for (const Case c : {Case{false, false}, Case{true, true}}) {
		SCOPED_TRACE(c.failing ? "failing" : "playing");
		std::vector<std::string> log;
		KeyScreen screen(app, "screen", &log, false);
		std::vector<RovaScreen *> &screens = RovaTestAccess::screens(app);
		const std::vector<RovaScreen *> kept = screens;
		// With a single test screen in the list, a non-empty log means that the event got past the
		// play.
		screens = {&screen};
		beatmap->failing = c.failing;
		beatmap->input.clear();

		down(KEY_Z);
		EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 90", "press1 key"}));
		EXPECT_EQ(!log.empty(), c.screensSeeIt);
		up(KEY_Z);
		// Put back at the end of each round, because the test screen ends with the loop body.
		screens = kept;
	}
}

TEST_F(RovaInput, MouseButtonsDoNothingInAnUnpausedPlayWhileDisabled) {
	tap(RovaKeyBindings::DISABLE_MOUSE_BUTTONS.getInt());
	ASSERT_TRUE(convar->getConVarByName("rova_disable_mousebuttons")->getBool());
	EXPECT_EQ(notification(), "Mouse buttons are disabled.");
	// The toggle key itself was passed to the play and recorded, so the list is emptied before the
	// buttons are tried.
	beatmap->input.clear();

	mouse()->onLeftChange(true);
	mouse()->onLeftChange(false);
	// The right button is tried while paused, and it does not reach the play either.
	beatmap->paused = true;
	mouse()->onRightChange(true);
	mouse()->onRightChange(false);
	EXPECT_TRUE(beatmap->input.empty());

	// The keyboard still plays.
	beatmap->paused = false;
	tap(KEY_X);
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 88", "press2 key", "release2 key"}));

	tap(RovaKeyBindings::DISABLE_MOUSE_BUTTONS.getInt());
	EXPECT_EQ(notification(), "Mouse buttons are enabled.");
	mouse()->onLeftChange(true);
	EXPECT_EQ(beatmap->input.back(), "press1 mouse");
}

TEST_F(RovaInput, OutsideAPlayTheGameKeysReachNoBeatmap) {
	play(false);
	mouse()->onLeftChange(true);
	tap(KEY_Z);
	mouse()->onLeftChange(false);
	// Not even the plain key is passed on, although the beatmap is still selected.
	EXPECT_TRUE(beatmap->input.empty());
}

// ---- keys of a running play -----------------------------------------------------------------------------

TEST_F(RovaInput, F1HeldAsAGameKeyKeepsTheModSelectorShut) {
	// Moves the selector to another key, so that F1 can be held as a game key while M asks for the
	// selector.
	RovaKeyBindings::LEFT_CLICK.setValue(static_cast<float>(KEY_F1));
	RovaKeyBindings::TOGGLE_MODSELECT.setValue(static_cast<float>(KEY_M));

	down(KEY_F1);
	tap(KEY_M);
	game.frame();
	// The press of M is dropped rather than kept for later: only a new press after F1 is up opens
	// the selector.
	EXPECT_FALSE(app->getModSelector()->isVisible());
	up(KEY_F1);

	tap(KEY_M);
	game.frame();
	EXPECT_TRUE(app->getModSelector()->isVisible());
	EXPECT_TRUE(app->getModSelector()->m_bWaitForF1KeyUp);
}

TEST_F(RovaInput, TheModSelectorKeyActsOncePerPress) {
	down(KEY_F1);
	down(KEY_F1);  // key repeat
	// Both key events come before a single update. If the repeat counted as a press of its own,
	// the second toggle could cancel the first and the selector would stay shut.
	game.frame();
	EXPECT_TRUE(app->getModSelector()->isVisible());
	// The release arms the key again, so the next tap is a new press and closes the selector.
	up(KEY_F1);
	tap(KEY_F1);
	game.frame();
	EXPECT_FALSE(app->getModSelector()->isVisible());
}

// The expected fractions are 0.5 plus or minus 0.25, which with a length of 20000 ms is a step of
// 5000 ms. A length of 0 cannot turn a step in time into a fraction, so no seek may follow.
TEST_F(RovaInput, SeekingMovesByTheSeekDeltaAndNotWithoutASongLength) {
	struct Case {
		const char *name;
		int key;
		uint32_t length;
		std::vector<std::string> calls;
	};
	const Case cases[] = {
	    {"forward", RovaKeyBindings::SEEK_TIME_FORWARD.getInt(), 20000, {"seekPercent 0.75"}},
	    {"backward", RovaKeyBindings::SEEK_TIME_BACKWARD.getInt(), 20000, {"seekPercent 0.25"}},
	    {"no music", RovaKeyBindings::SEEK_TIME_FORWARD.getInt(), 0, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		beatmap->length = c.length;
		beatmap->percentFinished = 0.5f;
		beatmap->input.clear();
		beatmap->calls.clear();
		tap(c.key);
		// The list also holds the plain key press, so only the seeks are picked out for the
		// comparison.
		std::vector<std::string> seeks;
		for (const std::string &call : beatmap->input)
			if (call.rfind("seekPercent", 0) == 0) seeks.push_back(call);
		EXPECT_EQ(seeks, c.calls);
		EXPECT_EQ(beatmap->controlCalls().size(), c.calls.size());  // the fail animation is cancelled before a seek
	}
}

TEST_F(RovaInput, QuickLoadSeeksBackToTheQuickSavedFraction) {
	beatmap->percentFinished = 0.3f;
	tap(RovaKeyBindings::QUICK_SAVE.getInt());
	// Moved on after saving, so the expected 0.30 can only come from the stored fraction and not
	// from the current position.
	beatmap->percentFinished = 0.8f;
	tap(RovaKeyBindings::QUICK_LOAD.getInt());
	EXPECT_EQ(beatmap->input.back(), "seekPercent 0.30");
	EXPECT_FLOAT_EQ(app->getQuickSeekPercent(), 0.3f);

	// Not in a match.
	parlo.in_match = true;
	beatmap->input.clear();
	tap(RovaKeyBindings::QUICK_LOAD.getInt());
	// The key itself still reaches the play, but no seek follows: a player in a match cannot jump
	// on their own.
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 118"}));
}

TEST_F(RovaInput, QuickRetryIsTimedFromTheFirstPressAndEndsOnRelease) {
	ConVar *delay = convar->getConVarByName("rova_quick_retry_delay");
	down(RovaKeyBindings::QUICK_RETRY.getInt());
	const float retryAt = RovaTestAccess::quickRetryTime(app);
	// What is stored is the moment of the restart, the current time plus the delay, so later
	// updates only need to compare it with the clock.
	EXPECT_FLOAT_EQ(retryAt, static_cast<float>(game.engine->getTime()) + delay->getFloat());
	// Lets the clock move on, so a repeat that started the wait afresh would give a different
	// time.
	game.frame(0.01);
	down(RovaKeyBindings::QUICK_RETRY.getInt());  // key repeat keeps the first time
	EXPECT_FLOAT_EQ(RovaTestAccess::quickRetryTime(app), retryAt);

	up(RovaKeyBindings::QUICK_RETRY.getInt());
	// Thirty frames of 0.02 make 0.6 in all. The release has dropped the pending retry, so no
	// restart comes however many frames follow.
	for (int i = 0; i < 30; i++) game.frame(0.02);
	EXPECT_TRUE(beatmap->controlCalls().empty());
}

TEST_F(RovaInput, EnterOrTheSkipKeySchedulesTheSkip) {
	for (const int key : {static_cast<int>(KEY_ENTER), RovaKeyBindings::SKIP_CUTSCENE.getInt()}) {
		SCOPED_TRACE(key);
		// Uses up the request left by the previous key, so each key is seen to schedule the skip
		// by itself.
		game.frame();
		ASSERT_FALSE(RovaTestAccess::isSkipScheduled(app));
		tap(key);
		EXPECT_TRUE(RovaTestAccess::isSkipScheduled(app));
	}
}

TEST_F(RovaInput, TheLocalOffsetMovesByFiveOrByOneWithAlt) {
	RovaDatabaseBeatmap difficulty(app, "/songs/set/difficulty.beatmap", "/songs/set/");
	difficulty.localoffset = 0;
	app->getSongBrowser()->setSelectedDifficulty(&difficulty);

	// The steps add up as 5, then 4 and 3 with Alt held, then -2 without it. The result lies below
	// zero, so negative offsets are allowed.
	tap(RovaKeyBindings::INCREASE_LOCAL_OFFSET.getInt());
	EXPECT_EQ(difficulty.localoffset, 5);
	EXPECT_EQ(notification(), "Local beatmap offset set to 5 ms");

	down(KEY_ALT);
	tap(RovaKeyBindings::DECREASE_LOCAL_OFFSET.getInt());
	tap(RovaKeyBindings::DECREASE_LOCAL_OFFSET.getInt());
	up(KEY_ALT);
	tap(RovaKeyBindings::DECREASE_LOCAL_OFFSET.getInt());
	EXPECT_EQ(difficulty.localoffset, -2);
	EXPECT_EQ(notification(), "Local beatmap offset set to -2 ms");
	// The difficulty is a local variable, so the song browser must let go of it before the test
	// ends.
	app->getSongBrowser()->setSelectedDifficulty(nullptr);
}

// ---- escape and the instant replay -------------------------------------------------------------------------

TEST_F(RovaInput, EscapePausesOncePerPressAndAFailedPlayWithItsMenuEnds) {
	down(KEY_ESCAPE);
	EXPECT_TRUE(beatmap->paused);
	EXPECT_TRUE(app->getPauseMenu()->isVisible());
	down(KEY_ESCAPE);  // key repeat
	// A held escape would otherwise flip the pause on and off. The repeat does not even reach the
	// play as a plain key, unlike the repeat of a game key.
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"key 27", "pause"}));
	up(KEY_ESCAPE);

	tap(KEY_ESCAPE);
	// The release made this a new press, and the same key now resumes the play and closes the
	// menu.
	EXPECT_FALSE(beatmap->paused);
	EXPECT_FALSE(app->getPauseMenu()->isVisible());

	beatmap->failing = true;
	// Both conditions are set by hand: a failing play with its menu already open. Escape then has
	// nothing to resume and ends the play.
	app->getPauseMenu()->setVisible(true);
	tap(KEY_ESCAPE);
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"stop quit"}));
}

// A match cannot be paused, so escape works as a way out in three steps. The single press without
// any effect and the warning after it keep a stray key from throwing the player out.
TEST_F(RovaInput, InAMatchTheFirstEscapeDoesNothingTheSecondWarnsAndTheThirdLeaves) {
	const std::string warning = "Hit 'Escape' once more to exit this multiplayer match.";
	parlo.in_match = true;
	tap(KEY_ESCAPE);
	EXPECT_NE(notification(), warning);
	EXPECT_FALSE(beatmap->paused);
	tap(KEY_ESCAPE);
	EXPECT_EQ(notification(), warning);
	// The warning alone changes nothing: the play has been neither stopped nor restarted so far.
	EXPECT_TRUE(beatmap->controlCalls().empty());
	tap(KEY_ESCAPE);
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"stop quit"}));
	// Leaving goes straight to the stop without ever pausing the play.
	EXPECT_FALSE(beatmap->paused);
}

TEST_F(RovaInput, TheInstantReplayWatchesTheLastTenSecondsAsThePlayer) {
	beatmap->paused = true;
	beatmap->length = 20000;
	beatmap->percentFinished = 0.8f;
	beatmap->frames.resize(3);
	// 0.8 of 20000 ms is 16000, so the last frame matches the position of the play.
	beatmap->frames[2].time = 16000;
	RovaDatabaseBeatmap difficulty(app, "/songs/set/difficulty.beatmap", "/songs/set/");
	difficulty.md5hash = Md5HexDigest("0123456789abcdef0123456789abcdef");
	app->getSongBrowser()->setSelectedDifficulty(&difficulty);
	convar->getConVarByName("name")->setValue("Tester");

	tap(RovaKeyBindings::INSTANT_REPLAY.getInt());
	// Ten seconds of a 20000 ms song are 0.5 of it, so the replay starts at 0.8 - 0.5 = 0.30.
	ASSERT_EQ(beatmap->input.back(), "watch 0.30");
	EXPECT_EQ(beatmap->controlCalls(), (std::vector<std::string>{"cancelFailing"}));
	const RovaDatabase::Score &score = beatmap->watched;
	EXPECT_EQ(score.replay.size(), 3u);
	EXPECT_EQ(score.replay[2].time, 16000);
	// The score has to carry the hash of the selected difficulty, as it is built from the running
	// play and was never stored with one.
	EXPECT_EQ(score.md5hash, difficulty.md5hash);
	EXPECT_EQ(score.playerName, "Tester");
	EXPECT_EQ(score.playerId, 0);

	// Early in the song the replay starts at its beginning; without a song length it cannot start.
	beatmap->percentFinished = 0.1f;
	tap(RovaKeyBindings::INSTANT_REPLAY.getInt());
	// 0.1 - 0.5 would be -0.4, so the start is held at 0.
	EXPECT_EQ(beatmap->input.back(), "watch 0.00");
	beatmap->input.clear();
	// The ten seconds are divided by the length to get a fraction, so a length of 0 has to be
	// turned away before that.
	beatmap->length = 0;
	tap(RovaKeyBindings::INSTANT_REPLAY.getInt());
	EXPECT_TRUE(beatmap->input.empty());
	app->getSongBrowser()->setSelectedDifficulty(nullptr);
}

// ---- the screens -----------------------------------------------------------------------------------------------

TEST_F(RovaInput, KeysAndCharactersGoToTheScreensInListOrderUntilOneTakesThem) {
	play(false);
	std::vector<std::string> log;
	KeyScreen first(app, "first", &log, false), taker(app, "taker", &log, true), later(app, "later", &log, false);
	std::vector<RovaScreen *> &screens = RovaTestAccess::screens(app);
	const std::vector<RovaScreen *> kept = screens;
	screens = {&first, &taker, &later};

	down(KEY_M);
	keyboard()->onChar('m');
	up(KEY_M);
	// Key down, character and key up travel the list separately, and each ends at the taker. The
	// character is the small m, code 109, while the key is 77.
	EXPECT_EQ(log, (std::vector<std::string>{"first down 77", "taker down 77", "first char 109", "taker char 109", "first up 77",
	                                         "taker up 77"}));

	// Ctrl+O is the application's own: no screen sees it.
	log.clear();
	down(KEY_CONTROL);
	down('O');
	up('O');
	up(KEY_CONTROL);
	// Looks only for the press of O, code 79, because the Ctrl key pressed around it may well
	// appear in the log.
	for (const std::string &entry : log) EXPECT_EQ(entry.find("down 79"), std::string::npos) << entry;
	// The application's own screens must be back before the next frame, which is the one that
	// opens the options menu; the test screens would otherwise be updated in their place.
	screens = kept;
	EXPECT_FALSE(app->getOptionsMenu()->isVisible());
	game.frame();
	EXPECT_TRUE(app->getOptionsMenu()->isVisible());
}

TEST_F(RovaInput, CtrlAltSReloadsTheSkinAndSaysSo) {
	play(false);
	game.app->getSkin()->animationSpeedMultiplier = 3.0f;  // marks the old object
	down(KEY_CONTROL);
	down(KEY_ALT);
	tap(KEY_S);
	up(KEY_ALT);
	up(KEY_CONTROL);
	// The message may take several frames to appear, so frames run until it does. The limit of 100
	// turns a reload that never finishes into a failed check instead of an endless loop. Searching
	// with rfind from position 0 tests only the start of the text.
	for (int i = 0; i < 100 && notification().rfind("Skin reloaded!", 0) != 0; i++) game.frame();
	EXPECT_EQ(notification().rfind("Skin reloaded!", 0), 0u) << notification();
	EXPECT_EQ(game.app->getSkin()->animationSpeedMultiplier, 1.0f) << "a fresh skin";
}

TEST_F(RovaInput, TheChatKeyTogglesWhetherThePlayerWantsTheChat) {
	RovaChat *chat = app->getChat();
	// The starting value is read instead of assumed, so the test holds whichever way the chat is
	// set at first.
	const bool wanted = chat->user_wants_chat;
	tap(RovaKeyBindings::TOGGLE_CHAT.getInt());
	EXPECT_NE(chat->user_wants_chat, wanted);
	tap(RovaKeyBindings::TOGGLE_CHAT.getInt());
	EXPECT_EQ(chat->user_wants_chat, wanted);

	// Logged in, over the options menu, the chat takes the menu's place.
	parlo.user_id = 7;
	app->getOptionsMenu()->setVisible(true);
	chat->user_wants_chat = false;
	tap(RovaKeyBindings::TOGGLE_CHAT.getInt());
	EXPECT_TRUE(chat->user_wants_chat);
	EXPECT_FALSE(app->getOptionsMenu()->isVisible());
	parlo.user_id = 0;
}

// ---- focus, confinement and the system keys -----------------------------------------------------------------

TEST_F(RovaInput, FocusLossPausesAPlayButNotAMatchOrAWatchedReplay) {
	struct Case {
		const char *name;
		bool match;
		bool watching;
		bool pauseOnFocusLoss;
		bool pauses;
	};
	const Case cases[] = {
	    {"play", false, false, true, true},
	    {"match", true, false, true, false},
	    {"watched replay", false, true, true, false},
	    {"setting off", false, false, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		parlo.in_match = c.match;
		beatmap->watchingReplay = c.watching;
		beatmap->paused = false;
		beatmap->input.clear();
		convar->getConVarByName("rova_pause_on_focus_loss")->setValue(c.pauseOnFocusLoss ? 1.0f : 0.0f);
		app->getPauseMenu()->setVisible(false);
		// Opened in every row, so that the check below can show the selector closing exactly when
		// the play pauses.
		app->getModSelector()->setVisible(true);
		// Clipped by hand, since not every row would confine the cursor by itself; the check that
		// it is released would otherwise prove nothing.
		environment->setCursorClip(true, Rect());

		game.engine->onFocusLost();
		EXPECT_EQ(beatmap->paused, c.pauses);
		// Pausing on focus loss passes false, recorded as keep waiting, where escape passes true.
		EXPECT_EQ(beatmap->input, c.pauses ? std::vector<std::string>{"pause keep waiting"} : std::vector<std::string>{});
		EXPECT_EQ(app->getPauseMenu()->isVisible(), c.pauses);
		EXPECT_EQ(app->getModSelector()->isVisible(), !c.pauses);
		// The cursor is released even where the play goes on, so that the player can use other
		// windows.
		EXPECT_FALSE(environment->cursorClipped);
		// Gives the focus back, so the next row loses it anew.
		game.engine->onFocusGained();
	}
}

TEST_F(RovaInput, TheCursorIsConfinedByTheSettingsOrWhileThePlayerPlays) {
	struct Case {
		const char *name;
		bool fullscreen;
		bool windowedSetting;
		bool fullscreenSetting;
		bool playing;
		bool pauseMenu;
		const char *mods;
		bool watching;
		bool confined;
	};
	// Each setting is ignored in the other window mode, which is why the rows that must not
	// confine have the wrong one switched on. The play rows have both off, so any confinement
	// there comes from the play alone, and it is dropped when the player does not steer the
	// cursor: in the pause menu, with auto or autopilot, or in a replay.
	const Case cases[] = {
	    {"menu, windowed", false, false, true, false, false, "", false, false},
	    {"menu, windowed with its setting", false, true, false, false, false, "", false, true},
	    {"menu, fullscreen", true, false, true, false, false, "", false, true},
	    {"menu, fullscreen without its setting", true, true, false, false, false, "", false, false},
	    {"play", false, false, false, true, false, "", false, true},
	    {"paused play", false, false, false, true, true, "", false, false},
	    {"auto", false, false, false, true, false, "auto", false, false},
	    {"autopilot", false, false, false, true, false, "autopilot", false, false},
	    {"watched replay", false, false, false, true, false, "", true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		environment->fullscreen = c.fullscreen;
		convar->getConVarByName("rova_mods")->setValue(c.mods);
		play(c.playing);
		beatmap->watchingReplay = c.watching;
		app->getPauseMenu()->setVisible(c.pauseMenu);
		convar->getConVarByName("rova_confine_cursor_fullscreen")->setValue(c.fullscreenSetting ? 1.0f : 0.0f);
		// The setting's callback confines or releases at once.
		convar->getConVarByName("rova_confine_cursor_windowed")->setValue(c.windowedSetting ? 1.0f : 0.0f);
		// Asks for the update directly, so the result does not depend on the callback having run
		// for this row.
		app->updateConfineCursor();
		EXPECT_EQ(environment->cursorClipped, c.confined);
	}
}

TEST_F(RovaInput, TheSystemKeysAreBlockedOnlyWhileAPlayRunsWithFocus) {
	struct Case {
		const char *name;
		bool focus;
		bool paused;
		// A paused play with a restart on its way counts as running, so the block does not drop
		// for the moment until it starts again.
		bool restartScheduled;
		const char *mods;
		bool settingOn;
		int expected;
	};
	const Case cases[] = {
	    {"running", true, false, false, "", true, 1},
	    {"paused", true, true, false, "", true, 0},
	    {"paused with a restart coming", true, true, true, "", true, 1},
	    {"auto", true, false, false, "auto", true, 0},
	    {"no focus", false, false, false, "", true, 0},
	};
	ConVar *block = convar->getConVarByName("win_disable_windows_key");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.focus)
			game.engine->onFocusGained();
		else
			game.engine->onFocusLost();
		beatmap->paused = c.paused;
		beatmap->restartScheduled = c.restartScheduled;
		convar->getConVarByName("rova_mods")->setValue(c.mods);
		// Starts from the opposite of what is expected, so the row passes only if the update
		// really writes the value.
		block->setValue(c.expected == 0 ? 1.0f : 0.0f);
		app->updateWindowsKeyDisable();
		EXPECT_EQ(block->getInt(), c.expected);
	}

	// With its setting off the block is left as it is.
	convar->getConVarByName("rova_win_disable_windows_key_while_playing")->setValue(0.0f);
	// A paused play would normally clear the block. It stays at 1 here, so a value chosen by the
	// user survives when the feature is off.
	block->setValue(1.0f);
	beatmap->paused = true;
	app->updateWindowsKeyDisable();
	EXPECT_EQ(block->getInt(), 1);
}

TEST_F(RovaInput, TheBossKeyMinimisesAndPausesTheMusicUntilTheFocusReturns) {
	play(false);
	// The music has to be playing, because only music that the boss key itself stopped is to be
	// started again later.
	beatmap->musicPlaying = true;
	tap(RovaKeyBindings::BOSS_KEY.getInt());
	EXPECT_EQ(environment->minimized, 1);
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"music pause"}));

	game.engine->onFocusLost();
	game.engine->onFocusGained();
	// The second gain of focus adds nothing: the reminder to resume is used up by the first one.
	// Were it kept, a second toggle would stop the music again.
	game.engine->onFocusGained();
	EXPECT_EQ(beatmap->input, (std::vector<std::string>{"music pause", "music toggle"}));
}

// ---- screenshots ---------------------------------------------------------------------------------------------

// The null renderer, like any renderer that cannot read its frame back, hands out no pixels.
TEST_F(RovaInput, ARendererWithoutAFrameToReadWritesNoScreenshot) {
	LogCapture log;
	tap(RovaKeyBindings::SAVE_SCREENSHOT.getInt());
	// The expected size is that of the headless window. The message names the missing frame, and
	// the check below makes sure that no file was begun after it.
	EXPECT_TRUE(log.contains("Rova::saveScreenshot: the renderer gave no 1280x720 frame, nothing saved")) << log.text();
	EXPECT_FALSE(log.contains("Saving image"));
}

}  // namespace
