// The in-game scoreboard: the player's live row ranked among the difficulty's stored scores (the
// local ones, or the server's leaderboard when the song browser shows it), or among the players
// of a multiplayer room. At most six rows show: the first six while the player is among the
// first five, else the leader and the five rows ending with the player's.
#include <algorithm>
#include <cmath>

#include "AnimationHandler.h"
#include "ConVar.h"
#include "Engine.h"
#include "Graphics.h"
#include "Rova.h"
#include "SaturatingCast.h"
#include "data/RovaDatabase.h"
#include "data/RovaDatabaseBeatmap.h"
#include "online/ParloSession.h"
#include "online/RovaUsers.h"
#include "play/RovaBeatmap.h"
#include "play/RovaScore.h"
#include "play/hud/RovaHUD.h"
#include "play/hud/RovaScoreboardSlot.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinImage.h"
#include "resources/KlFont.h"
#include "songbrowser/RovaSongBrowser.h"

// Builds, ranks, places and paints the in-game ranking column. getCurrentScores gathers the rows
// to rank, mixes in the player's live result and sorts them. resetScoreboard turns that list into
// row objects and must run before updateScoreboard has anything to move, since an update only
// looks up existing rows by entry id. An update hands each row its new rank together with the
// player's rank, from which the row works out whether it shows and at which height. Drawing then
// uses just the row's stored entry and its animated position, opacity and flash.
ConVar rova_draw_scoreboard("rova_draw_scoreboard", true, FCVAR_NONE);
ConVar rova_draw_scoreboard_mp("rova_draw_scoreboard_mp", true, FCVAR_NONE);
ConVar rova_hud_scoreboard_scale("rova_hud_scoreboard_scale", 1.0f, FCVAR_NONE);
ConVar rova_hud_scoreboard_use_menubuttonbackground("rova_hud_scoreboard_use_menubuttonbackground", true, FCVAR_NONE);

// Settings of the application's files.
extern ConVar scoreboard_animations;
extern ConVar avoid_flashes;

namespace {

// Settings of other files, looked up once.
const ConVarRef rova_background_dim_ref("rova_background_dim");

// The song browser's score sorting; while it is missing the local scores are ranked.
const EngineString &scoreSortingType() {
	static ConVar *sorting = convar->getConVarByName("rova_songbrowser_scores_sortingtype", false);
	static const EngineString none;
	return sorting != nullptr ? sorting->getString() : none;
}

// The lookup runs on the first call and its result is kept, a null included, so callers test the
// pointer before reading the name.
ConVar *playerName() {
	static ConVar *name = convar->getConVarByName("name", false);
	return name;
}

// Bits of a room slot's status. A slot is listed when either playing bit is set, and the quit bit
// is looked at just for listed slots, so a player who quit keeps a row as long as a playing bit
// remains.
constexpr uint8_t SLOT_PLAYING = 0x20;
constexpr uint8_t SLOT_PLAYING_TOO = 0x40;
constexpr uint8_t SLOT_QUIT = 0x80;
constexpr int WIN_BY_ACCURACY = 1;

// Accuracy from 0 to 1, weighted by hit value. Eight 300s, one 100 and one miss give (2400 + 100)
// / (300 * 10) = 0.833. A slot without hits yields 0, which also avoids dividing by zero.
float roomSlotAccuracy(const RoomSlot &slot) {
	const int hits = slot.num300 + slot.num100 + slot.num50 + slot.num_miss;
	if (hits == 0) return 0.0f;
	return static_cast<float>(300 * slot.num300 + 100 * slot.num100 + 50 * slot.num50) / static_cast<float>(300 * hits);
}

// A negative id, or one below the int range, becomes 0, so the avatar of the local row is not
// asked for with a negative number.
int ownUserId() { return std::max(0, saturatingCast<int>(parlo.user_id.load())); }

}  // namespace

// ---- the entries ---------------------------------------------------------------------------------------

bool RovaHUD::SCOREBOARD_SORTING_COMPARATOR::operator()(const SCOREBOARD_ENTRY &a, const SCOREBOARD_ENTRY &b) const {
	// Higher values come first. The comparisons are strict because the sort needs equal entries to
	// compare false both ways. Each sort type other than 1 and 2 ranks by score.
	if (sortType == 1) return a.accuracy > b.accuracy;
	if (sortType == 2) return a.combo > b.combo;
	return a.score > b.score;
}

