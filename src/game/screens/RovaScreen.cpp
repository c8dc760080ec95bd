// Every screen starts hidden at (0, 0) with no size; the application shows it when needed.
#include "screens/RovaScreen.h"

RovaScreen::RovaScreen(Rova *app) : CBaseUIContainer(0, 0, 0, 0, "") {
	setVisible(false);
	m_rova = app;
}
