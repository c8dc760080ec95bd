// The icon list, built from the constants so that the two cannot disagree.
#include "ui/RovaIcons.h"

const std::vector<char16_t> RovaIcons::icons = {
    QUESTION_MARK, WHITESPACE, GEAR, DESKTOP, CIRCLE, CUBE,
    VOLUME_UP, VOLUME_DOWN, VOLUME_OFF, PAINTBRUSH, GAMEPAD, WRENCH,
    EYE, ARROW_CIRCLE_UP, TROPHY, CARET_DOWN, ARROW_DOWN, GLOBE,
    USER, UNDO, KEYBOARD, LOCK, UNLOCK,
};