// Returns the rows best first, or nothing without a selected beatmap. In a room it also writes to
// shared state: the player's own slot is overwritten with the live result before being read.
// Outside a room the difficulty comes from m_scoreboardMD5, so resetScoreboard must have set that
// first.
std::vector<RovaHUD::SCOREBOARD_ENTRY> RovaHUD::getCurrentScores() {
	std::vector<SCOREBOARD_ENTRY> entries;
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	if (beatmap == nullptr) return entries;
	const RovaScore *live = m_rova->getScore();

	int sortType = 0;
	if (parlo.is_in_a_multi_room()) {
		const int own = saturatingCast<int>(parlo.user_id.load());
		for (RoomSlot &slot : parlo.room.slots) {
			if ((slot.status & (SLOT_PLAYING | SLOT_PLAYING_TOO)) == 0) continue;
			const bool isOwn = slot.user_id == own;
			if (isOwn) {
				slot.num300 = static_cast<uint16_t>(live->getNum300s());
				slot.num100 = static_cast<uint16_t>(live->getNum100s());
				slot.num50 = static_cast<uint16_t>(live->getNum50s());
				slot.num_miss = static_cast<uint16_t>(live->getNumMisses());
				slot.max_combo = static_cast<uint16_t>(live->getComboMax());
				slot.score = static_cast<int32_t>(live->getScore());
				// Health from 0 to 1 is stored in steps of 1/200, so 0.5 becomes 100. The clamp
				// keeps the value within the byte, and a stored 0 marks the row as dead below.
				slot.hp = static_cast<uint8_t>(std::clamp(saturatingCast<int>(beatmap->getHealth() * 200.0), 0, 255));
			}
			SCOREBOARD_ENTRY e;
			e.name = get_user_info(static_cast<uint32_t>(slot.user_id))->name;
			e.entryId = slot.user_id;
			e.playerId = slot.user_id;
			e.combo = slot.max_combo;
			// The detour through 32 unsigned bits stops sign extension: a score of 3,000,000,000
			// is negative as int32_t and would otherwise become a huge 64-bit number and take
			// first place.
			e.score = static_cast<uint64_t>(static_cast<uint32_t>(slot.score));
			e.dead = slot.hp == 0;
			e.highlight = isOwn;
			if ((slot.status & SLOT_QUIT) != 0) {
				e.name = EngineString::format("%s [quit]", e.name.toUtf8());
				slot.hp = 0;
			} else if (beatmap->isInSkippableSection() && beatmap->getHitObjectIndexForCurrentTime() < 1 && slot.skipped) {
				e.name = EngineString::format("%s [skip]", e.name.toUtf8());
			}
			e.accuracy = roomSlotAccuracy(slot);
			entries.push_back(e);
		}
		// The room's win condition doubles as the comparator's sort type: 1 ranks by accuracy, 2
		// by combo and the rest by score.
		sortType = parlo.room.win_condition;
	} else {
		RovaDatabase *db = m_rova->getSongBrowser() != nullptr ? m_rova->getSongBrowser()->getDatabase() : nullptr;
		if (db != nullptr) {
			const std::vector<RovaDatabase::Score> *scores = &db->getScores()[m_scoreboardMD5];
			// The leaderboard replaces the local list only if it has an entry for this difficulty;
			// otherwise the local scores stay in use.
			if (scoreSortingType() == EngineString("Online Leaderboard")) {
				const auto online = db->getOnlineScores().find(m_scoreboardMD5);
				if (online != db->getOnlineScores().end()) scores = &online->second;
			}
			int k = 0;
			for (const RovaDatabase::Score &score : *scores) {
				SCOREBOARD_ENTRY e;
				e.name = EngineString(score.playerName.c_str());
				// Stored scores get the ids -1, -2, -3 and so on in list order, while the live row
				// uses 0, so the two cannot collide. The ids match rows between updates only while
				// the stored list keeps its order.
				e.entryId = -(++k);
				e.playerId = score.playerId;
				e.combo = score.comboMax;
				e.score = score.score;
				e.accuracy = RovaScore::calculateAccuracy(score.num300s, score.num100s, score.num50s, score.numMisses);
				entries.push_back(e);
			}
		}

		SCOREBOARD_ENTRY own;
		// Auto, or autopilot together with relax, plays without the user, so the row carries a
		// fixed name and leaves playerId at its default. A replay shows the watched player instead
		// of the local one.
		if (m_rova->getModAuto() || (m_rova->getModAutopilot() && m_rova->getModRelax())) {
			own.name = EngineString("Velto");
		} else if (beatmap->isWatchingReplay()) {
			own.name = m_rova->getWatchedPlayerName();
			own.playerId = m_rova->getWatchedPlayerId();
		} else {
			own.name = playerName() != nullptr ? playerName()->getString() : EngineString("Guest");
			own.playerId = ownUserId();
		}
		own.entryId = 0;
		own.combo = live->getComboMax();
		own.score = live->getScore();
		own.accuracy = live->getAccuracy();
		own.dead = live->isDead();
		own.highlight = true;
		// The live row is appended last, and with the stable sort it therefore ranks below a
		// stored score it merely equals.
		entries.push_back(own);
	}

	// Stable, so equal keys at least stay where they were between two frames.
	std::stable_sort(entries.begin(), entries.end(), SCOREBOARD_SORTING_COMPARATOR{sortType});
	return entries;
}

