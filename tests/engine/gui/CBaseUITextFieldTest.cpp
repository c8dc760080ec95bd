// The read-only wrapped text field: the text object's measured size in the scroll view, where the
// words land when drawn, line-break words, and appending without a re-wrap.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/CBaseUIContainer.h"
#include "gui/CBaseUITextField.h"
#include "resources/KlFont.h"
#include "resources/ResourceManager.h"
#include "support/HeadlessEngine.h"
#include "support/RecordingGraphics.h"

namespace {

using Log = std::vector<std::string>;

// Fields at (10, 20) with the engine's default font, updated once: the content then sits at the
// view's position plus the rest offset (1, 1), the text object 2 by 1 pixels into it, so its
// words start at (13, 22) and the first baseline is one font height below.
class TextFieldTest : public ::testing::Test {
public:
	TextFieldTest() {
		ResourceManager *rm = headless->getResourceManager();
		if (rm->getFont("FONT_DEFAULT") == nullptr) rm->loadFont("DejaVuSans-Bold.ttf", "FONT_DEFAULT", 15, true, 96);
		font = rm->getFont("FONT_DEFAULT");
		fontHeight = font->getHeight();
		space = font->getStringWidth(" ");
	}

	std::unique_ptr<CBaseUITextField> field(const char *text, float width = 200, float height = 100) {
		auto f = std::make_unique<CBaseUITextField>(10, 20, width, height, "field", text);
		bool propagateClicks = true;
		f->update(&propagateClicks);
		return f;
	}
	float width(const char *word) const { return font->getStringWidth(word); }

	// The drawn words as "text <word> at x y", the way the recording renderer writes them.
	static std::string at(const char *word, float x, float y) {
		char line[160];
		std::snprintf(line, sizeof(line), "text %s at %g %g", word, x, y);
		return line;
	}
	Log drawn(CBaseUITextField &f) {
		g.clear();
		f.draw(&g);
		return g.named("text");
	}

	HeadlessEngine headless;
	RecordingGraphics g;
	KlFont *font = nullptr;
	float fontHeight = 0;
	float space = 0;
};

}  // namespace

// A short text still gives a text object one pixel larger than the view in each direction, so
// the content is always a few pixels larger than the view.
TEST_F(TextFieldTest, AShortTextFillsTheViewPlusOnePixel) {
	auto f = field("short text");
	CBaseUITextField::TextObject *text = f->getTextObject();
	EXPECT_EQ(text->getRelPos(), Vector2(2, 1));
	EXPECT_EQ(text->getSize(), Vector2(201, 101));
	EXPECT_EQ(text->getWrapWidth(), 200.0f);
	EXPECT_EQ(text->getParentHeight(), 100.0f);
	EXPECT_EQ(f->getScrollSize(), Vector2(203, 102));
	EXPECT_EQ(f->getContainer()->getElements().size(), 1u);
	EXPECT_EQ(text->getPos(), Vector2(13, 22));
}

// One word wider than the field: the text object is that word's width and the view scrolls
// sideways.
TEST_F(TextFieldTest, AWordWiderThanTheFieldSetsTheWidthAndScrollsHorizontally) {
	const char *word = "Supercalifragilisticexpialidocious";
	auto f = field(word, 60, 100);
	EXPECT_EQ(f->getTextObject()->getSize().x, static_cast<float>(static_cast<int>(width(word))));
	EXPECT_GT(f->getScrollSize().x, f->getSize().x);
	EXPECT_EQ(f->getTextObject()->getSize().y, 101.0f);
}

