// The skin: which file each element comes from, sharing of default files between skins, the
// derivation rules of the load, readiness, broken files, the random modes and the lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "ConVar.h"
#include "play/skin/RovaSkin.h"
#include "play/skin/RovaSkinCatalogue.h"
#include "play/skin/RovaSkinImage.h"
#include "audio/Sound.h"
#include "renderer/Image.h"
#include "resources/ResourceManager.h"
#include "support/LogCapture.h"
#include "support/ScopedConVar.h"
#include "support/SkinFixture.h"

namespace {

// Compares addresses only and never dereferences the resource, so a test may also ask about a
// pointer whose resource has already been deleted.
bool contains(const std::vector<Resource *> &list, const Resource *resource) {
	return std::find(list.begin(), list.end(), resource) != list.end();
}

// Looks for the folder text anywhere in each decoded path, not just at its start. An empty list
// gives false, so reading nothing at all also passes the callers' check.
bool anyDecodedOutside(const std::string &folder) {
	for (const std::string &path : DiskEnvironment::decodedFiles()) {
		if (path.find(folder) == std::string::npos) return true;
	}
	return false;
}

// Restores the random source the skin had before the test.
struct ScopedRandomSource {
	// The member initialiser copies the old source before the body overwrites it. Anything the new
	// source captures by reference has to outlive this object.
	explicit ScopedRandomSource(std::function<unsigned int()> source) : previous(RovaSkin::randomSource) {
		RovaSkin::randomSource = std::move(source);
	}
	// Runs on an early return from a failed ASSERT as well, so a fixed source cannot leak into the
	// next test.
	~ScopedRandomSource() { RovaSkin::randomSource = previous; }
	std::function<unsigned int()> previous;
};

}  // namespace

using RovaSkinTest = SkinFixture;

// The comparison is case-sensitive, and an empty string on either side never matches. Only the
// text after the last dot is dropped: "score-0.backup.png" equals "score-0.backup".
TEST(RovaSkinFileNames, FileNameMatchesAnElementUpToItsLastDot) {
	struct Case {
		const char *fileName;
		const char *name;
		bool equal;
	};
	const Case cases[] = {
	    {"hitcircle.png", "hitcircle", true},
	    {"hitcircle@2x.png", "hitcircle", false},
	    {"score-0.backup.png", "score-0.backup", true},
	    {"cursor", "cursor", true},
	    {"Cursor.png", "cursor", false},
	    {"", "cursor", false},
	    {"cursor.png", "", false},
	    {".png", "", false},
	};
	for (const Case &c : cases) EXPECT_EQ(filenameEqualsWithoutExtension(c.fileName, c.name), c.equal) << c.fileName << " / " << c.name;
}

// ---- image precedence ---------------------------------------------------------------------------