// ---- reset and update ----------------------------------------------------------------------------------

void RovaHUD::resetScoreboard() {
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	if (beatmap == nullptr || beatmap->getSelectedDifficulty() == nullptr) return;

	// This key has to be set before getCurrentScores runs below, which looks up the stored scores
	// with it.
	m_scoreboardMD5 = beatmap->getSelectedDifficulty()->md5hash;
	// The vector owns the rows, while the map and the own-row pointer only refer to them, so all
	// three are emptied together to leave no dangling pointer.
	m_ownScoreboardSlot = nullptr;
	for (RovaScoreboardSlot *slot : m_scoreboardSlots) delete slot;
	m_scoreboardSlots.clear();
	m_scoreboardSlotsById.clear();

	// Must agree with the ids from getCurrentScores: the user id in a room, 0 for the live row
	// elsewhere.
	const int ownId = parlo.is_in_a_multi_room() ? saturatingCast<int>(parlo.user_id.load()) : 0;
	const std::vector<SCOREBOARD_ENTRY> entries = getCurrentScores();
	for (size_t k = 0; k < entries.size(); k++) {
		auto *slot = new RovaScoreboardSlot(m_rova, entries[k], saturatingCast<int>(k));
		m_scoreboardSlots.push_back(slot);
		m_scoreboardSlotsById.emplace(entries[k].entryId, slot);  // the first row of an id keeps it
		if (entries[k].entryId == ownId && m_ownScoreboardSlot == nullptr) m_ownScoreboardSlot = slot;
	}
	// Places the new rows at once, without sliding or fading them in.
	updateScoreboard(false);
}

void RovaHUD::updateScoreboard(bool animate) {
	RovaBeatmap *beatmap = m_rova != nullptr ? m_rova->getSelectedBeatmap() : nullptr;
	if (beatmap == nullptr || beatmap->getSelectedDifficulty() == nullptr) return;
	if (!scoreboard_animations.getBool()) animate = false;

	const std::vector<SCOREBOARD_ENTRY> entries = getCurrentScores();

	// The own row first: every other row's visible window follows from its new rank. Without an
	// own row (a room in which the player has no slot in play) the window is the one of rank 0.
	int ownIndex = 0;
	if (m_ownScoreboardSlot != nullptr) {
		const int ownEntryId = m_ownScoreboardSlot->getEntry().entryId;
		for (size_t j = 0; j < entries.size(); j++) {
			if (entries[j].entryId != ownEntryId) continue;
			// The own rank serves as both arguments, so this row always falls inside its own
			// window.
			m_ownScoreboardSlot->updateIndex(saturatingCast<int>(j), animate, saturatingCast<int>(j));
			m_ownScoreboardSlot->setEntry(entries[j]);
			break;
		}
		ownIndex = m_ownScoreboardSlot->getIndex();
	}

	for (size_t j = 0; j < entries.size(); j++) {
		// The own row was already moved above; a second updateIndex call would be redundant.
		if (m_ownScoreboardSlot != nullptr && entries[j].entryId == m_ownScoreboardSlot->getEntry().entryId) continue;
		const auto found = m_scoreboardSlotsById.find(entries[j].entryId);
		if (found == m_scoreboardSlotsById.end()) continue;  // rows are only made by the reset
		found->second->updateIndex(saturatingCast<int>(j), animate, ownIndex);
		found->second->setEntry(entries[j]);
	}
}

void RovaHUD::drawScoreboard(Graphics *g) {
	for (RovaScoreboardSlot *slot : m_scoreboardSlots) slot->draw(g);
}

// ---- one row ----------------------------------------------------------------------------------------------

RovaScoreboardSlot::RovaScoreboardSlot(Rova *app, const RovaHUD::SCOREBOARD_ENTRY &entry, int index)
    : m_rova(app), m_avatar(std::make_unique<RovaUIAvatar>(entry.playerId, 0.0f, 0.0f, 0.0f, 0.0f)), m_entry(entry), m_iIndex(index) {}