// Words flow left to right one space apart and wrap before a word that would pass the width;
// lines are a font height plus 4 apart.
TEST_F(TextFieldTest, WordsWrapAtSpacesToTheWidthOfTheField) {
	// Room for "alpha beta" but not for "gamma" after them.
	const float wrap = width("alpha") + width("beta") + 3 * space + width("gamma") * 0.5f;
	auto f = field("alpha beta gamma delta", wrap, 100);
	const float line = fontHeight + 4;
	const float x2 = 13 + width("alpha") + space;
	EXPECT_EQ(drawn(*f), (Log{at("alpha", 13, 22 + fontHeight), at("beta", x2, 22 + fontHeight), at("gamma", 13, 22 + fontHeight + line),
	                         at("delta", 13 + width("gamma") + space, 22 + fontHeight + line)}));
	EXPECT_EQ(g.named("pushclip").back(), "pushclip 13 22 " + std::to_string(static_cast<int>(wrap + 1)) + " 101");
}

// A "\n" word ends the line and is never drawn, wherever it stands; a word holding a line break
// inside is dropped from the drawing in the same way.
TEST_F(TextFieldTest, LineBreakWordsEndTheLineAndAreNeverDrawn) {
	const float y1 = 22 + fontHeight, y2 = y1 + fontHeight + 4, y3 = y2 + fontHeight + 4;
	struct Case {
		const char *text;
		Log words;
	};
	const Case cases[] = {
	    {"first \n second", {at("first", 13, y1), at("second", 13, y2)}},
	    {"one two\nthree four", {at("one", 13, y1), at("four", 13, y2)}},
	    {"\n top", {at("top", 13, y2)}},
	    {"last \n", {at("last", 13, y1)}},
	    {"a \n \n b", {at("a", 13, y1), at("b", 13, y3)}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		auto f = field(c.text, 300, 100);
		EXPECT_EQ(drawn(*f), c.words);
	}
}

// The measure counts a line per break except for a break that is the last word; more lines than
// the view holds make the text object their height and the view scroll vertically.
TEST_F(TextFieldTest, ManyLinesMakeTheTextTallerThanTheView) {
	const float line = fontHeight + 4;
	struct Case {
		const char *text;
		int lines;
	};
	const Case cases[] = {{"a \n b \n c \n d \n e", 5}, {"a \n b \n c \n d \n e \n", 5}, {"a \n b \n c \n d \n e \n f", 6}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		auto f = field(c.text, 300, 2 * line);
		EXPECT_EQ(f->getTextObject()->getSize().y, static_cast<float>(static_cast<int>(c.lines * line)));
		EXPECT_GT(f->getScrollSize().y, f->getSize().y);
	}
}

// Appending keeps the old wrapping until the next resize.
TEST_F(TextFieldTest, AppendWaitsForTheNextResizeToWrap) {
	const float wrap = width("one") + width("two") + 3 * space;
	auto f = field("one two", wrap, 100);
	f->append(" three");
	EXPECT_EQ(std::string(f->getTextObject()->getText().toUtf8()), "one two three");
	EXPECT_EQ(f->getTextObject()->getSize(), Vector2(wrap + 1, 101));

	f->setSize(wrap, 10);
	EXPECT_EQ(f->getTextObject()->getParentHeight(), 10.0f);
	EXPECT_EQ(f->getTextObject()->getSize().y, static_cast<float>(static_cast<int>(2 * (fontHeight + 4))));
	EXPECT_EQ(f->getScrollSize().y, f->getTextObject()->getSize().y + 1);
}

// A taller field after scrolling to the end: the offset is pulled into the smaller range (the
// text is still taller than the view, so it is the clamp and not the return to rest).
TEST_F(TextFieldTest, AResizeKeepsTheScrollOffsetsInRange) {
	auto f = field("a \n b \n c \n d \n e \n f \n g \n h", 300, 40);
	f->scrollToY(-1000, false);
	EXPECT_EQ(f->getScrollPos().y, 40 - f->getScrollSize().y);

	f->setSize(300, 100);
	ASSERT_GT(f->getScrollSize().y, 100.0f);
	EXPECT_EQ(f->getScrollTarget().y, 100 - f->getScrollSize().y);
}

TEST_F(TextFieldTest, AnEmptyTextDrawsNothing) {
	auto f = field("");
	EXPECT_TRUE(drawn(*f).empty());
	EXPECT_EQ(f->getTextObject()->getSize(), Vector2(200, 100)); // never measured
}