TEST_F(RovaSkinTest, ImageLookupPrefersSkinThenDefaultAndTwoXOnlyWithHd) {
	// Which of the four files exist ("d2" default 2x, "d1" default 1x, "s2" skin 2x, "s1" skin 1x),
	// which one the member holds, and what elementFilePaths records.
	struct Case {
		bool hd;
		const char *files;
		const char *used;
		const char *recorded;
	};
	// All 16 file combinations, once with HD and once without. The skin's folder is settled before
	// resolution: with HD on, "d2 s1" uses s1, the skin's small file, over the default's large
	// one. What is recorded can differ from what is used: with HD off, "d1 s2" shows d1, because
	// the skin has no 1x file, yet records s2.
	const Case cases[] = {
	    {true, "", "", ""},
	    {true, "d1", "d1", "d1"},
	    {true, "d2", "d2", "d2"},
	    {true, "d2 d1", "d2", "d2 d1"},
	    {true, "s1", "s1", "s1"},
	    {true, "d1 s1", "s1", "s1"},
	    {true, "d2 s1", "s1", "s1"},
	    {true, "d2 d1 s1", "s1", "s1"},
	    {true, "s2", "s2", "s2"},
	    {true, "d1 s2", "s2", "s2"},
	    {true, "d2 s2", "s2", "s2"},
	    {true, "d2 d1 s2", "s2", "s2"},
	    {true, "s2 s1", "s2", "s2 s1"},
	    {true, "d1 s2 s1", "s2", "s2 s1"},
	    {true, "d2 s2 s1", "s2", "s2 s1"},
	    {true, "d2 d1 s2 s1", "s2", "s2 s1"},
	    {false, "", "", ""},
	    {false, "d2", "", "d2"},
	    {false, "d1", "d1", "d1"},
	    {false, "d2 d1", "d1", "d2 d1"},
	    {false, "s2", "", "s2"},
	    {false, "d1 s2", "d1", "s2"},
	    {false, "d2 s2", "", "s2"},
	    {false, "d2 d1 s2", "d1", "s2"},
	    {false, "s1", "s1", "s1"},
	    {false, "d1 s1", "s1", "s1"},
	    {false, "d2 s1", "s1", "s1"},
	    {false, "d2 d1 s1", "s1", "s1"},
	    {false, "s2 s1", "s1", "s2 s1"},
	    {false, "d1 s2 s1", "s1", "s2 s1"},
	    {false, "d2 s2 s1", "s1", "s2 s1"},
	    {false, "d2 d1 s2 s1", "s1", "s2 s1"},
	};

	// One skin serves all cases, so its list of recorded paths grows from case to case.
	std::unique_ptr<RovaSkin> skin = load("user");
	int index = 0;
	for (const Case &c : cases) {
		// A fresh element name per case keeps the files of earlier cases out of the lookup. It
		// also keeps the shared "_DEFAULT" resource of an earlier case from being returned under
		// the same name.
		const std::string element = "element" + std::to_string(index++);
		const std::string resourceName = "ROVA_SKIN_" + element;
		const std::map<std::string, std::string> paths = {
		    {"d2", ".//materials/default/" + element + "@2x.png"},
		    {"d1", ".//materials/default/" + element + ".png"},
		    {"s2", "./Skins/user/" + element + "@2x.png"},
		    {"s1", "./Skins/user/" + element + ".png"},
		};
		const std::string files = c.files;
		for (const auto &[label, path] : paths) {
			if (files.find(label) != std::string::npos) {
				ASSERT_TRUE(SkinFiles::writePng(path));
			}
		}
		// Labels are two characters plus a space, hence the step of 3: "s2 s1" reads "s2" at 0 and
		// "s1" at 3. Empty text yields an empty list.
		auto expand = [&paths](const std::string &labels) {
			std::vector<std::string> result;
			for (size_t at = 0; at < labels.size(); at += 3) result.push_back(paths.at(labels.substr(at, 2)));
			return result;
		};

		ScopedConVar hd("rova_skin_hd", c.hd ? 1.0f : 0.0f);
		// Remembered so that only the paths added by this one lookup are compared further down.
		const size_t recordedBefore = skin->getElementFilePaths().size();
		// Starts at the placeholder, because a lookup that finds no usable file must leave the
		// member pointing to it.
		Image *member = RovaSkin::missingTexture;
		skin->checkLoadImage(&member, element, resourceName);
		finishLoading();

		SCOPED_TRACE(std::string("hd ") + (c.hd ? "on" : "off") + ", files \"" + c.files + "\"");
		const std::string used = c.used;
		if (used.empty()) {
			EXPECT_EQ(member, RovaSkin::missingTexture);
		} else {
			ASSERT_NE(member, RovaSkin::missingTexture);
			EXPECT_EQ(member->getFilePath(), paths.at(used));
			// Skin files belong to the skin; default files are shared by name.
			EXPECT_EQ(contains(skin->getResources(), member), used[0] == 's');
			if (used[0] == 'd') {
				EXPECT_EQ(engine->getResourceManager()->getImage((resourceName + "_DEFAULT").c_str()), member);
			}
		}
		const std::vector<std::string> recorded(skin->getElementFilePaths().begin() + static_cast<long>(recordedBefore),
		                                        skin->getElementFilePaths().end());
		// Compares the whole added tail, so a surplus path or a different order fails too, not
		// only a missing one.
		EXPECT_EQ(recorded, expand(c.recorded));
	}
}

// Default images are looked up by resource name, so a second skin gets the same pointers as the
// first. The 2x flag still has to be set for an image that was reused instead of loaded.
TEST_F(RovaSkinTest, SecondSkinSharesTheDefaultImagesAndReadsNoDefaultImageAgain) {
	for (const char *file : {"hitcircle.png", "cursor.png", "approachcircle@2x.png", "button-left.png"}) ASSERT_TRUE(SkinFiles::writePng(defaultFile(file)));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("own", "hitcircle.png")));

	std::unique_ptr<RovaSkin> first = load("first");
	host.current = first.get();
	ASSERT_TRUE(first->isReady());
	EXPECT_NE(first->hitCircle, RovaSkin::missingTexture);
	EXPECT_TRUE(first->isApproachCircle2x);
	// The skin has no button-left of its own, so the separate default member and the ordinary one
	// must end up on the same shared image.
	EXPECT_EQ(first->buttonLeftDefault, first->buttonLeft);

	// Forgets the decodes made for the first skin. What is listed afterwards was caused by the
	// second one, and the list must stay empty.
	DiskEnvironment::clearDecodedFiles();
	std::unique_ptr<RovaSkin> second = load("second", &host);
	finishLoading();
	EXPECT_TRUE(second->isReady());
	EXPECT_EQ(second->hitCircle, first->hitCircle);
	EXPECT_EQ(second->cursor, first->cursor);
	EXPECT_EQ(second->approachCircle, first->approachCircle);
	EXPECT_TRUE(second->isApproachCircle2x);
	EXPECT_TRUE(DiskEnvironment::decodedFiles().empty());

	// A skin's own file dies with it; the shared default stays for the next skin.
	std::unique_ptr<RovaSkin> own = load("own", &host);
	finishLoading();
	// Kept for an address comparison after the skin is gone; it must not be dereferenced once the
	// skin has been reset.
	Image *ownCircle = own->hitCircle;
	ASSERT_TRUE(contains(own->getResources(), ownCircle));
	own.reset();
	finishLoading();
	const std::vector<Resource *> &alive = engine->getResourceManager()->getResources();
	EXPECT_FALSE(contains(alive, ownCircle));
	EXPECT_TRUE(contains(alive, first->hitCircle));
	// The first skin was the one that caused the default images to load. Its end must not take
	// them away from the second skin, which still points to them.
	first.reset();
	EXPECT_TRUE(contains(engine->getResourceManager()->getResources(), second->hitCircle));
}