// The animation handler works on the addresses of these fields, so running animations must be
// removed before the memory goes away.
RovaScoreboardSlot::~RovaScoreboardSlot() {
	if (anim == nullptr) return;
	anim->deleteExistingAnimation(&m_fY);
	anim->deleteExistingAnimation(&m_fAlpha);
	anim->deleteExistingAnimation(&m_fFlash);
}

void RovaScoreboardSlot::updateIndex(int newIndex, bool animate, int ownIndex) {
	const bool isOwn = m_entry.highlight;
	// Only a climb of the player's own row flashes: moving from index 4 to 3 does, dropping back
	// does not.
	if (isOwn && animate && newIndex < m_iIndex) {
		m_fFlash = 1.0f;
		anim->moveQuartOut(&m_fFlash, 0.0f, 0.5f, 0.0f, true);
	}

	// With the player at index 7, lo is 3 and hi is 7, so rows 3 to 7 land on positions 1 to 5
	// under the leader. At index 4 or better, lo is 0 and hi is 5, and each row's position is
	// simply its index.
	const int lo = std::max(ownIndex - 4, 0);
	const int hi = std::max(ownIndex, 5);
	const bool inWindow = newIndex == 0 || (newIndex >= lo && newIndex <= hi);
	// The window always fills positions 1 to 5 below the leader.
	const float position = newIndex == 0 ? 0.0f : static_cast<float>(ownIndex <= 4 ? newIndex : newIndex + 1 - lo);

	const auto moveTo = [&](float *value, float target) {
		if (animate) {
			anim->moveQuartOut(value, target, 0.5f, 0.0f, true);
		} else {
			// A running animation would overwrite the value set directly, so it is dropped first.
			anim->deleteExistingAnimation(value);
			*value = target;
		}
	};
	if (inWindow) {
		if (m_bVisible) {
			moveTo(&m_fY, position);
		} else {
			// A row entering the window jumps straight to its place and fades in there; any slide
			// left from its departure is cancelled. A leaving row slides and fades out at the same
			// time.
			anim->deleteExistingAnimation(&m_fY);
			m_fY = position;
			m_bVisible = true;
			if (animate) m_fAlpha = 0.0f;
			moveTo(&m_fAlpha, 1.0f);
		}
	} else if (m_bVisible) {
		moveTo(&m_fY, position);
		moveTo(&m_fAlpha, 0.0f);
		m_bVisible = false;
	}
	m_iIndex = newIndex;
}

void RovaScoreboardSlot::draw(Graphics *g) {
	if (m_fAlpha == 0.0f || m_rova == nullptr) return;
	const bool inMatch = parlo.is_playing_a_multi_map();
	if (!inMatch && !rova_draw_scoreboard.getBool()) return;
	if (inMatch && !rova_draw_scoreboard_mp.getBool()) return;
	RovaSkin *skin = m_rova->getSkin();
	KlFont *font = m_rova->getSongBrowserFont();
	KlFont *boldFont = m_rova->getSongBrowserFontBold();
	// The negated comparison also rejects a NaN height. Both heights are divisors further down.
	if (skin == nullptr || font == nullptr || boldFont == nullptr || !(font->getHeight() > 0.0f) || !(boldFont->getHeight() > 0.0f)) return;

	const float alpha = m_fAlpha;
	const float screenHeight = static_cast<float>(saturatingCast<int>(Rova::getInternalResolution().y));
	// At a screen height of 1080 the raw height is 75.6, h is 76 and w is 197. Positions are
	// computed from the unrounded height, so rounding does not add up over the rows: position 0
	// lies at y 351 and position 5 at 729.
	const float rawHeight = 0.07f * screenHeight;
	const float h = std::round(rawHeight);
	const float w = std::round(2.6f * rawHeight);
	const float y = std::round(screenHeight / 2.0f - 2.5f * rawHeight + rawHeight * m_fY);
	const float p = std::round(0.05f * rawHeight);
	const bool isOwn = m_entry.highlight;
	const bool isLeader = m_iIndex == 0;

	g->pushTransform();
	g->setBlendMode(Graphics::BLEND_MODE_PREMUL_ALPHA);

	// The flash covers the avatar square and the row, and its strength comes from m_fFlash alone,
	// not from the row's opacity.
	if (m_fFlash > 0.0f && !avoid_flashes.getBool()) {
		g->setColor(0xffffffff);
		g->setAlpha(m_fFlash);
		g->fillRect(0, saturatingCast<int>(y), saturatingCast<int>(h + w), saturatingCast<int>(h));
	}

	// The first match wins: dead before own, own before leader. A dead leader is thus red.
	const Color background = m_entry.dead ? 0xff660000 : isOwn ? 0xff777777 : isLeader ? 0xff1b6a8c : 0xff114459;
	g->setColor(background);
	g->setAlpha(0.3f * alpha);
	RovaSkinImage *buttonBackground = skin->menuButtonBackgroundAnim;
	if (rova_hud_scoreboard_use_menubuttonbackground.getBool() && buttonBackground != nullptr) {
		// With the skin's button image only the avatar square is filled here, as the image
		// supplies the rest; without it one rectangle spans both.
		g->fillRect(0, saturatingCast<int>(y), saturatingCast<int>(h), saturatingCast<int>(h));
		const float r = buttonBackground->getResolutionScale();
		const float baseWidth = buttonBackground->getSizeBase().x;
		buttonBackground->draw(g, Vector2(h + 0.625f * baseWidth / 2.0f - 0.625f * 0.99f * 470.0f * r, y + h / 2.0f), 0.625f);
	} else {
		g->fillRect(0, saturatingCast<int>(y), saturatingCast<int>(h + w), saturatingCast<int>(h));
	}
	m_avatar->on_screen = true;
	// Set on each draw, because y changes while the row slides.
	m_avatar->setPos(0.0f, y);
	m_avatar->setSize(h, h);
	m_avatar->setVisible(true);
	m_avatar->drawAvatar(g, 0.8f * alpha);

	// Rank number, centred in the avatar square.
	{
		const EngineString rank = EngineString::format("%i", m_iIndex + 1);
		// Scales the digits to half the row height. The text width shrinks by the same factor, so
		// x takes half of the scaled width off the middle of the square.
		const float scale = (h / 2.0f) / boldFont->getHeight();
		const float x = h / 2.0f - boldFont->getStringWidth(rank) * scale / 2.0f;
		const float baseline = y + h / 2.0f + 0.225f * h;
		const auto pass = [&](float offset, Color color, float a) {
			g->setColor(color);
			g->setAlpha(a);
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(x + offset, baseline + offset);
			g->drawString(boldFont, rank);
			g->popTransform();
		};
		pass(0.5f, 0xff000000, 0.3f * alpha);
		pass(0.0f, 0xffffffff, 0.7f * alpha);
	}

	const bool shadowed = rova_background_dim_ref.getFloat(0.9f) < 0.7f;
	const auto text = [&](const EngineString &s, float fontHeight, float x, float baseline, Color color, bool shadow, bool rightAligned) {
		const float scale = fontHeight / font->getHeight();
		if (rightAligned) x -= font->getStringWidth(s) * scale;
		const auto pass = [&](float offset, Color c) {
			g->setColor(c);
			g->setAlpha(alpha);
			g->pushTransform();
			g->scale(scale, scale);
			g->translate(x + offset, baseline + offset);
			g->drawString(font, s);
			g->popTransform();
		};
		if (shadow) pass(1.0f, 0x66000000);
		pass(0.0f, color);
	};

	const Color nameColor = m_entry.dead ? 0xffee0000 : isOwn ? 0xffffffff : isLeader ? 0xffeeeeee : 0xffaaaaaa;
	const Color comboColor = isOwn ? 0xff99fafe : isLeader ? 0xff84dbe0 : 0xff5d9ca1;

	// Cuts a long name off at the right end of the row.
	g->pushClipRect(Rect(h, y, w, h));
	text(m_entry.name, 0.315f * h, h + p, y + p + 0.315f * h, nameColor, shadowed, false);
	g->popClipRect();

	// The right-aligned combo ends 1.35 p before the row's end and grows to the left as digits are
	// added.
	text(EngineString::format("%ix", m_entry.combo), 0.26f * h, h + w - 1.35f * p, y + h - 2.0f * p, comboColor, shadowed, true);
	// Accuracy is a fraction, so 0.9833 prints as 98.33%. Other matches and solo play show the
	// score.
	if (inMatch && parlo.room.win_condition == WIN_BY_ACCURACY)
		text(EngineString::format("%.2f%%", m_entry.accuracy * 100.0f), 0.26f * h, h + 1.35f * p, y + h - 2.0f * p, comboColor, true, false);
	else
		text(EngineString::format("%llu", static_cast<unsigned long long>(m_entry.score)), 0.26f * h, h + 1.35f * p, y + h - 2.0f * p,
		     nameColor, shadowed, false);

	// Puts the usual alpha blending back for whatever is drawn next.
	g->setBlendMode(Graphics::BLEND_MODE_ALPHA);
	g->popTransform();
}