TEST_F(RovaSkinTest, FilesResolveInAnyLetterCaseAndTwoXIsTestedOnTheCandidate) {
	ASSERT_TRUE(SkinFiles::writePng(skinFile("cased", "HitCircle.PNG")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("cased", "CURSOR@2X.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("cased", "Hit300-0.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("cased", "hit300-1.PNG")));

	std::unique_ptr<RovaSkin> skin = load("cased");
	ASSERT_NE(skin->hitCircle, RovaSkin::missingTexture);
	EXPECT_EQ(skin->hitCircle->getFilePath(), "./Skins/cased/HitCircle.PNG");
	ASSERT_NE(skin->cursor, RovaSkin::missingTexture);
	EXPECT_TRUE(skin->isCursor2x);
	EXPECT_FALSE(skin->isHitCircle2x);
	// The two frames differ in the case of both stem and extension, and must still be counted as
	// one animation.
	EXPECT_EQ(skin->hit300->getNumFrames(), 2);
	EXPECT_FALSE(skin->hit300->isMissingTexture());
}

TEST_F(RovaSkinTest, ANameThatIsNoSingleFolderReadsNothingOutsideTheDefaultSkin) {
	// The default image is the only one that may be read. The others lie where plain joining of
	// the folder and the file name would lead: "./Skins/../" plus "hitcircle.png", for example, is
	// the file in the working directory.
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("hitcircle.png")));
	for (const char *file : {"hitcircle.png", "Skins/hitcircle.png", "escape/hitcircle.png", "Skins/a/hitcircle.png", "Skins/a/b/hitcircle.png"})
		ASSERT_TRUE(SkinFiles::writePng(file));

	struct Case {
		EngineString name;
		std::string folder;
	};
	// Name and folder are given separately because they can disagree. In the last case the name is
	// just "a", while the folder holds 12 characters including a NUL; the explicit length is
	// needed, as a plain literal would end at that NUL.
	const Case cases[] = {
	    {EngineString(""), "./Skins//"},
	    {EngineString("."), "./Skins/./"},
	    {EngineString(".."), "./Skins/../"},
	    {EngineString("../escape"), "./Skins/../escape/"},
	    {EngineString("a/b"), "./Skins/a/b/"},
	    {EngineString("a\\b"), "./Skins/a\\b/"},
	    {EngineString("a"), std::string("./Skins/a\0b/", 12)},  // a text cut short at the NUL
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.folder);
		// Cleared for each case so that a stray read is blamed on the name that caused it.
		DiskEnvironment::clearDecodedFiles();
		auto log = std::make_unique<LogCapture>();
		// Built directly, not through the fixture's load, so that the test controls the name and
		// the folder independently.
		RovaSkin skin(nullptr, c.name, c.folder, false);
		// The text is copied out before the capture is released; the checks below then run without
		// it.
		const std::string text = log->text();
		log.reset();
		EXPECT_EQ(skin.hitCircle, engine->getResourceManager()->getImage("ROVA_SKIN_HITCIRCLE_DEFAULT"));
		EXPECT_TRUE(skin.getResources().empty());
		EXPECT_FALSE(anyDecodedOutside("materials/default/"));
		EXPECT_NE(text.find("is no skin folder name"), std::string::npos);
	}
}

// ---- derivation rules ---------------------------------------------------------------------------

TEST_F(RovaSkinTest, CursorMiddleComesFromTheDefaultSkinOnlyWithTheDefaultCursor) {
	for (const char *file : {"cursor.png", "cursormiddle.png"}) ASSERT_TRUE(SkinFiles::writePng(defaultFile(file)));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("owncursor", "cursor.png")));

	std::unique_ptr<RovaSkin> own = load("owncursor");
	EXPECT_NE(own->cursor, own->cursorDefault);
	EXPECT_EQ(own->cursorMiddle, RovaSkin::missingTexture);

	std::unique_ptr<RovaSkin> plain = load("plain");
	EXPECT_EQ(plain->cursor, plain->cursorDefault);
	EXPECT_EQ(plain->cursorMiddle, engine->getResourceManager()->getImage("ROVA_SKIN_CURSORMIDDLE_DEFAULT"));
}

// Fallback works per digit, not per font: 0 comes from the skin, 1 from the default skin, and 2 is
// missing because neither has it. Combo digits have no files of their own and read the score
// files.
TEST_F(RovaSkinTest, NumberFontsUseTheFixedPrefixesAndComboDigitsComeFromScoreFiles) {
	for (const char *file : {"default-1.png", "score-1.png", "score-x.png"}) ASSERT_TRUE(SkinFiles::writePng(defaultFile(file)));
	for (const char *file : {"default-0.png", "score-0.png"}) ASSERT_TRUE(SkinFiles::writePng(skinFile("digits", file)));

	std::unique_ptr<RovaSkin> skin = load("digits");
	EXPECT_EQ(skin->default0->getFilePath(), "./Skins/digits/default-0.png");
	EXPECT_EQ(skin->default1->getFilePath(), ".//materials/default/default-1.png");
	EXPECT_EQ(skin->default2, RovaSkin::missingTexture);
	EXPECT_EQ(skin->score0->getFilePath(), "./Skins/digits/score-0.png");
	EXPECT_EQ(skin->combo0->getFilePath(), "./Skins/digits/score-0.png");
	EXPECT_NE(skin->combo0, skin->score0);  // two lookups, two resources
	EXPECT_EQ(skin->combo1->getFilePath(), ".//materials/default/score-1.png");
	EXPECT_EQ(skin->comboX->getFilePath(), ".//materials/default/score-x.png");
	EXPECT_EQ(skin->scorePercent, RovaSkin::missingTexture);
}

// For a user skin these elements stay missing even though the default files exist. The ordinary
// hit circle in the same folder is found, which shows that fallback in general still works and
// that only the slider circles are excluded.
TEST_F(RovaSkinTest, SliderCirclesComeFromTheDefaultSkinOnlyForTheDefaultSkin) {
	for (const char *file : {"sliderstartcircle.png", "sliderendcircleoverlay-0.png", "hitcircle.png"})
		ASSERT_TRUE(SkinFiles::writePng(defaultFile(file)));

	std::unique_ptr<RovaSkin> user = load("user");
	EXPECT_EQ(user->sliderStartCircle, RovaSkin::missingTexture);
	EXPECT_TRUE(user->sliderEndCircleOverlayAnim->isMissingTexture());
	EXPECT_NE(user->hitCircle, RovaSkin::missingTexture);

	std::unique_ptr<RovaSkin> standard = load("default");
	EXPECT_EQ(standard->sliderStartCircle, engine->getResourceManager()->getImage("ROVA_SKIN_SLIDERSTARTCIRCLE_DEFAULT"));
	EXPECT_FALSE(standard->sliderEndCircleOverlayAnim->isMissingTexture());
	EXPECT_TRUE(standard->sliderEndCircleOverlayAnim->isFromDefaultSkin());
	EXPECT_FLOAT_EQ(standard->sliderEndCircleOverlayAnim->getFrameDuration(), 0.5f);
}

// The jpg is a last resort. For pause-overlay no png exists, so the jpg is used; for
// fail-background the default skin's png wins, even over a jpg in the skin's own folder.
TEST_F(RovaSkinTest, PauseOverlayJpgOfTheSkinServesOnlyWhenNoPngIsFound) {
	ASSERT_TRUE(SkinFiles::writePng(skinFile("jpg", "pause-overlay.jpg")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("jpg", "fail-background.jpg")));
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("fail-background.png")));

	std::unique_ptr<RovaSkin> skin = load("jpg");
	EXPECT_EQ(skin->pauseOverlay->getFilePath(), "./Skins/jpg/pause-overlay.jpg");
	EXPECT_EQ(skin->failBackground->getFilePath(), ".//materials/default/fail-background.png");
}

// The 2x mark is looked for in the whole path, so the folder name alone sets the flag for these
// files without "@2x" in their own names. An image taken from the default folder, or a missing
// one, is not affected.
TEST_F(RovaSkinTest, AFolderNamedWithTwoXFlagsEveryImageFromIt) {
	for (const char *file : {"hitcircle.png", "star.png"}) ASSERT_TRUE(SkinFiles::writePng(skinFile("Big@2xSkin", file)));
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("cursor.png")));

	std::unique_ptr<RovaSkin> skin = load("Big@2xSkin");
	EXPECT_TRUE(skin->isHitCircle2x);
	EXPECT_TRUE(skin->isStar2x);
	EXPECT_FALSE(skin->isCursor2x);     // from the default skin
	EXPECT_FALSE(skin->isRankingA2x);  // missing
}

TEST_F(RovaSkinTest, TheDefaultSkinLacksOnlyTheParticlesWhenEveryElementFileExists) {
	const std::vector<RovaSkinElement> &catalogue = rovaSkinCatalogue();
	// These totals, and the ones for sounds, samples and images below, are fixed on purpose:
	// adding or removing a catalogue entry means changing them here as well.
	ASSERT_EQ(catalogue.size(), 199u);
	ASSERT_EQ(rovaSkin2xFlags().size(), 34u);

	// Creates one file per catalogue entry, so an element that is still missing after the load is
	// missing by rule and not for lack of a file.
	for (const RovaSkinElement &element : catalogue) {
		const std::string file = defaultFile(SkinFiles::elementStem(element) + SkinFiles::elementExtension(element));
		ASSERT_TRUE(element.kind == RovaSkinElement::KIND::SOUND ? SkinFiles::writeWav(file) : SkinFiles::writePng(file));
	}
	ASSERT_TRUE(SkinFiles::writeText(defaultFile("skin.ini"), "[General]\nVersion: latest\n"));

	auto log = std::make_unique<LogCapture>();
	std::unique_ptr<RovaSkin> skin = load("default");
	const std::string text = log->text();
	log.reset();
	ASSERT_TRUE(skin->isReady());
	// These three are not taken from the default skin, so they stay missing although their files
	// were just written there.
	const std::set<std::string> skinOnly = {"particle50", "particle100", "particle300"};
	for (const RovaSkinElement &element : catalogue) {
		SCOPED_TRACE(element.name);
		const bool expectFound = !skinOnly.count(element.name);
		switch (element.kind) {
			case RovaSkinElement::KIND::IMAGE:
				// The catalogue stores pointers to members. The raw pointer from get() is needed
				// because unique_ptr has no ->* operator.
				EXPECT_EQ(skin.get()->*element.image != RovaSkin::missingTexture, expectFound);
				break;
			case RovaSkinElement::KIND::ANIMATED:
				// Stops the test on null, since the next line dereferences the same pointer.
				ASSERT_NE(skin.get()->*element.animated, nullptr);
				EXPECT_FALSE((skin.get()->*element.animated)->isMissingTexture());
				break;
			case RovaSkinElement::KIND::SOUND:
				EXPECT_NE(skin.get()->*element.sound, nullptr);
				break;
		}
	}
	EXPECT_EQ(skin->getSounds().size(), 33u);
	EXPECT_EQ(skin->getSoundSamples().size(), 29u);
	EXPECT_EQ(skin->getImages().size(), 69u);
	// Everything came from the default folder and is shared by name, so nothing belongs to this
	// skin itself.
	EXPECT_TRUE(skin->getResources().empty());
	EXPECT_NE(skin->cursorDefault, RovaSkin::missingTexture);
	// The skin.ini above sets only a version, so these are the colours a skin has when none are
	// given.
	EXPECT_EQ(skin->comboColors, (std::vector<Color>{0xffffc000, 0xff00ca00, 0xff127cff, 0xfff21839}));
	EXPECT_EQ(text.find("NULL sound"), std::string::npos);
	EXPECT_EQ(text.find("counts as missing"), std::string::npos);
	// The skin chosen as "default" has no skin.ini of its own: the default skin's is read.
	EXPECT_EQ(skin->getSkinIniFilePath(), ".//materials/default/skin.ini");
	// "latest" is turned into 2.5 and logged with six decimals.
	EXPECT_NE(text.find("RovaSkin: Version 2.500000\n"), std::string::npos);
}

// ---- sounds -------------------------------------------------------------------------------------

TEST_F(RovaSkinTest, SoundsPreferWavThenMp3ThenOggAndTheSkinOverTheDefault) {
	ASSERT_TRUE(SkinFiles::writeWav(skinFile("sounds", "normal-hitnormal.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(skinFile("sounds", "normal-hitnormal.ogg")));
	ASSERT_TRUE(SkinFiles::writeWav(defaultFile("menuhit.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(skinFile("sounds", "menuhit.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(defaultFile("applause.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(skinFile("sounds", "applause.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(defaultFile("combobreak.wav")));
	ASSERT_TRUE(SkinFiles::writeWav(skinFile("sounds", "combobreak.wav")));

	{
		// Capturing starts before the load because the warnings are written while the skin is
		// loading.
		auto log = std::make_unique<LogCapture>();
		std::unique_ptr<RovaSkin> skin = load("sounds");
		const std::string text = log->text();
		log.reset();
		ASSERT_NE(skin->normalHitNormal, nullptr);
		EXPECT_EQ(skin->normalHitNormal->getFilePath(), "./Skins/sounds/normal-hitnormal.wav");
		EXPECT_EQ(skin->menuHit->getFilePath(), "./Skins/sounds/menuhit.wav");
		EXPECT_TRUE(contains(skin->getResources(), skin->menuHit));
		EXPECT_EQ(skin->normalHitWhistle, nullptr);
		// Every missing sound is named once.
		const std::string warning = "RovaSkin Warning: NULL sound normal-hitwhistle!\n";
		// Must stop on failure: with no match, the position plus one below would wrap to 0, and
		// the check for a second warning would pass without meaning anything.
		ASSERT_NE(text.find(warning), std::string::npos);
		EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos);
		EXPECT_EQ(text.find("NULL sound menuhit!"), std::string::npos);
		// The hit normal keeps its fixed volume factor.
		const auto &samples = skin->getSoundSamples();
		// front() on an empty vector is undefined, so the test ends here if no samples were
		// registered.
		ASSERT_FALSE(samples.empty());
		EXPECT_EQ(samples.front().sound, skin->normalHitNormal);
		EXPECT_FLOAT_EQ(samples.front().baseVolume, 0.8f);
	}

	// Without the skin's hitsounds, samples come from the default skin; other sounds do not.
	ScopedConVar skinHitsounds("rova_skin_use_skin_hitsounds", 0.0f);
	std::unique_ptr<RovaSkin> skin = load("sounds");
	EXPECT_EQ(skin->comboBreak->getFilePath(), ".//materials/default/combobreak.wav");
	EXPECT_EQ(skin->applause->getFilePath(), "./Skins/sounds/applause.wav");
}

// ---- readiness, broken files --------------------------------------------------------------------

TEST_F(RovaSkinTest, LaterSkinsLoadInTheBackgroundAndAreNotReadyWhileTheLastAnimatedElementLoads) {
	std::unique_ptr<RovaSkin> first = load("first");
	host.current = first.get();
	ASSERT_TRUE(SkinFiles::writePng(skinFile("late", "ranking-perfect.png")));

	// Keeps this one file from finishing, so the moment when everything else is loaded lasts long
	// enough to be checked. A readiness test that leaves out the last animated element would
	// report true here.
	DiskEnvironment::holdDecoding("ranking-perfect");
	std::unique_ptr<RovaSkin> late = load("late", &host);
	ResourceManager *resources = engine->getResourceManager();
	EXPECT_TRUE(resources->isLoading());  // the constructor did not wait
	// Gives the other resources time to complete; after that only the held file can keep the skin
	// from being ready.
	for (int i = 0; i < 50; i++) resources->update();
	EXPECT_FALSE(late->isReady());
	late->update();
	EXPECT_FALSE(late->isReady());
	// The volumes are applied to loaded sounds, so update() must hold this step back until the
	// skin is ready.
	EXPECT_EQ(host.effectVolumeUpdates, 0);

	DiskEnvironment::releaseDecoding();
	finishLoading();
	EXPECT_TRUE(late->isReady());
	EXPECT_FALSE(late->rankingPerfect->isMissingTexture());
	late->update();
	// The second call shows that the volume update happens once on becoming ready, not on every
	// frame.
	late->update();
	EXPECT_EQ(host.effectVolumeUpdates, 1);
}

// Covers an image that is too wide (9000 x 10), cut-off single files, and an animation with one
// good and one cut-off frame. Both loading modes must give the same result.
TEST_F(RovaSkinTest, BrokenOrOversizedImagesCountAsMissingBeforeTheSkinIsDrawn) {
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("hitcircle.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("broken", "hitcircle.png"), 9000, 10));
	ASSERT_TRUE(SkinFiles::writeTruncatedPng(skinFile("broken", "cursor.png")));
	ASSERT_TRUE(SkinFiles::writeTruncatedPng(skinFile("broken", "hit300.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("broken", "hit100-0.png")));
	ASSERT_TRUE(SkinFiles::writeTruncatedPng(skinFile("broken", "hit100-1.png")));

	for (bool async : {true, false}) {
		SCOPED_TRACE(async ? "async" : "sync");
		ScopedConVar loadAsync("rova_skin_async", async ? 1.0f : 0.0f);
		auto log = std::make_unique<LogCapture>();
		std::unique_ptr<RovaSkin> skin = load("broken");
		// In async mode broken files are only noticed once loading ends, so this has to come
		// before the log is read and the members are checked.
		finishLoading();
		const std::string text = log->text();
		log.reset();
		ASSERT_TRUE(skin->isReady());
		// A valid default hitcircle.png exists, but the skin's own broken file was already chosen.
		// The result is the placeholder, not a second fallback.
		EXPECT_EQ(skin->hitCircle, RovaSkin::missingTexture);
		EXPECT_EQ(skin->cursor, RovaSkin::missingTexture);
		EXPECT_EQ(skin->cursorDefault, RovaSkin::missingTexture);
		EXPECT_TRUE(skin->hit300->isMissingTexture());
		// An animation without a usable frame still reports one frame, while being marked as
		// missing.
		EXPECT_EQ(skin->hit300->getNumFrames(), 1);
		// The good frame 0 stays and the cut-off frame 1 is dropped, leaving a one-frame animation
		// that is not missing.
		EXPECT_EQ(skin->hit100->getNumFrames(), 1);
		EXPECT_FALSE(skin->hit100->isMissingTexture());
		EXPECT_NE(text.find("Skins/broken/hitcircle.png"), std::string::npos);
		EXPECT_NE(text.find("Skins/broken/hit300.png"), std::string::npos);
	}
}

// ---- random modes -------------------------------------------------------------------------------

TEST_F(RovaSkinTest, RandomSkinTakesTheDrawnFolderAndItsName) {
	for (const char *skin : {"Alpha", "Beta", "Gamma"}) ASSERT_TRUE(SkinFiles::writePng(skinFile(skin, "hitcircle.png")));

	ScopedRandomSource source([] { return 4u; });  // 4 mod 3: the second folder
	ScopedConVar random("rova_skin_random", 1.0f);
	std::unique_ptr<RovaSkin> skin = load("default");
	EXPECT_EQ(skin->getName(), "Beta");
	EXPECT_EQ(skin->getFilePath(), "./Skins/Beta/");
	// The flag follows the requested name "default", although name and folder now belong to the
	// drawn skin.
	EXPECT_TRUE(skin->isDefault());
	EXPECT_EQ(skin->hitCircle->getFilePath(), "./Skins/Beta/hitcircle.png");
	// The alphabetical order matters: a drawn number picks by position, so index 1 is Beta only in
	// a sorted list.
	EXPECT_EQ(skin->getRandomFolderPaths(), (std::vector<std::string>{"./Skins/Alpha/", "./Skins/Beta/", "./Skins/Gamma/"}));
}

TEST_F(RovaSkinTest, RandomElementsDrawAFolderPerGroupBeforeSkinIniAndPerSound) {
	for (const char *skin : {"Alpha", "Beta", "Gamma"}) {
		for (const char *file : {"loading-spinner.png", "cursor.png", "hitcircle.png"}) ASSERT_TRUE(SkinFiles::writePng(skinFile(skin, file)));
		ASSERT_TRUE(SkinFiles::writeWav(skinFile(skin, "normal-hitnormal.wav")));
		ASSERT_TRUE(SkinFiles::writeWav(skinFile(skin, "normal-hitwhistle.wav")));
		// The last digit comes from the folder's first letter: Alpha ('A' is 65) gets 2.5, Beta
		// 2.6 and Gamma 2.1. The version read thus reveals which skin.ini was used.
		ASSERT_TRUE(SkinFiles::writeText(skinFile(skin, "skin.ini"), std::string("[General]\nVersion: 2.") + std::to_string(skin[0] % 10)));
	}

	// Declared before the source that captures it by reference, so it is destroyed after the
	// source has been put back.
	unsigned int draws = 0;
	// Counting up makes each draw traceable modulo 3: draw 1 is Beta, draw 2 Gamma, and draw 3
	// Alpha again. An extra draw or a changed order of groups in the load shifts the results
	// below.
	ScopedRandomSource source([&draws] { return draws++; });
	ScopedConVar random("rova_skin_random_elements", 1.0f);
	std::unique_ptr<RovaSkin> skin = load("mixed");
	// Draws: 0 the first group, 1 the cursor group, 2 skin.ini, 3 the hit circle group ...
	EXPECT_EQ(skin->getName(), "mixed");
	EXPECT_EQ(skin->loadingSpinner->getFilePath(), "./Skins/Alpha/loading-spinner.png");
	EXPECT_EQ(skin->cursor->getFilePath(), "./Skins/Beta/cursor.png");
	EXPECT_EQ(skin->getSkinIniFilePath(), "./Skins/Gamma/skin.ini");
	EXPECT_FLOAT_EQ(skin->version, 2.1f);  // 'G' is 71
	EXPECT_EQ(skin->hitCircle->getFilePath(), "./Skins/Alpha/hitcircle.png");
	// ... and every sound draws on its own.
	const std::string hitNormal = skin->normalHitNormal->getFilePath();
	const std::string hitWhistle = skin->normalHitWhistle->getFilePath();
	// Twelve characters are "./Skins/" plus four letters of the folder, enough to tell the three
	// apart. Every folder has both files, so the paths differ only because the draws did.
	EXPECT_NE(hitNormal.substr(0, 12), hitWhistle.substr(0, 12));
}

TEST_F(RovaSkinTest, RandomModesWithoutInstalledSkinsLoadTheRequestedSkin) {
	// Leaves the random modes with an empty folder list. There is nothing to draw from, and a
	// remainder by a list size of 0 would be undefined.
	std::filesystem::remove_all("Skins");
	ASSERT_TRUE(SkinFiles::writePng(defaultFile("hitcircle.png")));
	ScopedConVar random("rova_skin_random", 1.0f);
	ScopedConVar randomElements("rova_skin_random_elements", 1.0f);
	std::unique_ptr<RovaSkin> skin = load("wanted");
	EXPECT_EQ(skin->getName(), "wanted");
	EXPECT_EQ(skin->getFilePath(), "./Skins/wanted/");
	EXPECT_TRUE(skin->getRandomFolderPaths().empty());
	// The requested folder does not exist either, so the image comes from the default skin.
	EXPECT_NE(skin->hitCircle, RovaSkin::missingTexture);
}

// ---- lifecycle ----------------------------------------------------------------------------------

TEST_F(RovaSkinTest, SampleVolumeCallbackReachesTheCurrentSkinAndNeverADeletedOne) {
	ScopedConVar ignore("rova_ignore_beatmap_sample_volume", 0.0f);
	auto old = load("old");
	host.current = old.get();
	auto current = load("current", &host);
	current->setSampleVolume(0.5f);
	old->setSampleVolume(0.25f);
	// Volumes are kept per skin, as a percentage: 0.5 gives 50, and the 0.25 set on the older skin
	// does not show here.
	EXPECT_EQ(current->getSampleVolume(), 50);

	// The application swaps skins: the older one is gone, the newer one current.
	host.current = current.get();
	old.reset();
	// Changing the value fires the callback. With the beatmap volume ignored, the current skin
	// goes from 50 to 100, and the deleted one must not be touched.
	convar->getConVarByName("rova_ignore_beatmap_sample_volume")->setValue(1.0f);
	EXPECT_EQ(current->getSampleVolume(), 100);

	// A current skin that is already deleted is not reached.
	RovaSkin *gone = load("gone", &host).get();
	host.current = gone;
	convar->getConVarByName("rova_ignore_beatmap_sample_volume")->setValue(0.0f);
	host.current = current.get();
	// Still 100: the change back to 0 was made while the host named the deleted skin, so it
	// reached no living one.
	EXPECT_EQ(current->getSampleVolume(), 100);
}

TEST_F(RovaSkinTest, AnimationsRunOnEngineTimeInMenusAndStandStillWhilePaused) {
	ASSERT_TRUE(SkinFiles::writePng(skinFile("anim", "menu-back-0.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("anim", "menu-back-1.png")));
	ASSERT_TRUE(SkinFiles::writePng(skinFile("anim", "menu-back-2.png")));
	// The host is passed in because the animation chooses its clock from the host's play state,
	// which the test changes below.
	std::unique_ptr<RovaSkin> skin = load("anim", &host);
	finishLoading();
	EXPECT_FLOAT_EQ(skin->animationSpeedMultiplier, 1.0f);

	// Engine time has to move before update() reads it. The unclamped number is returned so that
	// counts beyond the three frames stay visible.
	auto frameAfterUpdate = [&] {
		engine.frame(1.0);
		skin->update();
		return skin->menuBack->getFrameNumberUnclamped();
	};
	const unsigned int start = frameAfterUpdate();
	// One second is longer than a frame of 1/3 s, yet a single update advances by one frame only.
	EXPECT_EQ(frameAfterUpdate(), start + 1);

	host.inPlayMode = true;
	host.selectedBeatmap = true;
	host.beatmapPlaying = false;
	// Engine time moves on another second, but with a paused beatmap the frame must not change.
	EXPECT_EQ(frameAfterUpdate(), start + 1);
	{
		ScopedConVar force("rova_skin_animation_force", 1.0f);
		host.musicPos = 2500;  // music time: 3 frames of 1/3 s
		// Music time gives the frame directly: 2500 ms / 333.3 ms is 7.5, rounded down to 7.
		// Forcing applies this even while the beatmap is paused.
		EXPECT_EQ(frameAfterUpdate(), 7u);
	}
	host.beatmapPlaying = true;
	host.musicPos = 700;
	// While the beatmap plays, music time is used without forcing: 700 ms / 333.3 ms is 2.1, so
	// frame 2. The number may go down from 7, because it is computed anew and not counted up.
	EXPECT_EQ(frameAfterUpdate(), 2u);
	EXPECT_EQ(skin->menuBack->getFrameNumber(), 2u);
}
